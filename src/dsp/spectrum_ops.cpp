/*
 * Works on float amplitude spectra whose line i stands for (i + 1) * df: unit conversion by line
 * frequency, band clearing, peak refinement and decrement by half-power width. DecrementBySpectrum
 * chains MaxIndex, HalfPowerCrossingsAt (built on HalfLevelBounds) and PeakFrequency on a spectrum
 * first passed through SquareSpectrum and NormalizeToPeak. The casts to float between double steps
 * fix where each result is rounded.
 */
#include "dsp/spectrum_ops.h"

#include "dsp/numeric_rules.h"

#include <algorithm>
#include <cmath>

namespace quorvel {

using namespace dsp;

namespace {

// floor(limit / df) with the quotient rounded to float first.
long long FloorOfFloatQuotient(int limit, float df) {
    // Rounding to float first can turn a double quotient just below a whole number into that
    // number, so floor returns it rather than one less.
    const float q = static_cast<float>(static_cast<double>(limit) / static_cast<double>(df));
    // A zero df gives an infinite quotient, returned as +-2^40 so ClearLines clamps it to the
    // array; 0 / 0 is NaN and takes the negative value.
    if (!std::isfinite(q)) return q > 0 ? (1LL << 40) : -(1LL << 40);
    return static_cast<long long>(std::floor(q));
}

// Clears [from, to) clipped to [0, size); nothing happens when from >= to.
void ClearLines(float* p, long long from, long long to, long long size) {
    from = std::max(from, 0LL);
    to = std::min(to, size);
    for (long long i = from; i < to; ++i)
        p[i] = 0.0f;
}

} // namespace

std::uint16_t MaxIndex(const float* p, int count) {
    int best = 0;
    for (int i = 1; i < count; ++i)
        if (p[i] > p[best]) best = i;
    return static_cast<std::uint16_t>(best);
}

float RmsFromSpectrum(const float* p, int count) {
    float sum = 0.0f;
    for (int i = 0; i < count; ++i)
        sum = static_cast<float>(sum + static_cast<double>(p[i]) * p[i]);
    return static_cast<float>(std::sqrt(0.5 * sum));
}

int SpectrIntegr(const float* src, float* dst, float df, std::uint16_t count) {
    // k is rounded to float before use, then held in double.
    const double k = static_cast<float>(static_cast<double>(kTwoPiMilli) * df);
    for (int i = 0; i < count; ++i)
        dst[i] = static_cast<float>(src[i] / ((i + 1) * k));
    return 0;
}

int SpectrDiff(const float* src, float* dst, float df, std::uint16_t count) {
    const double k = static_cast<float>(static_cast<double>(kTwoPiMilli) * df);
    for (int i = 0; i < count; ++i)
        dst[i] = static_cast<float>((i + 1) * k * src[i]);
    return 0;
}

void ApplyBandLimitMeas(float* p, int lineCount, float df, int minHz, int maxHz) {
    long long nmin = FloorOfFloatQuotient(minHz, df);
    if (nmin != 0 && minHz <= static_cast<float>(nmin * static_cast<double>(df))) --nmin;
    ClearLines(p, 0, nmin, lineCount);
    long long nmax = FloorOfFloatQuotient(maxHz, df);
    if (maxHz < static_cast<float>(nmax * static_cast<double>(df))) --nmax;
    ClearLines(p, nmax, lineCount, lineCount);
}

void ApplyBandLimitDecr(float* p, int lineCount, int size, float df, int minHz, int maxHz) {
    long long n = FloorOfFloatQuotient(minHz, df);
    if (n != 0) --n;
    ClearLines(p, 0, n, std::min(lineCount, size));
    const long long m = FloorOfFloatQuotient(maxHz, df);
    // The end max(lineCount, m + 1) makes line m cleared even past lineCount, while ClearLines
    // still stops at size.
    ClearLines(p, m, std::max<long long>(lineCount, m + 1), size);
}

float PeakFrequency(const float* p, int count, int size, int n, float fs, float* amplitude) {
    count = std::clamp(count, 0, size);
    const int b = MaxIndex(p, count);
    // Lines outside the array read as 0, so the neighbour terms near either edge add nothing.
    const auto at = [&](int k) { return k >= 0 && k < size ? p[k] : 0.0f; };
    const float d = fs / static_cast<float>(n);
    const float f = static_cast<float>((b + 1) * static_cast<double>(d));
    if (amplitude) *amplitude = at(b);
    // A maximum in the first five lines is returned unrefined, at its line frequency.
    if (b < 5) return f;

    // g sums the differences of the neighbours at distances 1 to 4 with weights 1, 0.25, 0.167 and
    // 0.125; a pair at distance 2 to 4 is used only when its left line is nonzero.
    float g = static_cast<float>(static_cast<double>(at(b + 1)) - at(b - 1));
    if (at(b - 2) != 0.0f)
        g = static_cast<float>(g + 0.25 * (static_cast<double>(at(b + 2)) - at(b - 2)));
    if (at(b - 3) != 0.0f)
        g = static_cast<float>(g + static_cast<double>(0.167f) *
                                       (static_cast<double>(at(b + 3)) - at(b - 3)));
    if (at(b - 4) != 0.0f)
        g = static_cast<float>(g + 0.125 * (static_cast<double>(at(b + 4)) - at(b - 4)));
    // The peak moves by g / p[b] lines from its line frequency.
    const float r = static_cast<float>(f + static_cast<double>(d) * g / at(b));

    // The refined frequency is held within [0, count * d].
    const float top = static_cast<float>(count * static_cast<double>(d));
    if (top < r) return top;
    if (r < 0.0f) return 0.0f;
    return r;
}

void SquareSpectrum(float* p, int count) {
    for (int i = 0; i < count; ++i)
        p[i] = p[i] * p[i];
}

void NormalizeToPeak(float* p, int count) {
    const int b = MaxIndex(p, count);
    if (b == 0) return;
    float v = p[b];
    if (v == 0.0f) v = 1.0f;
    const float scale = 1.0f / v;
    for (int i = 0; i < count; ++i)
        p[i] = p[i] * scale;
}

HalfLevelLines HalfLevelBounds(const float* p, int count, int size, int peak) {
    HalfLevelLines r{peak, peak, peak, peak};
    if (peak < 0 || peak >= size) return r;
    for (int n = peak; n >= 0; --n) {
        if (p[n] < 0.5f) {
            r.L0 = n;
            r.L1 = n + 1;
            break;
        }
    }
    // The right search may run 20 lines past count, but never beyond the array.
    const int end = std::min(count + 20, size);
    bool found = false;
    for (int c = peak; c < end; ++c) {
        if (p[c] < 0.5f) {
            r.R0 = c;
            r.R1 = c - 1;
            found = true;
            break;
        }
    }
    // When end <= peak nothing was searched and R0, R1 stay at peak.
    if (!found && end > peak) r.R0 = r.R1 = end - 1;
    return r;
}

HalfPowerCrossings HalfPowerCrossingsAt(const float* p, int count, int size, int peak) {
    const HalfLevelLines h = HalfLevelBounds(p, count, size, peak);
    HalfPowerCrossings x;
    if (h.L0 == h.L1) {
        x.Left = static_cast<float>(peak + 1);
    } else {
        // Linear interpolation in line units: p[L0] 0.3 and p[L1] 0.7 put the crossing halfway, at
        // L0 + 1.5.
        x.Left = static_cast<float>(static_cast<double>(h.L1 - h.L0) /
                                        (static_cast<double>(p[h.L1]) - p[h.L0]) * (0.5 - p[h.L0]) +
                                    (h.L0 + 1));
    }
    if (h.R0 == h.R1) {
        x.Right = static_cast<float>(h.R0 + 1);
    } else {
        x.Right =
            static_cast<float>(static_cast<double>(h.R0 - h.R1) /
                                   (static_cast<double>(p[h.R0]) - p[h.R1]) * (0.5 - p[h.R1]) +
                               (h.R1 + 1));
    }
    return x;
}

DecrementResult DecrementBySpectrum(const float* p, int count, int size, float df) {
    DecrementResult out;
    // The float test is exact; 204.8 / 2048 = 0.1 and 20.48 / 2048 = 0.01, so PeakFrequency steps
    // by the same df as the spectrum.
    const float sr = df == 0.1f ? 204.8f : 20.48f;
    const int peak = MaxIndex(p, count);
    if (peak == 0) return out;
    const HalfPowerCrossings x = HalfPowerCrossingsAt(p, count, size, peak);
    const float f0 = PeakFrequency(p, count, size, 2048, sr);
    // Example: df 0.1, a width of 2 lines and f0 5 Hz give pi * 0.1 * 2 / 5, about 0.126, and a
    // period of 0.2 s.
    out.Decrement = static_cast<float>(static_cast<double>(kPi) * df *
                                       (static_cast<double>(x.Right) - x.Left) / f0);
    out.Period = static_cast<float>(1.0 / f0);
    return out;
}

} // namespace quorvel
