#pragma once
// The values table as a CSV file for spreadsheets: UTF-8 with a byte-order
// mark, semicolons between fields, the decimal point, CR LF line ends; a
// header line, then one line per result and channel (one line with an empty
// channel for a result without values, its reason in the last field).
// Fields holding a semicolon, a double quote or a line break are quoted.

#include "core/result_kind.h"
#include "dsp/result_summary.h"

#include <string>
#include <vector>

namespace quorvel {

// A 32-bit value with 9 significant digits and a decimal point whatever the
// locale, so it reads back as the same float; "nan", "inf" or "-inf" when
// it is not finite.
std::string SummaryFloatText(float value);

// Titles of the header line of a kind in language lang (0 Russian, 1 English).
std::vector<std::string> SummaryCsvTitles(ResultKind kind, Lang lang);

// The whole file's content, the byte-order mark first.
std::string SummaryCsvText(const ResultSummary& summary, Lang lang);

// Writes the file in one piece (a temporary file renamed into place); false
// when it cannot be written.
bool WriteSummaryCsv(const std::string& path, const ResultSummary& summary, Lang lang);

} // namespace quorvel
