#include "dsp/decay_decrement.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quorvel {

namespace {

// A second-order section y = (b0 x + b1 x1 + b2 x2 - a1 y1 - a2 y2).
struct Biquad {
    double b0, b1, b2, a1, a2;

    void Run(std::vector<double>& v) const {
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        for (double& s : v) {
            const double y = b0 * s + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
            x2 = x1;
            x1 = s;
            y2 = y1;
            y1 = y;
            s = y;
        }
    }
};

// Butterworth (Q = 1/sqrt 2) low- or high-pass by the bilinear transform
// with the corner prewarped.
Biquad Butterworth(double cornerHz, double sampleRate, bool highPass) {
    const double w = 2 * std::numbers::pi * cornerHz / sampleRate;
    const double cw = std::cos(w), alpha = std::sin(w) / std::numbers::sqrt2;
    const double a0 = 1 + alpha;
    const double b1 = highPass ? -(1 + cw) : 1 - cw;
    const double b0 = highPass ? (1 + cw) / 2 : (1 - cw) / 2;
    return {b0 / a0, b1 / a0, b0 / a0, -2 * cw / a0, (1 - alpha) / a0};
}

} // namespace

std::vector<double> DecayBandPass(std::span<const float> x, double sampleRate, double peakHz) {
    const std::size_t n = x.size();
    if (n < 2 || !(peakHz > 0) || !(sampleRate > 0)) return std::vector<double>(x.begin(), x.end());
    const double low = (1 - kDecayBandFraction) * peakHz;
    const double high = std::min((1 + kDecayBandFraction) * peakHz, 0.45 * sampleRate);
    const Biquad sections[] = {Butterworth(low, sampleRate, true),
                               Butterworth(high, sampleRate, false)};
    // Odd extension at both ends over three periods of the lower corner, so
    // that the filters start and end on signal-like values.
    const std::size_t pad =
        std::min<std::size_t>(n - 1, static_cast<std::size_t>(std::ceil(3 * sampleRate / low)));
    std::vector<double> v;
    v.reserve(n + 2 * pad);
    for (std::size_t i = pad; i >= 1; --i)
        v.push_back(2.0 * x[0] - x[i]);
    v.insert(v.end(), x.begin(), x.end());
    for (std::size_t i = 1; i <= pad; ++i)
        v.push_back(2.0 * x[n - 1] - x[n - 1 - i]);
    for (const Biquad& s : sections)
        s.Run(v);
    std::reverse(v.begin(), v.end());
    for (const Biquad& s : sections)
        s.Run(v);
    std::reverse(v.begin(), v.end());
    return std::vector<double>(v.begin() + static_cast<std::ptrdiff_t>(pad),
                               v.begin() + static_cast<std::ptrdiff_t>(pad + n));
}

DecayDecrementResult DecayDecrement(std::span<const float> x, double sampleRate, double peakHz) {
    DecayDecrementResult r;
    if (!(peakHz > 0) || !(sampleRate > 0)) return r; // no peak to filter around
    const std::vector<double> y = DecayBandPass(x, sampleRate, peakHz);
    if (y.empty()) return r;
    // The largest value of every positive half cycle.
    std::vector<int> at;
    for (std::size_t i = 0; i < y.size();) {
        if (y[i] <= 0) {
            ++i;
            continue;
        }
        std::size_t best = i;
        for (; i < y.size() && y[i] > 0; ++i)
            if (y[i] > y[best]) best = i;
        // A half cycle cut by the record's end is not a whole peak.
        if (i < y.size() && best > 0) at.push_back(static_cast<int>(best));
    }
    if (at.empty()) return r;
    const auto largest =
        std::max_element(at.begin(), at.end(), [&](int a, int b) { return y[a] < y[b]; });
    const double top = y[*largest];
    for (auto it = largest; it != at.end() && y[*it] >= kDecayStopFraction * top; ++it) {
        r.PeakSamples.push_back(*it);
        r.PeakValues.push_back(y[*it]);
    }
    const int peaks = static_cast<int>(r.PeakValues.size());
    if (peaks < kDecayMinPeaks) return r;
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (int i = 0; i < peaks; ++i) {
        const double l = std::log(r.PeakValues[i]);
        sx += i;
        sy += l;
        sxx += static_cast<double>(i) * i;
        sxy += i * l;
    }
    const double slope = (peaks * sxy - sx * sy) / (peaks * sxx - sx * sx);
    r.Decrement = -slope;
    r.Cycles = peaks - 1;
    r.Valid = true;
    return r;
}

} // namespace quorvel
