// The copy commands of the registration spectrum window: the signal and the
// spectrum as text, the spectrum grid (all or the selected rows) and the
// information grid.

#include "ui/registration/reg_spectrum_window.h"

#include "core/messages.h"
#include "core/program_texts.h"
#include "core/user_prompt.h"
#include "dsp/reg_copy_text.h"
#include "ui/charts/spectrum_chart.h"
#include "ui/registration/reg_spectrum_model.h"
#include "ui/registration/reg_stretch_chart.h"
#include "ui/tables/grid_clipboard.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QProgressBar>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace quorvel {

namespace {

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

} // namespace

// Returns false when nothing is visible, when a large copy is declined (the default answer is No),
// or when the copy is stopped.
bool RegSpectrumWindow::copySignalData() {
    const std::size_t lines = chartSignal_->VisibleLineCount();
    if (lines == 0) return false;
    const bool large = lines > kRegCopyAskAbove;
    if (large && AskYesNo(Msg(msg::LargeCopyQuestion), PromptAnswer::No) != PromptAnswer::Yes)
        return false;
    // A large copy shows its progress and can be stopped; the message panel
    // says to wait and gives back what it showed before.
    const QString infoText = panelInfo_->text();
    const bool infoShown = !panelInfo_->isHidden();
    std::function<bool(std::size_t)> progress;
    if (large) {
        copyAbort_ = false;
        statusSignal_->setText(Q(Msg(msg::LargeCopyRunning)));
        panelInfo_->setText(Q(Msg(msg::PleaseWait)));
        panelInfo_->show();
        panelInfo_->raise();
        // QProgressBar takes int values, so the line count and the progress are both clamped to
        // INT32_MAX.
        progress_->setRange(0, static_cast<int>(std::min<std::size_t>(lines, INT32_MAX)));
        progress_->setValue(0);
        progress_->show();
        abortButton_->show();
        // Each call updates the bar and processes pending events, so a click on the abort button
        // can set copyAbort_. Returning false stops the copy.
        progress = [this](std::size_t done) {
            progress_->setValue(static_cast<int>(std::min<std::size_t>(done, INT32_MAX)));
            QApplication::processEvents();
            return !copyAbort_;
        };
    }
    std::string text;
    // copying_ is set only while a large copy runs, and is cleared as soon as the copy returns,
    // whether it finished or was stopped.
    copying_ = large;
    const bool complete = chartSignal_->VisibleDataText(text, progress);
    copying_ = false;
    // The clipboard receives whatever text was gathered, even when the copy was interrupted. The
    // status line then reports the interruption.
    QApplication::clipboard()->setText(Q(text));
    if (large) {
        progress_->hide();
        abortButton_->hide();
        panelInfo_->setText(infoText);
        panelInfo_->setVisible(infoShown);
        copyAbort_ = false;
    }
    statusSignal_->setText(complete
                               ? Q(Msg(msg::ChartDataCopied))
                               : QString::fromStdString(ProgramText(ptext::CopyingInterrupted)));
    // A close asked for during the copy is carried out through a zero-delay timer, after this
    // method has returned to the event loop.
    if (closeAfterCopy_) QTimer::singleShot(0, this, &QWidget::close);
    return complete;
}

bool RegSpectrumWindow::copySpectrumData() {
    if (!chartSpectr_->CopyData()) return false;
    statusSignal_->setText(Q(Msg(msg::ChartDataCopied)));
    return true;
}

void RegSpectrumWindow::copyChartImage(ChartBase* chart) {
    chart->CopyImage();
    statusSignal_->setText(Q(Msg(msg::ChartCopied)));
}

// The grids are copied as the main window's tables are: the header cells
// each followed by a tab, then the rows with their spaces removed.
bool RegSpectrumWindow::CopySpectrRows(int first, int last) {
    // The copy is refused when the model has no rows or its cell (1, 1) is empty.
    if (spectrModel_->rowCount() == 0 || spectrModel_->Cell(1, 1).isEmpty()) {
        ShowMessage(Msg(msg::NoDataToCopy));
        return false;
    }
    QApplication::clipboard()->setText(GridClipboardText(
        QString(), [this](int r, int c) { return spectrModel_->Cell(r, c); }, first,
        spectrModel_->columnCount(), last));
    return true;
}

bool RegSpectrumWindow::copySpectrumTable() {
    return CopySpectrRows(1, spectrModel_->rowCount());
}

bool RegSpectrumWindow::copySelectedSpectrumRows() {
    const QModelIndexList selected = sgSpectr_->selectionModel()
                                         ? sgSpectr_->selectionModel()->selectedIndexes()
                                         : QModelIndexList();
    if (selected.isEmpty()) return false;
    // The copied block runs from the lowest selected row to the highest. With selected rows 2, 4
    // and 7, rows 2 through 7 are copied, including rows 3, 5 and 6. The rows are shifted by one
    // for CopySpectrRows, so view rows 2..7 become 3..8.
    int first = selected.front().row();
    int last = first;
    for (const QModelIndex& index : selected) {
        first = std::min(first, index.row());
        last = std::max(last, index.row());
    }
    return CopySpectrRows(first + 1, last + 1);
}

bool RegSpectrumWindow::copyInfoTable() {
    const auto cell = [this](int r, int c) {
        const QTableWidgetItem* item = sgInfo_->item(r, c);
        // A missing item counts as empty text, so an unfilled cell (1, 1) means there is no data
        // to copy.
        return item ? item->text() : QString();
    };
    if (cell(1, 1).isEmpty()) {
        ShowMessage(Msg(msg::NoDataToCopy));
        return false;
    }
    QApplication::clipboard()->setText(
        GridClipboardText(QString(), cell, 1, sgInfo_->columnCount(), sgInfo_->rowCount() - 1));
    return true;
}

} // namespace quorvel
