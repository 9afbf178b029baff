/*
 * Works out which stretch of a registration a new averaged-spectrum window opens on, and keeps
 * track of the windows opened that way. Each window is created with delete-on-close and held
 * through a QPointer, so a window the user closes simply turns into a null entry. Open prunes
 * those entries before adding a new one. Count, Window, Retranslate and CloseAll skip them, so
 * they only ever see live windows.
 */
#include "ui/analysis/averaged_spectrum_windows.h"

#include <algorithm>
#include <cmath>

namespace quorvel {

std::pair<std::size_t, std::size_t> AveragedSpectrumStretch(double t0, double t1, double rate,
                                                            std::size_t total) {
    // A rate that is not positive (NaN included) or an empty or reversed range gives (0, 0),
    // meaning the whole registration.
    if (!(rate > 0.0) || !(t1 > t0)) return {0, 0};
    // The ends to the nearest sample (the stored period is a 32-bit float).
    const double a = std::clamp(std::round(t0 * rate), 0.0, static_cast<double>(total));
    // b is clamped to at least a so the length is never negative; e.g. t0 = 1.5 s, t1 = 3.5 s,
    // rate 1000 Hz, total 10000 gives start 1500 and length 2000.
    const double b = std::clamp(std::round(t1 * rate), a, static_cast<double>(total));
    const auto start = static_cast<std::size_t>(a);
    const auto length = static_cast<std::size_t>(b - a);
    // A range that covers every sample is treated as the whole registration.
    if (length >= total) return {0, 0};
    // Too short a stretch for the minimum segment count at the smallest line count falls back to
    // the whole registration.
    if (WelchSegmentCount(length, WelchFftSize(kWelchLineCounts.front())) < kSpectrumMinSegments)
        return {0, 0};
    return {start, length};
}

AveragedSpectrumWindows::AveragedSpectrumWindows(QObject* parent) : QObject(parent) {}

AveragedSpectrumWindows::~AveragedSpectrumWindows() {
    CloseAll();
}

AveragedSpectrumWindow* AveragedSpectrumWindows::Open(const AveragedSpectrumOpening& opening,
                                                      QWidget* parent) {
    auto* w = new AveragedSpectrumWindow(opening, parent);
    w->setAttribute(Qt::WA_DeleteOnClose, true);
    // Drops the entries of windows already closed (and so deleted), so the vector does not grow
    // with every opening.
    windows_.erase(std::remove(windows_.begin(), windows_.end(), nullptr), windows_.end());
    windows_.emplace_back(w);
    w->show();
    return w;
}

int AveragedSpectrumWindows::Count() const {
    return static_cast<int>(
        std::count_if(windows_.begin(), windows_.end(), [](const auto& w) { return !w.isNull(); }));
}

AveragedSpectrumWindow* AveragedSpectrumWindows::Window(int i) const {
    int n = 0;
    // i counts live windows only; an i out of range gives null.
    for (const auto& w : windows_)
        if (w && n++ == i) return w;
    return nullptr;
}

void AveragedSpectrumWindows::Retranslate() {
    for (const auto& w : windows_)
        if (w) w->Retranslate();
}

void AveragedSpectrumWindows::CloseAll() {
    for (const auto& w : windows_)
        if (w) {
            w->close(); // deletes it
        }
    // The entries are dropped after closing, since deleted windows would leave only null pointers.
    windows_.clear();
}

} // namespace quorvel
