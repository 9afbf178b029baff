/*
 * Turns a results grid into a printable results report. It settles which rows to print, asking the
 * installed prompt when a block is selected, and copies the titles, widths, cells and, optionally,
 * the project's result comments into a report table. That table reads its text through callbacks
 * that hold shared copies. It then fills the options and returns the report with its base name and
 * status text. The returned run owns the report.
 */
#include "ui/reports/results_report_command.h"

#include "core/messages.h"
#include "core/user_prompt.h"
#include "store/comments.h"
#include "store/project.h"
#include "ui/tables/result_grid.h"

#include <QFileInfo>

#include <memory>

namespace quorvel {

QString ReportBaseName(const std::string& projectPath) {
    // completeBaseName drops the folder and only the last extension, so a project file named
    // run.v2.qpr gives run.v2.
    return QFileInfo(QString::fromStdString(projectPath)).completeBaseName();
}

ResultsReportRun BuildResultsReport(const ReportCommandInput& input) {
    const ResultGrid& grid = *input.table;
    const ResultKind kind = KindOfReportTab(input.tab);

    // The grid's rows with the header row, as the row numbers count them.
    const int gridRows = grid.rowCount() + 1;
    const TableSelection sel = grid.Selection();
    // With no selection the range starts at row 1. A missing Bottom makes it a single row: Top 3
    // with Bottom 0 gives rows 3 to 3.
    const int top = sel.Top > 0 ? sel.Top : 1;
    const int bottom = sel.Bottom > 0 ? sel.Bottom : top;
    // ChooseRowRange decides whether to call the question lambda; a Yes answer means the selected
    // block is printed.
    const report::RowRange rows = report::ChooseRowRange(gridRows, top, bottom, [] {
        PromptRequest question;
        question.text = MainWindowText(wtext::ReportOnSelectionQuestion);
        question.buttons = PromptButtons::YesNo;
        question.defaultAnswer = PromptAnswer::Yes;
        question.icon = PromptIcon::Question;
        return Prompt().Ask(question) == PromptAnswer::Yes;
    });

    report::ResultsTable table;
    for (int c = 0; c < report::kTableColumns; ++c) {
        table.Titles[c] = grid.Cell(0, c);
        table.ColumnWidths[c] = grid.columnWidth(c);
    }
    table.GridRowCount = gridRows;
    // The cells are copied: the report may be looked at after the table changed.
    auto cells = std::make_shared<std::vector<std::array<QString, report::kTableColumns>>>();
    for (int r = 1; r < gridRows; ++r) {
        std::array<QString, report::kTableColumns> line;
        for (int c = 0; c < report::kTableColumns; ++c)
            line[c] = grid.Cell(r, c);
        cells->push_back(std::move(line));
    }
    // Report rows are 1-based like the grid's. Row 0, or any row past the copied lines, yields an
    // empty string, and the captured pointer keeps the copy alive as long as the callback.
    table.CellText = [cells](int row, int column) {
        return row >= 1 && row <= static_cast<int>(cells->size()) ? (*cells)[row - 1][column]
                                                                  : QString();
    };
    // Comments are read only when they are asked for and a project is open; otherwise CommentText
    // stays unset. Their CR LF pairs become LF.
    if (input.addComments && input.store) {
        auto comments = std::make_shared<std::vector<QString>>();
        for (const std::string& c : GetAllResultComments(*input.store, kind))
            comments->push_back(
                QString::fromStdString(c).replace(QLatin1String("\r\n"), QLatin1String("\n")));
        table.CommentText = [comments](int index) {
            return index >= 0 && index < static_cast<int>(comments->size()) ? (*comments)[index]
                                                                            : QString();
        };
    }

    report::ResultsReportOptions options;
    options.Kind = kind;
    options.Lang = input.lang;
    options.AddProjectComment = input.addProjComment;
    options.ProjectComment = input.projectComment;
    options.AddComments = input.addComments;
    options.AutoWidth = input.autoWidth;
    options.Created = QDateTime::currentDateTime();

    ResultsReportRun run;
    run.rows = rows;
    // Without a store no base name is taken from a project path.
    run.baseName = input.store ? ReportBaseName(input.store->ProjectPath) : QString();
    run.report = std::make_unique<report::ResultsReport>(std::move(table), options, rows);
    run.report->Model().Name = run.baseName;
    run.statusText = report::ReportStatusText(run.baseName, input.tabCaption, input.lang);
    return run;
}

} // namespace quorvel
