#pragma once
// Opening a synthesis window from a spectrum chart's command. The Meas and
// Decr spectrum charts and the registration spectrum window fill a
// SynthesisParam from the spectrum on their screen and call
// OpenSynthesisWindow; each call opens a window of its own.
//
// A large synthesis (a registration spectrum of 12 800 lines over 32 768
// samples costs 4 * 10^8 sines) runs on worker threads instead of the
// interface thread: the progress bar and the abort button given in the host
// show meanwhile, the window opens when the signal is complete, and the abort
// button drops it (nothing opens). The signal is the same either way.

#include "dsp/synthesis.h"

#include <cstdint>

class QAbstractButton;
class QProgressBar;
class QWidget;

namespace quorvel {

class SettingsFile;
class SynthesisWindow;

// Sine evaluations above which the synthesis leaves the interface thread
// (about a twentieth of a second of work).
inline constexpr std::uint64_t kSynthesisBackgroundCost = 4'000'000;

struct SynthesisHost {
    QWidget* parent = nullptr;              // owns the windows
    SettingsFile* settings = nullptr;       // print margins, section "Graph"
    QProgressBar* progressBar = nullptr;    // shown while a large synthesis runs
    QAbstractButton* abortButton = nullptr; // shown with it; a click drops it
    std::uint64_t backgroundCost = kSynthesisBackgroundCost;
};

// Opens a synthesis window of `param`. Nothing opens for an empty spectrum
// (PointCount 0). Returns the window when it opened at once, null when there
// was nothing to synthesise or the synthesis runs in the background.
SynthesisWindow* OpenSynthesisWindow(const SynthesisHost& host, const SynthesisParam& param);
// The same with no progress bar, no abort button and no stored print margins.
SynthesisWindow* OpenSynthesisWindow(QWidget* parent, const SynthesisParam& param);

// Background syntheses still running (for the window's closing and tests).
int RunningSyntheses();

} // namespace quorvel
