// The values table of a project of 2000 Meas and 2000 Decr results, four
// channels each: the whole table of each kind (goal: under 3 s), on every
// processor and on one.

#include "dsp/result_summary.h"
#include "store/file_ops.h"
#include "store/project.h"
#include "store/result_header.h"
#include "store/results_archive.h"
#include "store/signal_file.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <random>
#include <thread>
#include <vector>

namespace quorvel {
namespace {

namespace fs = std::filesystem;

constexpr int kResults = 2000;
constexpr double kGoalSeconds = 3.0;

// Time fields come from i. For i < 2000, hour stays 0, and Day differs by kind so Meas and Decr
// stamps differ. Window cycles through 0, 1 and 2.
ResultHeader HeaderFor(ResultKind kind, int i) {
    ResultHeader h;
    h.Number = static_cast<std::uint16_t>(i + 1);
    h.Second = static_cast<std::uint8_t>(i % 60);
    h.Minute = static_cast<std::uint8_t>((i / 60) % 60);
    h.Hour = static_cast<std::uint8_t>(i / 3600);
    h.Day = static_cast<std::uint8_t>(1 + KindIndex(kind));
    h.Month = 6;
    h.Year = 24;
    h.ChannelMask = 0x0F;
    h.Window = static_cast<std::uint8_t>(i % 3);
    for (float& s : h.ChannelScale)
        s = 0.001f;
    h.SampleCount = 2048;
    if (kind == ResultKind::Meas) {
        h.SampleRate = 2560;
        h.LineCount = 800;
        h.Quantity = 4;
    } else {
        // Decr results alternate sample rates: odd i gets 256 Hz and even i gets 2560 Hz, so both
        // rates appear in the table.
        h.SampleRate = i % 2 ? 256 : 2560;
        h.LineCount = 1000;
        h.Quantity = 2;
    }
    return h;
}

// Header and four signal files of one result, as a reading leaves them:
// damped sines with noise.
void StageResult(const WorkingFolder& wf, ResultKind kind, const ResultHeader& h,
                 std::mt19937& random) {
    WriteHeaderFile(wf.HeaderFile(), h);
    std::normal_distribution<float> noise(0.0f, 200.0f);
    std::vector<std::int16_t> samples(h.SampleCount);
    for (int ch = 1; ch <= 4; ++ch) {
        // The frequency depends on the channel and on Number % 50, so results differ. For example,
        // channel 2 with Number 57 gives 0.04 + 0.0007 = 0.0407 radians per sample.
        const float w =
            0.02f * static_cast<float>(ch) + 0.0001f * static_cast<float>(h.Number % 50);
        for (std::size_t i = 0; i < samples.size(); ++i) {
            const float t = static_cast<float>(i);
            // The decay factor exp(-0.001 t) drops to about 0.13 by t = 2047, so the sine falls
            // from 8000 to about 1040 in amplitude.
            const float v = 8000.0f * std::exp(-0.001f * t) * std::sin(w * t) + noise(random);
            samples[i] = static_cast<std::int16_t>(v);
        }
        WriteSignalWav(wf.Path() + "TmpSignal" + std::to_string(ch) + ".wav", WavRateField(kind, h),
                       samples.data(), h.SampleCount);
    }
}

// Holds 2000 Meas and 2000 Decr results in the working folder, built with seed 11. The project is
// never saved; ComputeResultSummary reads the store directly.
struct LargeProject {
    LargeProject() {
        std::string pattern = (fs::temp_directory_path() / "quorvel-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        base = pattern + "/";
        CreateTempDir(store.Folder, base);
        CreateProject(store, base + "survey.qrvl");
        std::mt19937 random(11);
        for (ResultKind kind : {ResultKind::Meas, ResultKind::Decr}) {
            for (int i = 0; i < kResults; ++i) {
                const ResultHeader h = HeaderFor(kind, i);
                StageResult(store.Folder, kind, h, random);
                AddResult(store, kind, h);
                store.Record.SetCount(kind, store.Record.Count(kind) + 1);
            }
        }
    }
    ~LargeProject() {
        RemoveWorkingFolder(store.Folder);
        std::error_code ec;
        fs::remove_all(base, ec);
    }
    std::string base;
    ProjectStore store;
};

// CPU time of the whole process, every thread included.
double ProcessCpuSeconds() {
    timespec t{};
    // CLOCK_PROCESS_CPUTIME_ID sums the time of all threads, so with several threads cpu_of_goal
    // can exceed of_goal.
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

LargeProject& Large() {
    static LargeProject project;
    return project;
}

void BM_WholeSummary(benchmark::State& state) {
    LargeProject& large = Large();
    SummaryRequest request;
    request.Kind = kResultKinds[state.range(0)];
    request.Threads = static_cast<int>(state.range(1));
    double seconds = 0;
    double cpu = 0;
    int runs = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const double c0 = ProcessCpuSeconds();
        const ResultSummary s = ComputeResultSummary(large.store, request);
        cpu += ProcessCpuSeconds() - c0;
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++runs;
        int computed = 0;
        // A row counts only if it has no error and exactly four channels; any shortfall below 2000
        // rows stops the run.
        for (const SummaryRow& row : s.Rows)
            computed += row.Error.empty() && row.Channels.size() == 4 ? 1 : 0;
        if (computed != kResults) {
            state.SkipWithError("not every result was computed");
            break;
        }
        benchmark::DoNotOptimize(s);
    }
    // Below 1 the goal is met: wall time, and CPU time of all threads.
    if (runs > 0) {
        // For example, three runs totalling 4.5 s give 1.5 s per run, and 1.5 / 3 = 0.5.
        state.counters["of_goal"] = seconds / runs / kGoalSeconds;
        state.counters["cpu_of_goal"] = cpu / runs / kGoalSeconds;
    }
    // With Threads 0, the counter reports hardware_concurrency(), which the standard allows to be
    // 0 when the processor count is unknown.
    state.counters["threads"] =
        request.Threads > 0 ? request.Threads : std::thread::hardware_concurrency();
}
// Kind (0 Meas, 1 Decr), threads (0: one per processor).
BENCHMARK(BM_WholeSummary)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace
} // namespace quorvel
