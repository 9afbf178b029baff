/*
 * Paints the shared table look by hand. GridCellDelegate fills ordinary cells and draws their
 * right and bottom grid lines. GridHeaderView and GridFixedCellDelegate both go through
 * PaintFixedCell for the button-faced fixed cells. Both paths end in DrawCellText, which puts one
 * line of text vertically centred: by hand for Latin-1 text, through Qt's text layout for anything
 * else. ApplyGridLook installs the header views and the cell delegate on a table and sets its
 * sizing, selection and scroll-bar policies, with Qt's own grid turned off because the delegate
 * draws the lines.
 */
#include "ui/tables/grid_look.h"

#include <QPainter>
#include <QTableView>
#include <QTableWidget>

#include <algorithm>
#include <qdrawutil.h>

namespace quorvel {

void DrawCellText(QPainter* painter, const QRect& rect, const QString& text,
                  Qt::Alignment horizontal) {
    // Only left-aligned text gets the inset, on both sides; centred text uses the whole rect. With
    // kGridTextInset 3, a rect spanning x 0 to 49 becomes 3 to 46.
    const QRect area =
        horizontal == Qt::AlignLeft ? rect.adjusted(kGridTextInset, 0, -kGridTextInset, 0) : rect;
    // Numbers and Latin texts, nearly every cell, are placed by hand where
    // drawText(rect, flags) puts them (the same pixels), without the text
    // layout that call builds for each cell of each repaint. Other scripts
    // keep the layout: a fallback font they need can change the line height.
    const bool latin =
        std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() <= 0xFF; });
    // The test counts code points up to 0xFF as Latin. An empty string passes it and takes the
    // hand-placed path.
    if (!latin) {
        painter->drawText(area, int(horizontal | Qt::AlignVCenter | Qt::TextSingleLine), text);
        return;
    }
    const QFontMetricsF fm(painter->font());
    qreal x = area.left();
    // Centred text splits the free width on both sides: in a 50-pixel area, text 30 wide starts 10
    // pixels in. Wider text would give a negative shift, so FixedCellAlignment picks left
    // alignment in that case.
    if (horizontal == Qt::AlignHCenter) x += (area.width() - fm.horizontalAdvance(text)) / 2;
    // drawText at a point takes the baseline, so y is the top of the line box centred in the area
    // plus the ascent. For area top 0 and height 17, font height 13 and ascent 10, this gives y =
    // 2 + 10 = 12.
    const qreal y = area.top() + (area.height() - fm.height()) / 2 + fm.ascent();
    painter->drawText(QPointF(x, y), text);
}

// Text exactly as wide as the cell still counts as fitting and is centred.
Qt::Alignment FixedCellAlignment(int textWidth, int cellWidth) {
    return textWidth > cellWidth ? Qt::AlignLeft : Qt::AlignHCenter;
}

// The whole cell is drawn here rather than by the style. The painter is saved and restored because
// pen, font and fill change.
void GridCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    const QPalette& pal = option.palette;
    const bool selected = option.state & QStyle::State_Selected;
    const QRect r = option.rect;
    painter->save();
    // A cell may carry its own background (a value marked as doubtful).
    const QVariant background = index.data(Qt::BackgroundRole);
    // Selection wins over a cell's own background. A BackgroundRole value that is not a brush,
    // including no value at all, falls back to the palette's base colour.
    painter->fillRect(r, selected                          ? pal.highlight()
                         : background.canConvert<QBrush>() ? background.value<QBrush>()
                                                           : pal.base());
    // The cells touch each other, so the grid lines are the right and bottom
    // edges of every cell.
    painter->setPen(pal.color(QPalette::Button));
    painter->drawLine(r.topRight(), r.bottomRight());
    painter->drawLine(r.bottomLeft(), r.bottomRight());
    painter->setPen(pal.color(selected ? QPalette::HighlightedText : QPalette::Text));
    painter->setFont(option.font);
    // The text rect stops one pixel short on the right and bottom, so the text is centred inside
    // the grid lines just drawn.
    DrawCellText(painter, r.adjusted(0, 0, -1, -1), index.data(Qt::DisplayRole).toString(),
                 Qt::AlignLeft);
    painter->restore();
}

// The default section size is the column width for horizontal headers and the row height for
// vertical ones. A minimum of 1 lets the layout make columns very narrow, and section clicks are
// switched off.
GridHeaderView::GridHeaderView(Qt::Orientation orientation, QWidget* parent)
    : QHeaderView(orientation, parent) {
    setDefaultSectionSize(orientation == Qt::Horizontal ? kGridColumnWidth : kGridRowHeight);
    setMinimumSectionSize(1);
    setHighlightSections(false);
    setSectionsClickable(false);
}

namespace {

// Shared by the header view and the fixed-cell delegate. It paints a button-face fill and a
// one-pixel raised panel, then black text whatever the palette says. With centredIfFits false the
// text is always left-aligned.
void PaintFixedCell(QPainter* painter, const QRect& rect, const QPalette& palette,
                    const QString& text, bool centredIfFits) {
    painter->save();
    painter->fillRect(rect, palette.button());
    qDrawShadePanel(painter, rect, palette, false, 1);
    painter->setPen(Qt::black);
    const Qt::Alignment alignment =
        centredIfFits
            ? FixedCellAlignment(painter->fontMetrics().horizontalAdvance(text), rect.width())
            : Qt::AlignLeft;
    DrawCellText(painter, rect, text, alignment);
    painter->restore();
}

} // namespace

void GridHeaderView::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    // An invalid rect, one with zero or negative size, draws nothing.
    if (!rect.isValid()) return;
    const QString text =
        model() ? model()->headerData(logicalIndex, orientation()).toString() : QString();
    // Only horizontal headers centre their text; row labels in a vertical header stay
    // left-aligned.
    PaintFixedCell(painter, rect, palette(), text, orientation() == Qt::Horizontal);
}

void GridFixedCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
    // Column 0 of an item row acts as a row label and stays left; the other columns centre when
    // their text fits, as the header row does.
    PaintFixedCell(painter, option.rect, option.palette, index.data(Qt::DisplayRole).toString(),
                   index.column() > 0);
}

// The new header views are parented to table. The vertical header gets the row height and is then
// hidden, so it only fixes the row height. Columns stay resizable by the user while rows stay
// fixed.
void ApplyGridLook(QTableView* table) {
    table->setHorizontalHeader(new GridHeaderView(Qt::Horizontal, table));
    table->setVerticalHeader(new GridHeaderView(Qt::Vertical, table));
    // The header row is exactly one grid row high.
    table->horizontalHeader()->setFixedHeight(kGridRowHeight);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    table->horizontalHeader()->setStretchLastSection(false);
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->verticalHeader()->setDefaultSectionSize(kGridRowHeight);
    table->verticalHeader()->hide();
    table->setItemDelegate(new GridCellDelegate(table));
    table->setShowGrid(false);
    table->setWordWrap(false);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::ContiguousSelection);
    // With the horizontal scroll bar always off, columns must fit the visible width; ResultGrid
    // does this in SetColWidth.
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

} // namespace quorvel
