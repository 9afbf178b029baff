// Print Report (AReport): the results report of the Meas (or comment) tab or
// the Reg tab in the preview; the decrement protocol window on the Decr tab.

#include "core/messages.h"
#include "core/user_prompt.h"
#include "store/project.h"
#include "ui/reports/report_preview.h"
#include "ui/reports/results_report_command.h"
#include "ui/tables/result_grid.h"
#include "ui/window/main_window.h"

#include <QPlainTextEdit>
#include <QTabWidget>

namespace quorvel {

void MainWindow::onPrintReport() {
    try {
        // Without a store or a saved project path, the command does nothing.
        if (!store_ || store_->ProjectPath.empty()) return;
        // The page index is used directly as a ReportTab, so the tab order must match that enum.
        const auto tab = static_cast<ReportTab>(pageControl_->currentIndex());
        if (tab == ReportTab::Decr) {
            if (hooks_.openDecrProtocol) hooks_.openDecrProtocol();
            return;
        }
        const ResultKind kind = KindOfReportTab(tab);
        const bool reg = kind == ResultKind::Reg;
        ReportCommandInput input;
        input.store = store_;
        input.tab = tab;
        // Only the Reg kind uses the Reg grid; every other kind, including the comment tab, uses
        // the Meas grid and takes the caption of the tab that its kind maps back to.
        input.table = static_cast<const ResultGrid*>(reg ? sgReg_ : sgMeas_);
        input.tabCaption = pageControl_->tabText(static_cast<int>(ReportTabOfKind(kind)));
        // The project comment is added only if a plain-text widget named MemoComment is found.
        if (auto* memo = qobject_cast<QPlainTextEdit*>(Named(QStringLiteral("MemoComment"))))
            input.projectComment = memo->toPlainText();
        input.addProjComment = options_.reportAddProjComment;
        input.addComments = options_.reportAddComments;
        input.autoWidth = options_.reportAutoWidth;
        input.lang = LanguageFlag();
        ResultsReportRun run = BuildResultsReport(input);
        PrintStatusBarGeneral(run.statusText);
        ReportPreview preview(run.report->Model(), run.baseName, this);
        preview.exec();
    } catch (...) {
        ReportException("MainWindow", "onPrintReport");
    }
}

} // namespace quorvel
