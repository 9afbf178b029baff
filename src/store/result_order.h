#pragma once
// How the result tables order their rows: the comparison of each column of a
// kind's table and the exchange sort that turns it into a new archive order.
// Shared by the window's sort commands and the command line.

#include "core/result_kind.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace quorvel {

// The six cell texts of one table row, UTF-8.
using RowCells = std::array<std::string, 6>;

// Column used when the sort has no column: the composite date-time-number key.
inline constexpr int kCompositeKeyColumn = -1;

// 1 when the current row's value is smaller than the later row's, 2 when it
// is larger, 0 when equal or a value is not a number where one is expected.
int CompareRows(ResultKind kind, int column, const RowCells& current, const RowCells& later);

// Called once per outer pass of SortOrder with the pass's percentage of the
// range (0 … 99), so a caller can show progress and keep its window alive.
using SortProgressFn = std::function<void(int percent)>;

// Exchange sort of rows first … last: the result order[a] is the old index of
// the row that ends up at a (rows outside the range keep their place).
std::vector<int> SortOrder(ResultKind kind, int column, bool descending, std::vector<RowCells> rows,
                           int first, int last, const SortProgressFn& onPass = {});

} // namespace quorvel
