// Modes of simulated ambient building registrations with known answers.

#include "building_response.h"
#include "dsp/modes.h"
#include "dsp/spectrum_peaks.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <numbers>
#include <vector>

namespace quorvel {
namespace {

using metersim::BuildingMode;
using metersim::BuildingResponse;

// The sample rate shared by the simulation and every Welch plan in these cases.
constexpr double kRate = 256.0;

// Holds four simulated channels. Spans returns read-only views of the first count channels, so the
// Registration must stay alive while its spans are used.
struct Registration {
    std::array<std::vector<float>, 4> channels;
    std::vector<std::span<const float>> Spans(int count = 4) const {
        std::vector<std::span<const float>> s;
        for (int c = 0; c < count; ++c)
            s.emplace_back(channels[c]);
        return s;
    }
};

// The length is seconds * kRate samples, 921600 for an hour. Each Next call gives one sample for
// each of the four channels.
Registration Simulate(const std::vector<BuildingMode>& modes, double seconds, std::uint64_t seed) {
    BuildingResponse building(modes, kRate, 0.03, seed);
    Registration r;
    const std::size_t n = static_cast<std::size_t>(seconds * kRate);
    for (auto& c : r.channels)
        c.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const auto v = building.Next();
        for (int c = 0; c < 4; ++c)
            r.channels[c][i] = static_cast<float>(v[c]);
    }
    return r;
}

// Builds a Welch plan covering the whole registration. EXPECT is used instead of ASSERT because
// gtest's ASSERT macros only work in functions returning void.
ModesRequest DefaultRequest(std::size_t samples) {
    const WelchPlanResult plan = MakeWelchPlan(0, samples, 0, kRate, samples, kModesMinSegments);
    EXPECT_TRUE(plan.Ok());
    ModesRequest request;
    request.Plan = plan.Plan;
    return request;
}

// Compares the estimated shape with the first channels entries of the true shape.
double ShapeMac(const ModeEstimate& m, const BuildingMode& truth, int channels = 4) {
    return Mac(std::span<const double>(m.Shape),
               std::span<const double>(truth.shape.data(), static_cast<std::size_t>(channels)));
}

// The modes are expected in the order of the truth list. Each mode is largest on its own channel
// (X, Y, Z) and scaled to 1 there, and its damping ratio follows from the decrement as delta /
// sqrt(4 pi^2 + delta^2).
TEST(Modes, ThreeModesOfAnHourFoundOverSeveralSeeds) {
    const std::vector<BuildingMode> truth = metersim::DefaultBuildingModes();
    for (std::uint64_t seed : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE(seed);
        const Registration reg = Simulate(truth, 3600.0, seed);
        const auto spans = reg.Spans();
        ModesResult result;
        const ModesRequest request = DefaultRequest(reg.channels[0].size());
        EXPECT_EQ(request.Plan.LineCount, 12800); // the largest with 20 segments
        ASSERT_EQ(FindModes(request, spans, result), ModesStatus::Ok);
        ASSERT_EQ(result.Modes.size(), 3u);
        for (std::size_t i = 0; i < 3; ++i) {
            const ModeEstimate& m = result.Modes[i];
            SCOPED_TRACE(truth[i].frequency);
            EXPECT_NEAR(m.Frequency, truth[i].frequency, 0.01 * truth[i].frequency);
            EXPECT_NEAR(m.DampingRatio, truth[i].damping, 0.30 * truth[i].damping);
            EXPECT_NEAR(m.Period, 1.0 / m.Frequency, 1e-12);
            EXPECT_NEAR(m.DampingRatio,
                        m.Decrement / std::sqrt(4 * std::numbers::pi * std::numbers::pi +
                                                m.Decrement * m.Decrement),
                        1e-12);
            EXPECT_GE(ShapeMac(m, truth[i]), 0.99);
            EXPECT_EQ(m.ShapeMaxIndex, static_cast<int>(i)); // X, Y, Z
            EXPECT_DOUBLE_EQ(m.Shape[i], 1.0);
            EXPECT_GE(m.BellLines(), 5);
            EXPECT_LE(m.PeakLine, m.BellLast);
            EXPECT_GE(m.PeakLine, m.BellFirst);
        }
    }
}

// The two modes are only 0.15 Hz apart, with shapes that differ strongly. The estimates must keep
// the shapes apart (MAC below 0.3) and not let their bells overlap.
TEST(Modes, TwoCloseModesAreBothFoundWithTheirOwnShapes) {
    const std::vector<BuildingMode> truth = {
        {1.80, 0.020, {1.00, 0.30, 0.05, 0.40}, 1.0},
        {1.95, 0.020, {-0.35, 1.00, 0.10, -0.10}, 1.0},
    };
    for (std::uint64_t seed : {11u, 12u}) {
        SCOPED_TRACE(seed);
        const Registration reg = Simulate(truth, 1800.0, seed);
        const auto spans = reg.Spans();
        ModesRequest request = DefaultRequest(reg.channels[0].size());
        request.Count = 2;
        ModesResult result;
        ASSERT_EQ(FindModes(request, spans, result), ModesStatus::Ok);
        ASSERT_EQ(result.Modes.size(), 2u);
        for (std::size_t i = 0; i < 2; ++i) {
            EXPECT_NEAR(result.Modes[i].Frequency, truth[i].frequency, 0.01 * truth[i].frequency);
            EXPECT_GE(ShapeMac(result.Modes[i], truth[i]), 0.95);
        }
        EXPECT_LT(Mac(std::span<const double>(result.Modes[0].Shape),
                      std::span<const double>(result.Modes[1].Shape)),
                  0.3);
        // Each bell stops where the other mode's shape takes over.
        EXPECT_LT(result.Modes[0].BellLast, result.Modes[1].BellFirst);
    }
}

// BandLines turns the band in Hz into plan lines, which keeps the lowest default mode out of the
// search.
TEST(Modes, BandCountAndEditedPeaks) {
    const std::vector<BuildingMode> truth = metersim::DefaultBuildingModes();
    const Registration reg = Simulate(truth, 1200.0, 5);
    const auto spans = reg.Spans();
    ModesRequest request = DefaultRequest(reg.channels[0].size());
    // Only the band 2 ... 6 Hz: the two upper modes.
    std::tie(request.FirstLine, request.LastLine) = BandLines(request.Plan, 2.0, 6.0);
    ModesResult result;
    request.Count = 2;
    ASSERT_EQ(FindModes(request, spans, result), ModesStatus::Ok);
    ASSERT_EQ(result.Modes.size(), 2u);
    EXPECT_NEAR(result.Modes[0].Frequency, 2.35, 0.03);
    EXPECT_NEAR(result.Modes[1].Frequency, 5.60, 0.06);

    // A peak set by hand is estimated where it is put; duplicates collapse.
    const int line180 = static_cast<int>(std::lround(1.80 / request.Plan.FreqStep()));
    // Two copies of one line plus another line leave two modes, and the 1.80 Hz peak is expected
    // first because it lies on the lower line.
    SetModePeaks(result, {result.Modes[1].PeakLine, line180, line180});
    ASSERT_EQ(result.Modes.size(), 2u);
    EXPECT_EQ(result.Modes[0].PeakLine, line180);
    EXPECT_NEAR(result.Modes[0].Frequency, 1.80, 0.02);
}

// One channel is too few. A band made only of the last line has no neighbour beyond it, and an
// abort flag set before the call stops the run at once.
TEST(Modes, RefusesWhatItCannotAnalyse) {
    const Registration reg = Simulate(metersim::DefaultBuildingModes(), 600.0, 7);
    ModesRequest request = DefaultRequest(reg.channels[0].size());
    ModesResult result;
    EXPECT_EQ(FindModes(request, reg.Spans(1), result), ModesStatus::TooFewChannels);
    // The last line alone can hold no local maximum.
    const auto s = reg.Spans(2);
    request.FirstLine = request.Plan.LineCount;
    request.LastLine = request.Plan.LineCount;
    EXPECT_EQ(FindModes(request, s, result), ModesStatus::NoPeak);

    std::atomic<bool> abort{true};
    WelchControl control;
    control.Abort = &abort;
    request = DefaultRequest(reg.channels[0].size());
    EXPECT_EQ(FindModes(request, s, result, control), ModesStatus::Aborted);
}

// The decay fit on an exact single-degree-of-freedom bell: the damping comes
// back within a few per cent, and the MAC limit bounds the bell.
TEST(Modes, ExactBellGivesItsDamping) {
    // Builds singular-value spectra by hand, with 12801 lines (32768 / 2 + 1) and df = 256 / 32768
    // = 0.0078125 Hz. The first value at each line is the single-mode response 1 / ((1 - r^2)^2 +
    // (2 zeta r)^2).
    for (double zeta : {0.01, 0.02, 0.04}) {
        SCOPED_TRACE(zeta);
        const int fftSize = 32768, lines = 12801;
        const double fs = 256.0, f0 = 3.0, df = fs / fftSize;
        SingularValueSpectra s;
        s.Channels = 2;
        s.Lines = lines;
        s.FreqStep = df;
        s.Values.assign(static_cast<std::size_t>(lines) * 2, 0.0);
        s.FirstVectors.assign(static_cast<std::size_t>(lines) * 2, {});
        int peak = 0, nearLines = 0;
        for (int k = 0; k < lines; ++k) {
            const double r = k * df / f0;
            s.Values[k * 2] = 1.0 / ((1 - r * r) * (1 - r * r) + 4 * zeta * zeta * r * r);
            // The mode's shape within 6 half-power widths, another beyond.
            const bool near = std::abs(k * df - f0) < 6 * zeta * f0 * 2;
            nearLines += near ? 1 : 0;
            // Outside the band the vector (0, 1) has a MAC of 0.64 with (0.6, 0.8), which is
            // enough to end the bell exactly at the band edge.
            s.FirstVectors[k * 2] = near ? std::complex<double>(0.0, 0.6) : 0.0;
            s.FirstVectors[k * 2 + 1] = near ? std::complex<double>(0.0, 0.8) : 1.0;
            // A strict > keeps the first line of equal maxima.
            if (s.Values[k * 2] > s.Values[peak * 2]) peak = k;
        }
        const ModeEstimate m = EstimateMode(s, peak, fftSize, fs);
        ASSERT_TRUE(m.Fitted);
        EXPECT_NEAR(m.Frequency, f0, 0.002 * f0);
        EXPECT_NEAR(m.DampingRatio, zeta, 0.08 * zeta);
        EXPECT_EQ(m.BellLines(), nearLines);
        EXPECT_DOUBLE_EQ(m.Correlation[0], 1.0);
        ASSERT_GE(m.FitValues.size(), 3u);
        EXPECT_LE(m.FitValues.front(), kDecayFitHigh);
        EXPECT_GE(m.FitValues.back(), kDecayFitLow);
        // Shape turned real: (0.6 i, 0.8 i) -> (0.75, 1).
        EXPECT_NEAR(m.Shape[0], 0.75, 1e-12);
        EXPECT_NEAR(m.Shape[1], 1.0, 1e-12);
        EXPECT_EQ(m.ShapeMaxIndex, 1);
    }
}

// Prominence is measured in log10. The ripple at index 4 (value 3) rests on the higher of its two
// lower neighbours, 2.5, which gives log10(3 / 2.5). Results come back in index order, limited to
// the requested count and to the range given.
TEST(SpectrumPeaks, ProminenceRanksNarrowPeaksOverWideHumps) {
    //                             0  1  2   3  4  5    6  7   8  9
    const std::vector<double> v = {1, 2, 50, 2, 3, 2.5, 9, 40, 8, 1};
    // Maxima at 2 (50), 4 (3, a ripple) and 7 (40).
    EXPECT_EQ(MostProminentPeaks(v, 1, 8, 2), (std::vector<int>{2, 7}));
    EXPECT_EQ(MostProminentPeaks(v, 1, 8, 1), (std::vector<int>{2}));
    EXPECT_EQ(MostProminentPeaks(v, 1, 8, 9), (std::vector<int>{2, 4, 7}));
    EXPECT_EQ(MostProminentPeaks(v, 3, 5, 3), (std::vector<int>{4}));
    EXPECT_TRUE(MostProminentPeaks(v, 8, 8, 3).empty());
    const auto all = LocalMaxima(v, 1, 8);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_NEAR(all[1].Prominence, std::log10(3.0 / 2.5), 1e-12);
}

} // namespace
} // namespace quorvel
