// The computing side of the registration spectrum window: line choices, the
// stretch, the spectra and the seismic decrement range rule.

#include "dsp/reg_selection.h"

#include "core/messages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace quorvel {
namespace {

struct LineChoiceCase {
    std::uint32_t samples;
    bool seismic;
    std::vector<int> offered;
    int initialLines;
    bool tooFew;
};

// From the cases, a vibration registration always offers 200 lines, but 511 samples or fewer sets
// TooFewSamples. Each further count appears once the samples reach 2.56 times it: 1024 gives 400,
// 2048 gives 800, and 32768 gives 12800. The initial choice is 800 when offered, otherwise the
// first entry. A seismic registration offers 1000 lines only, flagged too few at 2047 samples and
// not at 4096.
TEST(RegLineChoices, OfferOnlyTheCountsTheRegistrationCanServe) {
    const LineChoiceCase cases[] = {
        {500, false, {200}, 200, true},
        {511, false, {200}, 200, true},
        {512, false, {200}, 200, false},
        {3000, false, {200, 400, 800}, 800, false},
        {2047, false, {200, 400}, 200, false},
        {32767, false, {200, 400, 800, 1600, 3200, 6400}, 800, false},
        {32768, false, {200, 400, 800, 1600, 3200, 6400, 12800}, 800, false},
        {2000, true, {1000}, 1000, true},
        {2047, true, {1000}, 1000, true},
        {4096, true, {1000}, 1000, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.samples << (c.seismic ? " seismic" : ""));
        const RegLineChoice choice = RegLineChoices(c.samples, c.seismic);
        EXPECT_EQ(choice.LineCounts, c.offered);
        // Initial is an index into LineCounts, so at() also checks that it lies in range before
        // comparing the count it picks.
        EXPECT_EQ(choice.LineCounts.at(static_cast<std::size_t>(choice.Initial)), c.initialLines);
        EXPECT_EQ(choice.TooFewSamples, c.tooFew);
    }
}

TEST(RegRules, KindShownParamZoomAndTransformSize) {
    // Quantity codes 0 and 1 map to velocity, 2 to seismic, 3 to voltage and 4 to acceleration,
    // and the unlisted 9 falls back to voltage.
    EXPECT_EQ(RegKindForQuantity(0), kRegVelocity);
    EXPECT_EQ(RegKindForQuantity(1), kRegVelocity);
    EXPECT_EQ(RegKindForQuantity(2), kRegSeismic);
    EXPECT_EQ(RegKindForQuantity(3), kRegVoltage);
    EXPECT_EQ(RegKindForQuantity(4), kRegAcceleration);
    EXPECT_EQ(RegKindForQuantity(9), kRegVoltage);

    // Items A, V, S of the quantity box; seismic and voltage have one item.
    EXPECT_EQ(RegShownParamForItem(kRegVelocity, 0), kShowAcceleration);
    EXPECT_EQ(RegShownParamForItem(kRegAcceleration, 1), kShowVelocity);
    EXPECT_EQ(RegShownParamForItem(kRegAcceleration, 2), kShowDisplacement);
    EXPECT_EQ(RegShownParamForItem(kRegSeismic, 0), kShowSeismic);
    EXPECT_EQ(RegShownParamForItem(kRegVoltage, 2), kShowVoltage);
    // A velocity registration starts on item 1 (V) and an acceleration one on item 0 (A).
    EXPECT_EQ(RegInitialParamItem(kRegVelocity), 1);
    EXPECT_EQ(RegInitialParamItem(kRegAcceleration), 0);

    // For the vibration counts the minimum zoom is 40 divided by the lines, e.g. 40 / 800 = 0.05.
    // A non-seismic 1000 is no vibration count and gets 0.05, while seismic 1000 gets 40 / 1000 =
    // 0.04.
    const std::pair<int, float> zoom[] = {{200, 0.2f},        {400, 0.1f},     {800, 0.05f},
                                          {1600, 0.025f},     {3200, 0.0125f}, {6400, 0.00625f},
                                          {12800, 0.003125f}, {1000, 0.05f}};
    for (const auto& [lines, f] : zoom)
        EXPECT_EQ(GetMinZoom(false, lines), f) << lines;
    EXPECT_EQ(GetMinZoom(true, 1000), 0.04f);
    // 12800 lines need 2.56 × 12800 = 32768 points and 800 lines need 2048, while seismic 1000
    // lines also use 2048.
    EXPECT_EQ(RegFftSize(false, 12800), 32768);
    EXPECT_EQ(RegFftSize(false, 800), 2048);
    EXPECT_EQ(RegFftSize(true, 1000), 2048);
}

// Only the channels set in the mask get scale 1, the rest 0; by default the mask holds the first
// channel alone.
ResultHeader RegHeader(std::uint32_t samples, std::uint16_t rate, std::uint8_t quantity,
                       std::uint8_t mask = 0b0001) {
    ResultHeader h;
    h.SampleCount = samples;
    h.SampleRate = rate;
    h.Quantity = quantity;
    h.ChannelMask = mask;
    for (int k = 0; k < 4; ++k)
        h.ChannelScale[k] = (mask >> k) & 1 ? 1.0f : 0.0f;
    return h;
}

// Takes each vector's data pointer and size, so the vectors must stay alive while the result is
// used; slots past the given channels stay value-initialised.
RegSamples Samples(const std::vector<std::vector<float>>& channels) {
    RegSamples s{};
    for (std::size_t k = 0; k < channels.size(); ++k)
        s[k] = {channels[k].data(), channels[k].size()};
    return s;
}

RegRecalcParams Params(const RegSelection& sel, int start, std::uint8_t shown) {
    RegRecalcParams p;
    p.SelStart = start;
    p.LineCount = sel.LineCount;
    p.ShownParam = shown;
    // The top frequency of the spectrum, rounded: 800 lines × 1.25 Hz = 1000.
    p.RangeMax = static_cast<int>(sel.LineCount * sel.FreqStep + 0.5f);
    return p;
}

TEST(RegSelection, SetupFollowsTheHeader) {
    auto sel = std::make_unique<RegSelection>();
    // 100000 samples at 2560 Hz of quantity 1: velocity, 800 lines, a 2048-point transform and
    // 2560 / 2048 = 1.25 Hz per line; the durations count intervals, hence 2047 and 99999.
    sel->Setup(RegHeader(100000, 2560, 1));
    EXPECT_EQ(sel->Kind, kRegVelocity);
    EXPECT_EQ(sel->ShownParam, kShowVelocity);
    EXPECT_EQ(sel->LineCount, 800);
    EXPECT_EQ(sel->FftSize, 2048);
    EXPECT_EQ(sel->FreqStep, 1.25f);
    EXPECT_EQ(sel->Header.LineCount, 800);
    EXPECT_FLOAT_EQ(sel->WindowDuration, 2047.0f / 2560.0f);
    EXPECT_FLOAT_EQ(sel->TotalDuration, 99999.0f / 2560.0f);
    sel->SetLineCount(12800);
    EXPECT_EQ(sel->FftSize, 32768);
    EXPECT_EQ(sel->FreqStep, 2560.0f / 2.56f / 12800.0f);

    // A seismic registration with header rate 256 runs at 20.48 Hz, so 2048 points give a 0.01 Hz
    // step and two decimals in the frequency format.
    sel->Setup(RegHeader(4096, 256, 2));
    EXPECT_TRUE(sel->Seismic);
    EXPECT_EQ(sel->SampleRate, 20.48f);
    EXPECT_EQ(sel->FreqStep, 0.01f);
    EXPECT_EQ(sel->LineCount, 1000);
    EXPECT_EQ(sel->FftSize, 2048);
    EXPECT_EQ(sel->FreqFormat, "0.00");
    sel->SetLineCount(12800); // a seismic registration keeps 1000 lines
    EXPECT_EQ(sel->LineCount, 1000);
}

TEST(RegSelection, StretchPastTheEndIsPaddedWithZeros) {
    auto sel = std::make_unique<RegSelection>();
    // Mask 0101 sets channels 1 and 3; slot 2 is the channel that ends after 2900 samples.
    sel->Setup(RegHeader(3000, 2560, 4, 0b0101));
    std::vector<float> a(3000), c(2900); // channel 3 ends earlier
    for (int i = 0; i < 3000; ++i)
        a[i] = static_cast<float>(i + 1);
    for (int i = 0; i < 2900; ++i)
        c[i] = -static_cast<float>(i + 1);
    // 2200 + 800 lines is the last start that fits; the transform needs 2048.
    ASSERT_TRUE(sel->TakeParams(Params(*sel, 2200, kShowAcceleration)));
    EXPECT_FALSE(sel->TakeParams(Params(*sel, 2201, kShowAcceleration)));
    EXPECT_EQ(sel->SelStart, 2200); // the refused stretch took nothing
    // Stale values of an earlier stretch must not survive.
    std::fill(sel->Signal[0].begin(), sel->Signal[0].end(), 7.0f);
    sel->FillSignalBuf(Samples({a, {}, c, {}}), 3);
    // The stretch starts at SelStart 2200, so index 0 holds a[2200] = 2201 and index 799 holds
    // a[2999] = 3000; channel 3 runs out after 700 values.
    EXPECT_EQ(sel->Signal[0][0], 2201.0f);
    EXPECT_EQ(sel->Signal[0][799], 3000.0f);
    EXPECT_EQ(sel->Signal[0][800], 0.0f);
    EXPECT_EQ(sel->Signal[0][2047], 0.0f);
    EXPECT_EQ(sel->Signal[2][699], -2900.0f);
    EXPECT_EQ(sel->Signal[2][700], 0.0f);
    EXPECT_EQ(sel->Signal[1][0], 0.0f);
    EXPECT_EQ(sel->ShownChannel, 3);
}

std::vector<float> Sine(int n, double amplitude, double freq, double fs, int from = 0) {
    // Samples before from stay zero.
    std::vector<float> s(static_cast<std::size_t>(n), 0.0f);
    for (int i = from; i < n; ++i)
        s[i] = static_cast<float>(amplitude * std::sin(2 * M_PI * freq * i / fs));
    return s;
}

TEST(RegSelection, SpectrumOfTheStretchAtItsStart) {
    // 100 Hz before sample 10000, 200 Hz from there on; acceleration, 1 m/s2.
    auto first = Sine(20000, 1.0, 100.0, 2560.0);
    const auto second = Sine(20000, 1.0, 200.0, 2560.0);
    std::copy(second.begin() + 10000, second.end(), first.begin() + 10000);
    auto sel = std::make_unique<RegSelection>();
    sel->Setup(RegHeader(20000, 2560, 4));
    for (const auto& [start, line] : {std::pair{0, 79}, std::pair{10000, 159}}) {
        ASSERT_TRUE(sel->TakeParams(Params(*sel, start, kShowAcceleration)));
        sel->Recalc(Samples({first}));
        EXPECT_NEAR(sel->SpectrA[0][line], 1.0f, 1e-3f) << start;
        EXPECT_EQ(sel->PeakBin[0], line);
        EXPECT_NEAR(sel->PeakFreq[0], (line + 1) * 1.25f, 0.01f);
        // Velocity amplitude 1000 / (2 pi f), its RMS divided by sqrt 2.
        const double f = (line + 1) * 1.25;
        EXPECT_NEAR(sel->Vrms[0], 1000.0 / (2 * M_PI * f) / std::sqrt(2.0), 2e-3);
        EXPECT_NEAR(sel->Sam[0], 1e6 / std::pow(2 * M_PI * f, 2), 0.02);
    }
    EXPECT_EQ(sel->CellText(0, 159), "1.000");
    EXPECT_EQ(sel->InfoText(0, 1), "200.000");
    EXPECT_EQ(sel->InfoRowCount(), 4);
}

TEST(RegSelection, AllShowsTheEnvelopeAndTheLargestPeakFrequency) {
    SetLanguageFlag(Lang::English);
    auto sel = std::make_unique<RegSelection>();
    // Mask 0011 gives two channels: a with amplitude 2 at 100 Hz and b with amplitude 1 at 300 Hz.
    sel->Setup(RegHeader(4096, 2560, 4, 0b0011));
    const auto a = Sine(4096, 2.0, 100.0, 2560.0);
    const auto b = Sine(4096, 1.0, 300.0, 2560.0);
    ASSERT_TRUE(sel->TakeParams(Params(*sel, 0, kShowAcceleration)));
    sel->Recalc(Samples({a, b}));
    ASSERT_EQ(sel->ShownChannel, 0);
    for (int i = 0; i < sel->LineCount; ++i)
        ASSERT_EQ(sel->ChartSpectrum()[i], std::max(sel->SpectrA[0][i], sel->SpectrA[1][i])) << i;
    EXPECT_NEAR(sel->MaxBarX(), 300.0f, 0.01f); // the larger frequency, not the larger peak
    EXPECT_NEAR(sel->MaxBarY(), 2.0f, 1e-3f);
    EXPECT_EQ(sel->MaxPeakChannel, 0);
    EXPECT_EQ(sel->TextVrms(80), ""); // no partial RMS for "All"

    RegRecalcParams p = Params(*sel, 0, kShowVelocity);
    // SelChannel 2 selects the second channel, whose velocity spectrum the chart must point at
    // directly.
    p.SelChannel = 2;
    ASSERT_TRUE(sel->TakeParams(p));
    sel->Recalc(Samples({a, b}));
    EXPECT_EQ(sel->ChartSpectrum(), sel->SpectrV[1].data());
    // The cursor on line 239 (300 Hz): lines 229 .. 249 hold the whole sine.
    const double v = 1000.0 / (2 * M_PI * 300.0) / std::sqrt(2.0);
    const std::string vrms = sel->TextVrms(240);
    ASSERT_EQ(vrms.substr(0, 5), "Vrms=");
    ASSERT_EQ(vrms.substr(vrms.size() - 4), "mm/s");
    // Strips the 5-character prefix and the 4-character unit, then drops the spaces so that stod
    // can parse the digits.
    std::string digits = vrms.substr(5, vrms.size() - 9);
    digits.erase(std::remove(digits.begin(), digits.end(), ' '), digits.end());
    EXPECT_NEAR(std::stod(digits), v, 2e-3);
    // Far from the sine the partial RMS is small.
    const std::string far = sel->TextVrms(40);
    EXPECT_LT(std::stod(far.substr(5)), 0.01 * v) << far;
}

// A deterministic broadband signal: every line of its spectrum is non-zero.
std::vector<float> Noise(int n) {
    // A fixed-seed linear congruential generator, so every run sees the same signal.
    std::vector<float> s(static_cast<std::size_t>(n));
    std::uint32_t x = 12345;
    for (auto& v : s) {
        x = x * 1664525u + 1013904223u;
        // The upper 16 bits span 0 to 65535, and shifting and scaling them gives values in [-1,
        // 1).
        v = static_cast<float>(static_cast<int>(x >> 16) - 32768) / 32768.0f;
    }
    return s;
}

TEST(RegSelection, SeismicRangeRuleTruncatesTheDoubleQuotient) {
    const auto noise = Noise(4096);
    struct Case {
        std::uint16_t rate; // 2560: step 0.1 Hz; 256: step 0.01 Hz
        bool checked;
        int min, max;
        int lastCleared, firstKept, lastKept, firstClearedAbove;
    };
    const Case cases[] = {
        // 0.1 Hz: Min 1 keeps the 1 Hz line (9), Max 50 clears the 50 Hz line (499).
        {2560, true, 1, 50, 8, 9, 498, 499},
        // Unticked the same limits keep 50 Hz: only the vibration rule applies.
        {2560, false, 1, 50, 8, 9, 499, 500},
        // 0.01 Hz: Min 1 clears the 1 Hz line (99), Max 5 keeps the 5 Hz line (499).
        {256, true, 1, 5, 99, 100, 499, 500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " " << c.checked);
        auto sel = std::make_unique<RegSelection>();
        sel->Setup(RegHeader(4096, c.rate, 2));
        RegRecalcParams p = Params(*sel, 0, kShowSeismic);
        p.RangeChecked = c.checked;
        p.RangeMin = c.min;
        p.RangeMax = c.max;
        ASSERT_TRUE(sel->TakeParams(p));
        sel->Recalc(Samples({noise}));
        const float* s = sel->SpectrA[0].data();
        EXPECT_EQ(s[c.lastCleared], 0.0f);
        EXPECT_GT(s[c.firstKept], 0.0f);
        EXPECT_GT(s[c.lastKept], 0.0f);
        EXPECT_EQ(s[c.firstClearedAbove], 0.0f);
        // Normalised power spectrum: its peak is 1.
        EXPECT_FLOAT_EQ(s[sel->PeakBin[0]], 1.0f);
    }
}

TEST(RegSelection, SeismicDecrementOfADampedOscillation) {
    // 15 Hz, decrement 2 pi * 0.04, at 204.8 Hz.
    std::vector<float> s(4096);
    const double w = 2 * M_PI * 15.0;
    for (int i = 0; i < 4096; ++i) {
        // A seismic registration with header rate 2560 samples at 2560 / 12.5 = 204.8 Hz, as 256
        // gave 20.48 in the setup test.
        const double t = i / 204.8;
        s[i] = static_cast<float>(std::exp(-0.04 * w * t) * std::sin(w * t));
    }
    auto sel = std::make_unique<RegSelection>();
    sel->Setup(RegHeader(4096, 2560, 2));
    ASSERT_TRUE(sel->TakeParams(Params(*sel, 0, kShowSeismic)));
    sel->Recalc(Samples({s}));
    EXPECT_NEAR(sel->Period[0], 1.0 / 15.0, 1e-3);
    // The expected decrement is 2π × 0.04 ≈ 0.251, with 5 % allowed.
    EXPECT_NEAR(sel->Decrement[0], 2 * M_PI * 0.04, 0.05 * 2 * M_PI * 0.04);
    EXPECT_EQ(sel->InfoText(0, 3), "0.066 68"); // ValueFormat (4), not the Decr tab's "0.0000"
    EXPECT_EQ(sel->CellText(0, sel->PeakBin[0]), "1.0000");
    // The axis title depends on the language flag, so it is set before the title is read.
    SetLanguageFlag(Lang::English);
    EXPECT_EQ(sel->SpectrAxisTitle(), "Seismic signal");
}

} // namespace
} // namespace quorvel
