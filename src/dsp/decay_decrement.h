#pragma once
// The logarithmic decrement of a free decay measured in time, a second
// estimate beside the half-power width of the spectrum, which a short record
// of a lightly damped structure cannot resolve.
//
// The signal is band-passed around the channel's spectral peak (a zero-phase
// filter passing the peak frequency +-25 %: second-order Butterworth high-
// and low-pass sections run forwards and backwards); its successive positive
// peaks (the largest value of each positive half cycle), from the largest on
// until one falls under 10 % of it or the record ends, give the decrement as
// minus the slope of a least-squares line through their logarithms against
// the cycle number.

#include <span>
#include <vector>

namespace quorvel {

inline constexpr double kDecayBandFraction = 0.25; // band: peak frequency * (1 -+ this)
inline constexpr double kDecayStopFraction = 0.10; // peaks used while at least this of the first
inline constexpr int kDecayMinPeaks = 3;

struct DecayDecrementResult {
    bool Valid = false;   // at least kDecayMinPeaks peaks
    double Decrement = 0; // logarithmic decrement (valid only)
    int Cycles = 0;       // cycles between the first and last peak used; 0 when not valid
    // The peaks used: sample positions and values of the band-passed signal.
    std::vector<int> PeakSamples;
    std::vector<double> PeakValues;
};

// The zero-phase band-pass of x around peakHz at sampleRate.
std::vector<double> DecayBandPass(std::span<const float> x, double sampleRate, double peakHz);

DecayDecrementResult DecayDecrement(std::span<const float> x, double sampleRate, double peakHz);

} // namespace quorvel
