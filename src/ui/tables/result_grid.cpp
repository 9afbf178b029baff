/*
 * Implements one result table. SetResultCount sizes the rows and AddLine fills them from result
 * headers. Changes the program makes to the current row and the selection are wrapped in
 * quietCurrent_, so those changes do not emit rowSelected. A selection that arrives before its
 * rows exist is parked in pendingSelection_ and applied by ApplyPendingSelection after the next
 * fill. Column widths come from proportions laid over the viewport width, and a mouse release
 * reads the current widths back as new proportions. Seven context actions are created once in
 * Entry order and are shared by the cell area and the column heads.
 */
#include "ui/tables/result_grid.h"

#include "app/column_layout.h"
#include "core/messages.h"
#include "core/user_prompt.h"
#include "dsp/cell_format.h"
#include "ui/tables/grid_clipboard.h"
#include "ui/tables/grid_look.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>

#include <algorithm>

namespace quorvel {

namespace {

// Any kind other than Meas and Decr gets the Reg suffix.
const char* KindSuffix(ResultKind kind) {
    switch (kind) {
    case ResultKind::Meas:
        return "Meas";
    case ResultKind::Decr:
        return "Decr";
    default:
        return "Reg";
    }
}

// Message-table entries of the context menu captions, in Entry order.
constexpr std::array<int, 7> kEntryMessages{msg::CopyTable,          msg::CopySelected,
                                            msg::SortTableAscending, msg::SortTableDescending,
                                            msg::SortBlockAscending, msg::SortBlockDescending,
                                            msg::DeleteSelectedRows};

} // namespace

// Reg tables have a Signal column in place of the Number column and use Duration instead of
// DurationSec. Every other kind shares the second layout.
std::array<int, kResultColumnCount> ResultColumnMessages(ResultKind kind) {
    if (kind == ResultKind::Reg)
        return {msg::Date, msg::Time, msg::Object, msg::Signal, msg::RangeHz, msg::Duration};
    return {msg::Number, msg::Date, msg::Time, msg::Object, msg::RangeHz, msg::DurationSec};
}

// The texts follow the same column order as ResultColumnMessages for the same kind.
std::array<std::string, kResultColumnCount> ResultRowTexts(ResultKind kind, const ResultHeader& h,
                                                           Lang lang) {
    if (kind == ResultKind::Reg)
        return {DateText(h),         TimeText(h),  ObjectText(h, lang),
                SignalText(h, lang), RangeText(h), RegDurationText(h, lang)};
    return {NumberText(h),       DateText(h),  TimeText(h),
            ObjectText(h, lang), RangeText(h), DurationText(h)};
}

// An invalid kind falls back to Meas. The table starts with one row, so it is never empty of rows.
ResultGrid::ResultGrid(ResultKind kind, QWidget* parent)
    : QTableWidget(1, kResultColumnCount, parent),
      kind_(IsValidKind(kind) ? kind : ResultKind::Meas) {
    setObjectName(QStringLiteral("sg") + QLatin1String(KindSuffix(kind_)));
    ApplyGridLook(this);
    // Header items must exist before Retranslate, which sets their text through
    // horizontalHeaderItem; that call returns null for an unset item.
    for (int c = 0; c < kResultColumnCount; ++c)
        setHorizontalHeaderItem(c, new QTableWidgetItem);
    defaults_ = DefaultColumnProportions(kind_);
    proportions_ = defaults_;
    CreateActions();
    Retranslate();

    // Emits rowSelected only when another row becomes current. It ignores quiet program changes,
    // invalid indexes and moves within the same row. Rows go out 1-based and column comes first:
    // model row 4 in column 2 emits (2, 5).
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current, const QModelIndex& previous) {
                if (quietCurrent_ || !current.isValid()) return;
                if (previous.isValid() && previous.row() == current.row()) return;
                emit rowSelected(current.column(), current.row() + 1);
            });
    // The header viewport filter catches presses, context menus and releases after column drags.
    // The cell viewport filter catches releases and resizes.
    horizontalHeader()->viewport()->installEventFilter(this);
    viewport()->installEventFilter(this);
}

