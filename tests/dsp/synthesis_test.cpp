// Signal synthesis from a spectrum: the example of a single line, the rules
// of the single-precision sums, splitting over threads, aborting; and the
// caption the synthesis windows take from a result's time stamp.

#include "core/messages.h"
#include "core/user_prompt.h"
#include "dsp/chart_title.h"
#include "dsp/synthesis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <thread>

namespace quorvel {
namespace {

// A Meas spectrum of 800 lines (2048 samples at 2560 Hz, step 1.25 Hz) with
// the given lines set.
std::unique_ptr<SynthesisParam> MeasSpectrum(std::initializer_list<std::pair<int, float>> lines) {
    auto p = std::make_unique<SynthesisParam>();
    std::vector<double> bars(801, 0.0); // the leading (0, 0) and 800 lines
    for (auto [line, value] : lines)
        bars[line + 1] = value;
    SetSyntesisSpectrum(*p, bars);
    p->SampleCount = 2048;
    p->FreqStep = 1.25f;
    p->SamplePeriod = 1.0f / 2560.0f;
    return p;
}

bool SameBits(const std::vector<float>& a, const std::vector<float>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

TEST(Synthesis, LineOfValueTwoGivesASineOfAmplitudeTwo) {
    // Line 79 lies at 100 Hz: 2049 points of 2 sin(2 pi 80 k / 2048).
    const auto p = MeasSpectrum({{79, 2.0f}});
    EXPECT_EQ(p->PointCount, 801u);
    SynthesisSignal s;
    ASSERT_TRUE(SynthesizeSignal(*p, s));
    ASSERT_EQ(s.Value.size(), 2049u);
    ASSERT_EQ(s.Time.size(), 2049u);
    double worst = 0.0, peak = 0.0;
    for (std::size_t k = 0; k < s.Value.size(); ++k) {
        const double expected = 2.0 * std::sin(2.0 * M_PI * 80.0 * k / 2048.0);
        worst = std::max(worst, std::abs(s.Value[k] - expected));
        peak = std::max(peak, std::abs(static_cast<double>(s.Value[k])));
    }
    // The angle is accumulated in floats, which lets the phase wander by
    // about a thousandth of a radian over the 2048 steps.
    EXPECT_LT(worst, 4e-3);
    EXPECT_NEAR(peak, 2.0, 1e-3);
    EXPECT_EQ(s.Value[0], 0.0f);
    EXPECT_EQ(s.Time[0], 0.0f);
    EXPECT_EQ(s.Time[1], 1.0f / 2560.0f);
    EXPECT_NEAR(s.Time[2048], 0.8, 1e-4); // 100 Hz: 80 whole periods
}

TEST(Synthesis, AngleBeyondTwoPiIsBroughtBackByWholeTurns) {
    // At k = 512 line 1599 (i = 1600) turns 400 times: sin stays near 0 only
    // when the turns are taken off before the float sine.
    auto p = std::make_unique<SynthesisParam>();
    std::vector<double> bars(1601, 0.0);
    bars[1600] = 1.0;
    SetSyntesisSpectrum(*p, bars);
    p->SampleCount = 2048;
    p->SamplePeriod = 1.0f / 2560.0f;
    SynthesisSignal s;
    ASSERT_TRUE(SynthesizeSignal(*p, s));
    // The float angle after k steps, as the sums see it.
    float theta = 0.0f;
    const float w = 6.2831855f / 2048.0f;
    for (int k = 0; k < 700; ++k) {
        float x = static_cast<float>(1600.0 * theta);
        if (x > 6.2831855f)
            x = static_cast<float>(x - 2.0 * std::trunc(x / 6.2831855) * 3.1415927f);
        EXPECT_EQ(s.Value[k], std::sin(x)) << k;
        theta += w;
    }
}

TEST(Synthesis, ZeroLinesCostNothingAndChangeNothing) {
    const auto one = MeasSpectrum({{9, 1.5f}, {200, 0.25f}});
    const auto withZeros = MeasSpectrum({{9, 1.5f}, {10, 0.0f}, {200, 0.25f}, {300, -0.0f}});
    EXPECT_EQ(SynthesisCost(*one), 2049u * 2);
    EXPECT_EQ(SynthesisCost(*withZeros), 2049u * 2);
    SynthesisSignal a, b;
    ASSERT_TRUE(SynthesizeSignal(*one, a));
    ASSERT_TRUE(SynthesizeSignal(*withZeros, b));
    EXPECT_TRUE(SameBits(a.Value, b.Value));
}

TEST(Synthesis, SameFloatsOnAnyNumberOfThreads) {
    // A registration-like spectrum: 3200 lines of 8192 samples, random values.
    auto p = std::make_unique<SynthesisParam>();
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> value(0.0, 3.0);
    std::vector<double> bars(3201, 0.0);
    for (std::size_t i = 1; i < bars.size(); i += 7)
        bars[i] = value(rng);
    SetSyntesisSpectrum(*p, bars);
    p->SampleCount = 8192;
    p->SamplePeriod = 1.0f / 25600.0f;
    SynthesisSignal one, two, seven;
    ASSERT_TRUE(SynthesizeSignal(*p, one, nullptr, 1));
    ASSERT_TRUE(SynthesizeSignal(*p, two, nullptr, 2));
    ASSERT_TRUE(SynthesizeSignal(*p, seven, nullptr, 7));
    EXPECT_TRUE(SameBits(one.Value, two.Value));
    EXPECT_TRUE(SameBits(one.Value, seven.Value));
    EXPECT_TRUE(SameBits(one.Time, seven.Time));
}

TEST(Synthesis, AbortStopsTheWork) {
    auto p = std::make_unique<SynthesisParam>();
    std::vector<double> bars(12801, 1.0);
    SetSyntesisSpectrum(*p, bars);
    p->SampleCount = 32768;
    p->SamplePeriod = 1.0f / 25600.0f;

    SynthesisControl before;
    before.abort = true;
    SynthesisSignal s;
    EXPECT_FALSE(SynthesizeSignal(*p, s, &before, 2));
    EXPECT_EQ(before.pointsDone.load(), 0u);

    SynthesisControl during;
    bool finished = true;
    std::thread worker([&] { finished = SynthesizeSignal(*p, s, &during, 2); });
    while (during.pointsDone.load() == 0)
        std::this_thread::yield();
    during.abort = true;
    worker.join();
    EXPECT_FALSE(finished);
    EXPECT_LT(during.pointsDone.load(), 32769u);
}

TEST(Synthesis, SpectrumPointsAfterTheLeadingOne) {
    SynthesisParam p;
    SetSyntesisSpectrum(p, {0.0, 0.5, 0.25, 2.0});
    EXPECT_EQ(p.PointCount, 4u);
    EXPECT_EQ(p.Amplitude[0], 0.5f);
    EXPECT_EQ(p.Amplitude[2], 2.0f);
    SetSyntesisSpectrum(p, {0.0, 1.0});
    EXPECT_EQ(p.Amplitude[0], 1.0f);
    EXPECT_EQ(p.Amplitude[2], 0.0f) << "the rest is cleared";
    SetSyntesisSpectrum(p, {});
    EXPECT_EQ(p.PointCount, 0u);
    EXPECT_EQ(SynthesisCost(p), 0u);
}

class RecordingPrompt : public UserPrompt {
public:
    PromptAnswer Ask(const PromptRequest& request) override {
        asked.push_back(request.text);
        return request.defaultAnswer;
    }
    std::vector<std::string> asked;
};

TEST(CreateChartTitle, DateTimeAndObject) {
    SetLanguageFlag(Lang::English);
    RecordingPrompt prompt;
    UserPrompt* old = SetPrompt(&prompt);
    struct Case {
        std::array<std::uint8_t, 6> stamp; // s, min, h, day, month, year - 2000
        const char* title;
    };
    const Case cases[] = {
        {{9, 3, 14, 5, 3, 23}, "05.03.23, 14:03:09. Object: Pump 1"},
        {{0, 0, 0, 29, 2, 24}, "29.02.24, 00:00:00. Object: Pump 1"},
        {{59, 59, 24, 31, 12, 25}, "01.01.26, 00:59:59. Object: Pump 1"}, // hour 24: next day
        {{0, 0, 0, 29, 2, 23}, ""},                                       // no 29 February
        {{0, 0, 0, 1, 13, 23}, ""},
        {{0, 0, 0, 0, 1, 23}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CreateChartTitle(c.stamp, "Pump 1"), c.title);
    ASSERT_EQ(prompt.asked.size(), 3u);
    EXPECT_EQ(prompt.asked[0], "exception in CreateChartTitle()");
    SetLanguageFlag(Lang::Russian);
    EXPECT_EQ(CreateChartTitle({9, 3, 14, 5, 3, 23}, "Насос"), "05.03.23, 14:03:09. Объект: Насос");
    SetLanguageFlag(Lang::English);
    SetPrompt(old);
}

} // namespace
} // namespace quorvel
