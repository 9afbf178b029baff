/*
 * Checks the Welch averaging code. A plan is made first with MakeWelchPlan from a stretch of a
 * longer signal, a line count and a rate; each computation (averaged PSD, coherence,
 * cross-spectral matrix, per-segment densities) then takes that plan and channel spans. The FFT
 * size is 256 / 100 of the lines (800 lines give 2048 points), and segments overlap by half: 3072
 * samples hold two segments of 2048. Expected values come from closed forms, from agreement across
 * thread counts and per-segment rows, from the abort flag and progress callback in WelchControl,
 * and, where python3 has scipy, from scipy.signal run on the same data.
 */
#include "dsp/welch.h"
#include "dsp/welch_text.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace quorvel {
namespace {

// The fixed phase of 0.3 rad keeps the first sample off zero; offset adds a constant mean.
std::vector<float> Sine(std::size_t n, double amplitude, double freq, double fs,
                        double offset = 0.0) {
    std::vector<float> x(n);
    for (std::size_t i = 0; i < n; ++i)
        x[i] = static_cast<float>(offset + amplitude * std::sin(2.0 * M_PI * freq * i / fs + 0.3));
    return x;
}

// Seeded, so each seed gives the same samples on every run.
std::vector<float> Noise(std::size_t n, double sigma, unsigned seed) {
    std::mt19937 rng(seed);
    std::normal_distribution<double> d(0.0, sigma);
    std::vector<float> x(n);
    for (auto& v : x)
        v = static_cast<float>(d(rng));
    return x;
}

// The stretch begins at start and the signal is taken to end right after it; a failed plan is
// reported without stopping the test.
WelchPlan Plan(std::size_t length, int lineCount, double fs, std::size_t start = 0) {
    const WelchPlanResult r = MakeWelchPlan(start, length, lineCount, fs, start + length);
    EXPECT_TRUE(r.Ok());
    return r.Plan;
}

std::vector<WelchDensity> Psd(const WelchPlan& plan, std::vector<std::span<const float>> ch,
                              const WelchControl& control = {}) {
    std::vector<WelchDensity> psd;
    EXPECT_EQ(AveragedPsd(plan, ch, psd, control), WelchStatus::Ok);
    return psd;
}

// Segments are (length - N) / (N / 2) + 1, rounded down, or 0 when length < N. For example, (10
// 000 000 - 2048) / 1024 = 9763.6 gives 9764, and (49151 - 32768) / 16384 rounds down to 0 and
// gives 1.
TEST(WelchPlan, SegmentCountLeavesThePartialTailOut) {
    struct Case {
        std::size_t length;
        int lines;
        std::size_t segments;
    } cases[] = {
        {2048, 800, 1},    {3071, 800, 1},      {3072, 800, 2},    {10'000'000, 800, 9764},
        {512, 200, 1},     {511, 200, 0},       {32768, 12800, 1}, {49151, 12800, 1},
        {49152, 12800, 2}, {1024 * 9, 400, 17},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WelchSegmentCount(c.length, WelchFftSize(c.lines)), c.segments)
            << c.length << " samples, " << c.lines << " lines";
    }
    const WelchPlan p = Plan(10'000'000, 800, 2560.0);
    EXPECT_EQ(p.FftSize, 2048);
    EXPECT_EQ(p.Segments, 9764u);
    EXPECT_EQ(p.CoveredLength(), 9763u * 1024 + 2048);
    // The step is fs / N = 2560 / 2048 = 1.25 Hz. SegmentCentre(1) is the hop of 1024 plus half of
    // 2048, divided by fs: 0.8 s.
    EXPECT_DOUBLE_EQ(p.FreqStep(), 1.25);
    EXPECT_DOUBLE_EQ(p.SegmentCentre(1), (1024 + 1024) / 2560.0);
}

// For 12800 lines (N 32768, hop 16384), 9 * 16384 samples fit (147456 - 32768) / 16384 + 1 = 8
// segments; one sample fewer fits 7, so the default drops to 6400. 100 samples still get the
// smallest count, 200.
TEST(WelchPlan, DefaultIsTheLargestChoiceWithEnoughSegments) {
    struct Case {
        std::size_t length, minSegments;
        int lines;
    } cases[] = {
        {10'000'000, 8, 12800}, {9 * 16384, 8, 12800},    {9 * 16384 - 1, 8, 6400},
        {4608, 8, 400},         {4607, 8, 200},           {100, 8, 200},
        {21 * 1024, 20, 800},   {21 * 1024 - 1, 20, 400},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DefaultWelchLineCount(c.length, c.minSegments), c.lines)
            << c.length << " samples, at least " << c.minSegments;
    // A line count of 0 asks for the default: 4608 samples give 400 lines.
    EXPECT_EQ(MakeWelchPlan(0, 4608, 0, 256.0, 4608).Plan.LineCount, 400);
}

