// Selecting the rows of the Meas table one after another in the real main
// window (offscreen), as a user walks down a project of 100 measurements:
// each selection loads the result, computes its spectra, fills the readout
// tables and draws both charts. A selection counts until the window has no
// work left (the charts are drawn).
//
//  BM_SelectMeasRows   one pass over the 100 rows after a warm-up pass;
//                      counters: median, 90th percentile and maximum in ms,
//                      and their ratios to the goals (median 10 ms, every
//                      selection 50 ms): MedianToGoal, MaxToGoal (< 1 meets);
//                      the same with the prefix "Cpu" for the window
//                      thread's processor time, which a busy machine does not
//                      stretch.

#include "core/events.h"
#include "core/messages.h"
#include "device/usb_thread.h"
#include "generator/archive_generator.h"
#include "store/project.h"
#include "store/working_folder.h"
#include "ui/tools/info_dialog.h"
#include "ui/window/main_window.h"
#include "ui/window/program_shell.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace fs = std::filesystem;
using namespace quorvel;

namespace {

constexpr int kRows = 100;
constexpr double kMedianGoalMs = 10.0;
constexpr double kEveryGoalMs = 50.0;

class QuietObserver : public WorkerObserver {};

// A project of 100 Meas results read from a generated meter archive; made
// once in the system's temporary folder.
std::string GeneratedProject() {
    const fs::path dir = fs::temp_directory_path() / "quorvel-bench-selection";
    const fs::path project = dir / "hundred.qrvl";
    if (fs::exists(dir / "done")) return project.string();
    fs::remove_all(dir);
    metersim::GenerateOptions o;
    o.dir = dir / "meter";
    o.meas = kRows;
    o.decr = 2;
    o.reg = 1;
    o.reg_points = 1000;
    o.seed = 11;
    if (!metersim::GenerateArchive(o).empty()) return {};
    ::setenv("QUORVEL_SIM_DIR", o.dir.c_str(), 1);

    auto events = EventSet::Create();
    ProjectStore store;
    QuietObserver observer;
    if (!CreateTempDir(store.Folder, dir.string())) return {};
    if (!CreateProject(store, project.string())) return {};
    SetDeviceConnected(false);
    USBThreadOptions options;
    options.LibraryPath = QUORVEL_METER_SIM_LIBRARY;
    options.StartDelayMs = 0;
    options.PresencePollMs = 0;
    {
        USBThread worker(events, store, observer, options);
        worker.Start();
        while (!DeviceConnected()) {
            events->Get(EventId::CheckDeviceConnect)->Set();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        events->Get(EventId::DataRd)->Set();
        events->Get(EventId::DataReaded)->Wait(kWaitInfinite);
        events->Get(EventId::USBTerminate)->Set();
    }
    const bool saved = SaveProject(store, project.string());
    RemoveWorkingFolder(store.Folder);
    if (!saved || store.Record.MeasCount != kRows) return {};
    std::ofstream(dir / "done") << "1";
    return project.string();
}

// Runs the window's pending work: the table refill, the queued redraws.
void Settle() {
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

double Percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    const std::size_t at = std::min(
        v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5));
    return v[at];
}

void BM_SelectMeasRows(benchmark::State& state) {
    const std::string project = GeneratedProject();
    if (project.empty()) return state.SkipWithError("cannot make the project");
    const fs::path root = fs::temp_directory_path() / "quorvel-bench-selection" / "run";
    fs::remove_all(root);
    for (const char* sub : {"prog", "docs", "home", "tmp"})
        fs::create_directories(root / sub);
    ShellPlaces places{(root / "prog").string() + "/", (root / "docs").string() + "/",
                       (root / "home").string() + "/", (root / "tmp").string() + "/"};
    ProgramShell shell(
        places, [] { return std::optional<Lang>(Lang::English); }, false);
    // The counts window that follows the opening.
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [] {
        if (auto* info = qobject_cast<InfoDialog*>(QApplication::activeModalWidget()))
            info->accept();
    });
    answer.start(10);
    if (!shell.Start({QString::fromStdString(project)}, false))
        return state.SkipWithError("the program did not start");
    answer.stop();
    MainWindow& form = shell.Form();
    form.resize(1400, 900);
    form.show();
    form.PageControl()->setCurrentIndex(1);
    auto* grid = qobject_cast<QTableWidget*>(form.Named("sgMeas"));
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (grid->rowCount() < kRows && std::chrono::steady_clock::now() < until) {
        QApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (grid->rowCount() < kRows) return state.SkipWithError("the table was not filled");
    Settle();

    // Wall time, and the window thread's own processor time: on a machine
    // shared with other work the wall time also holds the waits for a core.
    struct Times {
        std::vector<double> wall, cpu;
    };
    auto pass = [&] {
        Times t;
        for (int row = 0; row < kRows; ++row) {
            const auto start = std::chrono::steady_clock::now();
            const double cpuStart = ThreadCpuMs();
            grid->setCurrentCell(row, 0);
            Settle();
            t.cpu.push_back(ThreadCpuMs() - cpuStart);
            t.wall.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count());
        }
        return t;
    };
    pass(); // warm-up: files cached, fonts and glyphs loaded
    for (auto _ : state) {
        const Times t = pass();
        for (const auto& [name, ms] : {std::pair{"", &t.wall}, std::pair{"Cpu", &t.cpu}}) {
            const std::string n(name);
            const double median = Percentile(*ms, 0.5);
            const double max = *std::max_element(ms->begin(), ms->end());
            state.counters[n + "Median_ms"] = median;
            state.counters[n + "P90_ms"] = Percentile(*ms, 0.9);
            state.counters[n + "Max_ms"] = max;
            state.counters[n + "MedianToGoal"] = median / kMedianGoalMs;
            state.counters[n + "MaxToGoal"] = max / kEveryGoalMs;
        }
    }
    form.hide();
}
BENCHMARK(BM_SelectMeasRows)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
