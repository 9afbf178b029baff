/*
 * Drives the per-tab spectrum code from header to readouts. A ResultHeader is built and
 * SetupMeasTab or SetupDecrTab derives the tab state from it. A synthetic signal is then written
 * into the tab's Signal buffer, CalcSpectrMeas or CalcSpectrDecr fills the spectra and values of
 * one channel, and ComputeMeasReadouts or ComputeDecrReadouts derives the peak readouts. Setup
 * comes first, because the fills read the step or rate that setup stored. Channels are passed
 * one-based and read from zero-based arrays, and the tests expect 0 on success and 100 on refusal.
 * ViewHeaderProblem is checked for the text it gives each header the view cannot show.
 */
#include "core/messages.h"
#include "dsp/tab_setup.h"
#include "dsp/tab_spectrum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace quorvel {
namespace {

// The sample count is lines * 256 / 100: 800 lines give 2048 samples and 400 give 1024. The
// default mask 0x1 sets the first channel bit alone, and quantity and window pass through as raw
// codes.
ResultHeader MeasHeader(int quantity, int lines, int window, std::uint8_t mask = 0x1) {
    ResultHeader h;
    h.Number = 1;
    h.SampleRate = 2560;
    h.LineCount = static_cast<std::uint16_t>(lines);
    h.SampleCount = static_cast<std::uint32_t>(lines * 256 / 100);
    h.ChannelMask = mask;
    h.Quantity = static_cast<std::uint8_t>(quantity);
    h.Window = static_cast<std::uint8_t>(window);
    return h;
}

// Writes count samples of amplitude * sin(2 pi freq i / fs), starting at phase 0; values past
// count are left as they were.
void FillSine(TabBuffer& signal, int count, double amplitude, double freq, double fs) {
    for (int i = 0; i < count; ++i)
        signal[i] = static_cast<float>(amplitude * std::sin(2.0 * M_PI * freq * i / fs));
}

class MeasTab : public ::testing::Test {
protected:
    std::unique_ptr<MeasTabState> tab = std::make_unique<MeasTabState>();
};

struct MeasSineCase {
    int lines;
    int window;
};

class MeasSine : public MeasTab, public ::testing::WithParamInterface<MeasSineCase> {};

// A 1 m/s2 sine at 100 Hz, acceleration signal, 2560 Hz.
TEST_P(MeasSine, AccelerationSineGivesItsVelocityAndRms) {
    const MeasSineCase c = GetParam();
    SetupMeasTab(*tab, MeasHeader(4, c.lines, c.window));
    const int n = c.lines * 256 / 100;
    const int line = static_cast<int>(100.0f / tab->FreqStep) - 1;
    FillSine(tab->Signal[0], n, 1.0, 100.0, 2560.0);
    ASSERT_EQ(CalcSpectrMeas(*tab, 1), 0);
    // Whatever the window, the acceleration line shows the amplitude 1, and velocity is a / (2 pi
    // f / 1000) = 1.5915.
    EXPECT_NEAR(tab->SpectrA[0][line], 1.0f, 1e-4f);
    EXPECT_NEAR(tab->SpectrV[0][line], 1.0 / (0.006283186 * 100.0), 2e-4);
    EXPECT_NEAR(tab->SpectrV[0][line], 1.5915f, 1e-3f);
    if (c.window == 0) {
        // The RMS is held to 1.5915 / sqrt 2 = 1.1254 just for window 0; the other windows are not
        // checked for it.
        EXPECT_NEAR(tab->Vrms[0], 1.1254f, 1e-3f);
    }
    // Displacement: v / (2 pi f / 1000), amplitude from RMS * sqrt 2.
    EXPECT_NEAR(tab->SpectrS[0][line], 1.5915 / (0.006283186 * 100.0), 0.5);
    EXPECT_GT(tab->Sam[0], 0.0f);
    ComputeMeasReadouts(*tab);
    // The readouts must find the same line and refine it to within 0.05 Hz of 100.
    EXPECT_EQ(tab->PeakBin[0], line);
    EXPECT_NEAR(tab->PeakFreq[0], 100.0f, 0.05f);
}

INSTANTIATE_TEST_SUITE_P(Windows, MeasSine,
                         ::testing::Values(MeasSineCase{800, 0}, MeasSineCase{800, 1},
                                           MeasSineCase{400, 1}, MeasSineCase{800, 2}));

TEST_F(MeasTab, VelocitySignalFillsAllThreeSpectra) {
    // With kUnitItemV the signal is read as velocity, and acceleration and displacement are
    // derived from it.
    SetupMeasTab(*tab, MeasHeader(1, 800, 0), kUnitItemV);
    FillSine(tab->Signal[0], 2048, 2.0, 50.0, 2560.0);
    ASSERT_EQ(CalcSpectrMeas(*tab, 1), 0);
    const int line = 39; // 50 Hz
    EXPECT_NEAR(tab->SpectrV[0][line], 2.0f, 1e-4f);
    // Acceleration is v * 2 pi f / 1000: 2 * 0.6283 * 50 / 100 gives about 0.628; the RMS is 2 /
    // sqrt 2, and Sam is 2 / (0.006283186 * 50), about 6.37.
    EXPECT_NEAR(tab->SpectrA[0][line], 2.0 * 0.006283186 * 50.0, 1e-4);
    EXPECT_NEAR(tab->Vrms[0], 2.0 / std::sqrt(2.0), 1e-3);
    EXPECT_NEAR(tab->Sam[0], 2.0 / (0.006283186 * 50.0), 1e-2);
}

TEST_F(MeasTab, VoltageSignalStoresOnlyItsSpectrum) {
    SetupMeasTab(*tab, MeasHeader(3, 800, 0));
    // Quantity 3 selects the voltage view. Its spectrum lands in SpectrA, and the velocity RMS and
    // Sam stay 0.
    EXPECT_EQ(tab->ShownParam, kShowVoltage);
    FillSine(tab->Signal[0], 2048, 5.0, 100.0, 2560.0);
    ASSERT_EQ(CalcSpectrMeas(*tab, 1), 0);
    EXPECT_NEAR(tab->SpectrA[0][79], 5.0f, 1e-3f);
    EXPECT_EQ(tab->Vrms[0], 0.0f);
    EXPECT_EQ(tab->Sam[0], 0.0f);
}

TEST_F(MeasTab, ChannelOutsideOneToFourAndOversizedTransformsAreRefused) {
    SetupMeasTab(*tab, MeasHeader(4, 800, 0));
    EXPECT_EQ(CalcSpectrMeas(*tab, 0), 100);
    EXPECT_EQ(CalcSpectrMeas(*tab, 5), 100);
    // 1600 lines mean 4096 samples, which the buffers cannot take, so the channel is refused even
    // though it is valid.
    SetupMeasTab(*tab, MeasHeader(4, 1600, 0)); // 4096 points do not fit the buffers
    EXPECT_EQ(CalcSpectrMeas(*tab, 1), 100);
}

TEST_F(MeasTab, ShortSignalIsPaddedWithZerosNotWithThePreviousTransform) {
    SetupMeasTab(*tab, MeasHeader(4, 800, 0));
    // With no samples recorded, every line must be 0, so the work buffer has to be cleared rather
    // than reused from the earlier run.
    tab->WorkRe.fill(123.0f); // left-over of an earlier transform
    tab->SampleCount = 0;     // nothing recorded
    ASSERT_EQ(CalcSpectrMeas(*tab, 1), 0);
    for (int i = 0; i < 800; ++i)
        ASSERT_EQ(tab->SpectrA[0][i], 0.0f) << i;
}

TEST_F(MeasTab, RangeLimitsTheSpectrumBeforeTheValues) {
    SetupMeasTab(*tab, MeasHeader(4, 800, 0));
    FillSine(tab->Signal[0], 2048, 1.0, 100.0, 2560.0);
    // The 200 to 400 Hz band removes the 100 Hz line, and the RMS, which is taken afterwards,
    // drops to nearly 0.
    ASSERT_EQ(CalcSpectrMeas(*tab, 1, BandRange{true, 200, 400}), 0);
    EXPECT_LT(tab->SpectrA[0][79], 1e-6f);
    EXPECT_LT(tab->Vrms[0], 1e-4f);
}

TEST(TabSetup, MeasStepFormatsAndFallback) {
    auto tab = std::make_unique<MeasTabState>();
    // Mask 0b0101 enables channels 1 and 3, which get display columns 1 and 2.
    SetupMeasTab(*tab, MeasHeader(4, 800, 0, 0b0101));
    EXPECT_EQ(tab->FreqStep, 1.25f);
    EXPECT_EQ(tab->FreqFormat, "0.00");
    EXPECT_EQ(tab->PeakFreqFormat, "0.000");
    EXPECT_EQ(tab->RangeGap, 2);
    EXPECT_EQ(tab->ChannelColumn[0], 1);
    EXPECT_EQ(tab->ChannelColumn[2], 2);
    ResultHeader noLines = MeasHeader(4, 0, 0);
    noLines.SampleRate = 25600;
    // A header with 0 lines still ends with the 1.25 Hz step and its formats.
    SetupMeasTab(*tab, noLines);
    EXPECT_EQ(tab->FreqStep, 1.25f);
    EXPECT_EQ(tab->PeakFreqFormat, "0.000");
    ResultHeader wide = MeasHeader(4, 100, 0);
    // 100 lines give 256 samples, so 256 Hz means a 1 Hz step, shown with four and five decimals.
    wide.SampleRate = 256; // 1 Hz
    SetupMeasTab(*tab, wide);
    EXPECT_EQ(tab->FreqFormat, "0.0000");
    EXPECT_EQ(tab->PeakFreqFormat, "0.00000");
}

class DecrTab : public ::testing::Test {
protected:
    std::unique_ptr<DecrTabState> tab = std::make_unique<DecrTabState>();
    // 2048 samples and 1000 lines; mask 0b0010 enables channel 2 alone, which is index 1 in the
    // arrays.
    ResultHeader Header(std::uint16_t rate) {
        ResultHeader h;
        h.SampleRate = rate;
        h.SampleCount = 2048;
        h.LineCount = 1000;
        h.Quantity = 2;
        h.ChannelMask = 0b0010;
        return h;
    }
    // Uses tab->SampleRate, so it must run after SetupDecrTab; the zeta factor and wd make it the
    // same free oscillation as in the decrement tests.
    void FillDamped(int channelIndex, double f0, double zeta) {
        const double w0 = 2.0 * M_PI * f0, wd = w0 * std::sqrt(1.0 - zeta * zeta);
        for (int i = 0; i < 2048; ++i) {
            const double t = i / static_cast<double>(tab->SampleRate);
            tab->Signal[channelIndex][i] =
                static_cast<float>(std::exp(-zeta * w0 * t) * std::sin(wd * t));
        }
    }
};

TEST_F(DecrTab, DampedOscillationGivesItsDecrementAndPeriod) {
    for (std::uint16_t rate : {std::uint16_t{2560}, std::uint16_t{256}}) {
        SetupDecrTab(*tab, Header(rate));
        const double f0 = rate == 256 ? 1.5 : 15.0;
        FillDamped(1, f0, 0.04);
        ASSERT_EQ(CalcSpectrDecr(*tab, 2), 0);
        const double expected = 2.0 * M_PI * 0.04 / std::sqrt(1.0 - 0.04 * 0.04);
        EXPECT_NEAR(tab->Decrement[1], expected, 0.05 * expected) << rate;
        EXPECT_NEAR(tab->Period[1], 1.0 / f0, 0.01 / f0) << rate;
        // The power spectrum is expected to come out normalised to a peak of exactly 1.
        EXPECT_FLOAT_EQ(*std::max_element(tab->SpectrP[1].begin(), tab->SpectrP[1].end()), 1.0f);
        ComputeDecrReadouts(*tab);
        EXPECT_NEAR(tab->PeakFreq[1], f0, 0.02 * f0);
    }
}

TEST_F(DecrTab, RangeRemovesTheOscillation) {
    SetupDecrTab(*tab, Header(2560));
    FillDamped(1, 15.0, 0.04);
    for (int i = 0; i < 2048; ++i) // plus a weaker one at 40 Hz
        tab->Signal[1][i] += 0.3f * static_cast<float>(std::sin(2.0 * M_PI * 40.0 * i / 204.8));
    ASSERT_EQ(CalcSpectrDecr(*tab, 2, BandRange{true, 30, 50}), 0);
    EXPECT_NEAR(tab->Period[1], 1.0 / 40.0, 0.01 / 40.0);
    EXPECT_EQ(tab->SpectrP[1][149], 0.0f); // 15 Hz cleared
}

TEST_F(DecrTab, ChannelOutsideOneToFourIsRefused) {
    SetupDecrTab(*tab, Header(2560));
    EXPECT_EQ(CalcSpectrDecr(*tab, 0), 100);
    EXPECT_EQ(CalcSpectrDecr(*tab, 5), 100);
}

} // namespace
} // namespace quorvel

namespace quorvel {
namespace {

// A header from a damaged file may carry any line count; the readouts must
// stay inside the 2048-value spectra whatever it says.
TEST(MeasReadouts, ALineCountBeyondTheBuffersLeavesThemEmpty) {
    auto tab = std::make_unique<MeasTabState>();
    ResultHeader h = MeasHeader(4, 800, 0, 0x0F);
    h.SampleCount = 2048;
    // Each of these counts exceeds the buffers or is zero, so the calculation fails; SpectrA is
    // prefilled with ones so that stale values would show in the readouts.
    for (const int lines : {65535, 2049, 1600, 0}) {
        SCOPED_TRACE(lines);
        h.LineCount = static_cast<std::uint16_t>(lines);
        SetupMeasTab(*tab, h);
        for (auto& s : tab->SpectrA)
            s.fill(1.0f);
        EXPECT_EQ(CalcSpectrMeas(*tab, 1), kCalcSpectrumFailed);
        ComputeMeasReadouts(*tab);
        // The readouts must be all zero rather than drawn from the prefilled spectra.
        EXPECT_EQ(tab->PeakBin, (std::array<std::int32_t, 4>{0, 0, 0, 0}));
        EXPECT_EQ(tab->PeakFreq, (std::array<float, 4>{0, 0, 0, 0}));
        EXPECT_EQ(tab->MaxPeakAmp, 0.0f);
    }
}

TEST(ViewHeaderProblem, NamesWhatTheViewCannotServe) {
    struct Case {
        ResultKind kind;
        void (*spoil)(ResultHeader&);
        const char* expected; // empty: the view serves it
    };
    // Each case starts from the 800-line acceleration header and spoils one field. 400 lines pass
    // while 801 and 1600 are refused, and a Decr record ignores a line count of 65535 but not zero
    // samples.
    const Case cases[] = {
        {ResultKind::Meas, [](ResultHeader&) {}, ""},
        {ResultKind::Meas, [](ResultHeader& h) { h.LineCount = 400; }, ""},
        {ResultKind::Meas, [](ResultHeader& h) { h.LineCount = 801; }, "spectrum line count 801"},
        {ResultKind::Meas, [](ResultHeader& h) { h.LineCount = 1600; }, "spectrum line count 1600"},
        {ResultKind::Meas, [](ResultHeader& h) { h.SampleCount = 0; }, "no samples"},
        {ResultKind::Meas, [](ResultHeader& h) { h.ChannelMask = 0xF0; }, "no channels"},
        {ResultKind::Meas, [](ResultHeader& h) { h.Quantity = 5; }, "unknown quantity 5"},
        {ResultKind::Meas, [](ResultHeader& h) { h.Window = 3; }, "unknown window 3"},
        {ResultKind::Meas, [](ResultHeader& h) { h.SampleRate = 0; }, "sample rate 0"},
        // A decrement record has 1000 lines whatever its header says.
        {ResultKind::Decr, [](ResultHeader& h) { h.LineCount = 65535; }, ""},
        {ResultKind::Decr, [](ResultHeader& h) { h.SampleCount = 0; }, "no samples"},
    };
    SetLanguageFlag(Lang::English);
    for (const Case& c : cases) {
        ResultHeader h = MeasHeader(4, 800, 0);
        c.spoil(h);
        const std::string why = ViewHeaderProblem(c.kind, h);
        if (*c.expected == '\0') {
            EXPECT_EQ(why, "");
        } else {
            // Every refusal carries the same English prefix followed by the reason.
            EXPECT_EQ(why, std::string("The result cannot be shown: ") + c.expected);
        }
    }
    // The Russian text comes from the language flag, which is set back to English so later tests
    // see the default.
    SetLanguageFlag(Lang::Russian);
    ResultHeader h = MeasHeader(4, 800, 0);
    h.SampleCount = 0;
    EXPECT_EQ(ViewHeaderProblem(ResultKind::Meas, h), "Результат нельзя показать: нет отсчётов");
    SetLanguageFlag(Lang::English);
}

} // namespace
} // namespace quorvel
