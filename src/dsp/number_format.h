#pragma once
// Numbers formatted with picture patterns such as "0.000 00", "# ### ###" or
// "0.#": "0" is a digit always shown, "#" a digit shown only when
// significant, the first "." the decimal point; every other character, a
// space included, is copied as it stands. Values round half away from zero.
// Integer digits beyond the pattern's placeholders are all shown.

#include <cstdint>
#include <string>
#include <string_view>

namespace quorvel {

// Not-a-number and infinities come out as "NAN", "INF" and "-INF".
std::string FormatNumber(double value, std::string_view pattern);
// The same texts by a plainer and slower way (through printf); kept as the
// reference the fast path is checked against.
std::string FormatNumberSlow(double value, std::string_view pattern);
// Exact for every 64-bit integer.
std::string FormatInteger(std::int64_t value, std::string_view pattern);

} // namespace quorvel
