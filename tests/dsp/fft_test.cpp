/*
 * Checks the spectrum routines against a plain reference transform and pins the rules the spectrum
 * follows. Random data of every power-of-two size from 2 to 32768 goes through CalcSpectrum, FftEx
 * or FftExOnPath and through FftExReference, and the two results must agree bit for bit on each
 * instruction-set path the processor offers. Other cases check which sizes are refused, the height
 * a line-centred sine shows under each window, the window weights themselves, and how many leading
 * lines a low cut-off clears. Sine and FillInput build the inputs, and SameBits and
 * DifferingFloats compare the outputs.
 */
#include "dsp/fft.h"
#include "dsp/window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace quorvel {
namespace {

// Computes each sample in double and rounds it to float only at the end. For example, n 2048, fs
// 2560 and freq 100 give exactly 80 whole cycles, so the sine falls on a single line.
std::vector<float> Sine(int n, double amplitude, double freq, double fs) {
    std::vector<float> x(n);
    for (int i = 0; i < n; ++i)
        x[i] = static_cast<float>(amplitude * std::sin(2.0 * M_PI * freq * i / fs));
    return x;
}

// Compares the stored bytes rather than using ==, so +0 and -0 count as different, and two NaNs
// with the same bits count as the same.
bool SameBits(float a, float b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The fast transform must give the very floats of the plain one, for every
// size and window, on arbitrary data.
TEST(FftEx, MatchesReferenceBitForBit) {
    // A fixed seed makes every failure reproducible with the same data.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> value(-100.0f, 100.0f);
    // The size doubles each pass (2, 4, ... 32768), which gives 15 sizes per window.
    for (int n = 2; n <= 32768; n *= 2) {
        // Windows 0 to 2 are weighted by the reference step below. Window 5 falls outside that
        // range, so for it CalcSpectrum must match the plain transform of the raw complex data.
        for (int window : {0, 1, 2, 5}) {
            std::vector<float> re(n), im(n);
            for (int i = 0; i < n; ++i) {
                re[i] = value(rng);
                im[i] = value(rng);
            }
            // The copies are taken first because both calls transform their arrays in place.
            std::vector<float> re2 = re, im2 = im;
            ASSERT_TRUE(CalcSpectrum(re.data(), im.data(), n, 2560.0f, 3.0f, window));
            // Reference path: the same window, then the plain transform.
            if (window >= 0 && window <= 2) {
                for (int i = 0; i < n; ++i) {
                    re2[i] *= WindowWeight(window, i, n);
                    // Zeroing im here means CalcSpectrum is expected to ignore the imaginary input
                    // when one of windows 0 to 2 is applied.
                    im2[i] = 0.0f;
                }
            }
            ASSERT_TRUE(FftExReference(re2.data(), im2.data(), n, 2560.0f, 3.0f));
            // All n floats of re are compared, not only the first half.
            int differing = 0;
            for (int i = 0; i < n; ++i)
                differing += !SameBits(re[i], re2[i]);
            EXPECT_EQ(differing, 0) << "n=" << n << " window=" << window;
        }
    }
}

// Every instruction-set path the processor offers gives the same floats.
TEST(FftEx, EveryPathMatchesTheReference) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    for (FftPath path : {FftPath::Generic, FftPath::Avx2, FftPath::Avx512}) {
        for (int n = 2; n <= 32768; n *= 2) {
            std::vector<float> re(n), im(n);
            for (int i = 0; i < n; ++i) {
                re[i] = value(rng);
                im[i] = value(rng);
            }
            std::vector<float> re2 = re, im2 = im;
            // A false result on a non-generic path means the processor lacks those instructions.
            // The break then skips the remaining sizes, while the Generic path must succeed every
            // time.
            if (!FftExOnPath(path, re.data(), im.data(), n, 204.8f, 0.0f)) {
                ASSERT_NE(path, FftPath::Generic);
                break; // not on this processor
            }
            ASSERT_TRUE(FftExReference(re2.data(), im2.data(), n, 204.8f, 0.0f));
            int differing = 0;
            for (int i = 0; i < n; ++i)
                differing += !SameBits(re[i], re2[i]);
            EXPECT_EQ(differing, 0) << "path " << static_cast<int>(path) << " n=" << n;
        }
    }
}

// Inputs that stress the rounding of every step: ordinary values, integers
// (many sums and products land on rounding ties), exponents across the whole
// float range including subnormals, and signed zeros and infinities.
enum class InputKind { Uniform, Integers, WideExponents, ZerosAndInfinities, RealOnly };

// Puts together random sign, exponent and mantissa fields. The exponent never reaches 255, so the
// value is never an infinity or a NaN, and exponent 0 gives a subnormal, or zero when the mantissa
// is zero.
float WideExponentValue(std::mt19937& rng) {
    std::uniform_int_distribution<std::uint32_t> mantissa(0, (1u << 23) - 1);
    // Biased exponents 0 .. 200: subnormals (0) and 2^-126 .. 2^73.
    std::uniform_int_distribution<std::uint32_t> exponent(0, 200);
    std::uniform_int_distribution<int> coin(0, 1);
    const std::uint32_t e = exponent(rng);
    const std::uint32_t bits =
        (static_cast<std::uint32_t>(coin(rng)) << 31) | (e << 23) | mantissa(rng);
    float v;
    // memcpy reinterprets the bits without breaking the aliasing rules that a pointer cast would.
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// Writes im at the indices of re, so both vectors must have the same size.
void FillInput(InputKind kind, std::mt19937& rng, std::vector<float>& re, std::vector<float>& im) {
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    std::uniform_int_distribution<int> integer(-8, 8);
    std::uniform_int_distribution<int> special(0, 9);
    const float inf = std::numeric_limits<float>::infinity();
    for (std::size_t i = 0; i < re.size(); ++i) {
        switch (kind) {
        case InputKind::Uniform:
            re[i] = uniform(rng);
            im[i] = uniform(rng);
            break;
        case InputKind::Integers:
            re[i] = static_cast<float>(integer(rng));
            im[i] = static_cast<float>(integer(rng));
            break;
        case InputKind::WideExponents:
            re[i] = WideExponentValue(rng);
            im[i] = WideExponentValue(rng);
            break;
        case InputKind::ZerosAndInfinities: {
            // Zero and -0 appear twice each, so four draws in ten give a signed zero.
            const float values[] = {0.0f, -0.0f, 0.0f, -0.0f, 1.0f, -1.0f, 0.5f, inf, -inf, 3.0f};
            re[i] = values[special(rng)];
            im[i] = values[special(rng)];
            break;
        }
        case InputKind::RealOnly:
            re[i] = 1000.0f * uniform(rng);
            im[i] = 0.0f;
            break;
        }
    }
}

// Counts the floats of two results that differ in any bit; two NaNs count as
// equal (their payloads are not defined by the spectrum rules).
int DifferingFloats(const std::vector<float>& a, const std::vector<float>& b) {
    int differing = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        differing += !SameBits(a[i], b[i]) && !(std::isnan(a[i]) && std::isnan(b[i]));
    return differing;
}

// Many inputs of every size on every path: the whole of re (spectrum and the
// transform values above it) must be the reference's floats.
TEST(FftEx, EveryPathMatchesTheReferenceOnManyInputs) {
    std::mt19937 rng(2024);
    // Auto is included so that whichever path the runtime picks is checked too.
    for (FftPath path : {FftPath::Auto, FftPath::Generic, FftPath::Avx2, FftPath::Avx512}) {
        // Transforming 16 zeros tests whether the path is available before the loop runs. Here
        // continue moves on to the next path instead of failing.
        std::vector<float> probe(16, 0.0f), probeIm(16, 0.0f);
        if (!FftExOnPath(path, probe.data(), probeIm.data(), 16, 2560.0f, 0.0f))
            continue; // not on this processor
        for (int n = 2; n <= 32768; n *= 2) {
            // Small sizes get many trials, for example n 2 runs 16384 trials and n 32768 runs 3,
            // so each size handles about 32768 or more samples per kind.
            const int trials = std::max(3, 32768 / n);
            for (InputKind kind :
                 {InputKind::Uniform, InputKind::Integers, InputKind::WideExponents,
                  InputKind::ZerosAndInfinities, InputKind::RealOnly}) {
                for (int trial = 0; trial < trials; ++trial) {
                    std::vector<float> re(n), im(n);
                    FillInput(kind, rng, re, im);
                    std::vector<float> re2 = re, im2 = im;
                    // The low cut-off of 30 Hz also checks that cleared lines match; df is fs / n,
                    // 1280 Hz at n 2, so at small sizes nothing is below it.
                    ASSERT_TRUE(FftExOnPath(path, re.data(), im.data(), n, 2560.0f, 30.0f));
                    ASSERT_TRUE(FftExReference(re2.data(), im2.data(), n, 2560.0f, 30.0f));
                    ASSERT_EQ(DifferingFloats(re, re2), 0)
                        << "path " << static_cast<int>(path) << " n=" << n << " kind "
                        << static_cast<int>(kind) << " trial " << trial;
                }
            }
        }
    }
}

// Size 12 is not a power of two and size 0 is refused as well. Because re[0] is still 1
// afterwards, the refused call to FftEx on size 12 left the data untouched.
TEST(FftEx, RefusesSizesThatAreNotPowersOfTwo) {
    std::vector<float> re(12, 1.0f), im(12, 0.0f);
    EXPECT_FALSE(FftEx(re.data(), im.data(), 12, 100.0f, 0.0f));
    EXPECT_FALSE(FftExReference(re.data(), im.data(), 0, 100.0f, 0.0f));
    EXPECT_EQ(re[0], 1.0f);
}

struct SineCase {
    int window;
    int n;
    double amplitude;
    double expectedPeak; // at the sine's line
};

class LineCentredSine : public ::testing::TestWithParam<SineCase> {};

TEST_P(LineCentredSine, GivesItsAmplitudeAtItsLine) {
    const SineCase c = GetParam();
    const double fs = 2560.0;
    const double df = fs / c.n;
    // Gives bin 80, 40 and 20 for n 2048, 1024 and 512, and df 1.25, 2.5 and 5, so the sine is
    // always at 100 Hz.
    const int bin = 80 * c.n / 2048; // 100 Hz at df 1.25, 2.5, ...
    std::vector<float> re = Sine(c.n, c.amplitude, bin * df, fs), im(c.n, 0.0f);
    ASSERT_TRUE(CalcSpectrum(re.data(), im.data(), c.n, static_cast<float>(fs), 0.0f, c.window));
    EXPECT_NEAR(re[bin - 1], c.expectedPeak, 1e-4 * c.expectedPeak);
    if (c.window == kWindowBlackman) {
        EXPECT_GT(re[bin - 2], 0.1f); // the window spreads the line to its neighbours
        EXPECT_GT(re[bin], 0.1f);
    } else if (c.window == kWindowRectangular) {
        // A whole number of cycles with no window leaks nothing, so the line beside the peak stays
        // close to zero.
        EXPECT_LT(re[bin - 2], 1e-4f);
    }
}

// Windows 3 and 7 are not weights, so the raw height N * A appears, for example 1024 * 0.5 = 512.
INSTANTIATE_TEST_SUITE_P(Windows, LineCentredSine,
                         ::testing::Values(SineCase{kWindowRectangular, 2048, 1.0, 1.0},
                                           SineCase{kWindowBlackman, 2048, 1.0, 1.0},
                                           SineCase{kWindowBlackman, 1024, 1.0, 1.0},
                                           SineCase{kWindowBlackman, 512, 2.0, 2.0},
                                           SineCase{kWindowHann, 2048, 3.0, 3.0},
                                           // No window: the raw transform shows N * A.
                                           SineCase{3, 1024, 0.5, 1024 * 0.5},
                                           SineCase{7, 2048, 1.0, 2048.0}));

// The Blackman divisor is 0.42 * n (860.16 for 2048 and 430.08 for 1024), the sum of its weights,
// so a sine keeps its amplitude. Rectangular uses n as its divisor, and Hann's centre weight of 2
// / n matches a divisor of 0.5 * n.
TEST(Window, BlackmanDivisorFollowsTheSize) {
    // w(n/2) = (0.42 + 0.5 + 0.08) / divisor = 1 / divisor.
    EXPECT_NEAR(WindowWeight(kWindowBlackman, 1024, 2048), 1.0 / 860.16, 1e-9);
    EXPECT_NEAR(WindowWeight(kWindowBlackman, 512, 1024), 1.0 / 430.08, 1e-9);
    EXPECT_EQ(WindowWeight(kWindowBlackman, 2048, 4096), 0.0f);
    EXPECT_EQ(WindowWeight(kWindowRectangular, 5, 1024), 1.0f / 1024.0f);
    EXPECT_NEAR(WindowWeight(kWindowHann, 1024, 2048), 2.0 / 2048, 1e-9);
}

// With window 4 the imaginary input reaches the transform, so each of the first four lines reads
// 16 instead of 0, which is what windows 0 to 2 would give after zeroing im.
TEST(Window, UnknownKindLeavesTheImaginaryPartAlone) {
    std::vector<float> re(8, 0.0f), im(8, 0.0f);
    im[0] = 8.0f; // a constant imaginary signal: bin 0 only, which is dropped
    ASSERT_TRUE(CalcSpectrum(re.data(), im.data(), 8, 8.0f, 0.0f, 4));
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(re[i], 16.0f, 1e-5f) << i; // impulse: flat spectrum
}

// cleared is the number of leading output lines expected to be zero.
struct CutCase {
    float cutLines; // cut-off in units of df
    int cleared;
};

class LowCut : public ::testing::TestWithParam<CutCase> {};

TEST_P(LowCut, ClearsTheLinesBelowTheCutOff) {
    const CutCase c = GetParam();
    const int n = 64;
    // df is fs / n, here 80 / 64 = 1.25.
    const float fs = 80.0f; // df = 1.25
    std::vector<float> re(n), im(n, 0.0f);
    for (int i = 0; i < n; ++i)
        re[i] = (i % 3 == 0) ? 1.0f : -0.5f; // energy in many bins
    std::vector<float> uncut = re, imUncut = im;
    ASSERT_TRUE(FftEx(uncut.data(), imUncut.data(), n, fs, 0.0f));
    ASSERT_TRUE(FftEx(re.data(), im.data(), n, fs, c.cutLines * 1.25f));
    // Takes the cut-off in Hz, the line step and the number of output lines, here 32.
    EXPECT_EQ(LowCutLineCount(c.cutLines * 1.25f, 1.25f, n / 2), c.cleared);
    for (int i = 0; i < n / 2; ++i) {
        if (i < c.cleared)
            EXPECT_EQ(re[i], 0.0f) << i;
        else
            EXPECT_EQ(re[i], uncut[i]) << i;
    }
}

// Cut-offs up to 2.4 lines clear nothing, 2.5 clears 2, 8 clears 7, and a cut-off past the
// spectrum clears all 32 lines.
INSTANTIATE_TEST_SUITE_P(Rule, LowCut,
                         ::testing::Values(CutCase{0.0f, 0}, CutCase{1.5f, 0}, CutCase{2.4f, 0},
                                           CutCase{2.5f, 2}, CutCase{8.0f, 7},
                                           CutCase{1000.0f, 32}));

} // namespace
} // namespace quorvel
