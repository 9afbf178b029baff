#include "dsp/spectrogram.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <random>
#include <vector>

namespace quorvel {
namespace {

std::vector<float> Noise(std::size_t n, double sigma, unsigned seed) {
    std::mt19937 rng(seed);
    std::normal_distribution<double> d(0.0, sigma);
    std::vector<float> x(n);
    for (auto& v : x)
        v = static_cast<float>(d(rng));
    return x;
}

WelchPlan Plan(std::size_t length, int lines, double fs) {
    const WelchPlanResult r = MakeWelchPlan(0, length, lines, fs, length);
    EXPECT_TRUE(r.Ok());
    return r.Plan;
}

TEST(SpectrogramSummary, LevelsAreHalfDecibelStepsBelowTheTop) {
    const WelchPlan p = Plan(4096, 800, 2560.0);
    const SpectrogramSummary s(p, 40.0);
    EXPECT_DOUBLE_EQ(s.FloorDb(), 40.0 - 127.5);
    for (double db : {40.0, 39.5, 0.0, -30.25, -87.0})
        EXPECT_NEAR(s.LevelDb(s.Quantise(static_cast<float>(std::pow(10.0, db / 10)))), db, 0.251)
            << db << " dB";
    EXPECT_EQ(s.Quantise(0.0f), 0);
    EXPECT_EQ(s.Quantise(-1.0f), 0);
    EXPECT_EQ(s.Quantise(1e-20f), 0);
    EXPECT_EQ(s.Quantise(1e20f), 255);
}

TEST(SpectrogramSummary, QuantisingAgreesWithTheExactDecibels) {
    const SpectrogramSummary s(Plan(4096, 800, 2560.0), 20.0);
    std::mt19937 rng(9);
    std::uniform_real_distribution<double> db(s.FloorDb() + 0.5, s.TopDb() - 0.5);
    for (int i = 0; i < 100000; ++i) {
        const double d = db(rng);
        const auto density = static_cast<float>(std::pow(10.0, d / 10));
        const double exact = 10 * std::log10(static_cast<double>(density));
        ASSERT_LE(std::abs(s.LevelDb(s.Quantise(density)) - exact), 0.251) << d;
    }
}

// The sparse first pass gives every pixel column of a long view a segment.
TEST(SpectrogramSummary, SparsePassFillsEveryColumnFirst) {
    const auto x = Noise(1'000'000, 1.0, 6);
    const WelchPlan p = Plan(x.size(), 800, 2560.0); // 975 segments
    SpectrogramSummary s(p, SpectrogramTopDb(p, 6.0f));
    ASSERT_EQ(ComputeSpectrogramSparse(x, s, 100, p.Segments, 50), WelchStatus::Ok);
    EXPECT_GE(s.ReadyCount(), 50u);
    EXPECT_LE(s.ReadyCount(), 60u);
    const auto [first, last] =
        std::make_pair(p.SegmentCentre(100), p.SegmentCentre(p.Segments - 1));
    const auto cells = s.Render(first, last, 0.0, 1000.0, 50, 1);
    for (int c = 0; c < 50; ++c)
        EXPECT_GE(cells[c], 0) << c;
    ASSERT_EQ(ComputeSpectrogram(x, s, 0, p.Segments), WelchStatus::Ok);
    EXPECT_TRUE(s.Complete());
}

// At most one byte per sample of the signal, for every line count.
TEST(SpectrogramSummary, HoldsLessThanOneBytePerSample) {
    for (int lines : kWelchLineCounts) {
        const std::size_t n = 10'000'000;
        const SpectrogramSummary s(Plan(n, lines, 25600.0), 0.0);
        EXPECT_LE(s.Bytes(), n) << lines << " lines";
        EXPECT_GT(s.Bytes(), n / 2) << lines << " lines";
    }
}

TEST(SpectrogramSummary, StoredLevelsAreThoseOfTheSegmentDensities) {
    const auto x = Noise(40'000, 3.0, 1);
    const WelchPlan p = Plan(x.size(), 400, 2560.0);
    SpectrogramSummary s(p, SpectrogramTopDb(p, 20.0f));
    ASSERT_EQ(ComputeSpectrogram(x, s, 0, p.Segments), WelchStatus::Ok);
    EXPECT_TRUE(s.Complete());
    std::vector<float> rows(p.Segments * p.Lines());
    ASSERT_EQ(SegmentDensities(p, x, 0, p.Segments, rows), WelchStatus::Ok);
    for (std::size_t seg : {std::size_t{0}, p.Segments / 2, p.Segments - 1})
        for (int k = 0; k < p.Lines(); ++k)
            ASSERT_EQ(s.Row(seg)[k], s.Quantise(rows[seg * p.Lines() + k]));
}

// Every cell of a picture is the largest level of the segments centred in
// its column and the lines in its row (checked against a plain search).
TEST(SpectrogramSummary, RenderTakesTheLargestLevelPerCell) {
    const auto x = Noise(60'000, 1.0, 2);
    const WelchPlan p = Plan(x.size(), 200, 256.0); // 233 segments, 201 lines of 0.5 Hz
    SpectrogramSummary s(p, SpectrogramTopDb(p, 6.0f));
    ASSERT_EQ(ComputeSpectrogram(x, s, 0, p.Segments), WelchStatus::Ok);
    const double t0 = 3.0, t1 = 200.0, f0 = 10.0, f1 = 90.0;
    const int w = 37, h = 23;
    const auto cells = s.Render(t0, t1, f0, f1, w, h);
    for (int c = 0; c < w; ++c) {
        const double ta = t0 + (t1 - t0) * c / w, tb = t0 + (t1 - t0) * (c + 1) / w;
        for (int r = 0; r < h; ++r) {
            const double hi = f1 - (f1 - f0) * r / h, lo = f1 - (f1 - f0) * (r + 1) / h;
            int expected = -1;
            for (std::size_t seg = 0; seg < p.Segments; ++seg) {
                const double t = p.SegmentCentre(seg);
                if (t < ta || t >= tb) continue;
                for (int k = 0; k < p.Lines(); ++k) {
                    const double f = p.Frequency(k);
                    if (f >= lo && (f < hi || (r == 0 && f <= hi)))
                        expected = std::max<int>(expected, s.Row(seg)[k]);
                }
            }
            ASSERT_EQ(cells[r * w + c], expected) << "column " << c << " row " << r;
        }
    }
}

// A burst of 0.05 s in 20 minutes stays visible at full view: its column is
// the brightest at its frequency, by far.
TEST(SpectrogramSummary, ShortBurstIsVisibleAtFullView) {
    const double fs = 2560.0;
    auto x = Noise(3'072'000, 0.01, 3);
    const std::size_t at = 2'000'000;
    for (std::size_t i = at; i < at + 128; ++i)
        x[i] += static_cast<float>(5.0 * std::sin(2 * M_PI * 500.0 * i / fs));
    const WelchPlan p = Plan(x.size(), 800, fs);
    SpectrogramSummary s(p, SpectrogramTopDb(p, 5.0f));
    ASSERT_EQ(ComputeSpectrogram(x, s, 0, p.Segments), WelchStatus::Ok);
    const int w = 1200, h = 200;
    const double t1 = x.size() / fs, f1 = p.Frequency(p.LineCount);
    const auto cells = s.Render(0.0, t1, 0.0, f1, w, h);
    const int burstColumn = static_cast<int>(at / fs / t1 * w);
    const int row = static_cast<int>((f1 - 500.0) / f1 * h);
    int elsewhere = 0;
    for (int c = 0; c < w; ++c)
        if (std::abs(c - burstColumn) > 1) elsewhere = std::max<int>(elsewhere, cells[row * w + c]);
    int burst = 0;
    for (int c = burstColumn - 1; c <= burstColumn + 1; ++c)
        burst = std::max<int>(burst, cells[row * w + c]);
    EXPECT_GT(s.LevelDb(burst) - s.LevelDb(elsewhere), 30.0);
}

TEST(SpectrogramSummary, ZoomedInColumnsTakeTheNearestSegmentAndMissingOnesStayEmpty) {
    const auto x = Noise(100'000, 1.0, 4);
    const WelchPlan p = Plan(x.size(), 800, 2560.0);
    SpectrogramSummary s(p, SpectrogramTopDb(p, 6.0f));
    // Only the first half is computed yet.
    ASSERT_EQ(ComputeSpectrogram(x, s, 0, p.Segments / 2), WelchStatus::Ok);
    EXPECT_EQ(s.ReadyCount(), p.Segments / 2);
    const double c3 = p.SegmentCentre(3);
    // 40 columns over one hop: every column shows segment 3 (or a neighbour).
    const auto zoomed = s.Render(c3 - 0.1 * p.Hop() / p.SampleRate,
                                 c3 + 0.1 * p.Hop() / p.SampleRate, 0.0, 1000.0, 40, 5);
    for (int c = 0; c < 40; ++c)
        EXPECT_GE(zoomed[c], 0) << c;
    const auto whole = s.Render(0.0, x.size() / p.SampleRate, 0.0, 1000.0, 100, 5);
    EXPECT_GE(whole[10], 0);
    EXPECT_EQ(whole[90], -1); // not computed yet
}

// The record's first and last half segments lie before the first segment's
// centre and after the last one's: they are drawn from those segments, not
// left empty, however far one zooms in on them.
TEST(SpectrogramSummary, TheRecordsEdgesAreDrawn) {
    const auto x = Noise(20'000, 1.0, 5);
    const WelchPlan p = Plan(x.size(), 200, 256.0);
    SpectrogramSummary s(p, SpectrogramTopDb(p, 6.0f));
    ASSERT_EQ(ComputeSpectrogram(x, s, 0, p.Segments), WelchStatus::Ok);
    const double seconds = x.size() / p.SampleRate;
    const double firstCentre = p.SegmentCentre(0);
    ASSERT_GT(firstCentre, 0.2);
    // The samples after the last whole segment are in none: that tail stays empty.
    const double analysedEnd =
        static_cast<double>((p.Segments - 1) * p.Hop() + p.FftSize) / p.SampleRate;
    for (const auto& [t0, t1] : {std::pair{0.0, analysedEnd}, std::pair{0.0, 2 * firstCentre},
                                 std::pair{analysedEnd - 2 * firstCentre, analysedEnd}}) {
        const auto cells = s.Render(t0, t1, 0.0, 100.0, 200, 4);
        for (int c = 0; c < 200; ++c)
            EXPECT_GE(cells[c], 0) << "column " << c << " of " << t0 << ".." << t1 << " s";
    }
    // Nothing is drawn outside the record.
    const auto beyond = s.Render(seconds + 5.0, seconds + 10.0, 0.0, 100.0, 20, 4);
    EXPECT_TRUE(std::all_of(beyond.begin(), beyond.end(), [](int v) { return v == -1; }));
}

// While a registration is being read only the segments its samples hold
// can be computed; asking for one beyond them is refused.
TEST(SpectrogramSummary, ComputesTheSegmentsOfTheSamplesReadSoFar) {
    const auto x = Noise(100'000, 1.0, 7);
    const WelchPlan p = Plan(x.size(), 800, 2560.0); // 96 segments
    SpectrogramSummary s(p, SpectrogramTopDb(p, 6.0f));
    const std::span<const float> readSoFar(x.data(), 50'000); // 47 whole segments
    ASSERT_EQ(WelchSegmentCount(readSoFar.size(), p.FftSize), 47u);
    EXPECT_EQ(ComputeSpectrogram(readSoFar, s, 0, 47), WelchStatus::Ok);
    EXPECT_EQ(ComputeSpectrogram(readSoFar, s, 47, 1), WelchStatus::BadInput);
    EXPECT_EQ(ComputeSpectrogramSparse(readSoFar, s, 0, 47, 10), WelchStatus::Ok);
    EXPECT_EQ(s.ReadyCount(), 47u);
}

TEST(SpectrogramSummary, AbortStopsTheComputation) {
    const auto x = Noise(2'000'000, 1.0, 5);
    const WelchPlan p = Plan(x.size(), 800, 2560.0);
    SpectrogramSummary s(p, 0.0);
    std::atomic<bool> abort{false};
    WelchControl control;
    control.Abort = &abort;
    control.Progress = [&](std::size_t done, std::size_t) {
        if (done > 100) abort = true;
    };
    EXPECT_EQ(ComputeSpectrogram(x, s, 0, p.Segments, control), WelchStatus::Aborted);
    EXPECT_LT(s.ReadyCount(), p.Segments / 2);
}

} // namespace
} // namespace quorvel
