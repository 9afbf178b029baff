// Memory of registration spectrum windows on one registration of 4 channels
// x 2 500 000 samples (40 MB of samples): the resident memory a 2nd and a
// 10th window add, each after its first result is shown. Goal: under 10 MB
// each; the counters GoalShare2 and GoalShare10 give the figures as shares
// of that goal. Runs on the offscreen platform.
// Run: bench_reg_spectrum_windows --benchmark_counters_tabular=true

#include "ui/registration/reg_spectrum_window.h"
#include "ui/registration/reg_window_source.h"

#include <QApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

using namespace quorvel;

double ResidentMb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1e6;
}

QApplication& App() {
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    return app;
}

void WaitForResult(const RegSpectrumWindow& w) {
    QElapsedTimer t;
    t.start();
    while (w.Worker().RecalcCount() < 1 && t.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    QApplication::processEvents();
}

void BM_FurtherWindowMemory(benchmark::State& state) {
    App();
    constexpr std::size_t kCount = 2'500'000;
    const double period = 1.0 / 2560.0;
    auto data = std::make_shared<RegSignalData>(
        std::array<std::size_t, 4>{kCount, kCount, kCount, kCount}, period);
    std::vector<float> block(1024);
    for (int ch = 1; ch <= 4; ++ch)
        for (std::size_t at = 0; at < kCount; at += block.size()) {
            for (std::size_t i = 0; i < block.size(); ++i)
                block[i] = static_cast<float>(std::sin(0.05 * ch * static_cast<double>(at + i)));
            data->Append(ch, block.data(), std::min(block.size(), kCount - at));
        }
    data->Finish();

    RegSpectrOpening o;
    o.Header.SampleCount = kCount;
    o.Header.SampleRate = 2560;
    o.Header.Quantity = 4;
    o.Header.ChannelMask = 0b1111;
    o.Header.Day = o.Header.Month = 1;
    o.MainEnabledMask = 0b1111;
    o.Source = SourceFromRegSignalData(data);

    for (auto _ : state) {
        std::vector<std::unique_ptr<RegSpectrumWindow>> windows;
        double second = 0, tenth = 0;
        for (int i = 1; i <= 10; ++i) {
            const double before = ResidentMb();
            windows.push_back(std::make_unique<RegSpectrumWindow>(o));
            windows.back()->show();
            WaitForResult(*windows.back());
            const double added = ResidentMb() - before;
            if (i == 2) second = added;
            if (i == 10) tenth = added;
        }
        state.counters["SecondMB"] = second;
        state.counters["TenthMB"] = tenth;
        state.counters["GoalShare2"] = second / 10.0;
        state.counters["GoalShare10"] = tenth / 10.0;
        for (auto& w : windows)
            w->close();
    }
}
BENCHMARK(BM_FurtherWindowMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
