// Averaged spectra, coherence and the spectrogram of a registration of
// 4 channels x 10 000 000 samples at 2560 Hz held in a RegSignalData (as the
// registration chart holds it once loaded): noisy sines, one short burst per
// channel.
//
// Goals: averaged spectrum of the four channels at 800 lines < 0.5 s; the
// coherence of two channels adds < 0.2 s; the spectrogram of one channel at
// 800 lines complete < 0.5 s, first picture < 100 ms, a redraw after a wheel
// step or a scroll < 30 ms; its summary at most 1 byte per sample. Each
// benchmark reports its wall time as the counter "of_goal" (1.0 = exactly the
// goal) and its process CPU time (all threads) as "cpu_of_goal".

#include "dsp/reg_signal_data.h"
#include "dsp/spectrogram.h"
#include "dsp/welch.h"
#include "report/spectrogram_picture.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <ctime>
#include <memory>
#include <random>
#include <vector>

namespace quorvel {
namespace {

constexpr std::size_t kSamples = 10'000'000;
constexpr double kRate = 2560.0;
constexpr int kPlotWidth = 1600, kPlotHeight = 300; // the pane across a large window

const RegSignalData& Registration() {
    static const std::unique_ptr<RegSignalData> data = [] {
        auto d = std::make_unique<RegSignalData>(
            std::array<std::size_t, 4>{kSamples, kSamples, kSamples, kSamples}, 1.0 / kRate);
        std::mt19937 rng(1);
        std::normal_distribution<float> noise(0.0f, 0.05f);
        std::vector<float> block(1 << 16);
        for (int k = 1; k <= 4; ++k) {
            for (std::size_t at = 0; at < kSamples; at += block.size()) {
                const std::size_t n = std::min(block.size(), kSamples - at);
                for (std::size_t i = 0; i < n; ++i) {
                    const double t = (at + i) / kRate;
                    block[i] = static_cast<float>(std::sin(2 * M_PI * 40.0 * k * t)) + noise(rng);
                    if (at + i >= 6'000'000 && at + i < 6'000'200)
                        block[i] += static_cast<float>(5 * std::sin(2 * M_PI * 700.0 * t));
                }
                d->Append(k, block.data(), n);
            }
        }
        d->Finish();
        return d;
    }();
    return *data;
}

double CpuSeconds() {
    return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

// Runs body once per iteration, timing wall and CPU time against goal.
template <typename Body> void Timed(benchmark::State& state, double goal, Body body) {
    double wall = 0.0, cpu = 0.0;
    int n = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const double c0 = CpuSeconds();
        body();
        cpu += CpuSeconds() - c0;
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        ++n;
    }
    state.counters["of_goal"] = wall / n / goal;
    state.counters["cpu_of_goal"] = cpu / n / goal;
}

WelchPlan FullPlan(int lines) {
    return MakeWelchPlan(0, kSamples, lines, kRate, kSamples).Plan;
}

std::vector<std::span<const float>> Channels(std::initializer_list<int> which) {
    std::vector<std::span<const float>> c;
    for (int k : which)
        c.push_back(Registration().Samples(k));
    return c;
}

void BM_AveragedSpectrum4Channels800Lines(benchmark::State& state) {
    const auto channels = Channels({1, 2, 3, 4});
    const WelchPlan plan = FullPlan(800);
    std::vector<WelchDensity> psd;
    Timed(state, 0.5, [&] { AveragedPsd(plan, channels, psd); });
    state.counters["segments"] = static_cast<double>(plan.Segments);
}
BENCHMARK(BM_AveragedSpectrum4Channels800Lines)->Unit(benchmark::kMillisecond)->Iterations(5);

// The averaged spectra of the four channels with the coherence of 1 and 2 in
// the same pass; "added_of_goal" is the time over the spectra alone against
// the 0.2 s the coherence may add.
void BM_AveragedSpectrumWithCoherence(benchmark::State& state) {
    const auto channels = Channels({1, 2, 3, 4});
    const WelchPlan plan = FullPlan(800);
    std::vector<WelchDensity> psd;
    std::vector<double> coherence;
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < 3; ++i)
        AveragedPsd(plan, channels, psd);
    const double alone =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / 3;
    double wall = 0.0;
    int n = 0;
    for (auto _ : state) {
        const auto a = std::chrono::steady_clock::now();
        AveragedPsdAndCoherence(plan, channels, {0, 1}, psd, coherence);
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - a).count();
        ++n;
    }
    state.counters["of_goal"] = wall / n / 0.7;
    state.counters["added_of_goal"] = std::max(0.0, wall / n - alone) / 0.2;
}
BENCHMARK(BM_AveragedSpectrumWithCoherence)->Unit(benchmark::kMillisecond)->Iterations(5);

