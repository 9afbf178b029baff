#pragma once
// The result tables as the window shows them, for the command line: cell
// texts per row (the comparisons the tables sort by are in
// store/result_order.h).

#include "store/project.h"
#include "store/result_header.h"
#include "store/result_order.h"

#include <array>
#include <string>
#include <vector>

namespace quorvel {

struct TableRow {
    int Row = 0; // 1-based, archive order
    std::string RecordFileName;
    RowCells Cells;
    std::string Comment; // decoded, line breaks as CR LF
};

// The six cell texts of a result in language lang.
RowCells CellTexts(ResultKind kind, const ResultHeader& h, Lang lang);
// The six column titles of the kind's table.
RowCells ColumnTitles(ResultKind kind, Lang lang);
// Every row of the kind's table with its comment.
std::vector<TableRow> ReadTableRows(const ProjectStore& store, ResultKind kind, Lang lang);

} // namespace quorvel
