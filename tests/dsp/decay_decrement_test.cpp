// The decrement of a free decay in time, on decaying sines whose half-power
// width the 2048-point spectrum cannot resolve.

#include "dsp/decay_decrement.h"
#include "dsp/spectrum_ops.h"
#include "dsp/window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

namespace quorvel {
namespace {

// A quiet onset, then amplitude * exp(-delta f t) sin(2 pi f t), plus noise
// of the given fraction of the amplitude.
std::vector<float> Decay(double rate, double f, double delta, double onset, double noise = 0,
                         std::size_t n = 2048) {
    std::mt19937 rng(7);
    std::normal_distribution<double> d(0.0, noise);
    std::vector<float> x(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double t = i / rate - onset;
        const double v =
            t < 0 ? 0.0 : std::exp(-delta * f * t) * std::sin(2 * std::numbers::pi * f * t);
        x[i] = static_cast<float>(20.0 * (v + (noise > 0 ? d(rng) : 0.0)));
    }
    return x;
}

TEST(DecayDecrement, UnresolvedHalfPowerWidthGetsTheTrueDecrement) {
    struct Case {
        double rate, f, widthLines, noise;
    };
    // 20.48 Hz: lines of 0.01 Hz; 204.8 Hz: lines of 0.1 Hz.
    for (const Case c : {Case{20.48, 2.0, 2.0, 0.0}, Case{20.48, 1.37, 2.0, 0.0},
                         Case{20.48, 3.2, 1.5, 0.01}, Case{204.8, 20.0, 2.0, 0.0},
                         Case{204.8, 12.5, 2.0, 0.01}, Case{20.48, 2.0, 3.0, 0.005}}) {
        SCOPED_TRACE(c.f);
        const double df = c.rate / 2048;
        // delta = pi * half-power width / f.
        const double delta = std::numbers::pi * c.widthLines * df / c.f;
        const auto x = Decay(c.rate, c.f, delta, 3.0 / c.f * 2, c.noise);

        // The spectrum's half-power width is indeed under four lines.
        std::vector<float> re(x.begin(), x.end()), im(2048, 0.0f);
        re.resize(4096, 0.0f);
        im.resize(4096, 0.0f);
        CalcSpectrum(re.data(), im.data(), 2048, static_cast<float>(c.rate), 0.0f, 0);
        SquareSpectrum(re.data(), 1000);
        NormalizeToPeak(re.data(), 1000);
        const int peak = MaxIndex(re.data(), 1000);
        int above = 0;
        for (int k = std::max(0, peak - 20); k < std::min(1000, peak + 20); ++k)
            above += re[k] >= 0.5f;
        EXPECT_LT(above, 4);

        const DecayDecrementResult r = DecayDecrement(x, c.rate, (peak + 1) * df);
        ASSERT_TRUE(r.Valid);
        EXPECT_NEAR(r.Decrement, delta, 0.03 * delta);
        // Peaks from the largest down to 10 %: ln 10 / delta cycles, or the
        // record's end.
        const double cycles = std::min(std::log(10.0) / delta, 2048 / c.rate * c.f - 8);
        EXPECT_NEAR(r.Cycles, cycles, 0.1 * cycles + 2);
        EXPECT_EQ(r.PeakSamples.size(), static_cast<std::size_t>(r.Cycles + 1));
        // One peak per cycle.
        for (std::size_t i = 1; i < r.PeakSamples.size(); ++i)
            EXPECT_NEAR((r.PeakSamples[i] - r.PeakSamples[i - 1]) / c.rate, 1 / c.f, 0.1 / c.f);
    }
}

TEST(DecayDecrement, WellDampedAndSilentSignalsHaveNoValue) {
    // Two peaks above 10 %: too few.
    const DecayDecrementResult heavy = DecayDecrement(Decay(20.48, 2.0, 1.6, 1.0), 20.48, 2.0);
    EXPECT_FALSE(heavy.Valid);
    EXPECT_EQ(heavy.Cycles, 0);
    EXPECT_LT(heavy.PeakValues.size(), 3u);
    const std::vector<float> silent(2048, 0.0f);
    EXPECT_FALSE(DecayDecrement(silent, 20.48, 2.0).Valid);
    EXPECT_FALSE(DecayDecrement(Decay(20.48, 2.0, 0.05, 1.0), 20.48, 0.0).Valid);
}

// Amplitude and phase (sine and cosine parts) of y at f over whole cycles.
std::pair<double, double> Component(const std::vector<double>& y, double rate, double f,
                                    std::size_t from, std::size_t to) {
    double s = 0, c = 0;
    for (std::size_t i = from; i < to; ++i) {
        s += y[i] * std::sin(2 * std::numbers::pi * f * i / rate);
        c += y[i] * std::cos(2 * std::numbers::pi * f * i / rate);
    }
    return {2 * s / (to - from), 2 * c / (to - from)};
}

TEST(DecayDecrement, BandPassKeepsThePeakInPhaseAndCutsTheNeighbours) {
    const double rate = 204.8;
    std::vector<float> x(8192);
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double t = i / rate;
        x[i] = static_cast<float>(std::sin(2 * std::numbers::pi * 2.0 * t) +
                                  std::sin(2 * std::numbers::pi * 1.0 * t) +
                                  std::sin(2 * std::numbers::pi * 4.0 * t));
    }
    const std::vector<double> y = DecayBandPass(x, rate, 2.0);
    ASSERT_EQ(y.size(), x.size());
    // 40 s in the middle: whole cycles of 1, 2 and 4 Hz.
    const std::size_t from = 2048, to = 2048 + 8192 / 2;
    const auto [peakSine, peakCosine] = Component(y, rate, 2.0, from, to);
    EXPECT_GT(peakSine, 0.4);              // passed ...
    EXPECT_LT(std::abs(peakCosine), 0.01); // ... without a phase shift
    for (double f : {1.0, 4.0}) {
        const auto [s, c] = Component(y, rate, f, from, to);
        EXPECT_LT(std::hypot(s, c), 0.3 * peakSine) << f; // an octave off: cut
    }
}

} // namespace
} // namespace quorvel
