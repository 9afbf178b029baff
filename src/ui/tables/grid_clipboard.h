#pragma once
// Table utilities shared by the result, spectrum and information tables:
// clearing, the "has data" test and copying to the clipboard as text.
//
// Row numbers here count the fixed header row as row 0 (it lives in the
// horizontal header); data rows are 1.. and sit in item row − 1.

#include <QString>

#include <functional>

class QTableWidget;

namespace quorvel {

// Text of a cell; row 0 is the header.
QString GridCell(const QTableWidget& table, int row, int column);
// Last row number (the header row alone gives 0).
int GridLastRow(const QTableWidget& table);
// A table has data when column 1 of row 1 is not empty.
bool GridHasData(const QTableWidget& table);

// One empty data row under the header.
void ClearGrid(QTableWidget& table);
// Empties rows 1.. in columns 1.. (the row labels and the header stay).
void ClearInfoGrid(QTableWidget& table);
// No rows selected.
void ClearGridSelection(QTableWidget& table);
// Scrolls so that the current row stands in the middle of the view.
void CenterGridRow(QTableWidget& table);

// Clipboard text of rows firstRow … lastRow: the title and an empty line
// (when there is a title), the header cells each followed by a tab, then one
// line per row with its cells separated by tabs and every space removed.
// Lines end in CR LF.
QString GridClipboardText(const QString& title, const QTableWidget& table, int firstRow,
                          int columnCount, int lastRow);
// The same text from any grid: cell(row, column), row 0 being the header.
using GridCellText = std::function<QString(int row, int column)>;
QString GridClipboardText(const QString& title, const GridCellText& cell, int firstRow,
                          int columnCount, int lastRow);
// Puts that text on the clipboard. A table without data shows "No data to
// copy" instead; false then.
bool CopyGridToClipboard(const QString& title, const QTableWidget& table, int firstRow,
                         int columnCount, int lastRow);
// First and last selected row (1-based); false when nothing is selected.
bool SelectedRowRange(const QTableWidget& table, int& first, int& last);

// Copies an information table under a title naming its result: base title,
// the result table's header cells and its row `resultRow` (tab-separated).
// Nothing happens when the result table has no data (false).
bool CopyInfoGridToClipboard(const QString& baseTitle, const QTableWidget& resultTable,
                             int resultRow, const QTableWidget& infoTable);

} // namespace quorvel
