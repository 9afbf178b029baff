// Results store timings: answering "is this meter cell stored?" for a whole
// meter against a large project, and opening and saving a large project.

#include "store/file_ops.h"
#include "store/project.h"
#include "store/result_header.h"
#include "store/results_archive.h"
#include "store/signal_file.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <vector>

namespace quorvel {
namespace {

namespace fs = std::filesystem;

std::string MakeBase() {
    // Unique folder from mkdtemp. The trailing slash added on return lets callers append file
    // names directly.
    std::string pattern = (fs::temp_directory_path() / "quorvel-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    return pattern + "/";
}

// Spreads i over second, minute and hour so each i gets its own time stamp. For example, i = 3725
// gives second 5, minute 2, hour 1. Reg results all get Number 0; the other kinds get i + 1.
ResultHeader HeaderFor(ResultKind kind, int i) {
    ResultHeader h;
    h.Number = static_cast<std::uint16_t>(kind == ResultKind::Reg ? 0 : i + 1);
    h.Second = static_cast<std::uint8_t>(i % 60);
    h.Minute = static_cast<std::uint8_t>((i / 60) % 60);
    h.Hour = static_cast<std::uint8_t>((i / 3600) % 24);
    // KindIndex(kind) * 9 gives each kind its own block of nine days, so results of different
    // kinds never share a date.
    h.Day = static_cast<std::uint8_t>(1 + KindIndex(kind) * 9 + (i / 86400) % 9);
    h.Month = 6;
    h.Year = 24;
    h.SampleRate = 2560;
    h.ChannelMask = 0x0F;
    for (float& s : h.ChannelScale)
        s = 0.001f;
    if (kind == ResultKind::Meas) {
        h.SampleCount = 2048;
        h.LineCount = 800;
        h.Quantity = 1;
    } else if (kind == ResultKind::Decr) {
        h.SampleCount = 2048;
        h.LineCount = 1000;
        h.Quantity = 2;
    } else {
        h.SampleCount = 32768;
        h.Quantity = 4;
    }
    return h;
}

// Writes the files a reading leaves for one result: a header and four noisy
// sine signals.
void StageResult(const WorkingFolder& wf, const ResultHeader& h, std::mt19937& random) {
    // Writes the header and TmpSignal1..4.wav, the files LargeProject passes to AddResult. Each
    // channel is an 8000-amplitude sine at 0.05*ch radians per sample, plus noise with a standard
    // deviation of 300.
    WriteHeaderFile(wf.HeaderFile(), h);
    std::normal_distribution<float> noise(0.0f, 300.0f);
    std::vector<std::int16_t> samples(h.SampleCount);
    for (int ch = 1; ch <= 4; ++ch) {
        for (std::size_t i = 0; i < samples.size(); ++i) {
            const float v =
                8000.0f * std::sin(0.05f * static_cast<float>(i) * static_cast<float>(ch)) +
                noise(random);
            samples[i] = static_cast<std::int16_t>(v);
        }
        WriteSignalWav(wf.Path() + "TmpSignal" + std::to_string(ch) + ".wav", 2560, samples.data(),
                       h.SampleCount);
    }
}

// One large project, built once and saved to a file, shared by the
// open and save benchmarks.
struct LargeProject {
    // Builds 1000 Meas, 1000 Decr and 100 Reg results with a fixed seed, then saves them once. The
    // open benchmark reads that file; the save benchmark writes from the store kept in memory.
    LargeProject() {
        base = MakeBase();
        CreateTempDir(store.Folder, base);
        path = base + "large.qrvl";
        CreateProject(store, path);
        std::mt19937 random(7);
        const int counts[3] = {1000, 1000, 100};
        for (ResultKind kind : kResultKinds) {
            for (int i = 0; i < counts[KindIndex(kind)]; ++i) {
                const ResultHeader h = HeaderFor(kind, i);
                StageResult(store.Folder, h, random);
                AddResult(store, kind, h);
                // AddResult is followed by an explicit count increment. BM_OpenLargeProject later
                // checks exactly these counts: 1000, 1000 and 100.
                store.Record.SetCount(kind, store.Record.Count(kind) + 1);
            }
        }
        SaveProject(store, path);
    }
    ~LargeProject() {
        RemoveWorkingFolder(store.Folder);
        std::error_code ec;
        fs::remove_all(base, ec);
    }
    std::string base;
    std::string path;
    ProjectStore store;
};

LargeProject& Large() {
    static LargeProject project;
    return project;
}

void BM_OpenLargeProject(benchmark::State& state) {
    LargeProject& large = Large();
    ProjectStore store;
    // The working folder is created once, outside the loop; each iteration reopens the same saved
    // file into the same store.
    CreateTempDir(store.Folder, large.base);
    for (auto _ : state) {
        if (!OpenProject(store, large.path) || store.Record.MeasCount != 1000 ||
            store.Record.DecrCount != 1000 || store.Record.RegCount != 100) {
            state.SkipWithError("project did not open completely");
            break;
        }
    }
    // Bytes / 2^20: for example, a 52 428 800-byte file reports 50 MiB.
    state.counters["MiB"] = static_cast<double>(FileSizeOf(large.path)) / (1 << 20);
    RemoveWorkingFolder(store.Folder);
}
BENCHMARK(BM_OpenLargeProject)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SaveLargeProject(benchmark::State& state) {
    LargeProject& large = Large();
    // Every iteration overwrites copy.qrvl, so large.qrvl, which the open benchmark reads, is
    // never touched.
    const std::string target = large.base + "copy.qrvl";
    for (auto _ : state) {
        if (!SaveProject(large.store, target)) {
            state.SkipWithError("save failed");
            break;
        }
    }
}
BENCHMARK(BM_SaveLargeProject)->Unit(benchmark::kMillisecond)->Iterations(5);

// 2000 stored Meas results; a meter of 4000 cells, half of them stored.
struct CheckSetup {
    // Writes the Meas headers file directly with the headers of even i (0, 2, …, 3998). The cells
    // are i = 0..3999, so exactly the 2000 odd cells are missing and count as new.
    CheckSetup() {
        base = MakeBase();
        CreateTempDir(store.Folder, base);
        CreateProject(store, base + "check.qrvl");
        std::FILE* f = std::fopen(store.Folder.HeadersFile(ResultKind::Meas).c_str(), "wb");
        for (int i = 0; i < 2000; ++i) {
            const ResultHeaderBytes bytes = EncodeResultHeader(HeaderFor(ResultKind::Meas, 2 * i));
            std::fwrite(bytes.data(), 1, bytes.size(), f);
        }
        std::fclose(f);
        for (int i = 0; i < 4000; ++i)
            cells.push_back(HeaderFor(ResultKind::Meas, i));
    }
    ~CheckSetup() {
        RemoveWorkingFolder(store.Folder);
        std::error_code ec;
        fs::remove_all(base, ec);
    }
    std::string base;
    ProjectStore store;
    std::vector<ResultHeader> cells;
};

void BM_CheckNewResult4000Against2000(benchmark::State& state) {
    CheckSetup setup;
    for (auto _ : state) {
        // Invalidating the index makes each pass rebuild it from the headers file, so the build is
        // part of what is timed.
        setup.store.Index.Invalidate(); // every reading starts from the file
        int fresh = 0;
        for (const ResultHeader& cell : setup.cells) {
            // Sums what CheckNewResult returns for each cell. The total must equal the 2000
            // unstored cells.
            fresh += CheckNewResult(setup.store, ResultKind::Meas, cell.TimeStamp(), cell.Number);
        }
        if (fresh != 2000) state.SkipWithError("wrong answers");
        benchmark::DoNotOptimize(fresh);
    }
}
BENCHMARK(BM_CheckNewResult4000Against2000)->Unit(benchmark::kMillisecond);

// The record-by-record scan per cell, for comparison.
void BM_ScanPerCell4000Against2000(benchmark::State& state) {
    CheckSetup setup;
    const std::string path = setup.store.Folder.HeadersFile(ResultKind::Meas);
    for (auto _ : state) {
        int fresh = 0;
        for (const ResultHeader& cell : setup.cells) {
            std::FILE* f = std::fopen(path.c_str(), "rb");
            std::uint8_t r[kResultHeaderSize];
            int result = 1;
            const auto stamp = cell.TimeStamp();
            while (std::fread(r, 1, sizeof r, f) == sizeof r) {
                // A record stores its number in bytes 0–1 (little-endian) and its time stamp from
                // byte 2. The loop breaks on the first match; otherwise it reads all 2000 records,
                // and the file is reopened for every cell.
                if (std::equal(stamp.begin(), stamp.end(), r + 2) &&
                    (r[0] | r[1] << 8) == cell.Number) {
                    result = 0;
                    break;
                }
            }
            std::fclose(f);
            fresh += result;
        }
        benchmark::DoNotOptimize(fresh);
    }
}
// Only two iterations, because each one opens the file 4000 times.
BENCHMARK(BM_ScanPerCell4000Against2000)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace
} // namespace quorvel
