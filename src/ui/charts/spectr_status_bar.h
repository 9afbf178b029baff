#pragma once
// The four-panel status bar under a spectrum chart (StatusBarMeasSpectr,
// StatusBarDecrSpectr, a registration spectrum window's StatusBarSpectr):
// the cursor readouts, and with the mouse over the bar the panels' captions
// and the hint of the panel under the mouse. The panels share the width
// equally whatever their texts.

#include "ui/charts/readout_texts.h"

#include <QWidget>

#include <array>
#include <functional>

namespace quorvel {

class PanelLabel;

class SpectrStatusBar : public QWidget {
    Q_OBJECT
public:
    // kind(): 0 the captions of vibration spectra, 1 those of a decrement's
    // normalized spectrum. rmsPanels(): whether panels 2 and 3 (the partial
    // RMS values) carry captions and hints now.
    SpectrStatusBar(std::function<ResultKind()> kind, std::function<bool()> rmsPanels,
                    QWidget* parent = nullptr);

    PanelLabel* Panel(int i) const { return panels_[static_cast<std::size_t>(i)]; }
    QString Text(int i) const;
    // nullopt leaves a panel as it is.
    void Show(const StatusPanels& panels);
    void Clear();

    // The captions, and the hint of the panel at x (bar coordinates).
    void ShowCaptions(int x);
    QString PanelHint(int panel) const;

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    std::function<ResultKind()> kind_;
    std::function<bool()> rmsPanels_;
    std::array<PanelLabel*, 4> panels_{};
};

} // namespace quorvel