TEST(WelchPlan, RefusesWhatCannotBeComputed) {
    // 2047 is under the 2048 points of 800 lines; 500 is not an accepted count; start 10 plus 5000
    // overruns the 5000 samples; a rate of 0 is refused.
    EXPECT_EQ(MakeWelchPlan(0, 2047, 800, 2560.0, 5000).Error, WelchPlanError::TooShort);
    EXPECT_EQ(MakeWelchPlan(0, 5000, 500, 2560.0, 5000).Error, WelchPlanError::BadLineCount);
    EXPECT_EQ(MakeWelchPlan(10, 5000, 800, 2560.0, 5000).Error, WelchPlanError::OutOfRange);
    EXPECT_EQ(MakeWelchPlan(0, 5000, 800, 0.0, 5000).Error, WelchPlanError::BadRate);
    // 2952 + 2048 = 5000 ends exactly at the signal end and is accepted.
    EXPECT_TRUE(MakeWelchPlan(2952, 2048, 800, 2560.0, 5000).Ok());
    EXPECT_NE(WelchPlanErrorText(WelchPlanError::TooShort, 2047, 800).find("2048"),
              std::string::npos);

    // The computation itself refuses spans shorter than the plan.
    const WelchPlan p = Plan(4096, 800, 2560.0);
    const std::vector<float> shortSignal(4000, 1.0f);
    std::vector<std::span<const float>> ch{shortSignal};
    std::vector<WelchDensity> psd;
    EXPECT_EQ(AveragedPsd(p, ch, psd), WelchStatus::BadInput);
    std::vector<double> coh;
    const std::vector<float> ok(4096, 1.0f);
    std::vector<std::span<const float>> two{ok, ok};
    // Coherence needs two different channels within the list: {1, 1} repeats one channel and {0,
    // 2} names a channel that does not exist.
    EXPECT_EQ(AveragedPsdAndCoherence(p, two, {1, 1}, psd, coh), WelchStatus::BadInput);
    EXPECT_EQ(AveragedPsdAndCoherence(p, two, {0, 2}, psd, coh), WelchStatus::BadInput);
}