// The coherence of two channels on its own (both densities and the cross
// density), against the 0.2 s it may add.
void BM_CoherenceOfTwoChannels(benchmark::State& state) {
    const auto x = Registration().Samples(1), y = Registration().Samples(2);
    const WelchPlan plan = FullPlan(800);
    std::vector<double> coherence;
    Timed(state, 0.2, [&] { Coherence(plan, x, y, coherence); });
}
BENCHMARK(BM_CoherenceOfTwoChannels)->Unit(benchmark::kMillisecond)->Iterations(5);

std::unique_ptr<SpectrogramSummary> NewSummary(const WelchPlan& plan) {
    const SampleRange r = Registration().MinMax(1, 0, kSamples);
    return std::make_unique<SpectrogramSummary>(
        plan, SpectrogramTopDb(plan, std::max(std::abs(r.Min), std::abs(r.Max))));
}

void BM_SpectrogramComplete(benchmark::State& state) {
    const WelchPlan plan = FullPlan(800);
    const auto x = Registration().Samples(1);
    std::unique_ptr<SpectrogramSummary> summary;
    Timed(state, 0.5, [&] {
        summary = NewSummary(plan);
        ComputeSpectrogram(x, *summary, 0, plan.Segments);
    });
    state.counters["segments"] = static_cast<double>(plan.Segments);
    state.counters["bytes_per_sample"] = static_cast<double>(summary->Bytes()) / kSamples;
    state.counters["memory_of_budget"] = static_cast<double>(summary->Bytes()) / kSamples / 1.0;
}
BENCHMARK(BM_SpectrogramComplete)->Unit(benchmark::kMillisecond)->Iterations(3);

// The first picture of a view: the segments of the visible range computed
// first, then drawn. Argument: the visible part of the registration in
// thousandths (1000: the whole registration, where one segment per pixel
// column is computed first and the rest fills in after the first picture).
void BM_SpectrogramFirstPicture(benchmark::State& state) {
    const WelchPlan plan = FullPlan(800);
    const auto x = Registration().Samples(1);
    const double visible = state.range(0) / 1000.0;
    const double t0 = 0.3 * (1.0 - visible) * kSamples / kRate;
    const double t1 = t0 + visible * kSamples / kRate;
    report::SpectrogramView view;
    view.t0 = t0;
    view.t1 = t1;
    view.f1 = plan.Frequency(plan.LineCount);
    Timed(state, 0.1, [&] {
        auto summary = NewSummary(plan);
        const auto [first, last] = summary->SegmentsIn(t0, t1);
        const std::size_t count = last - first;
        if (count <= static_cast<std::size_t>(kPlotWidth))
            ComputeSpectrogram(x, *summary, first, count);
        else // one segment per pixel column first
            ComputeSpectrogramSparse(x, *summary, first, last, kPlotWidth);
        benchmark::DoNotOptimize(report::SpectrogramCells(*summary, view, kPlotWidth, kPlotHeight));
    });
}
BENCHMARK(BM_SpectrogramFirstPicture)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// Redraws from the complete summary: the whole registration, and a view of a
// hundredth after a wheel step (zoom by 1.25) or a scroll by a tenth.
void BM_SpectrogramRedraw(benchmark::State& state) {
    static const WelchPlan plan = FullPlan(800);
    static const std::unique_ptr<SpectrogramSummary> summary = [] {
        auto s = NewSummary(plan);
        ComputeSpectrogram(Registration().Samples(1), *s, 0, plan.Segments);
        return s;
    }();
    const double total = kSamples / kRate;
    report::SpectrogramView view;
    view.f1 = plan.Frequency(plan.LineCount);
    switch (state.range(0)) {
    case 0: // full view
        view.t0 = 0.0;
        view.t1 = total;
        break;
    case 1: // a hundredth, after a wheel step
        view.t0 = 0.5 * total;
        view.t1 = view.t0 + total / 100 / 1.25;
        break;
    default: // a hundredth, scrolled by a tenth of it
        view.t0 = 0.5 * total + total / 1000;
        view.t1 = view.t0 + total / 100;
        break;
    }
    Timed(state, 0.030, [&] {
        benchmark::DoNotOptimize(report::SpectrogramCells(*summary, view, kPlotWidth, kPlotHeight));
    });
}
BENCHMARK(BM_SpectrogramRedraw)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

} // namespace
} // namespace quorvel
