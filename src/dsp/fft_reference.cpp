/*
 * A reference FFT and the low-frequency cut. FftExReference runs the butterflies with the twiddles
 * of fft_detail.h and reorders by bit reversal. It then converts bins 1 .. n/2 into amplitudes in
 * re[0 .. n/2-1] and finally clears the low lines through ApplyLowCut, which counts them with
 * LowCutLineCount.
 */
#include "dsp/fft.h"
#include "dsp/fft_detail.h"

#include <cfenv>
#include <cmath>
#include <utility>

namespace quorvel {

using namespace dsp;

int LowCutLineCount(float fcut, float df, int lineCount) {
    // Example with fcut 0.5, df 0.1: q = 5 - 0.5 = 4.5, which truncates to 4 cleared lines. A q
    // below 2 clears nothing, so a single line is never cleared.
    const double q = static_cast<double>(fcut) / static_cast<double>(df) - 0.5;
    if (!(q >= 2.0)) return 0; // also catches NaN
    if (q >= static_cast<double>(lineCount)) return lineCount;
    return static_cast<int>(q); // truncation toward zero
}

void dsp::detail::ApplyLowCut(float* re, int n, float fs, float fcut) {
    const int cleared = LowCutLineCount(fcut, FrequencyStep(fs, n), n / 2);
    for (int i = 0; i < cleared; ++i)
        re[i] = 0.0f;
}

bool FftExReference(float* re, float* im, int n, float fs, float fcut) {
    if (!IsPowerOfTwo(n)) return false;
    // Resetting to the default floating-point environment fixes round-to-nearest, so the floats
    // come out the same on every call.
    std::fesetenv(FE_DFL_ENV);

    // Butterflies: span L halves, twiddle stride m doubles.
    std::int64_t m = 1;
    for (int span = n; span >= 2; span /= 2, m *= 2) {
        const int h = span / 2;
        for (int t = 0; t < h; ++t) {
            // With m = n / span, t * m stays below n / 2, so the modulo never changes the index.
            const std::int64_t k0 = (t * m) % n;
            const double c = detail::TwiddleCos(k0, n);
            const double s = detail::TwiddleSin(k0, n);
            for (int k = t; k < n; k += span) {
                const int j = k + h;
                const float sr = re[k] + re[j];
                const float si = im[k] + im[j];
                const float dr = re[k] - re[j];
                const float di = im[k] - im[j];
                // The difference is multiplied by the double twiddles and rounded to float only
                // once per output.
                re[j] = static_cast<float>(dr * c - di * s);
                im[j] = static_cast<float>(di * c + dr * s);
                re[k] = sr;
                im[k] = si;
            }
        }
    }

    // Bit reversal into natural order.
    int j = 0;
    // j tracks the bit reversal of i; swapping only when i < j exchanges each pair once.
    for (int i = 0; i < n - 1; ++i) {
        if (i < j) {
            std::swap(re[i], re[j]);
            std::swap(im[i], im[j]);
        }
        int k = n / 2;
        while (k <= j) {
            j -= k;
            k /= 2;
        }
        j += k;
    }

    // Line i takes bin i + 1.
    for (int i = 0; i < n / 2; ++i)
        re[i] = detail::Amplitude(re[i + 1], im[i + 1]);

    detail::ApplyLowCut(re, n, fs, fcut);
    return true;
}

} // namespace quorvel
