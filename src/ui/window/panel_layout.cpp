// Splitter positions and result-table column widths of the main window.

#include "app/column_layout.h"
#include "app/settings_file.h"
#include "ui/window/main_window.h"

#include "ui/tables/result_grid.h"

#include <QEvent>
#include <QHeaderView>
#include <QSplitter>
#include <QSplitterHandle>
#include <QTableWidget>

namespace quorvel {
namespace {

// Which panel of which splitter each stored size belongs to.
struct SplitterPanel {
    Splitter splitter;
    const char* name;
    int panel; // 0 the first (left or upper) widget, 1 the second
    int page;  // tab page holding the splitter (kPageMeas ...)
    // Least size of the first and the second panel that a stored position
    // may leave: the chart column must keep room for its charts and buttons.
    int minFirst = 0;
    int minSecond = 0;
};

constexpr int kPageMeas = 1;
constexpr int kPageDecr = 2;
constexpr int kPageReg = 3;

constexpr int kChartColumnMinimum = 240;

constexpr SplitterPanel kSplitterPanels[kSplitterCount] = {
    {Splitter::MeasLeftRight, "SplitterMeasLeftRight", 1, kPageMeas, kChartColumnMinimum, 100},
    {Splitter::MeasLeftTopBottom, "SplitterMeasLeftTopBottom", 0, kPageMeas},
    {Splitter::MeasRightTopBottom, "SplitterMeasRightTopBottom", 0, kPageMeas},
    {Splitter::MeasMemoComment, "SplitterMeasMemoComment", 1, kPageMeas},
    {Splitter::DecrLeftRight, "SplitterDecrLeftRight", 1, kPageDecr, kChartColumnMinimum, 100},
    {Splitter::DecrLeftTopBottom, "SplitterDecrLeftTopBottom", 0, kPageDecr},
    {Splitter::DecrRightTopBottom, "SplitterDecrRightTopBottom", 0, kPageDecr},
    {Splitter::DecrMemoComment, "SplitterDecrMemoComment", 1, kPageDecr},
    {Splitter::RegTopBottom, "SplitterRegTopBottom", 0, kPageReg},
    {Splitter::MemoCommentReg, "SplitterMemoCommentReg", 1, kPageReg},
};

// The room the two panels share.
int ExtentOf(const QSplitter* s) {
    const int total = s->orientation() == Qt::Horizontal ? s->width() : s->height();
    return std::max(0, total - s->handleWidth());
}

// The size of the first panel when the stored size of `panel` is given:
// within the room, and leaving both panels their least sizes; a room too
// small for both shares itself in the proportion of the two least sizes.
int FirstPanelSize(const SplitterPanel& p, int size, int extent) {
    int first = p.panel == 0 ? size : extent - size;
    first = std::clamp(first, 0, extent);
    if (p.minFirst + p.minSecond > extent) {
        const int both = p.minFirst + p.minSecond;
        return both > 0 ? extent * p.minFirst / both : extent / 2;
    }
    return std::clamp(first, p.minFirst, extent - p.minSecond);
}

void SetPanelSize(QSplitter* s, const SplitterPanel& p, int size) {
    const int extent = ExtentOf(s);
    const int first = FirstPanelSize(p, size, extent);
    s->setSizes({first, extent - first});
}

// Whether the panels as they stand leave each its least size.
bool KeepsLeastSizes(const QSplitter* s, const SplitterPanel& p) {
    const QList<int> sizes = s->sizes();
    return sizes.size() == 2 && sizes[0] >= p.minFirst && sizes[1] >= p.minSecond;
}

} // namespace

void MainWindow::SetSplitterPositions(const SplitterSizes& stored) {
    pendingSplitters_ = stored;
    pagesPlaced_.fill(false);
    if (splittersPlaced_) ApplySplitterPositions(pageControl_->currentIndex());
}

// A tab page that has never been shown has no real size yet (only the
// current page of a tab widget is laid out), so each page takes its stored
// sizes the first time it is shown.
void MainWindow::ApplySplitterPositions(int page) {
    if (page < 0 || page >= int(pagesPlaced_.size()) || pagesPlaced_[page]) return;
    pagesPlaced_[page] = true;
    for (const SplitterPanel& p : kSplitterPanels) {
        if (p.page != page) continue;
        auto* s = qobject_cast<QSplitter*>(Named(p.name));
        if (!s) continue;
        const std::optional<int> stored = pendingSplitters_[static_cast<int>(p.splitter)];
        SetPanelSize(s, p, SplitterPosition(stored, RuleOf(p.splitter), ExtentOf(s)));
    }
}

MainWindow::SplitterSizes MainWindow::SplitterPositions() const {
    SplitterSizes out = pendingSplitters_;
    // Laid out at a size the window has not kept (shown maximised, not yet
    // grown), the panels tell nothing: what was stored stays.
    if (!splittersPlaced_ || placedBeforeFinalSize_) return out;
    for (const SplitterPanel& p : kSplitterPanels) {
        // A page never shown keeps what was stored for it.
        if (!pagesPlaced_[p.page]) continue;
        auto* s = qobject_cast<QSplitter*>(Named(p.name));
        if (!s || s->sizes().size() != 2) continue;
        // Nor is a layout saved that leaves a panel under its least size.
        if (!KeepsLeastSizes(s, p)) continue;
        out[static_cast<int>(p.splitter)] = s->sizes()[p.panel];
    }
    return out;
}

void MainWindow::resetSplitter(Splitter splitter) {
    const SplitterPanel& p = kSplitterPanels[static_cast<int>(splitter)];
    auto* s = qobject_cast<QSplitter*>(Named(p.name));
    if (!s) return;
    const int extent = ExtentOf(s);
    // The Reg table panel goes to half here, not to its start-up two thirds.
    const int size = splitter == Splitter::RegTopBottom
                         ? extent / 2
                         : SplitterPosition(std::nullopt, RuleOf(splitter), extent);
    SetPanelSize(s, p, size);
    if (splitter == Splitter::MeasLeftRight) SetColWidthMeas();
    if (splitter == Splitter::DecrLeftRight) SetColWidthDecr();
}

QTableWidget* MainWindow::TableOf(ResultKind table) const {
    switch (table) {
    case ResultKind::Meas:
        return sgMeas_;
    case ResultKind::Decr:
        return sgDecr_;
    case ResultKind::Reg:
        break;
    }
    return sgReg_;
}

void MainWindow::SetColumnProportions(const std::array<ColumnProportions, 3>& proportions) {
    columns_ = proportions;
    SetColWidthMeas();
    SetColWidthDecr();
    SetColWidthReg();
}

void MainWindow::SetColWidthMeas() {
    LayoutTable(ResultKind::Meas);
}
void MainWindow::SetColWidthDecr() {
    LayoutTable(ResultKind::Decr);
}
void MainWindow::SetColWidthReg() {
    LayoutTable(ResultKind::Reg);
}

void MainWindow::LayoutTable(ResultKind table) {
    QTableWidget* t = TableOf(table);
    if (!t) return;
    const int k = static_cast<int>(table);
    // The result tables lay their columns out themselves from the proportions.
    if (auto* grid = qobject_cast<ResultGrid*>(t)) {
        layingOutColumns_ = true;
        grid->SetColumnProportions(columns_[k]);
        layingOutColumns_ = false;
        return;
    }
    const std::array<int, 6> widths =
        LayoutColumns(t->viewport()->width(), columns_[k], DefaultColumnProportions(table));
    // Our own resizing is no column drag.
    layingOutColumns_ = true;
    for (int c = 0; c < 6; ++c)
        t->setColumnWidth(c, widths[c]);
    layingOutColumns_ = false;
}

void MainWindow::TableColumnsDragged(ResultKind table) {
    if (layingOutColumns_) return;
    QTableWidget* t = TableOf(table);
    if (!t) return;
    const int k = static_cast<int>(table);
    for (int c = 0; c < 6; ++c)
        columns_[k][c] = float(t->columnWidth(c));
    if (settings_) WriteColumnProportions(*settings_, table, columns_[k]);
    LayoutTable(table);
}

void MainWindow::WatchTableLayout() {
    for (ResultKind table : {ResultKind::Meas, ResultKind::Decr, ResultKind::Reg}) {
        QTableWidget* t = TableOf(table);
        const int k = static_cast<int>(table);
        t->viewport()->installEventFilter(this);
        t->horizontalHeader()->viewport()->installEventFilter(this);
        connect(t->horizontalHeader(), &QHeaderView::sectionResized, this, [this, k] {
            if (!layingOutColumns_) columnsDragged_[k] = true;
        });
    }
    for (const SplitterPanel& p : kSplitterPanels) {
        auto* s = qobject_cast<QSplitter*>(Named(p.name));
        if (!s) continue;
        s->handle(1)->installEventFilter(this);
        // A splitter keeps its panels at their size hints' minimum (about 70
        // pixels for a text box) unless they have a minimum of their own; the
        // stored sizes may be any number of pixels.
        for (int i = 0; i < s->count(); ++i)
            s->widget(i)->setMinimumSize(1, 1);
        // Except the chart column, which is never squeezed below its room.
        if (p.minFirst > 0 && s->orientation() == Qt::Horizontal)
            s->widget(0)->setMinimumWidth(p.minFirst);
        // A panel moved by the user is the user's layout from then on.
        connect(s, &QSplitter::splitterMoved, this, [this] { placedBeforeFinalSize_ = false; });
    }
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show && splittersPlaced_) {
        const int page = pageControl_->indexOf(qobject_cast<QWidget*>(watched));
        if (page > 0) ApplySplitterPositions(page);
    }
    for (ResultKind table : {ResultKind::Meas, ResultKind::Decr, ResultKind::Reg}) {
        QTableWidget* t = TableOf(table);
        const int k = static_cast<int>(table);
        if (!t) continue;
        if (watched == t->viewport() && event->type() == QEvent::Resize) {
            LayoutTable(table);
        } else if (watched == t->horizontalHeader()->viewport() &&
                   event->type() == QEvent::MouseButtonRelease && columnsDragged_[k]) {
            columnsDragged_[k] = false;
            TableColumnsDragged(table);
        }
    }
    if (event->type() == QEvent::MouseButtonDblClick) {
        for (const SplitterPanel& p : kSplitterPanels) {
            auto* s = qobject_cast<QSplitter*>(Named(p.name));
            if (s && watched == s->handle(1)) resetSplitter(p.splitter);
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

} // namespace quorvel
