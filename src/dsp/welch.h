#pragma once
// Averaged spectra (Welch's method), cross-spectral densities and coherence of
// long signals, computed in parallel on the caller's thread plus helpers.
//
// Definitions, for a WelchPlan (welch_plan.h) and a sample rate fs:
// - every segment has its mean removed, is multiplied by the periodic Hann
//   window w[n] = 0.5 - 0.5 cos(2 pi n / FftSize) and transformed (FFTW,
//   single precision; sums and averages in double precision);
// - one-sided density P[k] = c |X[k]|^2 / (fs * sum w^2), c = 1 at k = 0 and
//   at FftSize / 2, else 2, averaged over the segments (arithmetic mean);
//   lines k = 0 ... LineCount;
// - cross density of channels i and j: the same with X_i conj(X_j);
// - coherence C[k] = |P_ij|^2 / (P_ii P_jj), 0 where a denominator is 0.
// These are the definitions of scipy.signal.welch / csd / coherence with
// window='hann', nperseg=FftSize, noverlap=FftSize/2, detrend='constant',
// scaling='density', truncated to LineCount + 1 lines.
//
// Contract of every computation here:
// - channels are spans over the caller's samples (for a registration the
//   spans of RegSignalData::Samples); nothing is copied beyond one segment
//   per worker; each span must hold at least Start + Length samples of the
//   plan, else the call returns WelchStatus::BadInput and does nothing;
// - the work runs on the calling thread and up to control.Threads - 1 more
//   std::threads, all joined before the call returns; the call blocks, so an
//   interface calls it from a worker thread;
// - control.Progress, when set, is called now and then with (segments done,
//   segments in all) from any of the computing threads, never two at once;
//   it must be quick and must not call back into this engine;
// - control.Abort, when set and true, ends the call early with
//   WelchStatus::Aborted; the outputs are then unspecified;
// - the functions are reentrant: any number of calls may run at once.

#include "dsp/welch_plan.h"

#include <atomic>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <utility>
#include <vector>

namespace quorvel {

enum class WelchStatus { Ok, Aborted, BadInput };

struct WelchControl {
    int Threads = 0; // 0: one per processor core
    std::function<void(std::size_t done, std::size_t total)> Progress;
    const std::atomic<bool>* Abort = nullptr;
};

// One density per line, LineCount + 1 values.
using WelchDensity = std::vector<double>;

// Averaged one-sided power spectral densities of each channel, in the square
// of the samples' unit per hertz. psd gets one WelchDensity per channel.
WelchStatus AveragedPsd(const WelchPlan& plan, std::span<const std::span<const float>> channels,
                        std::vector<WelchDensity>& psd, const WelchControl& control = {});

// The averaged densities of channels plus the coherence of the pair
// (first, second), indices into channels, first != second, in one pass over
// the samples. coherence gets LineCount + 1 values in [0, 1].
WelchStatus AveragedPsdAndCoherence(const WelchPlan& plan,
                                    std::span<const std::span<const float>> channels,
                                    std::pair<int, int> pair, std::vector<WelchDensity>& psd,
                                    std::vector<double>& coherence,
                                    const WelchControl& control = {});

// Coherence of two signals (LineCount + 1 values).
WelchStatus Coherence(const WelchPlan& plan, std::span<const float> x, std::span<const float> y,
                      std::vector<double>& coherence, const WelchControl& control = {});

// The cross-spectral density matrix of n channels: for every line k an n x n
// Hermitian matrix G[k](i, j) = averaged c X_i[k] conj(X_j[k]) / (fs sum w^2);
// its diagonal is AveragedPsd. The building block of frequency domain
// decomposition (the singular values of G[k] per line).
struct CrossSpectralMatrix {
    int Channels = 0;
    int Lines = 0; // LineCount + 1
    double FreqStep = 0.0;
    // Line-major: Values[(k * Channels + i) * Channels + j].
    std::vector<std::complex<double>> Values;

    std::complex<double>& At(int line, int i, int j) {
        return Values[(static_cast<std::size_t>(line) * Channels + i) * Channels + j];
    }
    const std::complex<double>& At(int line, int i, int j) const {
        return Values[(static_cast<std::size_t>(line) * Channels + i) * Channels + j];
    }
    // The n x n matrix of one line, row-major (contiguous in Values).
    std::span<const std::complex<double>> Line(int line) const {
        return {Values.data() + static_cast<std::size_t>(line) * Channels * Channels,
                static_cast<std::size_t>(Channels) * Channels};
    }
};

WelchStatus CrossSpectralDensity(const WelchPlan& plan,
                                 std::span<const std::span<const float>> channels,
                                 CrossSpectralMatrix& csd, const WelchControl& control = {});

// Band RMS of a density: sqrt(sum_{k=1..LineCount} P[k] * fs / FftSize).
double BandRms(const WelchPlan& plan, std::span<const double> psd);
// The line 1 ... LineCount with the largest density (the first of equal
// ones), and its frequency.
int PeakLine(std::span<const double> psd);
double PeakFrequency(const WelchPlan& plan, std::span<const double> psd);

// The density of every segment s in [first, first + count) of one signal,
// not averaged: out receives count rows of LineCount + 1 floats, row r being
// segment first + r. out must hold count * (LineCount + 1) values. Only
// these segments must lie within samples (a registration being read may
// hold fewer samples than the plan covers).
WelchStatus SegmentDensities(const WelchPlan& plan, std::span<const float> samples,
                             std::size_t first, std::size_t count, std::span<float> out,
                             const WelchControl& control = {});

// As SegmentDensities, but hands each segment's row to sink(segment, row)
// instead of storing it (sink is called from the computing threads, for
// distinct segments at once, in no particular order). With stride > 1 only
// the segments first, first + stride, ... (count of them) are computed: a
// sparse first pass over a long view.
WelchStatus
ForEachSegmentDensity(const WelchPlan& plan, std::span<const float> samples, std::size_t first,
                      std::size_t count,
                      const std::function<void(std::size_t, std::span<const float>)>& sink,
                      const WelchControl& control = {}, std::size_t stride = 1);

} // namespace quorvel
