#pragma once
// Pieces shared by the reference and the fast transform, so both produce the
// same floats by construction.

#include "dsp/numeric_rules.h"

#include <cmath>
#include <cstdint>

namespace quorvel::dsp::detail {

// Twiddle angle of index k (0 <= k < n): (2*pi/n) * k rounded to float.
inline float TwiddleAngle(std::int64_t k, int n) {
    return static_cast<float>(static_cast<double>(kTwoPi) / n * static_cast<double>(k));
}
// c = cos(theta), s = -sin(theta), each the double function of the float
// angle rounded to float.
inline float TwiddleCos(std::int64_t k, int n) {
    return static_cast<float>(std::cos(static_cast<double>(TwiddleAngle(k, n))));
}
inline float TwiddleSin(std::int64_t k, int n) {
    return -static_cast<float>(std::sin(static_cast<double>(TwiddleAngle(k, n))));
}

// 2 * sqrt(re^2 + im^2) with the sum rounded to float and a float square root.
inline float Amplitude(float r, float i) {
    const float sum = static_cast<float>(static_cast<double>(r) * r + static_cast<double>(i) * i);
    return 2.0f * std::sqrt(sum);
}

// Frequency step fs / n as a float.
inline float FrequencyStep(float fs, int n) {
    return fs / static_cast<float>(n);
}

// Clears the leading lines below the cut-off.
void ApplyLowCut(float* re, int n, float fs, float fcut);

} // namespace quorvel::dsp::detail
