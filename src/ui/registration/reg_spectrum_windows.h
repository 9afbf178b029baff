#pragma once
// The main window's registration spectrum windows (openRegSpectrumWindow,
// RegSpectrFormClose): up to 50 open at once, each in its slot; the 51st is
// refused with text 148. Shut-down closes every open window first.

#include "ui/registration/reg_spectr_slots.h"
#include "ui/registration/reg_spectrum_window.h"

#include <QObject>

#include <optional>

namespace quorvel {

class RegChartPanel;

// What a new window takes from the main window's registration chart: its
// shared samples, pressed and enabled channel buttons and visible range.
// Nothing while no registration is drawn completely (the chart's fill runs).
std::optional<RegSpectrOpening> OpeningFromRegChart(const RegChartPanel& panel,
                                                    const ResultHeader& header);

class RegSpectrumWindows : public QObject {
    Q_OBJECT
public:
    explicit RegSpectrumWindows(QObject* parent = nullptr);
    ~RegSpectrumWindows() override;

    // Opens a window on the registration (opening.Slot is chosen here), or
    // tells the user that the maximum number is open and returns nullptr.
    RegSpectrumWindow* Open(RegSpectrOpening opening, QWidget* parent = nullptr);
    int Count() const { return slots_.Count(); }
    RegSpectrumWindow* Window(int slot) const { return slots_.Form(slot); }
    // Every open window in the current language.
    void Retranslate();
    // Every open window's spectrum drawn in the style chosen in the main menu
    // (0 histogram, 1 line, 2 mixed).
    void SetSpectrStyle(int style);
    // Closes every open window (each waits for its worker).
    void CloseAll();

private:
    void RegSpectrFormClose(int slot);

    RegSpectrWindowSlots<RegSpectrumWindow> slots_;
};

} // namespace quorvel
