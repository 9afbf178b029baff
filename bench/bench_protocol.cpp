// 100 decrement protocols of a project's Decr rows, each computed from its
// stored signals (three channels unpacked, transformed and reduced to period
// and decrement), laid out one page each and written to PDF. Goal: under
// 3 s for the 100. The counter "goal_ratio" is the measured time divided by
// the goal (below 1 meets it).

#include "decr_protocol_fixture.h"

#include "dsp/decr_protocol_values.h"
#include "report/decr_protocol_report.h"
#include "report/report_export.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

using namespace quorvel;

constexpr double kGoalSeconds = 3.0;

void BM_ProtocolsToPdf(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    testing::DecrProject project;
    for (int i = 0; i < count; ++i) {
        testing::DecrResultSpec s;
        s.day = 1 + i % 28;
        s.frequency[0] = 1.0f + 0.01f * static_cast<float>(i);
        project.Add(s);
    }
    const std::string work = DecrReportFolder(project.store.Folder);
    EnsureFolder(work);
    QTemporaryDir dir;
    const QString path = dir.filePath("protocols.pdf");
    int pages = 0;
    for (auto _ : state) {
        DecrProtocolDocument doc;
        doc.Fields = {"Lenina street 1", "School", "Survey Ltd", "City hall",
                      "Engineer",        "Chief",  "A. Ivanov",  "B. Petrov"};
        doc.Count = count;
        doc.Values = [&](int r) {
            return ProtocolValueTexts(ComputeDecrProtocol(project.store, r, work, {}));
        };
        report::DecrProtocolReport protocol(std::move(doc));
        const report::PreparedReport prepared = report::PrepareReport(protocol.Model());
        pages = prepared.TotalPages();
        QString error;
        if (!report::WritePdf(prepared, path, &error))
            state.SkipWithError(error.toStdString().c_str());
    }
    state.counters["pages"] = pages;
    state.counters["goal_ratio"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kGoalSeconds,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ProtocolsToPdf)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
