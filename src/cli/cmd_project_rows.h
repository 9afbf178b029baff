#pragma once
// The result tables as the window shows them, for the command line: cell
// texts per row and the comparisons the tables sort by.

#include "store/project.h"
#include "store/result_header.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

using RowCells = std::array<std::string, 6>;

struct TableRow {
    int Row = 0; // 1-based, archive order
    std::string RecordFileName;
    RowCells Cells;
    std::string Comment; // decoded, line breaks as CR LF
};

// The six cell texts of a result in language lang (0 Russian, 1 English).
RowCells CellTexts(int kind, const ResultHeader& h, int lang);
// The six column titles of the kind's table.
RowCells ColumnTitles(int kind, int lang);
// Every row of the kind's table with its comment.
std::vector<TableRow> ReadTableRows(const ProjectStore& store, int kind, int lang);

// Column used when the sort has no column: the composite date-time-number key.
inline constexpr int kCompositeKeyColumn = -1;

// 1 when the current row's value is smaller than the later row's, 2 when it
// is larger, 0 when equal or a value is not a number where one is expected.
int CompareRows(int kind, int column, const RowCells& current, const RowCells& later);

// Exchange sort of rows first … last: the result order[a] is the old index of
// the row that ends up at a (rows outside the range keep their place).
std::vector<int> SortOrder(int kind, int column, bool descending, std::vector<RowCells> rows,
                           int first, int last);

} // namespace quorvel
