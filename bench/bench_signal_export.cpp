// Signal export of a long registration: 4 channels x 10 000 000 samples at
// 2560 Hz written as miniSEED, CSV, UFF 58 and WAV. Goal: under 2 s and
// under 100 MB of memory. "of_goal" is the wall time as a fraction of 2 s,
// "cpu_of_goal" the CPU time (user and system) as a fraction of 2 s (the
// figure to compare on a machine shared with other work), "mem_of_goal" the
// peak resident memory as a fraction of 100 MB.
//
// BM_ExportSignals: the store's ExportSignals from the unpacked signal files,
// in this process (peak memory: VmHWM after resetting it).
// BM_CliExport: the whole `quorvel-cli export` of the result container, as a
// user runs it: unpacking included (peak memory: the child's maximum RSS).

#include "store/file_ops.h"
#include "store/result_header.h"
#include "store/signal_export.h"
#include "store/signal_file.h"
#include "store/text_codec.h"
#include "store/working_folder.h"
#include "store/zip_archive.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace quorvel {
namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t kSamples = 10'000'000;
constexpr double kGoalSeconds = 2.0;
constexpr double kGoalBytes = 100e6;

struct LongRegistration {
    LongRegistration() {
        // Makes a unique folder with mkdtemp, which replaces the XXXXXX in the buffer in place.
        // The unpacked signal files and the zipped result container both live under it, so
        // BM_ExportSignals can read the folder and BM_CliExport the container. Failing to create
        // it aborts, since every later path depends on it.
        std::string pattern = (fs::temp_directory_path() / "quorvel-bench-export-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        base = WithSlash(pattern);
        folder = base + "unpacked/";
        fs::create_directories(folder);
        header.Year = 24;
        header.Month = 6;
        header.Day = 3;
        header.Hour = 10;
        header.SampleCount = kSamples;
        header.SampleRate = 2560;
        header.Quantity = kAcceleration;
        // 0x0F sets the low four bits, as many as the four signal files written below and the four
        // entries of ChannelScale.
        header.ChannelMask = 0x0F;
        header.ChannelScale = {0.001f, 0.002f, 0.003f, 0.004f};
        SetObjectNameText(header.ObjectName[1], "Tower");
        WriteHeaderFile(folder + kHeaderFileName, header);
        std::vector<ZipSource> entries = {
            {folder + kHeaderFileName, kHeaderFileName, ZipMethod::Deflate}};
        // One 10 000 000-sample int16 buffer (20 MB) is reused for every channel; each channel is
        // written to its WAV file before the next overwrites it.
        std::vector<std::int16_t> samples(kSamples);
        for (int k = 1; k <= 4; ++k) {
            // Each channel seeds its own linear congruential sequence, so the four channels
            // differ; the multiply and add wrap modulo 2^32 through unsigned overflow, and every
            // run produces the same data.
            std::uint32_t noise = 12345u * static_cast<std::uint32_t>(k);
            for (std::uint32_t i = 0; i < kSamples; ++i) {
                noise = noise * 1664525u + 1013904223u;
                // noise >> 22 keeps the top 10 bits (0..1023); subtracting 512 gives -512..511.
                // Added to a sine of amplitude 12000, the magnitude is at most 12511, which stays
                // inside int16. The sine advances 0.01*k radians per sample.
                samples[i] = static_cast<std::int16_t>(12000.0 * std::sin(0.01 * k * i) +
                                                       static_cast<int>(noise >> 22) - 512);
            }
            WriteSignalWav(folder + SignalFileName(k), 2560, samples.data(), kSamples);
            entries.push_back({folder + SignalFileName(k), SignalFileName(k), ZipMethod::Deflate});
        }
        // The container is named with GetRecordFileName for a Reg result with this header, so the
        // CLI receives it like any stored registration.
        container = base + GetRecordFileName(ResultKind::Reg, header) + ".zip";
        if (!WriteZip(container, entries, ZipDurability::Scratch)) std::abort();
    }
    // The error_code overload of remove_all keeps a removal failure from throwing while the
    // function-local static is destroyed at exit.
    ~LongRegistration() {
        std::error_code ec;
        fs::remove_all(base, ec);
    }
    std::string base, folder, container;
    ResultHeader header;
};

// Built on the first call. Both benchmarks call it before their timed loop, so building the 80 MB
// of signals is never timed.
LongRegistration& Long() {
    static LongRegistration r;
    return r;
}

// Resets the process's peak resident size (Linux: clear_refs 5).
void ResetPeakResident() {
    // Without the reset, VmHWM would still hold the peak from building the registration or from
    // exporting an earlier format.
    std::ofstream("/proc/self/clear_refs") << "5";
}
double Seconds(const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}
double CpuSeconds(const rusage& u) {
    return Seconds(u.ru_utime) + Seconds(u.ru_stime);
}
// RUSAGE_SELF covers every thread of this process but not its children, so BM_CliExport reads the
// child's usage from wait4 instead.
double ProcessCpuSeconds() {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return CpuSeconds(u);
}

// The status line reads like "VmHWM:   51234 kB". atof skips the spaces and stops at " kB", and
// the value times 1024 gives bytes. If the line is absent, the result is 0.
double PeakResidentBytes() {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::atof(line.c_str() + 6) * 1024.0;
    return 0.0;
}

void BM_ExportSignals(benchmark::State& state) {
    LongRegistration& r = Long();
    // DenseRange(0, 3) gives arguments 0..3, each picking one SignalFormats entry, so each format
    // gets its own run.
    const SignalFormatInfo& f = SignalFormats()[static_cast<std::size_t>(state.range(0))];
    state.SetLabel(f.title);
    const std::string out = r.base + "out" + f.extension;
    double seconds = 0, cpu = 0, peak = 0;
    for (auto _ : state) {
        ResetPeakResident();
        const double c0 = ProcessCpuSeconds();
        const auto t0 = std::chrono::steady_clock::now();
        SignalExportOptions o;
        o.format = f.format;
        const auto st = ExportSignals({r.folder, ResultKind::Reg, r.header, {1, 2, 3, 4}}, out, o);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        cpu += ProcessCpuSeconds() - c0;
        peak = std::max(peak, PeakResidentBytes());
        if (!st.ok()) {
            state.SkipWithError(SignalExportErrorText(st, out).c_str());
            return;
        }
        // Each iteration overwrites file_MB, so the counter shows the last file's size. The output
        // is removed so the next iteration writes a new file.
        state.counters["file_MB"] = static_cast<double>(fs::file_size(out)) / 1e6;
        fs::remove(out);
    }
    // Mean wall seconds per iteration over 2 s: for example, 3.0 s over 2 iterations gives 1.5 / 2
    // = 0.75, which meets the goal.
    state.counters["of_goal"] = seconds / static_cast<double>(state.iterations()) / kGoalSeconds;
    state.counters["cpu_of_goal"] = cpu / static_cast<double>(state.iterations()) / kGoalSeconds;
    state.counters["peak_MB"] = peak / 1e6;
    state.counters["mem_of_goal"] = peak / kGoalBytes;
}
BENCHMARK(BM_ExportSignals)
    ->DenseRange(0, 3)
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_CliExport(benchmark::State& state) {
    LongRegistration& r = Long();
    const SignalFormatInfo& f = SignalFormats()[static_cast<std::size_t>(state.range(0))];
    state.SetLabel(f.title);
    const std::string out = r.base + "cli" + f.extension;
    double seconds = 0, cpu = 0, peak = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        // The child replaces itself with the CLI. If execl returns, _exit(127) ends the child
        // without running static destructors, so the child's copy of LongRegistration cannot
        // delete the shared temporary folder.
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::execl(QUORVEL_CLI_PATH, QUORVEL_CLI_PATH, "export", r.container.c_str(), "--format",
                    f.name, "-o", out.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        int status = 0;
        rusage usage{};
        ::wait4(pid, &status, 0, &usage);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        // ru_maxrss is in kilobytes on Linux, so multiplying by 1024 gives bytes for the 100e6
        // goal.
        peak = std::max(peak, static_cast<double>(usage.ru_maxrss) * 1024.0);
        cpu += CpuSeconds(usage);
        // A failed exec also lands here, because the child exits with 127.
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("quorvel-cli export failed");
            return;
        }
        fs::remove(out);
    }
    state.counters["of_goal"] = seconds / static_cast<double>(state.iterations()) / kGoalSeconds;
    state.counters["cpu_of_goal"] = cpu / static_cast<double>(state.iterations()) / kGoalSeconds;
    state.counters["peak_MB"] = peak / 1e6;
    state.counters["mem_of_goal"] = peak / kGoalBytes;
}
BENCHMARK(BM_CliExport)
    ->DenseRange(0, 3)
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
} // namespace quorvel
