/*
 * Checks the single-array spectrum helpers: peak search, RMS from peak amplitudes, integration and
 * differentiation by angular frequency, band limiting for the two record kinds, refined peak
 * frequency, normalisation, half-level crossings and the decrement derived from them. Most cases
 * build a small spectrum by hand and work the expected value out in the assertion itself. The last
 * suite instead synthesises a damped oscillation and transforms it with FftEx. It then squares and
 * normalises the result and compares the decrement and period with the closed-form half-power
 * values.
 */
#include "dsp/fft.h"
#include "dsp/spectrum_ops.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace quorvel {
namespace {

// Equal maxima sit at 1 and 3 and the expected index is 1, so the first one found wins; one or
// zero elements give 0.
TEST(MaxIndex, FirstOfEqualMaximaAndZeroForShortArrays) {
    const float p[] = {1.0f, 3.0f, 2.0f, 3.0f};
    EXPECT_EQ(MaxIndex(p, 4), 1);
    EXPECT_EQ(MaxIndex(p, 1), 0);
    EXPECT_EQ(MaxIndex(p, 0), 0);
}

// The squares 9 + 16 = 25 are halved to 12.5, since each value is a peak amplitude whose mean
// square is half its square; an empty array must give exactly 0.
TEST(RmsFromSpectrum, HalfTheSquareOfEachPeakAmplitude) {
    const float p[] = {3.0f, 4.0f};
    EXPECT_FLOAT_EQ(RmsFromSpectrum(p, 2), std::sqrt(12.5f));
    EXPECT_EQ(RmsFromSpectrum(p, 0), 0.0f);
}

TEST(Conversion, IntegrateAndDifferentiateByAngularFrequency) {
    const float df = 1.25f;
    std::vector<float> a(100, 0.0f), v(100), back(100);
    a[79] = 1.0f; // 100 Hz
    SpectrIntegr(a.data(), v.data(), df, 100);
    // 0.006283186 is 2 pi / 1000, so 100 Hz divides by 0.6283 and gives 1.5915; differentiating
    // multiplies it back to 1, and lines that were zero stay zero.
    EXPECT_NEAR(v[79], 1.0 / (0.006283186 * 1.25 * 80), 1e-6);
    EXPECT_NEAR(v[79], 1.5915, 1e-4);
    SpectrDiff(v.data(), back.data(), df, 100);
    EXPECT_NEAR(back[79], 1.0f, 1e-6f);
    EXPECT_EQ(back[10], 0.0f);
}

// The limits in hertz and the first and last line expected to keep their value; every other line
// must become 0.
struct BandCase {
    int minHz, maxHz;
    int firstKept, lastKept; // lines
};

class MeasBand : public ::testing::TestWithParam<BandCase> {};

TEST_P(MeasBand, KeepsLinesInsideTheLimits) {
    const BandCase c = GetParam();
    // 800 lines of ones at 1.25 Hz, so any line the limits drop shows as 0.
    std::vector<float> p(800, 1.0f);
    ApplyBandLimitMeas(p.data(), 800, 1.25f, c.minHz, c.maxHz);
    for (int i = 0; i < 800; ++i)
        EXPECT_EQ(p[i], (i >= c.firstKept && i <= c.lastKept) ? 1.0f : 0.0f) << "line " << i;
}

INSTANTIATE_TEST_SUITE_P(Limits, MeasBand,
                         ::testing::Values(BandCase{10, 20, 7, 15}, BandCase{11, 20, 8, 15},
                                           BandCase{0, 1000, 0, 799}, BandCase{10, 19, 7, 14},
                                           BandCase{1, 2000, 0, 799}));

class DecrBand : public ::testing::TestWithParam<BandCase> {};

TEST_P(DecrBand, KeepsLinesInsideTheLimits) {
    const BandCase c = GetParam();
    std::vector<float> p(2048, 1.0f);
    // 1000 lines in a 2048-value array at step 0.1 Hz; the check covers the 1000 lines.
    ApplyBandLimitDecr(p.data(), 1000, 2048, 0.1f, c.minHz, c.maxHz);
    for (int i = 0; i < 1000; ++i)
        EXPECT_EQ(p[i], (i >= c.firstKept && i <= c.lastKept) ? 1.0f : 0.0f) << "line " << i;
}

INSTANTIATE_TEST_SUITE_P(Limits, DecrBand,
                         ::testing::Values(BandCase{10, 20, 99, 199}, BandCase{0, 100, 0, 999},
                                           BandCase{1, 2, 9, 19}));

// maxHz 105 at step 0.1 gives m = 1050, past the 1000 lines but inside the 1100 values: 1050 is
// cleared while 1049 and 1051 keep their value; when m = 2000 lies beyond a 1000-value array, the
// last value is left alone.
TEST(DecrBand, ClearsTheLinePastTheEndButNotBeyondTheArray) {
    std::vector<float> p(1100, 1.0f);
    ApplyBandLimitDecr(p.data(), 1000, 1100, 0.1f, 0, 105);
    EXPECT_EQ(p[1049], 1.0f);
    EXPECT_EQ(p[1050], 0.0f); // line m itself
    EXPECT_EQ(p[1051], 1.0f);
    std::vector<float> q(1000, 1.0f);
    ApplyBandLimitDecr(q.data(), 1000, 1000, 0.1f, 0, 200); // m = 2000: nothing to clear
    EXPECT_EQ(q[999], 1.0f);
}

TEST(PeakFrequency, UnrefinedWithinTheFirstFiveLines) {
    std::vector<float> p(20, 0.0f);
    p[4] = 1.0f;
    p[5] = 0.9f;
    float amp = 0.0f;
    EXPECT_FLOAT_EQ(PeakFrequency(p.data(), 16, 20, 2048, 2560.0f, &amp), 5 * 1.25f);
    EXPECT_EQ(amp, 1.0f);
}

TEST(PeakFrequency, RefinesTowardsTheHeavierSide) {
    std::vector<float> p(40, 0.0f);
    p[19] = 0.5f;
    p[20] = 1.0f;
    p[21] = 0.8f;
    const float d = 1.25f;
    // g = 0.8 - 0.5 = 0.3; p[b-2..b-4] are zero, so no further terms.
    EXPECT_FLOAT_EQ(PeakFrequency(p.data(), 30, 40, 2048, 2560.0f), 21 * d + d * 0.3f);
    p[18] = 0.2f; // adds 0.25 * (0 - 0.2)
    EXPECT_FLOAT_EQ(PeakFrequency(p.data(), 30, 40, 2048, 2560.0f), 21 * d + d * (0.3f - 0.05f));
    p[17] = 0.1f; // adds 0.167 * (0 - 0.1)
    EXPECT_NEAR(PeakFrequency(p.data(), 30, 40, 2048, 2560.0f), 21 * d + d * (0.3 - 0.05 - 0.0167),
                1e-5);
}

TEST(PeakFrequency, LinesPastTheArrayReadAsZero) {
    // Maximum on the last line of the array: the lines after it are not read.
    const std::vector<float> p = {0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.2f, 1.0f};
    const double g = (0.0 - 0.2) + 0.25 * (0.0 - 0.1) + 0.167 * (0.0 - 0.1) + 0.125 * (0.0 - 0.1);
    // g is about -0.254, so the result 10 + 1.25 g, about 9.68 Hz, stays under the top and is not
    // clamped.
    EXPECT_NEAR(PeakFrequency(p.data(), 8, 8, 2048, 2560.0f), 8 * 1.25 + 1.25 * g, 1e-5);
}

// Comparing with count 8 shows that 65535 is cut down to the 8 values present; amp still receives
// the maximum, 1.
TEST(PeakFrequency, ACountBeyondTheArrayIsCutToTheArray) {
    // A damaged header's line count must not make the peak search read on.
    const std::vector<float> p = {0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.2f, 1.0f};
    float amp = 0.0f;
    EXPECT_EQ(PeakFrequency(p.data(), 65535, 8, 2048, 2560.0f, &amp),
              PeakFrequency(p.data(), 8, 8, 2048, 2560.0f));
    EXPECT_EQ(amp, 1.0f);
    EXPECT_EQ(PeakFrequency(p.data(), -3, 8, 2048, 2560.0f, &amp), 1.25f);
}

TEST(PeakFrequency, ClampsToTheTopOfTheSpectrum) {
    // The lines past count (still inside the array) pull the peak above the top.
    std::vector<float> p = {0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.2f, 1.0f, 0.9f, 0.8f, 0.7f, 0.6f};
    // g = 0.7 (1 + 0.25 + 0.167 + 0.125) is positive, which would put the peak above count * step
    // = 10 Hz; the result is expected to be exactly that top.
    EXPECT_FLOAT_EQ(PeakFrequency(p.data(), 8, 12, 2048, 2560.0f), 8 * 1.25f);
}

TEST(NormalizeToPeak, ScalesToOneUnlessTheMaximumIsAtLineZero) {
    std::vector<float> p = {0.5f, 2.0f, 1.0f};
    NormalizeToPeak(p.data(), 3);
    EXPECT_EQ(p, (std::vector<float>{0.25f, 1.0f, 0.5f}));
    std::vector<float> q = {4.0f, 2.0f};
    NormalizeToPeak(q.data(), 2);
    EXPECT_EQ(q, (std::vector<float>{4.0f, 2.0f}));
    std::vector<float> z(5, 0.0f);
    NormalizeToPeak(z.data(), 5);
    EXPECT_EQ(z, std::vector<float>(5, 0.0f));
}

TEST(HalfLevelBounds, FindsBothCrossings) {
    const std::vector<float> p = {0.1f, 0.4f, 0.7f, 1.0f, 0.6f, 0.3f, 0.1f};
    const HalfLevelLines h = HalfLevelBounds(p.data(), 7, 7, 3);
    EXPECT_EQ(h.L0, 1);
    EXPECT_EQ(h.L1, 2);
    EXPECT_EQ(h.R0, 5);
    EXPECT_EQ(h.R1, 4);
}

// With nothing below 0.5, the right search stops at peak + count + 20 lines or at the array end,
// whichever comes first: 29 for 30 values and 11 for 12. The left bounds stay on the peak.
TEST(HalfLevelBounds, StopsAtTheLastLineSearchedWhenNothingFallsBelowHalf) {
    std::vector<float> p(30, 0.9f);
    p[5] = 1.0f;
    const HalfLevelLines inArray = HalfLevelBounds(p.data(), 10, 30, 5);
    EXPECT_EQ(inArray.R0, 29); // count + 20 = 30 lines searched
    EXPECT_EQ(inArray.R1, 29);
    EXPECT_EQ(inArray.L0, 5); // no crossing on the left either
    EXPECT_EQ(inArray.L1, 5);
    const HalfLevelLines shortArray = HalfLevelBounds(p.data(), 10, 12, 5);
    EXPECT_EQ(shortArray.R0, 11);
}

TEST(DecrementBySpectrum, NoCrossingGivesFiniteValues) {
    std::vector<float> p(1020, 0.9f);
    p[100] = 1.0f;
    const DecrementResult d = DecrementBySpectrum(p.data(), 1000, 1020, 0.1f);
    EXPECT_TRUE(std::isfinite(d.Decrement));
    EXPECT_TRUE(std::isfinite(d.Period));
    // fl = peak + 1 = 101, fr = 1020 (last line searched + 1)
    const float f0 = PeakFrequency(p.data(), 1000, 1020, 2048, 204.8f);
    EXPECT_NEAR(d.Decrement, 3.1415927 * 0.1 * (1020 - 101) / f0, 1e-4);
}

TEST(DecrementBySpectrum, MaximumAtLineZeroGivesZero) {
    std::vector<float> p(1020, 0.0f);
    p[0] = 1.0f;
    p[1] = 0.5f;
    const DecrementResult d = DecrementBySpectrum(p.data(), 1000, 1020, 0.1f);
    EXPECT_EQ(d.Decrement, 0.0f);
    EXPECT_EQ(d.Period, 0.0f);
}

// A free oscillation e^(-zeta w t) cos(wd t): the half-power bandwidth of its
// power spectrum is 2 zeta f0, so the decrement is about 2 pi zeta.
struct DampedCase {
    // The natural frequency in hertz, the damping ratio, the sample rate, and the line step, which
    // equals fs / 2048: 204.8 gives 0.1 and 20.48 gives 0.01.
    double f0, zeta, fs;
    float df;
};

class DampedOscillation : public ::testing::TestWithParam<DampedCase> {};

TEST_P(DampedOscillation, DecrementMatchesTheHalfPowerBandwidth) {
    const DampedCase c = GetParam();
    const int n = 2048;
    const double w0 = 2.0 * M_PI * c.f0;
    const double wd = w0 * std::sqrt(1.0 - c.zeta * c.zeta);
    std::vector<float> re(n), im(n, 0.0f);
    for (int i = 0; i < n; ++i) {
        const double t = i / c.fs;
        re[i] = static_cast<float>(std::exp(-c.zeta * w0 * t) * std::cos(wd * t));
    }
    // FftEx must succeed; re then holds the spectrum, which is squared over 1000 lines and
    // normalised to a peak of 1 before the decrement is taken.
    ASSERT_TRUE(FftEx(re.data(), im.data(), n, static_cast<float>(c.fs), 0.0f));
    SquareSpectrum(re.data(), 1000);
    NormalizeToPeak(re.data(), 1000);
    const DecrementResult d = DecrementBySpectrum(re.data(), 1000, n, c.df);
    // For zeta 0.05 this is 0.3146, checked within 5 %; the period is expected to be 1 / fd, with
    // fd = wd / 2 pi.
    const double expected = 2.0 * M_PI * c.zeta / std::sqrt(1.0 - c.zeta * c.zeta);
    EXPECT_NEAR(d.Decrement, expected, 0.05 * expected);
    EXPECT_NEAR(d.Period, 1.0 / (wd / (2.0 * M_PI)), 0.01 / c.f0);
}

INSTANTIATE_TEST_SUITE_P(Cases, DampedOscillation,
                         ::testing::Values(DampedCase{10.0, 0.05, 204.8, 0.1f},
                                           DampedCase{25.0, 0.02, 204.8, 0.1f},
                                           DampedCase{2.0, 0.03, 20.48, 0.01f}));

} // namespace
} // namespace quorvel
