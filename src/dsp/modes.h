#pragma once
// Modes of a structure from an ambient registration of several channels
// (frequency domain decomposition with the enhanced damping estimate):
// the cross-spectral density matrix of the channels by Welch's method
// (welch.h), its singular value spectra (singular_spectra.h), the most
// prominent peaks of the first singular value inside a band
// (spectrum_peaks.h), and for each peak its frequency, damping and shape
// (mode_estimate.h).
//
// FindModes blocks; an interface calls it from a worker thread. It reads the
// caller's sample spans without copying them; control.Progress counts the
// segments of the spectral matrix, control.Abort ends it early.

#include "dsp/mode_estimate.h"
#include "dsp/singular_spectra.h"
#include "dsp/welch.h"

#include <string>
#include <vector>

namespace quorvel {

inline constexpr int kDefaultModeCount = 3;

struct ModesRequest {
    WelchPlan Plan;    // the stretch and line count (kModesMinSegments default)
    int FirstLine = 1; // band of the peak search, lines inclusive
    int LastLine = 0;  // 0: LineCount
    int Count = kDefaultModeCount;
};

struct ModesResult {
    WelchPlan Plan;
    SingularValueSpectra Spectra;
    std::vector<ModeEstimate> Modes; // in order of frequency (peak line)
};

enum class ModesStatus { Ok, Aborted, BadInput, TooFewChannels, NoPeak };

ModesStatus FindModes(const ModesRequest& request, std::span<const std::span<const float>> channels,
                      ModesResult& result, const WelchControl& control = {});

// Re-estimates the modes of result at the given peak lines (the picks an
// engineer edited), in order of line.
void SetModePeaks(ModesResult& result, std::vector<int> peakLines);

// The band of lines [first, last] covering the frequencies [minHz, maxHz]
// (lines whose frequency lies inside, at least line 1).
std::pair<int, int> BandLines(const WelchPlan& plan, double minHz, double maxHz);

// The protocol's axis of a channel number: "X", "Y", "Z" for 1, 2, 3, "-"
// otherwise.
std::string ModeAxis(int channelNumber);

} // namespace quorvel
