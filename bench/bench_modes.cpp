// The modes of a registration of 4 channels x 10 000 000 samples at 256 Hz
// held in memory as the registration chart holds it once loaded: the
// simulator's building (three modes plus 3 % sensor noise).
//
// Goal: the modes (cross-spectral matrix at the default line count, 12800
// lines over 609 segments; its singular values; the peaks, bells and decays)
// under 1 s. The counter "of_goal" is the wall time as a fraction of the
// goal, "cpu_of_goal" the process CPU time (all threads).

#include "building_response.h"
#include "dsp/modes.h"

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <ctime>
#include <vector>

namespace quorvel {
namespace {

constexpr std::size_t kSamples = 10'000'000;
constexpr double kRate = 256.0;

const std::array<std::vector<float>, 4>& Registration() {
    static const std::array<std::vector<float>, 4> data = [] {
        std::array<std::vector<float>, 4> d;
        for (auto& c : d)
            c.resize(kSamples);
        metersim::BuildingResponse building(metersim::DefaultBuildingModes(), kRate, 0.03, 1);
        for (std::size_t i = 0; i < kSamples; ++i) {
            const auto v = building.Next();
            for (int c = 0; c < 4; ++c)
                d[c][i] = static_cast<float>(v[c]);
        }
        return d;
    }();
    return data;
}

double CpuSeconds() {
    return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

void BM_ModesOf4ChannelsOf10MSamples(benchmark::State& state) {
    std::vector<std::span<const float>> channels;
    for (const auto& c : Registration())
        channels.emplace_back(c);
    ModesRequest request;
    request.Plan = MakeWelchPlan(0, kSamples, 0, kRate, kSamples, kModesMinSegments).Plan;
    constexpr double goal = 1.0;
    double wall = 0.0, cpu = 0.0;
    int n = 0;
    ModesResult result;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const double c0 = CpuSeconds();
        if (FindModes(request, channels, result) != ModesStatus::Ok)
            state.SkipWithError("no modes");
        cpu += CpuSeconds() - c0;
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        ++n;
    }
    state.counters["of_goal"] = wall / n / goal;
    state.counters["cpu_of_goal"] = cpu / n / goal;
    state.counters["line_count"] = request.Plan.LineCount;
    state.counters["segments"] = static_cast<double>(request.Plan.Segments);
    state.counters["modes"] = static_cast<double>(result.Modes.size());
}
BENCHMARK(BM_ModesOf4ChannelsOf10MSamples)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
} // namespace quorvel