void ResultGrid::CreateActions() {
    const QString k = QLatin1String(KindSuffix(kind_));
    // Names are in Entry order. The sort names carry no kind suffix, so they are the same in all
    // three tables.
    const std::array<QString, 7> names{
        QStringLiteral("ACopyAll") + k,     QStringLiteral("ACopySelect") + k,
        QStringLiteral("ASortUp"),          QStringLiteral("ASortDn"),
        QStringLiteral("ASortBlockUp"),     QStringLiteral("ASortBlockDn"),
        QStringLiteral("ADeleteSelect") + k};
    for (std::size_t i = 0; i < actions_.size(); ++i) {
        actions_[i] = new QAction(this);
        actions_[i]->setObjectName(names[i]);
    }
    // Only the two copy entries are connected inside this class.
    connect(ContextAction(Entry::CopyAll), &QAction::triggered, this, [this] { CopyAll(); });
    connect(ContextAction(Entry::CopySelect), &QAction::triggered, this,
            [this] { CopySelected(); });
    // Sort and delete start disabled until SetSortDeleteEnabled(true) is called.
    SetSortDeleteEnabled(false);
}

// Needs the header items and actions to exist already, so it runs after CreateActions in the
// constructor.
void ResultGrid::Retranslate() {
    const auto heads = ResultColumnMessages(kind_);
    for (int c = 0; c < kResultColumnCount; ++c)
        horizontalHeaderItem(c)->setText(QString::fromStdString(Msg(heads[c])));
    for (std::size_t i = 0; i < actions_.size(); ++i)
        actions_[i]->setText(QString::fromStdString(Msg(kEntryMessages[i])));
}

// quietCurrent_ also covers the row-count change, which can move the current index. A count of 0
// or less still leaves one row, and that row is then cleared.
void ResultGrid::SetResultCount(int n) {
    quietCurrent_ = true;
    setRowCount(std::max(n, 1));
    if (n <= 0) Clear();
    quietCurrent_ = false;
}

void ResultGrid::AddLine(const ResultHeader& h, int row) {
    // row is 1-based. Rows out of range are ignored, so SetResultCount must create them first.
    if (row < 1 || row > rowCount()) return;
    const auto texts = ResultRowTexts(kind_, h, LanguageFlag());
    for (int c = 0; c < kResultColumnCount; ++c) {
        const QString text = QString::fromStdString(texts[c]);
        // Existing items are reused, so refilling the same rows only changes their text.
        if (QTableWidgetItem* cell = item(row - 1, c))
            cell->setText(text);
        else
            setItem(row - 1, c, new QTableWidgetItem(text));
    }
}

void ResultGrid::Clear() {
    // The flag is restored rather than set to false, because SetResultCount calls Clear while
    // already quiet and ends the quiet span itself.
    const bool wasQuiet = quietCurrent_;
    quietCurrent_ = true;
    ClearGrid(*this);
    quietCurrent_ = wasQuiet;
}

bool ResultGrid::HasData() const {
    return GridHasData(*this);
}

int ResultGrid::DataRowCount() const {
    // An empty table still has one row, so rowCount alone would report 1.
    return HasData() ? rowCount() : 0;
}

QString ResultGrid::Cell(int row, int column) const {
    return GridCell(*this, row, column);
}

int ResultGrid::CurrentRow() const {
    // currentRow() is -1 when there is no current index, which gives 0.
    return currentRow() + 1;
}

