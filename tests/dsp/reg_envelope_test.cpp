#include "dsp/reg_envelope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace quorvel {
namespace {

std::shared_ptr<RegSignalData> Data(const std::vector<float>& v, double period) {
    auto d = std::make_shared<RegSignalData>(std::array<std::size_t, 4>{v.size(), 0, 0, 0}, period);
    d->Append(1, v.data(), v.size());
    return d;
}

// Every sample's own column by its time, plus the sample before each column.
std::vector<SampleRange> BruteColumns(const std::vector<float>& v, double period, double lower,
                                      double upper, int columns) {
    std::vector<SampleRange> out(columns);
    const double w = (upper - lower) / columns;
    auto widen = [](SampleRange& r, float x) {
        if (r.Empty)
            r = {x, x, false};
        else
            r = {std::min(r.Min, x), std::max(r.Max, x), false};
    };
    for (std::size_t i = 0; i < v.size(); ++i) {
        const double t = static_cast<double>(i) * period;
        if (t < lower || t >= upper) continue;
        const int c = std::min(columns - 1, static_cast<int>(std::floor((t - lower) / w)));
        if (t < lower + c * w) continue; // rounding at a border
        widen(out[c], v[i]);
        // The line from the previous sample enters this column.
        const bool firstOfColumn = i == 0 || static_cast<double>(i - 1) * period < lower + c * w;
        if (firstOfColumn && i > 0) widen(out[c], v[i - 1]);
    }
    return out;
}

struct Signal {
    const char* name;
    std::vector<float> samples;
};

std::vector<Signal> Signals() {
    const std::size_t n = 200'000;
    std::vector<float> spike(n, 0.0f), constant(n, 1.25f), sine(n);
    spike[123'457] = 5.0f;
    for (std::size_t i = 0; i < n; ++i)
        sine[i] = static_cast<float>(std::sin(2 * M_PI * 50.0 * static_cast<double>(i) / 2560.0));
    return {{"spike", spike}, {"constant", constant}, {"sine", sine}};
}

TEST(ColumnEnvelope, EqualsTheMinMaxOfEveryPointPerColumnAtSeveralZoomLevels) {
    const double period = 1.0 / 2560;
    for (const Signal& s : Signals()) {
        auto d = Data(s.samples, period);
        const double full = static_cast<double>(s.samples.size()) * period;
        // Full view, a half, a deep zoom, and views past either end. The
        // borders fall between sample times: a sample exactly on a column
        // border may go to either column.
        const std::pair<double, double> views[] = {{0, full},
                                                   {full / 4 + 1e-4, full * 3 / 4 + 1e-4},
                                                   {48.20013, 48.20013 + 1.7},
                                                   {-1, 5.00007},
                                                   {full - 3.00011, full + 2}};
        for (auto [lo, hi] : views) {
            for (int columns : {997, 640}) {
                const auto got = ColumnEnvelope(*d, 1, lo, hi, columns);
                const auto want = BruteColumns(s.samples, period, lo, hi, columns);
                for (int c = 0; c < columns; ++c) {
                    ASSERT_EQ(got[c].Empty, want[c].Empty) << s.name << " " << lo << " col " << c;
                    if (want[c].Empty) continue;
                    ASSERT_EQ(got[c].Min, want[c].Min) << s.name << " " << lo << " col " << c;
                    ASSERT_EQ(got[c].Max, want[c].Max) << s.name << " " << lo << " col " << c;
                }
            }
        }
    }
}

TEST(ColumnEnvelope, ASingleSpikeInTenMillionSamplesShowsAtFullView) {
    const std::size_t n = 10'000'000;
    std::vector<float> v(n, 0.0f);
    v[7'654'321] = 3.0f;
    auto d = Data(v, 1.0 / 2560);
    const auto cols = ColumnEnvelope(*d, 1, 0, n / 2560.0, 1200);
    int shown = 0;
    for (const SampleRange& r : cols)
        if (!r.Empty && r.Max == 3.0f) ++shown;
    EXPECT_GE(shown, 1);
    EXPECT_LE(shown, 2); // its own column, and the next when it is that one's previous sample
}

TEST(ColumnEnvelope, OnlyTheLoadedPartIsDrawnAndSparseViewsUseTheSamples) {
    std::vector<float> v(10'000, 1.0f);
    RegSignalData d({v.size(), 0, 0, 0}, 0.01);
    d.Append(1, v.data(), 4096);
    const auto cols = ColumnEnvelope(d, 1, 0, 100.0, 100); // 1 s per column
    EXPECT_FALSE(cols[40].Empty);
    EXPECT_TRUE(cols[41].Empty); // sample 4096 at 40.96 s is the first not loaded
    EXPECT_TRUE(cols[99].Empty);

    EXPECT_LT(SamplesPerColumn(0.01, 0, 1.0, 100), kEnvelopeMinSamplesPerColumn);
    EXPECT_GE(SamplesPerColumn(0.01, 0, 2.0, 100), kEnvelopeMinSamplesPerColumn);
    const SampleSpan span = VisibleSamples(d, 1, 0.105, 0.5);
    EXPECT_EQ(span.First, 10u); // 11 is the first inside, one more before it
    EXPECT_EQ(span.Last, 51u);  // 50 is the last inside, one more after it
    const SampleSpan end = VisibleSamples(d, 1, 40.0, 50.0);
    EXPECT_EQ(end.Last, 4096u);
}

} // namespace
} // namespace quorvel
