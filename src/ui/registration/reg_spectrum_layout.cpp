// Size and layout of the registration spectrum window: the stored geometry,
// the grid columns, the splitters and the hints over the grids.

#include "ui/registration/reg_spectrum_window.h"

#include "app/window_settings.h"
#include "ui/charts/readout_texts.h"
#include "ui/registration/reg_spectrum_model.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QScreen>
#include <QSplitter>
#include <QTableView>
#include <QTableWidget>
#include <QToolTip>

#include <algorithm>

namespace quorvel {

// Sizes the window and its two splitters from the stored geometry, or, without settings, to at
// most 1200 by 800 within the screen.
void RegSpectrumWindow::LoadSettings() {
    // Without a primary screen a 1280 by 1024 area is assumed.
    const QRect screen = QGuiApplication::primaryScreen()
                             ? QGuiApplication::primaryScreen()->availableGeometry()
                             : QRect(0, 0, 1280, 1024);
    if (!settings_) {
        resize(std::min(1200, screen.width()), std::min(800, screen.height()));
        return;
    }
    // The loader receives the available screen size along with the settings.
    const RegSpectrGeometry g =
        LoadRegSpectrGeometry(*settings_, ScreenSize{screen.width(), screen.height()});
    setGeometry(g.left, g.top, g.width, g.height);
    // The splitter sizes use at least 40 pixels each way, so a tiny stored size still gives
    // non-negative panels.
    const int w = std::max(g.width, 40), h = std::max(g.height, 40);
    // The stored left-right value is the right panel's size and the top-bottom value the top
    // panel's, matching sizes().value(1) and value(0) in SaveSettings.
    const int right = RegSpectrSplitterPosition(g.splitterLeftRight, w);
    splitterLeftRight_->setSizes({w - right, right});
    const int topH = RegSpectrSplitterPosition(g.splitterTopBottom, h);
    splitterTopBottom_->setSizes({topH, h - topH});
}

void RegSpectrumWindow::SaveSettings() {
    // A maximized window's geometry is not stored, so the last stored normal geometry stays.
    if (!settings_ || isMaximized()) return;
    RegSpectrGeometry g;
    g.width = width();
    g.height = height();
    g.left = x();
    g.top = y();
    // value returns 0 when the splitter has fewer panels than the index.
    g.splitterLeftRight = splitterLeftRight_->sizes().value(1);
    g.splitterTopBottom = splitterTopBottom_->sizes().value(0);
    SaveRegSpectrGeometry(*settings_, g);
}

// The first column of the two grids: 70 pixels, or wider when its titles
// ("Vrms, mm/s", "Параметр", the frequency head) need it.
int RegSpectrumWindow::TitleColumnWidth() const {
    constexpr int kLeast = 70;
    constexpr int kPadding = 12; // the cell's margins and grid line
    int widest = 0;
    // Each text is measured with the font of the place it appears in: info cells, the table's
    // header and the info grid's header.
    const QFontMetrics cells = sgInfo_->fontMetrics();
    for (int r = 0; r < sgInfo_->rowCount(); ++r)
        if (const QTableWidgetItem* item = sgInfo_->item(r, 0))
            widest = std::max(widest, cells.horizontalAdvance(item->text()));
    const QFontMetrics heads = sgSpectr_->horizontalHeader()->fontMetrics();
    widest = std::max(
        widest, heads.horizontalAdvance(spectrModel_->headerData(0, Qt::Horizontal).toString()));
    if (const QTableWidgetItem* head = sgInfo_->horizontalHeaderItem(0))
        widest = std::max(
            widest, sgInfo_->horizontalHeader()->fontMetrics().horizontalAdvance(head->text()));
    return std::max(kLeast, widest + kPadding);
}

// Gives both grids the same column widths, the title column first and the rest of the table's
// viewport split evenly, so the info grid's channel columns line up under the table's.
void RegSpectrumWindow::SetColWidth() {
    const int columns = spectrModel_->columnCount();
    // With only the frequency column there is nothing to split, and columns - 1 below would be
    // zero.
    if (columns <= 1) return;
    const int first = TitleColumnWidth();
    sgSpectr_->setColumnWidth(0, first);
    sgInfo_->setColumnWidth(0, first);
    // One pixel per column is held back for grid lines; e.g. a viewport of 500, 5 columns and a
    // first column of 80 give room 415, each 103 and a last column of 415 - 309 = 106.
    const int room = std::max(0, sgSpectr_->viewport()->width() - columns - first);
    const int each = room / (columns - 1);
    for (int c = 1; c < columns; ++c) {
        const int w = c == columns - 1 ? room - each * (columns - 2) : each;
        sgSpectr_->setColumnWidth(c, w);
        sgInfo_->setColumnWidth(c, w);
    }
}

// The info panel is kept covering the whole window and on top of the other widgets.
void RegSpectrumWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    panelInfo_->setGeometry(rect());
    panelInfo_->raise();
    SetColWidth();
}

// Handles double clicks on the splitter handles and tooltips over the two grids' viewports; other
// events go on to QWidget.
bool RegSpectrumWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick) {
        // A double click on a splitter gives the right (bottom) panel half
        // of the room of the two.
        for (QSplitter* splitter : {splitterLeftRight_, splitterTopBottom_}) {
            // handle(1) is the handle between panels 0 and 1.
            if (watched != splitter->handle(1)) continue;
            const QList<int> sizes = splitter->sizes();
            const int room = sizes.value(0) + sizes.value(1);
            // An odd pixel goes to the left or top panel: 301 gives 151 and 150.
            splitter->setSizes({room - room / 2, room / 2});
            // Column widths follow the table's viewport width, which only the left-right splitter
            // changes.
            if (splitter == splitterLeftRight_) SetColWidth();
            return true;
        }
    }
    if (event->type() == QEvent::ToolTip &&
        (watched == sgSpectr_->viewport() || watched == sgInfo_->viewport())) {
        auto* help = static_cast<QHelpEvent*>(event);
        QString hint;
        if (watched == sgSpectr_->viewport()) {
            const QModelIndex index = sgSpectr_->indexAt(help->pos());
            // Model rows start at 0 while SpectrCellHint counts row 0 as the header, hence the +
            // 1.
            if (index.isValid()) hint = SpectrCellHint(index.row() + 1, index.column());
        } else {
            const QModelIndex index = sgInfo_->indexAt(help->pos());
            if (index.isValid()) hint = InfoCellHint(index.row(), index.column());
        }
        // An empty hint hides any shown tooltip; the event is consumed either way.
        if (hint.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), hint, static_cast<QWidget*>(watched));
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace quorvel
