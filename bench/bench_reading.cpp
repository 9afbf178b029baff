// Reading a simulated meter into a project, end to end through the worker.
//
//  BM_ReadUnthrottled   200 Meas + 200 Decr + 20 Reg (100 000 points each) on
//                       an unlimited link: the program's own cost per result.
//  BM_ReadThrottled     a smaller archive on a link limited to 325 000 B/s;
//                       the counter LinkRatio is total time / (bytes received / 325 000).
//  BM_ReadUnchanged     a second reading of an unchanged meter holding
//                       1000 + 1000 + 2000 cells: only dates and point counts.
// Archives are generated once into the system's temporary folder.

#include "core/events.h"
#include "core/messages.h"
#include "device/usb_thread.h"
#include "generator/archive_generator.h"
#include "store/project.h"
#include "store/working_folder.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;
using namespace quorvel;

namespace {

// Generates the archive only when the folder has no "done" marker. The marker is written only
// after generation succeeds, so a failed or interrupted run is wiped and redone next time. An
// existing archive is not checked against the counts passed in, so changing them requires a new
// name. Seed 7 makes the contents repeat from run to run.
std::string ArchiveFolder(const std::string& name, unsigned meas, unsigned decr, unsigned reg,
                          std::uint32_t points) {
    const fs::path dir = fs::temp_directory_path() / ("quorvel-bench-" + name);
    if (!fs::exists(dir / "done")) {
        fs::remove_all(dir);
        metersim::GenerateOptions o;
        o.dir = dir;
        o.meas = meas;
        o.decr = decr;
        o.reg = reg;
        o.reg_points = points;
        o.seed = 7;
        const std::string error = metersim::GenerateArchive(o);
        // Returns an empty path on failure, which every caller reports as a skipped benchmark.
        if (!error.empty()) return {};
        std::ofstream(dir / "done") << "1";
    }
    return dir.string();
}

// Overrides nothing, so the worker gets the base class's reactions.
class QuietObserver : public WorkerObserver {};

// A worker connected to the simulator on `dir`, reading into a new project.
struct Session {
    // faults.ini is always removed first, so throttling left by an earlier session cannot leak
    // into an unthrottled one. The connected flag is cleared before the worker starts, so the loop
    // below waits for this worker's own connection.
    explicit Session(const std::string& dir, const std::string& faults) {
        fs::remove(fs::path(dir) / "faults.ini");
        if (!faults.empty()) std::ofstream(fs::path(dir) / "faults.ini") << faults;
        ::setenv("QUORVEL_SIM_DIR", dir.c_str(), 1);
        SetDeviceConnected(false);
        CreateTempDir(store.Folder);
        CreateProject(store, store.Folder.Path() + "bench.qrvl");
        USBThreadOptions options;
        options.LibraryPath = QUORVEL_METER_SIM_LIBRARY;
        options.StartDelayMs = 0;
        options.PresencePollMs = 0;
        worker = std::make_unique<USBThread>(events, store, observer, options);
        worker->Start();
        // Re-signals CheckDeviceConnect every 5 ms until the worker reports a connection. There is
        // no timeout, so a simulator that never connects stalls the run.
        while (!DeviceConnected()) {
            events->Get(EventId::CheckDeviceConnect)->Set();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50)); // version read
    }
    // Termination is signalled before the worker is destroyed, and the working folder is removed
    // only after the worker is gone.
    ~Session() {
        events->Get(EventId::USBTerminate)->Set();
        worker.reset();
        RemoveWorkingFolder(store.Folder);
    }
    // Blocks without a timeout until the worker signals the end of reading. DataReaded is not
    // reset here, so a repeated Read on the same session needs the Reset done in BM_ReadUnchanged.
    void Read() {
        events->Get(EventId::DataRd)->Set();
        events->Get(EventId::DataReaded)->Wait(kWaitInfinite);
    }

    std::shared_ptr<EventSet> events = EventSet::Create();
    ProjectStore store;
    QuietObserver observer;
    std::unique_ptr<USBThread> worker;
};

void BM_ReadUnthrottled(benchmark::State& state) {
    const std::string dir = ArchiveFolder("full", 200, 200, 20, 100000);
    if (dir.empty()) return state.SkipWithError("cannot generate the archive");
    for (auto _ : state) {
        // Building the session and connecting stay outside both the framework's time and the
        // stopwatch below, which covers only Read.
        state.PauseTiming();
        Session s(dir, "");
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        s.Read();
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        // With the full archive read completely, this is 200 + 200 + 20 = 420 results.
        const double results =
            s.store.Record.MeasCount + s.store.Record.DecrCount + s.store.Record.RegCount;
        state.counters["Results"] = results;
        // Guards against division by zero when nothing was read.
        state.counters["PerResult_ms"] = results > 0 ? ms / results : 0.0;
    }
}
BENCHMARK(BM_ReadUnthrottled)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_ReadThrottled(benchmark::State& state) {
    const std::string dir = ArchiveFolder("small", 20, 20, 2, 100000);
    if (dir.empty()) return state.SkipWithError("cannot generate the archive");
    for (auto _ : state) {
        state.PauseTiming();
        Session s(dir, "[faults]\nbytes_per_second = 325000\n");
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        s.Read();
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // This is the time the bytes would need at exactly 325 000 B/s. For example, 6.5 MB gives
        // 20 s, and a run of 22 s gives LinkRatio 1.1.
        const double linkSeconds =
            static_cast<double>(s.worker->Commands().Usb().BytesRead()) / 325000.0;
        state.counters["LinkRatio"] = seconds / linkSeconds;
        state.counters["MBytes"] = s.worker->Commands().Usb().BytesRead() / 1e6;
    }
}
BENCHMARK(BM_ReadThrottled)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_ReadUnchanged(benchmark::State& state) {
    // Sixteen points per registration keep the data small, so the time mostly measures matching
    // the 4000 cells.
    const std::string dir = ArchiveFolder("cells", 1000, 1000, 2000, 16);
    if (dir.empty()) return state.SkipWithError("cannot generate the archive");
    Session s(dir, "");
    s.Read(); // the first reading fills the project
    for (auto _ : state) {
        // Clears the completion signal from the previous reading so that Read waits for this one.
        s.events->Get(EventId::DataReaded)->Reset();
        s.Read();
    }
    // Sums the matched counts of the three result kinds after the last reading.
    state.counters["Matched"] =
        s.store.Counts.Matched[0] + s.store.Counts.Matched[1] + s.store.Counts.Matched[2];
}
BENCHMARK(BM_ReadUnchanged)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace
