// The registration chart on a registration of 4 channels × 10 000 000
// samples, in one project: selecting its row until the whole registration is
// drawn (unpacking the container and converting the signal files included),
// redrawing the full view and a zoomed view after a wheel step into a pixmap
// of a realistic size, and the memory the loaded registration adds.
//
// Goals: select → drawn < 1.5 s; each redraw < 30 ms; memory at most 4 bytes
// per sample plus 0.5 byte per sample of summary. Each benchmark reports its
// time as the counter "of_goal" (1.0 = exactly the goal).

#include "core/events.h"
#include "store/project.h"
#include "store/result_header.h"
#include "store/results_archive.h"
#include "store/signal_file.h"
#include "store/working_folder.h"
#include "ui/registration/chart_reg_signal.h"
#include "ui/registration/reg_chart_panel.h"
#include "ui/tables/result_grid.h"
#include "ui/tables/result_tables_controller.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>
#include <unistd.h>

namespace quorvel {
namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t kSamples = 10'000'000;
constexpr int kPlotWidth = 1600; // a chart across a large window
constexpr int kPlotHeight = 500;
constexpr double kSelectGoalS = 1.5;
constexpr double kRedrawGoalS = 0.030;

// Made once and left to the end of the process: Qt's objects must not be
// destroyed by static destructors after main.
QApplication& App() {
    static int argc = 1;
    static char name[] = "bench_reg_chart";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// Process CPU seconds (all threads): on a machine shared by other work the
// wall time says more about the others than about this program.
double ProcessCpuSeconds() {
    return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

std::size_t ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

// A project holding one long registration, and the Reg tab's table,
// controller and chart panel with its worker running.
struct LongRegistration {
    LongRegistration() {
        App();
        std::string pattern = (fs::temp_directory_path() / "quorvel-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        base = pattern + "/";
        CreateTempDir(store.Folder, base);
        CreateProject(store, base + "long.qrvl");

        ResultHeader h;
        h.Day = 3;
        h.Month = 6;
        h.Year = 24;
        h.SampleRate = 2560;
        h.SampleCount = kSamples;
        h.ChannelMask = 0x0F;
        h.Quantity = kVelocity;
        h.ChannelScale = {0.001f, 0.001f, 0.001f, 0.001f};
        WriteHeaderFile(store.Folder.HeaderFile(), h);
        std::mt19937 random(5);
        std::normal_distribution<float> noise(0.0f, 200.0f);
        std::vector<std::int16_t> samples(kSamples);
        for (int ch = 1; ch <= 4; ++ch) {
            for (std::size_t i = 0; i < samples.size(); ++i)
                samples[i] = static_cast<std::int16_t>(
                    6000.0f * std::sin(0.01f * static_cast<float>(i % 100000) * ch) +
                    noise(random));
            samples[kSamples / 3 * ch / 2] = 32000; // one spike per channel
            WriteSignalWav(store.Folder.Path() + "TmpSignal" + std::to_string(ch) + ".wav", 2560,
                           samples.data(), kSamples);
        }
        AddResult(store, ResultKind::Reg, h);
        store.Record.SetCount(ResultKind::Reg, 1);

        events = EventSet::Create();
        for (int k = 0; k < 3; ++k)
            grids[k] = std::make_unique<ResultGrid>(kResultKinds[k]);
        controller = std::make_unique<ResultTablesController>(store, events, grids[0].get(),
                                                              grids[1].get(), grids[2].get());
        controller->SetActiveTabSource([] { return kTabReg; });
        controller->FillStringGridReg();
        panel = std::make_unique<RegChartPanel>(*controller, events);
        panel->Area()->resize(kPlotWidth, kPlotHeight + 60);
        panel->Area()->show();
        panel->StartWorker();
    }
    // Stops the worker and removes the files; the widgets stay to the end.
    void Finish() {
        panel->StopWorker([] { QCoreApplication::processEvents(); });
        RemoveWorkingFolder(store.Folder);
        std::error_code ec;
        fs::remove_all(base, ec);
    }

    // Selects the row and waits until the chart has the whole registration.
    bool SelectAndDraw() {
        bool finished = false;
        const QMetaObject::Connection c = QObject::connect(
            panel.get(), &RegChartPanel::fillFinished, [&finished] { finished = true; });
        const auto t0 = std::chrono::steady_clock::now();
        controller->sgRegSelectCell(SelectSender::Table, 1, 1);
        selectCallSeconds +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!finished && std::chrono::steady_clock::now() < give_up)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        QObject::disconnect(c);
        if (!finished) return false;
        QPixmap picture = panel->Chart()->toPixmap(kPlotWidth, kPlotHeight);
        benchmark::DoNotOptimize(picture);
        const RegSignalDataPtr& data = controller->RegTab().Signal;
        return data && data->Loaded(4) == kSamples;
    }

    double selectCallSeconds = 0; // unpacking and converting, before the fill
    std::string base;
    ProjectStore store;
    std::shared_ptr<EventSet> events;
    std::array<std::unique_ptr<ResultGrid>, 3> grids;
    std::unique_ptr<ResultTablesController> controller;
    std::unique_ptr<RegChartPanel> panel;
};

LongRegistration& Long() {
    static LongRegistration* r = [] {
        auto* made = new LongRegistration;
        std::atexit([] { Long().Finish(); });
        return made;
    }();
    return *r;
}

void BM_SelectUntilWholeRegistrationDrawn(benchmark::State& state) {
    LongRegistration& r = Long();
    const std::size_t before = ResidentBytes();
    double seconds = 0, cpu = 0;
    r.selectCallSeconds = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const double c0 = ProcessCpuSeconds();
        if (!r.SelectAndDraw()) {
            state.SkipWithError("the registration was not drawn whole");
            return;
        }
        cpu += ProcessCpuSeconds() - c0;
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["of_goal"] = seconds / n / kSelectGoalS;
    state.counters["cpu_of_goal"] = cpu / n / kSelectGoalS;
    state.counters["unpack_convert_s"] = r.selectCallSeconds / n;
    // Memory: what the loaded registration holds, against the budget.
    const RegSignalDataPtr data = r.controller->RegTab().Signal;
    const double samples = 4.0 * kSamples;
    state.counters["bytes_per_sample"] =
        static_cast<double>(data->SampleBytes() + data->SummaryBytes()) / samples;
    state.counters["memory_of_budget"] =
        static_cast<double>(data->SampleBytes() + data->SummaryBytes()) / (4.5 * samples);
    state.counters["rss_added_MB"] =
        (static_cast<double>(ResidentBytes()) - static_cast<double>(before)) / 1e6;
}
BENCHMARK(BM_SelectUntilWholeRegistrationDrawn)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

void BM_RedrawFullView(benchmark::State& state) {
    LongRegistration& r = Long();
    if (!r.controller->RegTab().Signal && !r.SelectAndDraw()) return;
    ChartRegSignal* chart = r.panel->Chart();
    chart->SetRange({0, chart->FullExtent()});
    double seconds = 0, cpu = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const double c0 = ProcessCpuSeconds();
        QPixmap picture = chart->toPixmap(kPlotWidth, kPlotHeight);
        benchmark::DoNotOptimize(picture);
        cpu += ProcessCpuSeconds() - c0;
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    state.counters["of_goal"] = seconds / state.iterations() / kRedrawGoalS;
    state.counters["cpu_of_goal"] = cpu / state.iterations() / kRedrawGoalS;
}
BENCHMARK(BM_RedrawFullView)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RedrawZoomedAfterWheelStep(benchmark::State& state) {
    LongRegistration& r = Long();
    if (!r.controller->RegTab().Signal && !r.SelectAndDraw()) return;
    ChartRegSignal* chart = r.panel->Chart();
    // A hundredth of the registration (about 39 s) in the middle.
    const double full = chart->FullExtent();
    chart->SetRange({full / 2, full / 2 + full / 100});
    double seconds = 0, cpu = 0;
    int delta = 120;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const double c0 = ProcessCpuSeconds();
        chart->Wheel(delta, true); // zoom step and its redraw
        QPixmap picture = chart->toPixmap(kPlotWidth, kPlotHeight);
        benchmark::DoNotOptimize(picture);
        cpu += ProcessCpuSeconds() - c0;
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        delta = -delta;
    }
    state.counters["of_goal"] = seconds / state.iterations() / kRedrawGoalS;
    state.counters["cpu_of_goal"] = cpu / state.iterations() / kRedrawGoalS;
}
BENCHMARK(BM_RedrawZoomedAfterWheelStep)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace quorvel
