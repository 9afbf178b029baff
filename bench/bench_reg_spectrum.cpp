// A stretch recalculation of a registration spectrum window: the stretch
// copied out of the registration, four transforms, conversions, readouts and
// the envelope, as the worker does it after its rest. Goal: under 20 ms at
// 12 800 lines for four channels; the counter GoalShare is the time as a
// share of that goal. Run: bench_reg_spectrum --benchmark_counters_tabular=true

#include "dsp/reg_selection.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

namespace {

using namespace quorvel;

void BM_RegStretchRecalc(benchmark::State& state) {
    const int lines = static_cast<int>(state.range(0));
    constexpr std::uint32_t kSamples = 1'000'000;
    ResultHeader h;
    h.SampleCount = kSamples;
    h.SampleRate = 2560;
    h.Quantity = 4;
    h.ChannelMask = 0b1111;
    std::vector<std::vector<float>> channels(4, std::vector<float>(kSamples));
    for (int k = 0; k < 4; ++k)
        for (std::uint32_t i = 0; i < kSamples; ++i)
            channels[k][i] =
                static_cast<float>(std::sin(0.01 * (k + 1) * i) + 0.1 * std::sin(0.9 * i));
    RegSamples samples{};
    for (int k = 0; k < 4; ++k)
        samples[k] = {channels[k].data(), channels[k].size()};

    auto sel = std::make_unique<RegSelection>();
    sel->Setup(h);
    RegRecalcParams p;
    p.LineCount = lines;
    p.ShownParam = kShowVelocity;
    p.RangeMax = 1000;
    int start = 0;
    const auto begin = std::chrono::steady_clock::now();
    for (auto _ : state) {
        p.SelStart = start;
        start = (start + 4099) % 500'000; // a new stretch every time
        sel->TakeParams(p);
        sel->Recalc(samples);
        benchmark::DoNotOptimize(sel->PeakFreq.data());
    }
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - begin;
    // Wall time of one recalculation as a share of the 20 ms goal.
    state.counters["GoalShare"] = spent.count() / static_cast<double>(state.iterations()) / 0.020;
}
BENCHMARK(BM_RegStretchRecalc)->Arg(800)->Arg(12800)->Unit(benchmark::kMillisecond);

} // namespace
