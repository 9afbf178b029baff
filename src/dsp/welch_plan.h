#pragma once
// How an averaged spectrum, a cross-spectral matrix or a spectrogram cuts a
// stretch of samples into segments.
//
// A stretch [Start, Start + Length) is cut into segments of FftSize samples,
// FftSize = LineCount * 256 / 100, consecutive segments overlapping by half
// (a hop of FftSize / 2). Only whole segments inside the stretch are used:
// Segments = (Length - FftSize) / (FftSize / 2) + 1, and a stretch shorter
// than one segment is refused. The spectra have LineCount + 1 lines,
// k = 0 ... LineCount, line k at k * SampleRate / FftSize.

#include <array>
#include <cstddef>
#include <string>

namespace quorvel {

// The line counts offered, ascending.
inline constexpr std::array<int, 7> kWelchLineCounts = {200, 400, 800, 1600, 3200, 6400, 12800};
// Least number of segments the default line count must give: an averaged
// spectrum, and the modes of a structure (which need a steadier estimate).
inline constexpr std::size_t kSpectrumMinSegments = 8;
inline constexpr std::size_t kModesMinSegments = 20;

bool IsWelchLineCount(int lineCount);
// LineCount * 256 / 100 in integer arithmetic (800 lines -> 2048).
int WelchFftSize(int lineCount);
// Whole half-overlapping segments of fftSize samples in length samples
// (0 when length < fftSize).
std::size_t WelchSegmentCount(std::size_t length, int fftSize);
// The largest offered line count that still gives at least minSegments
// segments in length samples; the smallest choice (200) when none does.
int DefaultWelchLineCount(std::size_t length, std::size_t minSegments);

struct WelchPlan {
    std::size_t Start = 0;  // first sample of the stretch
    std::size_t Length = 0; // samples in the stretch
    int LineCount = 0;
    int FftSize = 0;
    std::size_t Segments = 0;
    double SampleRate = 0.0; // Hz, the real rate

    std::size_t Hop() const { return static_cast<std::size_t>(FftSize) / 2; }
    int Lines() const { return LineCount + 1; } // values per spectrum
    double FreqStep() const { return SampleRate / FftSize; }
    double Frequency(int line) const { return line * SampleRate / FftSize; }
    // First sample of segment s.
    std::size_t SegmentStart(std::size_t s) const { return Start + s * Hop(); }
    // Time in seconds of the centre of segment s (its first sample at time
    // SegmentStart(s) / SampleRate).
    double SegmentCentre(std::size_t s) const {
        return (static_cast<double>(SegmentStart(s)) + FftSize / 2.0) / SampleRate;
    }
    // Samples the segments actually cover (a partial tail is left out).
    std::size_t CoveredLength() const {
        return Segments == 0 ? 0 : (Segments - 1) * Hop() + static_cast<std::size_t>(FftSize);
    }
};

enum class WelchPlanError {
    None,
    BadLineCount, // not one of kWelchLineCounts
    BadRate,      // sample rate not positive
    OutOfRange,   // the stretch runs past the available samples
    TooShort,     // the stretch holds less than one segment
};

struct WelchPlanResult {
    WelchPlan Plan;
    WelchPlanError Error = WelchPlanError::None;
    bool Ok() const { return Error == WelchPlanError::None; }
};

// Plans the stretch [start, start + length) of a signal of available
// samples. lineCount 0 picks DefaultWelchLineCount(length, minSegments).
WelchPlanResult MakeWelchPlan(std::size_t start, std::size_t length, int lineCount,
                              double sampleRate, std::size_t available,
                              std::size_t minSegments = kSpectrumMinSegments);

// A one-line English description of a plan error for the given plan
// request (used by the command line).
std::string WelchPlanErrorText(WelchPlanError error, std::size_t length, int lineCount);

} // namespace quorvel
