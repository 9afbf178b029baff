#pragma once
// One mode from the singular value spectra (frequency domain decomposition
// with the enhanced damping estimate):
// - its single-degree-of-freedom bell: the contiguous lines around the peak
//   whose first singular vector has a MAC of at least kBellMac with the
//   peak's;
// - the bell (zero elsewhere) transformed back to a correlation function;
// - from the extrema of that function between 0.9 and 0.1 of its first
//   value, the logarithmic decrement by a least-squares line through their
//   logarithms (two extrema per cycle), and the damped frequency from its
//   zero crossings; f = f_d / sqrt(1 - zeta^2), zeta = delta / sqrt(4 pi^2 +
//   delta^2);
// - the shape: the first singular vector at the peak turned real (rotated so
//   that its largest component is real and positive, the real parts kept),
//   normalised to a largest magnitude of 1.

#include "dsp/singular_spectra.h"

#include <vector>

namespace quorvel {

inline constexpr double kBellMac = 0.8;
inline constexpr double kDecayFitHigh = 0.9; // first extremum used: at most this
inline constexpr double kDecayFitLow = 0.1;  // extrema used while at least this

struct ModeEstimate {
    int PeakLine = 0;
    double SingularValue = 0.0; // first singular value at the peak
    int BellFirst = 0, BellLast = 0;
    int BellLines() const { return BellLast - BellFirst + 1; }

    double DampedFrequency = 0.0; // Hz, from the zero crossings
    double Frequency = 0.0;       // natural frequency, Hz
    double Period = 0.0;          // 1 / Frequency, s
    double Decrement = 0.0;       // logarithmic decrement
    double DampingRatio = 0.0;
    bool Fitted = false; // false: too few extrema for a decay (values NaN)

    std::vector<double> Shape; // one per channel, largest magnitude 1
    int ShapeMaxIndex = 0;     // index of the shape's largest component

    // The normalised correlation function (Correlation[0] = 1), sample i at
    // time i / SampleRate, up to half the transform length.
    std::vector<double> Correlation;
    double TimeStep = 0.0;
    // Extrema used in the fit: sample positions (fractional) and |values|.
    std::vector<double> FitTimes, FitValues;
    // The fitted decay: |R| = exp(FitIntercept - Decrement / 2 * index),
    // index 0 being the first extremum used, FitFirstIndex its number among
    // all extrema after time 0 (1 = the first).
    double FitIntercept = 0.0;
    int FitFirstIndex = 0;
};

// Estimates the mode at peakLine of spectra, whose lines come from
// transforms of fftSize samples at sampleRate.
ModeEstimate EstimateMode(const SingularValueSpectra& spectra, int peakLine, int fftSize,
                          double sampleRate);

// The mode shape of a complex vector as described above.
std::vector<double> RealShape(std::span<const std::complex<double>> vector,
                              int* maxIndex = nullptr);

// Decrement and damping ratio conversions.
double DampingRatioOfDecrement(double decrement);

} // namespace quorvel
