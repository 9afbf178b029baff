#pragma once
// Signal synthesis from a spectrum: a time signal rebuilt as a sum of sines,
// one per spectral line, each with the line's shown value as its amplitude
// and all with zero phase. The parameters are filled from the spectrum on the
// screen by the command that opens the synthesis window; the computation
// needs no window and may run on worker threads.

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace quorvel {

// Lines a synthesis takes at most (the largest transform gives 16384, a
// registration spectrum 12800).
inline constexpr int kSynthesisMaxLines = 32768;

struct SynthesisParam {
    // Samples of the source signal; the synthesised signal has one more point.
    std::uint32_t SampleCount = 0;
    // Points of the spectrum's bar series, its leading (0, 0) included.
    std::uint32_t PointCount = 0;
    float FreqStep = 0.0f;     // Hz; carried along, the sums do not need it
    float SamplePeriod = 0.0f; // s, time step of the synthesised signal
    std::string Caption;       // window caption
    std::string AxisTitle;     // left-axis title: the unit of the spectrum
    // Bar points 1 .. PointCount - 1, that is lines 0, 1, ...; the rest 0.
    std::array<float, kSynthesisMaxLines> Amplitude{};
};

// PointCount and Amplitude from the y values of a spectrum chart's bar
// series, the leading (0, 0) point included. An empty series leaves
// PointCount 0: there is nothing to synthesise.
void SetSyntesisSpectrum(SynthesisParam& param, const std::vector<double>& barValues);

// The synthesised points: Time[k] and Value[k], k = 0 .. SampleCount.
struct SynthesisSignal {
    std::vector<float> Time;
    std::vector<float> Value;
};

// Sine evaluations a synthesis costs: (SampleCount + 1) times the non-zero
// lines.
std::uint64_t SynthesisCost(const SynthesisParam& param);

// Progress and abort of a synthesis that runs on other threads.
struct SynthesisControl {
    std::atomic<std::uint64_t> pointsDone{0};
    std::atomic<bool> abort{false};
};

// Computes the signal in single precision: with w = 2pi / SampleCount, the
// angle theta and the time t start at 0 and grow by w and SamplePeriod after
// each point (float accumulation); point k is the float sum over the non-zero
// lines i = 1 .. PointCount - 1 of Amplitude[i - 1] * sin(x), x = i * theta
// rounded to float and brought below 2pi by whole turns, with the float sine.
// The points are split over `threads` threads; every point depends only on
// its angle, so the result is the same for any split. False, with `out`
// incomplete, when control->abort was set.
bool SynthesizeSignal(const SynthesisParam& param, SynthesisSignal& out,
                      SynthesisControl* control = nullptr, int threads = 1);

} // namespace quorvel