// The selection is replaced only when the row is not selected yet, so a multi-row selection that
// already holds the row survives. The current column is kept but raised to at least 1, so -1 or 0
// becomes 1. NoUpdate moves the current index without changing the selection.
void ResultGrid::MakeRowCurrent(int row) {
    if (row < 1 || row > rowCount()) return;
    quietCurrent_ = true;
    if (!selectionModel()->isRowSelected(row - 1, QModelIndex()))
        selectionModel()->select(model()->index(row - 1, 0),
                                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    const int column = std::max(currentColumn(), 1);
    selectionModel()->setCurrentIndex(model()->index(row - 1, column),
                                      QItemSelectionModel::NoUpdate);
    quietCurrent_ = false;
}

TableSelection ResultGrid::Selection() const {
    int first = 0;
    int last = 0;
    if (!SelectedRowRange(*this, first, last)) return {-1, -1, -1, -1};
    // Whole rows are selected, so the columns always span 0 to kResultColumnCount - 1 and only the
    // row range comes from SelectedRowRange.
    return {0, first, kResultColumnCount - 1, last};
}

void ResultGrid::SetSelection(const TableSelection& selection) {
    // Any earlier pending selection is dropped, whichever branch follows.
    hasPendingSelection_ = false;
    // A Top below 1 or a Bottom above Top clears the selection; the all -1 value from Selection()
    // lands here.
    if (selection.Top < 1 || selection.Bottom < selection.Top) {
        clearSelection();
        return;
    }
    // When the rows are not there yet (an empty table, or Bottom past the last row), the selection
    // is parked for ApplyPendingSelection.
    if (!HasData() || selection.Bottom > rowCount()) {
        pendingSelection_ = selection;
        hasPendingSelection_ = true;
        return;
    }
    quietCurrent_ = true;
    const QItemSelection rows(model()->index(selection.Top - 1, 0),
                              model()->index(selection.Bottom - 1, kResultColumnCount - 1));
    selectionModel()->select(rows, QItemSelectionModel::ClearAndSelect);
    // The current index goes to column 1 of the top row, again without changing the selection.
    selectionModel()->setCurrentIndex(model()->index(selection.Top - 1, 1),
                                      QItemSelectionModel::NoUpdate);
    quietCurrent_ = false;
}

// The flag is cleared before SetSelection is called again, and the range is clamped to the rows
// now present, so the selection cannot be parked a second time. On a 10-row table, kept rows 8 to
// 12 become 8 to 10, and 15 to 20 become 10 to 10.
void ResultGrid::ApplyPendingSelection() {
    if (!hasPendingSelection_) return;
    const TableSelection s = pendingSelection_;
    hasPendingSelection_ = false;
    if (!HasData()) return;
    SetSelection({s.Left, std::min(s.Top, rowCount()), s.Right, std::min(s.Bottom, rowCount())});
}

QString ResultGrid::CopyTitle() const {
    // The copy title is main-window text entry 5 plus the kind's index.
    return QString::fromStdString(MainWindowText(5 + KindIndex(kind_)));
}

bool ResultGrid::CopyAll() {
    // Copies all columns from row 1 to the row GridLastRow reports.
    return CopyGridToClipboard(CopyTitle(), *this, 1, columnCount(), GridLastRow(*this));
}

bool ResultGrid::CopySelected() {
    int first = 0;
    int last = 0;
    // Without a selection the current row stands for it.
    if (!SelectedRowRange(*this, first, last)) first = last = CurrentRow();
    return CopyGridToClipboard(CopyTitle(), *this, first, columnCount(), last);
}

void ResultGrid::SetColumnProportions(const ColumnProportions& proportions) {
    proportions_ = proportions;
    SetColWidth();
}

// layoutRunning_ marks these widths as layout, so a release arriving meanwhile is not read as a
// user drag. A negative width from the layout is set as 0.
void ResultGrid::SetColWidth() {
    layoutRunning_ = true;
    // The client width less one pixel per grid line is the room for the
    // columns, so the last column never runs under the scroll bar or past
    // the right edge.
    const auto widths = LayoutColumns(viewport()->width(), proportions_, defaults_);
    for (int c = 0; c < kResultColumnCount; ++c)
        setColumnWidth(c, std::max(widths[c], 0));
    layoutRunning_ = false;
}

// Runs on every mouse release over the cells or heads, not only after a drag. It takes the current
// pixel widths as the new proportions, reports them through columnsDragged, and lays them out
// again over the current width.
void ResultGrid::ColumnsMouseUp() {
    if (layoutRunning_) return;
    ColumnProportions measured{};
    for (int c = 0; c < kResultColumnCount; ++c)
        measured[c] = static_cast<float>(columnWidth(c));
    proportions_ = measured;
    emit columnsDragged(proportions_);
    SetColWidth();
}

QAction* ResultGrid::ContextAction(Entry entry) const {
    // Entry values index actions_ directly, so Entry, the names in CreateActions and
    // kEntryMessages must keep one order.
    return actions_[static_cast<std::size_t>(entry)];
}

QList<QAction*> ResultGrid::ContextActions() const {
    return QList<QAction*>(actions_.begin(), actions_.end());
}

void ResultGrid::SetSortDeleteEnabled(bool enabled) {
    sortDeleteEnabled_ = enabled;
    // The copy entries stay enabled whatever enabled is.
    for (Entry e : {Entry::SortUp, Entry::SortDn, Entry::SortBlockUp, Entry::SortBlockDn,
                    Entry::DeleteSelect})
        ContextAction(e)->setEnabled(enabled);
}

// Block sorting needs a selection of more than one row. With nothing selected, Top and Bottom are
// both -1 and equal, so the block entries stay off. Exceptions are reported, not let out of the
// menu path.
void ResultGrid::onContextMenu() {
    try {
        const TableSelection s = Selection();
        const bool block = sortDeleteEnabled_ && s.Top != s.Bottom;
        ContextAction(Entry::SortBlockUp)->setEnabled(block);
        ContextAction(Entry::SortBlockDn)->setEnabled(block);
    } catch (...) {
        ReportException("MainWindow", "onContextMenu");
    }
}

void ResultGrid::resizeEvent(QResizeEvent* event) {
    QTableWidget::resizeEvent(event);
    // The columns are laid out again after the base class has applied the new size.
    SetColWidth();
}

void ResultGrid::contextMenuEvent(QContextMenuEvent* event) {
    OpenContextMenu(event->globalPos());
}

// onContextMenu runs first, so the block entries match the selection at the moment the menu opens.
// exec blocks until the menu closes.
void ResultGrid::OpenContextMenu(const QPoint& globalPos) {
    onContextMenu();
    QMenu menu(this);
    menu.addAction(ContextAction(Entry::CopyAll));
    menu.addAction(ContextAction(Entry::CopySelect));
    menu.addSeparator();
    menu.addAction(ContextAction(Entry::SortUp));
    menu.addAction(ContextAction(Entry::SortDn));
    menu.addAction(ContextAction(Entry::SortBlockUp));
    menu.addAction(ContextAction(Entry::SortBlockDn));
    menu.addSeparator();
    menu.addAction(ContextAction(Entry::DeleteSelect));
    menu.exec(globalPos);
}

void ResultGrid::mousePressEvent(QMouseEvent* event) {
    // The pressed column is recorded before the base class handles the press. A press outside
    // every cell gives -1.
    const QModelIndex index = indexAt(event->position().toPoint());
    lastPressColumn_ = index.isValid() ? index.column() : -1;
    QTableWidget::mousePressEvent(event);
}

bool ResultGrid::eventFilter(QObject* watched, QEvent* event) {
    // A press on a column head chooses that column, as a press on its cells.
    if (event->type() == QEvent::MouseButtonPress && watched == horizontalHeader()->viewport()) {
        const int x = static_cast<QMouseEvent*>(event)->position().toPoint().x();
        // logicalIndexAt gives -1 for a press past the last column.
        lastPressColumn_ = horizontalHeader()->logicalIndexAt(x);
    }
    // The column heads open the same menu as the cells, for the column
    // pressed.
    if (event->type() == QEvent::ContextMenu && watched == horizontalHeader()->viewport()) {
        auto* menuEvent = static_cast<QContextMenuEvent*>(event);
        lastPressColumn_ = horizontalHeader()->logicalIndexAt(menuEvent->pos().x());
        // Returning true stops further handling of the event, so the header does not act on it as
        // well.
        OpenContextMenu(menuEvent->globalPos());
        return true;
    }
    // A release on either viewport may end a column drag. A resize of the cell viewport, such as
    // the vertical scroll bar appearing, changes the width the columns must fit.
    if (event->type() == QEvent::MouseButtonRelease &&
        (watched == viewport() || watched == horizontalHeader()->viewport()))
        ColumnsMouseUp();
    else if (event->type() == QEvent::Resize && watched == viewport())
        SetColWidth();
    return QTableWidget::eventFilter(watched, event);
}

} // namespace quorvel
