#pragma once
// The Print Report command for the Meas (and comment) tab and the Reg tab:
// the row range (asking whether to print the selected block), the table as
// shown, the comments and the options turned into a results report, and the
// status text that announces it.

#include "report/results_report.h"

#include <QString>

#include <memory>

namespace quorvel {

class ResultGrid;
struct ProjectStore;

// Tabs of the main window in their order.
enum class ReportTab { Comment = 0, Meas = 1, Decr = 2, Reg = 3 };

// The table a report of a tab prints: the Reg table on the Reg tab, the Meas
// table on the others (the Decr tab prints protocols instead).
constexpr ResultKind KindOfReportTab(ReportTab tab) {
    return tab == ReportTab::Reg ? ResultKind::Reg : ResultKind::Meas;
}
// The tab that shows the results of a kind.
constexpr ReportTab ReportTabOfKind(ResultKind kind) {
    switch (kind) {
    case ResultKind::Meas:
        return ReportTab::Meas;
    case ResultKind::Decr:
        return ReportTab::Decr;
    case ResultKind::Reg:
        return ReportTab::Reg;
    }
    return ReportTab::Comment;
}

struct ReportCommandInput {
    const ProjectStore* store = nullptr; // the open project (comments, file name)
    ReportTab tab = ReportTab::Meas;
    const ResultGrid* table = nullptr; // sgMeas for the comment and Meas tabs, else sgReg
    QString tabCaption;                // the Meas tab's caption for the comment tab
    QString projectComment;            // the text of the project comment box
    bool addProjComment = true;
    bool addComments = false;
    bool autoWidth = false;
    Lang lang = Lang::English;
};

struct ResultsReportRun {
    std::unique_ptr<report::ResultsReport> report;
    QString baseName;   // project file name without folder and extension
    QString statusText; // W25 … W26 for the status line
    report::RowRange rows;
};

// The project file name without folder and extension.
QString ReportBaseName(const std::string& projectPath);

// Settles the row range (the W23 question goes to the installed prompt when a
// block of rows is selected) and builds the report. Not for the Decr tab.
ResultsReportRun BuildResultsReport(const ReportCommandInput& input);

} // namespace quorvel
