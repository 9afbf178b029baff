/*
 * Reads QTableWidget cells in a numbering where row 0 is the horizontal header and row n is item
 * row n-1. It builds tab-separated clipboard text from any cell callback, and the table overload
 * wraps GridCell in such a callback. CopyGridToClipboard tests GridHasData before writing.
 * CopyInfoGridToClipboard builds a three-line title from one result row and then copies the
 * information table.
 */
#include "ui/tables/grid_clipboard.h"

#include "core/messages.h"
#include "core/user_prompt.h"
#include "dsp/text_format.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTableWidget>

#include <algorithm>

namespace quorvel {

namespace {

const QString kLineEnd = QStringLiteral("\r\n");

QString WithoutSpaces(const QString& text) {
    return QString::fromStdString(RemoveSpaces(text.toStdString()));
}

} // namespace

QString GridCell(const QTableWidget& table, int row, int column) {
    if (row == 0) {
        const QTableWidgetItem* head = table.horizontalHeaderItem(column);
        return head ? head->text() : QString();
    }
    const QTableWidgetItem* cell = table.item(row - 1, column);
    return cell ? cell->text() : QString();
}

// Item rows map to row numbers 1..rowCount, so the count itself is the last row number: 3 item
// rows give 3.
int GridLastRow(const QTableWidget& table) {
    return table.rowCount();
}

bool GridHasData(const QTableWidget& table) {
    // Row 1 means item row 0, so only that item row's second cell decides; a table with fewer than
    // two columns never has data.
    return table.rowCount() >= 1 && table.columnCount() >= 2 && !GridCell(table, 1, 1).isEmpty();
}

void ClearGrid(QTableWidget& table) {
    // Keeps one item row and drops the rest; the remaining cells' items stay but their text is
    // emptied.
    table.setRowCount(1);
    for (int c = 0; c < table.columnCount(); ++c)
        if (QTableWidgetItem* cell = table.item(0, c)) cell->setText(QString());
}

void ClearInfoGrid(QTableWidget& table) {
    // Here r is an item index, so every item row from 0 is cleared, while column 0 keeps its text.
    for (int r = 0; r < table.rowCount(); ++r)
        for (int c = 1; c < table.columnCount(); ++c)
            if (QTableWidgetItem* cell = table.item(r, c)) cell->setText(QString());
}

void ClearGridSelection(QTableWidget& table) {
    table.clearSelection();
}

void CenterGridRow(QTableWidget& table) {
    const QModelIndex current = table.currentIndex();
    if (current.isValid()) table.scrollTo(current, QAbstractItemView::PositionAtCenter);
}

QString GridClipboardText(const QString& title, const GridCellText& cell, int firstRow,
                          int columnCount, int lastRow) {
    QString text;
    if (!title.isEmpty()) text = title + kLineEnd + kLineEnd;
    // Header cells each get a trailing tab, whereas data lines only separate their cells.
    for (int c = 0; c < columnCount; ++c)
        text += cell(0, c) + QLatin1Char('\t');
    text += kLineEnd;
    // Starting at max(firstRow, 1) keeps the header from repeating as data, so firstRow 0 still
    // starts at row 1. A lastRow below firstRow gives the header line alone.
    for (int r = std::max(firstRow, 1); r <= lastRow; ++r) {
        for (int c = 0; c < columnCount; ++c) {
            if (c > 0) text += QLatin1Char('\t');
            // Spaces are stripped from data cells only; the header cells above keep theirs.
            text += WithoutSpaces(cell(r, c));
        }
        text += kLineEnd;
    }
    return text;
}

QString GridClipboardText(const QString& title, const QTableWidget& table, int firstRow,
                          int columnCount, int lastRow) {
    return GridClipboardText(
        title, [&table](int r, int c) { return GridCell(table, r, c); }, firstRow, columnCount,
        lastRow);
}

bool CopyGridToClipboard(const QString& title, const QTableWidget& table, int firstRow,
                         int columnCount, int lastRow) {
    if (!GridHasData(table)) {
        ShowMessage(Msg(msg::NoDataToCopy));
        return false;
    }
    QGuiApplication::clipboard()->setText(
        GridClipboardText(title, table, firstRow, columnCount, lastRow));
    return true;
}

bool SelectedRowRange(const QTableWidget& table, int& first, int& last) {
    const QList<QTableWidgetSelectionRange> ranges = table.selectedRanges();
    if (ranges.isEmpty()) return false;
    // Several ranges are merged into one span from the lowest top to the highest bottom, gaps
    // included. Ranges over item rows 2-3 and 6-7 give 2..7, returned as rows 3..8.
    first = ranges.front().topRow();
    last = ranges.front().bottomRow();
    for (const QTableWidgetSelectionRange& r : ranges) {
        first = std::min(first, r.topRow());
        last = std::max(last, r.bottomRow());
    }
    ++first; // item rows to table rows
    ++last;
    return true;
}

bool CopyInfoGridToClipboard(const QString& baseTitle, const QTableWidget& resultTable,
                             int resultRow, const QTableWidget& infoTable) {
    if (!GridHasData(resultTable)) return false;
    QStringList head;
    QStringList row;
    for (int c = 0; c < resultTable.columnCount(); ++c) {
        head << GridCell(resultTable, 0, c);
        row << GridCell(resultTable, resultRow, c);
    }
    const QString title = baseTitle + kLineEnd + head.join(QLatin1Char('\t')) + kLineEnd +
                          row.join(QLatin1Char('\t'));
    // The title has three lines: the base title, the result header and the chosen result row. All
    // rows and columns of the info table are copied. An info table without data shows the no-data
    // message, while a result table without data returns false silently.
    return CopyGridToClipboard(title, infoTable, 1, infoTable.columnCount(),
                               GridLastRow(infoTable));
}

} // namespace quorvel
