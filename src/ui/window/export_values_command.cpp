/*
 * Exports the rows of the shown Meas or Decr result table as a CSV summary, calling the context's
 * callbacks in a fixed order. First come the availability checks (store, tab, row count), then the
 * row question, the flush of pending comments, and the save dialog. Next a SummaryRequest is
 * built, the summary is computed while the status line shows progress and its abort button, and
 * the CSV is written. Each exit returns an ExportValuesOutcome, and any exception ends as Failed
 * after it is reported.
 */
#include "ui/window/export_values_command.h"

#include "core/messages.h"
#include "core/program_texts.h"
#include "core/status_sink.h"
#include "core/user_prompt.h"
#include "dsp/result_summary.h"
#include "dsp/result_summary_csv.h"
#include "store/project.h"
#include "ui/window/input_gate.h"
#include "ui/window/main_window.h"

#include <QApplication>
#include <QEvent>
#include <QToolButton>

#include <filesystem>

namespace quorvel {

namespace {

std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

void Report(MainWindow& form, const std::string& text) {
    form.PrintStatusBarGeneral(QString::fromStdString(text));
}

// Whole table, or the selected block when more than one row is selected and
// the user says so (the question of the results report).
std::pair<int, int> RowsToExport(const TableSelection& s, int count) {
    // The question is asked only when the selection spans more than one row; any other answer than
    // Yes exports the whole table. For example, with Top 3, Bottom 10 and 8 rows, a Yes gives rows
    // 3 to 8.
    if (s.Top < 1 || s.Bottom <= s.Top) return {1, count};
    PromptRequest q;
    q.text = MainWindowText(wtext::ReportOnSelectionQuestion);
    q.caption = Msg(msg::ProgramName);
    q.buttons = PromptButtons::YesNo;
    q.defaultAnswer = PromptAnswer::No;
    q.icon = PromptIcon::Question;
    if (Prompt().Ask(q) != PromptAnswer::Yes) return {1, count};
    return {s.Top, std::min(s.Bottom, count)};
}

std::string SuggestedFileName(const ProjectStore& store, ResultKind kind) {
    // The CSV is named after the project file's stem: a project "Plant" gives "Plant_Meas.csv" or
    // "Plant_Decr.csv".
    const std::string base = std::filesystem::path(store.ProjectPath).stem().string();
    return base + (kind == ResultKind::Meas ? "_Meas" : "_Decr") + ".csv";
}

} // namespace

std::string ExportValuesCaption() {
    return ProgramText(ptext::ExportValuesTableCommand);
}

ExportValuesOutcome ExportValues(ExportValuesContext& c) {
    try {
        if (!c.form || !c.store || !c.store->IsOpen()) return ExportValuesOutcome::NotAvailable;
        MainWindow& form = *c.form;
        // Without a tab callback the tab counts as kTabOther, so the command reports and does
        // nothing.
        const int tab = c.activeTab ? c.activeTab() : kTabOther;
        if (tab != kTabMeas && tab != kTabDecr) {
            Report(form, ProgramText(ptext::ValuesTableExportedFromTabs));
            return ExportValuesOutcome::NotAvailable;
        }
        // The dereference is reached only for the Meas and Decr tabs checked just above.
        const ResultKind kind = *KindOfTab(tab);
        const int count = static_cast<int>(c.store->Record.Count(kind));
        if (count == 0) {
            Report(form, Msg(msg::NoDataToCopy));
            return ExportValuesOutcome::NotAvailable;
        }
        const auto [first, last] =
            RowsToExport(c.selection ? c.selection(kind) : TableSelection{}, count);
        if (c.writePendingComments) c.writePendingComments();

        // The save dialog starts in the project's own folder.
        const std::string folder =
            std::filesystem::path(c.store->ProjectPath).parent_path().string();
        const auto path =
            c.savePath ? c.savePath(folder, SuggestedFileName(*c.store, kind)) : std::nullopt;
        // A missing save callback counts as a cancel as well.
        if (!path || path->empty()) return ExportValuesOutcome::Cancelled;

        SummaryRequest request;
        request.Kind = kind;
        request.FirstRow = first;
        request.LastRow = last;
        // The unit item applies only to Meas; Decr always gets 0.
        request.UnitItem = c.measUnitItem && kind == ResultKind::Meas ? c.measUnitItem() : 0;
        if (c.range) request.Range = c.range(kind);
        request.Lang = LanguageFlag();
        request.Threads = c.threads;

        // Progress bar and abort button of the status line.
        QToolButton* abort = form.StatusBarLine()->CopyAbortButton();
        const QString abortHint = abort->toolTip();
        abort->setToolTip(QString::fromStdString(ProgramText(ptext::ClickToStopExport)));
        bool aborted = false;
        const auto connection =
            QObject::connect(form.StatusBarLine(), &StatusLine::copyAbortClicked, &form,
                             [&aborted] { aborted = true; });
        form.SetProgress(0);
        abort->show();
        Report(form, ProgramText(ptext::CalculatingValuesTable));
        ResultSummary summary;
        {
            InputGate gate(abort, &form);
            int shown = -1;
            summary = ComputeResultSummary(*c.store, request, [&](int done, int total) {
                // For example, done 3 of total 8 gives 37 percent, and a total of 0 counts as 100.
                // The progress bar is updated only when the percent changes.
                const int percent = total > 0 ? done * 100 / total : 100;
                if (percent != shown) {
                    shown = percent;
                    Status().SetProgress(percent);
                }
                // Processing events lets a click on the abort button reach the lambda; returning
                // false asks the computation to stop.
                QApplication::processEvents();
                return !aborted;
            });
        }
        QObject::disconnect(connection);
        abort->hide();
        abort->setToolTip(abortHint);
        form.SetProgress(-1);

        // After an abort no file is written.
        if (summary.Aborted) {
            Report(form, ProgramText(ptext::ValuesTableExportAborted));
            return ExportValuesOutcome::Aborted;
        }
        if (!WriteSummaryCsv(*path, summary, request.Lang)) {
            PromptRequest q;
            q.text = Msg(msg::CannotSaveFile) + Quoted(*path);
            q.caption = Msg(msg::ProgramName);
            q.icon = PromptIcon::Error;
            Prompt().Ask(q);
            return ExportValuesOutcome::Failed;
        }
        // Rows that carry an Error are still written; they are only counted here for the "without
        // values" note.
        int missing = 0;
        for (const SummaryRow& row : summary.Rows)
            missing += row.Error.empty() ? 0 : 1;
        std::string text = ProgramText(ptext::ValuesTableSavedToFile) + Quoted(*path) + ": " +
                           std::to_string(summary.Rows.size()) + ProgramText(ptext::ResultsSuffix);
        if (missing > 0) text += ProgramText(ptext::WithoutValues) + std::to_string(missing);
        Report(form, text);
        return ExportValuesOutcome::Written;
    } catch (...) {
        ReportException("MainWindow", "ExportValues");
        return ExportValuesOutcome::Failed;
    }
}

} // namespace quorvel
