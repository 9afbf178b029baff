/*
 * Checks RegSignalData, a store of up to four channels that Append fills from the front while
 * MinMax answers range queries from a summary. Each MinMax answer is compared with a brute-force
 * scan of the same samples. The constructor takes one capacity per channel, and zero makes that
 * channel absent. Channels are numbered from 1, so capacity slot 0 is channel 1. The tests cover
 * ranges past the loaded end, a spike in a million samples, the summary's memory bound, and a
 * reader querying while another thread appends and then calls Finish.
 */
#include "dsp/reg_signal_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <thread>
#include <vector>

namespace quorvel {
namespace {

// A fixed seed makes every run use the same noise.
std::vector<float> Noise(std::size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    std::normal_distribution<float> d(0.0f, 1.0f);
    std::vector<float> v(n);
    for (float& x : v)
        x = d(gen);
    return v;
}

SampleRange BruteMinMax(const std::vector<float>& v, std::size_t first, std::size_t last) {
    // The last index is clamped to the data, and an empty or inverted range returns the default,
    // empty SampleRange.
    last = std::min(last, v.size());
    if (first >= last) return {};
    const auto [lo, hi] = std::minmax_element(v.begin() + first, v.begin() + last);
    return {*lo, *hi, false};
}

// Appends v to channel in blocks of the given sizes, cycling through them.
void AppendInBlocks(RegSignalData& d, int channel, const std::vector<float>& v,
                    const std::vector<std::size_t>& blocks) {
    std::size_t at = 0;
    for (std::size_t i = 0; at < v.size(); ++i) {
        const std::size_t n = std::min(blocks[i % blocks.size()], v.size() - at);
        // The capacity equals the vector's size, so every block must be taken whole.
        ASSERT_EQ(d.Append(channel, v.data() + at, n), n);
        at += n;
    }
}

TEST(RegSignalData, MinMaxOfAnyRangeEqualsTheSamplesOwn) {
    const std::size_t n = 100'003; // not a power of two, not a whole block
    const std::vector<float> v = Noise(n, 7);
    RegSignalData d({0, n, 0, 0}, 1.0 / 2560);
    // The cycling block sizes put append borders at positions that are not multiples of any power
    // of two.
    AppendInBlocks(d, 2, v, {1024, 1000, 7, 4096});

    std::mt19937 gen(11);
    // Positions up to n + 50 include ranges past the end, which must clamp exactly like
    // BruteMinMax.
    std::uniform_int_distribution<std::size_t> pos(0, n + 50);
    for (int i = 0; i < 2000; ++i) {
        std::size_t a = pos(gen), b = pos(gen);
        if (a > b) std::swap(a, b);
        const SampleRange want = BruteMinMax(v, a, b);
        const SampleRange got = d.MinMax(2, a, b);
        ASSERT_EQ(got.Empty, want.Empty) << a << ".." << b;
        if (!want.Empty) {
            ASSERT_EQ(got.Min, want.Min) << a << ".." << b;
            ASSERT_EQ(got.Max, want.Max) << a << ".." << b;
        }
    }
    // Whole range and block-aligned ranges that take the coarse levels.
    for (auto [a, b] : {std::pair<std::size_t, std::size_t>{0, n},
                        {0, 65536},
                        {32768, 98304},
                        {63, 65},
                        {64, 96},
                        {128, 4096 + 64}}) {
        // Ranges such as 63..65, which crosses a 64 border, and 128..4160 mix whole summary blocks
        // with loose samples at the edges.
        const SampleRange got = d.MinMax(2, a, b);
        const SampleRange want = BruteMinMax(v, a, b);
        EXPECT_EQ(got.Min, want.Min) << a << ".." << b;
        EXPECT_EQ(got.Max, want.Max) << a << ".." << b;
    }
}

TEST(RegSignalData, ASingleSpikeIsFoundInTheWholeRange) {
    const std::size_t n = 1'000'000;
    std::vector<float> v(n, 0.5f);
    v[777'777] = 9.0f;
    v[12] = -3.0f;
    RegSignalData d({n, 0, 0, 0}, 0.001);
    AppendInBlocks(d, 1, v, {1024});
    const SampleRange r = d.MinMax(1, 0, n);
    EXPECT_EQ(r.Max, 9.0f);
    EXPECT_EQ(r.Min, -3.0f);
    // A range that starts just past the spike must not pick it up from a coarser level.
    EXPECT_EQ(d.MinMax(1, 777'778, n).Max, 0.5f);
    EXPECT_EQ(d.MinMax(1, 777'777, 777'778).Max, 9.0f);
}

TEST(RegSignalData, ReadersSeeOnlyWhatIsLoaded) {
    const std::size_t n = 3000;
    std::vector<float> v(n);
    for (std::size_t i = 0; i < n; ++i)
        v[i] = static_cast<float>(i);
    // Capacities for channels 1 and 3 give mask 0101 before anything is loaded.
    RegSignalData d({n, 0, n, 0}, 0.5);
    EXPECT_EQ(d.ChannelMask(), 0b0101);
    EXPECT_EQ(d.TotalPoints(), n);
    EXPECT_TRUE(d.Samples(1).empty());
    EXPECT_TRUE(d.MinMax(1, 0, n).Empty);

    d.Append(1, v.data(), 1024);
    EXPECT_EQ(d.Loaded(1), 1024u);
    EXPECT_EQ(d.Samples(1).size(), 1024u);
    EXPECT_EQ(d.MinMax(1, 0, n).Max, 1023.0f);
    EXPECT_EQ(d.LoadedPoints(), 1024u);
    EXPECT_EQ(d.Loaded(3), 0u);

    // More than the capacity is cut; an absent channel takes nothing.
    EXPECT_EQ(d.Append(1, v.data() + 1024, 5000), n - 1024);
    EXPECT_EQ(d.Append(2, v.data(), 10), 0u);
    EXPECT_EQ(d.Samples(1).back(), 2999.0f);
    EXPECT_TRUE(d.Samples(2).empty());
    EXPECT_FALSE(d.HasChannel(0));
    // Channel numbers run from 1 to 4, so 0 and 5 are absent.
    EXPECT_FALSE(d.HasChannel(5));
}

TEST(RegSignalData, TimeOfASampleIsExactInDoublePrecision) {
    RegSignalData d({10, 0, 0, 0}, static_cast<double>(1.0f / 2560.0f));
    const double period = static_cast<double>(1.0f / 2560.0f);
    // 10 million × 1/2560 = 3906.25 s; the float period is widened first, and the time must equal
    // the double product.
    EXPECT_DOUBLE_EQ(d.TimeOf(10'000'000), 10'000'000 * period);
    EXPECT_NEAR(d.TimeOf(10'000'000), 3906.25, 1e-3);
}

TEST(RegSignalData, TheSummaryStaysWithinAQuarterByteASample) {
    for (std::size_t n : {std::size_t{31}, std::size_t{32}, std::size_t{1000}, std::size_t{1} << 20,
                          std::size_t{10'000'000}}) {
        RegSignalData d({0, 0, n, 0}, 1.0);
        EXPECT_EQ(d.SampleBytes(), n * sizeof(float));
        // n / 4 bytes is a sixteenth of the 4-byte samples, e.g. 7 bytes for 31 samples.
        EXPECT_LE(d.SummaryBytes(), n / 4) << n;
    }
}

TEST(RegSignalData, AReaderOnAnotherThreadAlwaysSeesConsistentSummaries) {
    const std::size_t n = 400'000;
    std::vector<float> v = Noise(n, 3);
    auto d = std::make_shared<RegSignalData>(std::array<std::size_t, 4>{n, 0, 0, 0}, 1.0);
    std::thread writer([&] {
        AppendInBlocks(*d, 1, v, {1024});
        d->Finish();
    });
    // While the writer runs, every answer must match the loaded prefix.
    int checks = 0;
    // Loops until the writer finishes and at least 10 checks have run. Loaded is read before
    // MinMax, so the answer must match that prefix even while more samples arrive.
    while (!d->Finished() || checks < 10) {
        const std::size_t loaded = d->Loaded(1);
        const SampleRange got = d->MinMax(1, 0, loaded);
        const SampleRange want = BruteMinMax(v, 0, loaded);
        ASSERT_EQ(got.Empty, want.Empty);
        if (!want.Empty) {
            ASSERT_EQ(got.Max, want.Max) << loaded;
            ASSERT_EQ(got.Min, want.Min) << loaded;
        }
        ++checks;
    }
    writer.join();
    EXPECT_EQ(d->Loaded(1), n);
}

} // namespace
} // namespace quorvel
