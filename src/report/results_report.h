#pragma once
// The results report: the Meas or Reg result table laid out as a report
// with a title, the creation date, the optional project comment, the table's
// header row repeated on every page, one line per result with an optional
// comment column, and "page / pages" at the foot. The window feeds it from
// its grid, the command line from the project's headers.

#include "core/result_kind.h"
#include "report/report_layout.h"

#include <QDateTime>

#include <array>
#include <functional>
#include <vector>

namespace quorvel::report {

constexpr int kTableColumns = 6;

// The result table as it is shown.
struct ResultsTable {
    std::array<QString, kTableColumns> Titles;     // header cells
    std::array<int, kTableColumns> ColumnWidths{}; // pixels
    int GridRowCount = 2;                          // rows with the header row; at least 2
    // Text of a cell of table row 1 .. GridRowCount − 1, as the table shows it.
    std::function<QString(int tableRow, int column)> CellText;
    // Comment of the result with 0-based index resultIndex.
    std::function<QString(int resultIndex)> CommentText;
};

struct ResultsReportOptions {
    ResultKind Kind = ResultKind::Meas; // Meas or Reg
    quorvel::Lang Lang = quorvel::Lang::English;
    bool AddProjectComment = true;
    QString ProjectComment;
    bool AddComments = false;
    bool AutoWidth = false;
    QDateTime Created;
};

// Table rows printed: ReportFirstRow and ReportRowCount.
struct RowRange {
    int FirstRow = 1;
    int RowCount = 0;
};

// A single-row selection prints the whole table without asking; otherwise
// askSelectedBlock (the W23 question, true for "Yes") decides between the
// selected block top..bottom and the whole table.
RowRange ChooseRowRange(int gridRowCount, int selectionTop, int selectionBottom,
                        const std::function<bool()>& askSelectedBlock);

// Widths of the printed columns in report units: the table's widths (at
// least 20 each) or the fixed relative ones, an optional comment column,
// all scaled to trunc(pageWidth − 100).
std::vector<int> ReportColumnWidths(const std::array<int, kTableColumns>& tableWidths,
                                    bool autoWidth, bool addComments, double pageWidth);

QString ResultsReportTitle(ResultKind kind, Lang lang);
// "(report created on 2023.05.17, 9:05)" in the language's date format.
QString CreationText(const QDateTime& when, Lang lang);
// The status line after a report: W25 + base name + W26 + tab caption + '"'.
QString ReportStatusText(const QString& baseName, const QString& tabCaption, Lang lang);

// The report model of one results report with its record source and value
// callback. Keep the object alive while the report is laid out.
class ResultsReport {
public:
    ResultsReport(ResultsTable table, ResultsReportOptions options, RowRange range);
    ResultsReport(const ResultsReport&) = delete;
    ResultsReport& operator=(const ResultsReport&) = delete;

    Report& Model() { return report_; }
    const std::vector<int>& ColumnWidths() const { return widths_; }
    // Value of a variable for the current record ("0".."5", "Ci").
    std::optional<QString> Value(const QString& name) const;

private:
    ResultsTable table_;
    ResultsReportOptions options_;
    RowRange range_;
    RecordSource source_;
    Report report_;
    std::vector<int> widths_;
};

} // namespace quorvel::report
