#pragma once
// The look shared by every table of the main window: cells and the fixed
// header row are painted by the program, so the tables look alike whatever
// style or colour scheme is active.
//
// A table using this look keeps its fixed row 0 in the horizontal header and
// every other row as items (a row-label column is ordinary column 0).

#include <QHeaderView>
#include <QStyledItemDelegate>

class QPainter;

class QTableView;

namespace quorvel {

inline constexpr int kGridRowHeight = 18;
inline constexpr int kGridColumnWidth = 50;
inline constexpr int kGridTextInset = 3;

// Ordinary cells: highlight colours when selected, window colours otherwise,
// grid lines in the button-face colour, text left-aligned with an inset and
// centred vertically on one line.
class GridCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};

// A row of ordinary items drawn as fixed cells (a header kept in row 0 of
// the items): as the header row, the first column left-aligned.
class GridFixedCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};

// Fixed cells: button-face background with a raised edge and black text. The
// header row is centred unless its text is wider than the cell; row labels
// of a vertical header are left-aligned.
class GridHeaderView : public QHeaderView {
    Q_OBJECT
public:
    explicit GridHeaderView(Qt::Orientation orientation, QWidget* parent = nullptr);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
};

// A cell's text on one line, centred vertically in rect: left-aligned with
// the grid's inset, or centred (Qt::AlignHCenter); where drawText(rect, flags)
// would put it.
void DrawCellText(QPainter* painter, const QRect& rect, const QString& text,
                  Qt::Alignment horizontal);

// Alignment of a fixed cell's text: centred when it fits, else left.
Qt::Alignment FixedCellAlignment(int textWidth, int cellWidth);

// Gives table the shared look: the painted cells and header, row height 18,
// column width 50, no editing, whole rows selected (a range of rows allowed),
// only a vertical scroll bar.
void ApplyGridLook(QTableView* table);

} // namespace quorvel
