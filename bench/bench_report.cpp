// A results report of 2000 Meas rows with comments, laid out and written to
// PDF. Goal: under 2 s per report. The counter "goal_ratio" is the measured
// time divided by the goal (below 1 meets it).

#include "report/report_export.h"
#include "report/results_report.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

using namespace quorvel::report;

constexpr double kGoalSeconds = 2.0;

// Cell texts come from lambdas of row and column. For example, row 30 gives the date "03.05.2023"
// (30 % 28 + 1), and row 75 gives the time "10:15:00".
ResultsTable Table(int rows) {
    ResultsTable t;
    t.Titles = {"Number", "Date", "Time", "Object", "Range, Hz", "Duration, sec"};
    t.ColumnWidths = {60, 70, 60, 90, 70, 80};
    // The grid has one row more than the data rows. The report is given rows 1 to rows through
    // RowRange.
    t.GridRowCount = rows + 1;
    t.CellText = [](int r, int c) {
        switch (c) {
        case 0:
            return QString::number(r);
        case 1:
            return QStringLiteral("%1.05.2023").arg(r % 28 + 1, 2, 10, QChar('0'));
        case 2:
            return QStringLiteral("10:%1:00").arg(r % 60, 2, 10, QChar('0'));
        case 3:
            return QStringLiteral("Мост %1").arg(r % 20);
        case 4:
            return QStringLiteral("1000");
        default:
            return QStringLiteral("0.8");
        }
    };
    // Comment and object texts mix Cyrillic with Latin, so layout and PDF output handle non-Latin
    // text.
    t.CommentText = [](int i) { return QStringLiteral("опора %1, north side").arg(i); };
    return t;
}

void BM_ResultsReportToPdf(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    QTemporaryDir dir;
    const QString path = dir.filePath("report.pdf");
    ResultsReportOptions options;
    options.AddComments = true;
    // The creation time is taken once, so every iteration lays out the same header.
    options.Created = QDateTime::currentDateTime();
    int pages = 0;
    for (auto _ : state) {
        // The table and report are rebuilt on every iteration, so their construction is part of
        // the time.
        ResultsReport report(Table(rows), options, RowRange{1, rows});
        const PreparedReport prepared = PrepareReport(report.Model());
        pages = prepared.TotalPages();
        QString error;
        // Every iteration overwrites the same file in the temporary folder.
        if (!WritePdf(prepared, path, &error)) state.SkipWithError(error.toStdString().c_str());
    }
    state.counters["pages"] = pages;
    // kIsRate divides by the elapsed wall time (UseRealTime), and kInvert flips the result, giving
    // elapsed / (iterations × 2 s). For example, 3 reports in 4.5 s give 0.75.
    state.counters["goal_ratio"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kGoalSeconds,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ResultsReportToPdf)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    // Must be set before QGuiApplication is constructed, so the run needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Benchmark flags are parsed after Qt has taken its own from argc and argv.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
