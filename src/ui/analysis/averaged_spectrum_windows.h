#pragma once
// The open "Averaged spectrum" windows of the main window: each keeps its
// registration (shared samples) while other rows are selected; they follow a
// change of language and are closed at shut-down.

#include "ui/analysis/averaged_spectrum_window.h"

#include <QObject>
#include <QPointer>

#include <vector>

namespace quorvel {

// The stretch a window opens on: the visible range [t0, t1) seconds of the
// registration chart when it holds at least kSpectrumMinSegments segments of
// the smallest line count, else the whole registration (0, 0).
std::pair<std::size_t, std::size_t> AveragedSpectrumStretch(double t0, double t1, double rate,
                                                            std::size_t total);

class AveragedSpectrumWindows : public QObject {
    Q_OBJECT
public:
    explicit AveragedSpectrumWindows(QObject* parent = nullptr);
    ~AveragedSpectrumWindows() override;

    AveragedSpectrumWindow* Open(const AveragedSpectrumOpening& opening, QWidget* parent = nullptr);
    int Count() const;
    AveragedSpectrumWindow* Window(int i) const;
    void Retranslate();
    void CloseAll();

private:
    std::vector<QPointer<AveragedSpectrumWindow>> windows_;
};

} // namespace quorvel