// A sine of amplitude A carries A^2/2: band RMS A/sqrt(2), whether or not
// its frequency falls on a line; an offset (the mean) does not count.
TEST(Welch, SineGivesBandRmsOfAmplitudeOverRootTwo) {
    const double fs = 2560.0;
    struct Case {
        double amplitude, freq, offset;
        int lines;
    } cases[] = {{1.0, 100.0, 0.0, 800},
                 {3.5, 123.4, 7.0, 800},
                 {0.02, 37.3, -1.0, 3200},
                 {250.0, 700.0, 0.0, 200}};
    for (const Case& c : cases) {
        const auto x = Sine(200'000, c.amplitude, c.freq, fs, c.offset);
        const WelchPlan p = Plan(x.size(), c.lines, fs);
        const auto psd = Psd(p, {x});
        ASSERT_EQ(psd[0].size(), static_cast<std::size_t>(c.lines + 1));
        EXPECT_NEAR(BandRms(p, psd[0]), c.amplitude / std::sqrt(2.0), 2e-4 * c.amplitude)
            << c.freq << " Hz";
        // The peak must lie within half a step, even for frequencies such as 123.4 Hz that fall
        // between lines.
        EXPECT_NEAR(PeakFrequency(p, psd[0]), c.freq, p.FreqStep() / 2) << c.freq << " Hz";
    }
}

// The amplitude spectrum shows a sine on a line at its RMS value; the rate of
// a stored 32-bit period is the meter's exact rate.
TEST(WelchText, AmplitudeSpectrumAndRates) {
    const double fs = 2560.0;
    const auto x = Sine(100'000, 4.0, 250.0, fs); // line 200 at 1.25 Hz
    const WelchPlan p = Plan(x.size(), 800, fs);
    const auto a = AmplitudeSpectrum(p, Psd(p, {x})[0]);
    EXPECT_NEAR(a[200], 4.0 / std::sqrt(2.0), 1e-3);
    EXPECT_LT(a[190], 1e-3);
    for (double rate : {25600.0, 2560.0, 256.0, 204.8, 20.48})
        EXPECT_EQ(RateOfPeriod(static_cast<float>(1.0 / rate)), rate) << rate;
    EXPECT_NEAR(RateOfPeriod(1.0 / 1000.0), 1000.0, 1e-9);
    // Unit texts are chosen by quantity code.
    EXPECT_EQ(DensityUnitText(1), "(mm/s)^2/Hz");
    EXPECT_EQ(DensityUnitText(2), "1/Hz");
    EXPECT_EQ(AmplitudeUnitText(4), "m/s2");
}

TEST(Welch, WhiteNoiseIsFlatAtVarianceOverHalfTheRate) {
    const double fs = 204.8, sigma = 2.0;
    const auto x = Noise(400'000, sigma, 5);
    const WelchPlan p = Plan(x.size(), 400, fs);
    const auto psd = Psd(p, {x});
    // A one-sided density spreads the variance over 0 to fs / 2: 4 / 102.4 is about 0.039.
    const double expected = sigma * sigma / (fs / 2);
    // Every band of 40 lines lies within 5 % of the level (about 780 segments).
    for (int first = 1; first + 40 <= p.LineCount; first += 40) {
        double mean = 0;
        for (int k = first; k < first + 40; ++k)
            mean += psd[0][k] / 40;
        EXPECT_NEAR(mean, expected, 0.05 * expected) << "lines from " << first;
    }
}

TEST(Welch, CoherenceOfAScaledCopyIsOneAndOfIndependentNoisesSmall) {
    const auto x = Noise(300'000, 1.0, 1), other = Noise(300'000, 1.0, 2);
    std::vector<float> scaled(x.size());
    for (std::size_t i = 0; i < x.size(); ++i)
        scaled[i] = -3.0f * x[i];
    const WelchPlan p = Plan(x.size(), 800, 2560.0);

    std::vector<double> same, independent;
    ASSERT_EQ(Coherence(p, x, scaled, same), WelchStatus::Ok);
    ASSERT_EQ(Coherence(p, x, other, independent), WelchStatus::Ok);
    ASSERT_EQ(same.size(), 801u);
    double mean = 0, worst = 0;
    for (int k = 1; k <= p.LineCount; ++k) {
        // -3 x is fully coherent with x for any scale and sign.
        EXPECT_NEAR(same[k], 1.0, 1e-5) << "line " << k;
        mean += independent[k] / p.LineCount;
        worst = std::max(worst, independent[k]);
    }
    // About 1/Segments for independent signals (292 segments here).
    EXPECT_LT(mean, 0.01);
    EXPECT_LT(worst, 0.05);

    // Zero signals: the denominators are 0, so is the coherence.
    const std::vector<float> zeros(x.size(), 0.0f);
    std::vector<double> none;
    // An all-zero signal must give exactly 0 at each line, not a 0 / 0 result.
    ASSERT_EQ(Coherence(p, zeros, x, none), WelchStatus::Ok);
    for (double v : none)
        EXPECT_EQ(v, 0.0);
}

TEST(Welch, PartialTailAndOtherSamplesOutsideTheStretchDoNotCount) {
    const double fs = 2560.0;
    auto x = Noise(20 * 1024 + 5000, 1.0, 9);
    // 19 * 1024 + 1000 samples from 3000 hold 18 segments, which cover 17 * 1024 + 2048 = 19456;
    // the last 1000 samples are left out.
    const WelchPlan p = Plan(19 * 1024 + 1000, 800, fs, 3000); // 18 segments, 1000 left over
    ASSERT_EQ(p.Segments, 18u);
    const auto before = Psd(p, {x});
    for (std::size_t i = 0; i < 3000; ++i)
        x[i] = 1e6f;
    for (std::size_t i = 3000 + p.CoveredLength(); i < x.size(); ++i)
        x[i] = -1e6f;
    // The samples before the stretch and past its covered part are overwritten with huge values,
    // and the PSD must stay bit-identical.
    EXPECT_EQ(Psd(p, {x})[0], before[0]);
}

TEST(Welch, ThreadsAndSegmentRowsGiveTheSameAverage) {
    const auto x = Noise(100'000, 1.0, 3);
    const auto y = Sine(100'000, 2.0, 300.0, 2560.0);
    const WelchPlan p = Plan(x.size(), 400, 2560.0);
    WelchControl one, three;
    one.Threads = 1;
    three.Threads = 3;
    const auto a = Psd(p, {x, y}, one), b = Psd(p, {x, y}, three);
    // SegmentDensities writes one row of Lines() values per segment, with segment s at s *
    // Lines().
    std::vector<float> rows(p.Segments * p.Lines());
    ASSERT_EQ(SegmentDensities(p, y, 0, p.Segments, rows, three), WelchStatus::Ok);
    for (int k = 0; k < p.Lines(); ++k) {
        EXPECT_NEAR(a[0][k], b[0][k], 1e-12 * (1 + a[0][k]));
        double mean = 0;
        for (std::size_t s = 0; s < p.Segments; ++s)
            mean += rows[s * p.Lines() + k];
        mean /= p.Segments;
        // The mean of the rows must match the averaged PSD to 1e-5 of its peak value.
        EXPECT_NEAR(mean, a[1][k], 1e-5 * a[1][PeakLine(a[1])]) << "line " << k;
    }
}

TEST(Welch, CrossSpectralMatrixIsHermitianWithThePsdOnItsDiagonal) {
    const auto a = Noise(60'000, 1.0, 11), b = Noise(60'000, 0.5, 12);
    std::vector<float> c(a.size());
    for (std::size_t i = 0; i < a.size(); ++i)
        c[i] = a[i] + b[i];
    const WelchPlan p = Plan(a.size(), 200, 256.0);
    std::vector<std::span<const float>> ch{a, b, c};
    CrossSpectralMatrix g;
    ASSERT_EQ(CrossSpectralDensity(p, ch, g), WelchStatus::Ok);
    ASSERT_EQ(g.Channels, 3);
    ASSERT_EQ(g.Lines, 201);
    const auto psd = Psd(p, ch);
    for (int k = 0; k < g.Lines; ++k) {
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(g.At(k, i, i).real(), psd[i][k], 1e-12 * psd[i][k]);
            for (int j = 0; j < 3; ++j)
                EXPECT_EQ(g.At(k, i, j), std::conj(g.At(k, j, i)));
        }
        // c = a + b: G_cc = G_aa + G_bb + 2 Re G_ab.
        const double sum = (g.At(k, 0, 0) + g.At(k, 1, 1) + 2.0 * g.At(k, 0, 1).real()).real();
        EXPECT_NEAR(g.At(k, 2, 2).real(), sum, 1e-4 * psd[2][k] + 1e-9);
    }
}

TEST(Welch, AbortStopsInTheMiddleAndProgressCountsEverySegment) {
    const auto x = Noise(2'000'000, 1.0, 4);
    const WelchPlan p = Plan(x.size(), 800, 2560.0);
    std::atomic<bool> abort{false};
    std::size_t lastDone = 0, calls = 0;
    WelchControl control;
    control.Abort = &abort;
    // Progress must report the plan's segment total and be called more than once, with the last
    // count equal to the total.
    control.Progress = [&](std::size_t done, std::size_t total) {
        EXPECT_EQ(total, p.Segments);
        lastDone = std::max(lastDone, done);
        ++calls;
    };
    std::vector<WelchDensity> psd;
    ASSERT_EQ(AveragedPsd(p, std::vector<std::span<const float>>{x}, psd, control),
              WelchStatus::Ok);
    EXPECT_EQ(lastDone, p.Segments);
    EXPECT_GT(calls, 1u);

    lastDone = 0;
    control.Progress = [&](std::size_t done, std::size_t) {
        lastDone = std::max(lastDone, done);
        // Setting the flag once a tenth of the segments is done must stop the work well before
        // half.
        if (done >= p.Segments / 10) abort = true;
    };
    EXPECT_EQ(AveragedPsd(p, std::vector<std::span<const float>>{x}, psd, control),
              WelchStatus::Aborted);
    EXPECT_LT(lastDone, p.Segments / 2);
    std::vector<float> rows(p.Segments * p.Lines());
    // A flag already set before the call must stop SegmentDensities as well.
    abort = true;
    EXPECT_EQ(SegmentDensities(p, x, 0, p.Segments, rows, control), WelchStatus::Aborted);
}

// --- Against scipy.signal (Debian's python3-scipy) --------------------------

std::string PythonWithScipy() {
    for (const char* python : {"/usr/bin/python3", "python3"}) {
        const std::string cmd = std::string(python) + " -c \"import scipy.signal\" >/dev/null 2>&1";
        if (std::system(cmd.c_str()) == 0) return python;
    }
    return {};
}

// Reads one line of space-separated numbers; a missing line gives an empty vector.
std::vector<double> ReadNumbers(std::istream& in) {
    std::string line;
    std::getline(in, line);
    std::istringstream s(line);
    std::vector<double> v;
    double d;
    while (s >> d)
        v.push_back(d);
    return v;
}

double MaxAbs(const std::vector<double>& v) {
    double m = 0;
    for (double d : v)
        m = std::max(m, std::abs(d));
    return m;
}

TEST(Welch, AgreesWithScipyWelchCsdAndCoherence) {
    const std::string python = PythonWithScipy();
    if (python.empty()) GTEST_SKIP() << "python3 with scipy is not installed";

    // The offset of 4, the sine at 211.3 Hz and the part of a in b give the PSDs, the cross
    // spectrum and the coherence something to show.
    const std::size_t n = 90'001;
    const double fs = 2560.0;
    auto a = Noise(n, 1.0, 21);
    const auto s = Sine(n, 5.0, 211.3, fs, 4.0);
    auto b = Noise(n, 0.7, 22);
    for (std::size_t i = 0; i < n; ++i) {
        a[i] += s[i];
        b[i] += 0.5f * a[i];
    }
    const std::size_t start = 1234, length = 70'000;
    const WelchPlan p = Plan(length, 1600, fs, start);

    const auto dir =
        std::filesystem::temp_directory_path() / ("welch_scipy_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    {
        std::ofstream out(dir / "x.f32", std::ios::binary);
        // The file holds the covered stretch of a, then that of b, as raw float32; the script
        // reshapes it into two rows.
        out.write(reinterpret_cast<const char*>(a.data() + start), length * sizeof(float));
        out.write(reinterpret_cast<const char*>(b.data() + start), length * sizeof(float));
    }
    std::ofstream(dir / "ref.py") << R"(import sys, numpy as np, scipy.signal as ss
d, fs, n, lines = sys.argv[1], float(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
x = np.fromfile(d + '/x.f32', dtype=np.float32).astype(np.float64).reshape(2, -1)
kw = dict(fs=fs, window='hann', nperseg=n, noverlap=n // 2, detrend='constant')
_, paa = ss.welch(x[0], scaling='density', **kw)
_, pbb = ss.welch(x[1], scaling='density', **kw)
_, pba = ss.csd(x[1], x[0], scaling='density', **kw)
_, c = ss.coherence(x[0], x[1], **kw)
with open(d + '/ref.txt', 'w') as f:
    for v in (paa, pbb, pba.real, pba.imag, c):
        f.write(' '.join(repr(float(t)) for t in v[:lines + 1]) + '\n')
)";
    // The script receives the directory, the rate, the FFT size used as nperseg, and the line
    // count, and keeps lines + 1 values.
    const std::string cmd = python + " " + (dir / "ref.py").string() + " " + dir.string() + " " +
                            std::to_string(fs) + " " + std::to_string(p.FftSize) + " " +
                            std::to_string(p.LineCount);
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::ifstream in(dir / "ref.txt");
    const auto paa = ReadNumbers(in), pbb = ReadNumbers(in), re = ReadNumbers(in),
               im = ReadNumbers(in), coh = ReadNumbers(in);
    // The directory is removed before the comparisons, so a failing check below does not leave it
    // behind.
    std::filesystem::remove_all(dir);
    ASSERT_EQ(paa.size(), static_cast<std::size_t>(p.Lines()));
    ASSERT_EQ(coh.size(), static_cast<std::size_t>(p.Lines()));

    std::vector<std::span<const float>> ch{a, b};
    std::vector<WelchDensity> psd;
    std::vector<double> c;
    ASSERT_EQ(AveragedPsdAndCoherence(p, ch, {0, 1}, psd, c), WelchStatus::Ok);
    CrossSpectralMatrix g;
    ASSERT_EQ(CrossSpectralDensity(p, ch, g), WelchStatus::Ok);

    // The tolerances are 1e-4 of each reference's largest value, so small lines are compared
    // against the scale of the peak.
    const double tolA = 1e-4 * MaxAbs(paa), tolB = 1e-4 * MaxAbs(pbb);
    const double tolX = 1e-4 * std::max(MaxAbs(re), MaxAbs(im));
    for (int k = 0; k < p.Lines(); ++k) {
        ASSERT_NEAR(psd[0][k], paa[k], tolA) << "line " << k;
        ASSERT_NEAR(psd[1][k], pbb[k], tolB) << "line " << k;
        // Our G(0, 1) = X_a conj(X_b), scipy's csd(b, a).
        ASSERT_NEAR(g.At(k, 0, 1).real(), re[k], tolX) << "line " << k;
        ASSERT_NEAR(g.At(k, 0, 1).imag(), im[k], tolX) << "line " << k;
        ASSERT_NEAR(c[k], coh[k], 1e-4) << "line " << k;
    }
}

} // namespace
} // namespace quorvel
