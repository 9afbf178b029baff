/*
 * Computes rectangular, Blackman and Hann window weights scaled by the segment size, and applies
 * them in CalcSpectrum before FftEx. Power-of-two sizes up to kMaxTableFftSize read their weights
 * from tables built once per kind and size. Larger sizes compute each weight on the fly with the
 * same function.
 */
#include "dsp/window.h"

#include "core/user_prompt.h"
#include "dsp/fft.h"
#include "dsp/numeric_rules.h"

#include <array>
#include <cmath>
#include <mutex>
#include <vector>

namespace quorvel {

using namespace dsp;

namespace {

// Cosine argument 2*pi*i/n (or 4*pi*i/n) formed in double, rounded to float.
double CosOfAngle(float twoPiOrFourPi, int i, int n) {
    const float angle = static_cast<float>(static_cast<double>(twoPiOrFourPi) * i / n);
    return std::cos(static_cast<double>(angle));
}

constexpr int kTableKinds = 3;
constexpr int kMaxLog2 = 15;

// Weights are a pure function of (kind, i, n); tables built once per size
// keep the per-spectrum cost at one multiply per sample.
const std::vector<float>& WeightTable(int kind, int n) {
    static std::array<std::array<std::vector<float>, kMaxLog2 + 1>, kTableKinds> tables;
    static std::array<std::array<std::once_flag, kMaxLog2 + 1>, kTableKinds> once;
    // n is a power of two here, so its trailing zero count is log2 n and picks the slot. call_once
    // builds each table once, even when the first calls come concurrently.
    const int log2n = __builtin_ctz(static_cast<unsigned>(n));
    std::call_once(once[kind][log2n], [&] {
        auto& t = tables[kind][log2n];
        t.resize(n);
        for (int i = 0; i < n; ++i)
            t[i] = WindowWeight(kind, i, n);
    });
    return tables[kind][log2n];
}

} // namespace

float WindowWeight(int kind, int i, int n) {
    switch (kind) {
    case kWindowRectangular:
        // The weights sum to 1.
        return 1.0f / static_cast<float>(n);
    case kWindowBlackman: {
        const int quotient = 2048 / n;
        if (quotient == 0) return 0.0f;
        const double divisor = static_cast<double>(860.16f) / quotient;
        const double sum = static_cast<double>(0.42f) - 0.5 * CosOfAngle(kTwoPi, i, n) +
                           static_cast<double>(0.08f) * CosOfAngle(kFourPi, i, n);
        return static_cast<float>(sum / divisor);
    }
    case kWindowHann:
        // Twice the Hann weight divided by n, so the weights sum to about 1. For n = 4, i = 1 the
        // cosine is near 0 and the weight is about 0.25; at i = 2 the weight is 0.5.
        return static_cast<float>((1.0 - CosOfAngle(kTwoPi, i, n)) / n);
    default:
        return 1.0f;
    }
}

bool CalcSpectrum(float* re, float* im, int n, float fs, float fcut, int window) {
    if (!IsPowerOfTwo(n)) return false;
    // Any other window value passes re and im to FftEx unchanged.
    if (window >= 0 && window < kTableKinds) {
        if (n <= kMaxTableFftSize) {
            const float* w = WeightTable(window, n).data();
            for (int i = 0; i < n; ++i)
                re[i] *= w[i];
        } else {
            for (int i = 0; i < n; ++i)
                re[i] *= WindowWeight(window, i, n);
        }
        for (int i = 0; i < n; ++i)
            im[i] = 0.0f;
    }
    return FftEx(re, im, n, fs, fcut);
}

} // namespace quorvel
