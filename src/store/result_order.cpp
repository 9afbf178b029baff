/*
 * Compares two table rows by one column, using the rule that the column's kind and position call
 * for, and runs an exchange sort that returns the resulting permutation of row indices.
 * CompareRows picks integer, real, text, date-time or composite-key comparison through
 * ComparisonOf. SortOrder calls it for each pair in the range and swaps when the answer is the
 * code that its direction rejects. Text comparisons convert UTF-8 to UTF-16 code units first.
 * Dates are read by character positions of DD.MM.20YY.
 */
#include "store/result_order.h"

#include "store/result_header.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>
#include <utility>

namespace quorvel {

namespace {

enum class Comparison { Integer, Real, Text, DateTime, CompositeKey };

Comparison ComparisonOf(ResultKind kind, int column) {
    // Any column outside 0–5, including kCompositeKeyColumn, sorts by the composite key.
    if (column < 0 || column > 5) return Comparison::CompositeKey;
    if (kind == ResultKind::Reg) {
        // Reg rows: date and time, two texts, an integer and a text.
        static constexpr Comparison reg[6] = {Comparison::DateTime, Comparison::DateTime,
                                              Comparison::Text,     Comparison::Text,
                                              Comparison::Integer,  Comparison::Text};
        return reg[column];
    }
    // Meas and Decr rows: number, date, time, a text, an integer and a real.
    static constexpr Comparison measDecr[6] = {Comparison::Integer,  Comparison::DateTime,
                                               Comparison::DateTime, Comparison::Text,
                                               Comparison::Integer,  Comparison::Real};
    return measDecr[column];
}

// UTF-16 code units of a UTF-8 text, so texts order as the window orders them.
std::u16string Utf16Of(std::string_view s) {
    std::u16string out;
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        // A byte that does not start a complete sequence of the lengths checked becomes U+FFFD and
        // advances one byte.
        char32_t cp = 0xFFFD;
        std::size_t len = 1;
        if (c < 0x80) {
            cp = c;
        } else if ((c >> 5) == 0x6 && i + 1 < s.size()) {
            cp = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(s[i + 1]) & 0x3Fu);
            len = 2;
        } else if ((c >> 4) == 0xE && i + 2 < s.size()) {
            cp = ((c & 0x0Fu) << 12) | ((static_cast<unsigned char>(s[i + 1]) & 0x3Fu) << 6) |
                 (static_cast<unsigned char>(s[i + 2]) & 0x3Fu);
            len = 3;
        } else if ((c >> 3) == 0x1E && i + 3 < s.size()) {
            cp = ((c & 0x07u) << 18) | ((static_cast<unsigned char>(s[i + 1]) & 0x3Fu) << 12) |
                 ((static_cast<unsigned char>(s[i + 2]) & 0x3Fu) << 6) |
                 (static_cast<unsigned char>(s[i + 3]) & 0x3Fu);
            len = 4;
        }
        // Code points above the 16-bit range become a surrogate pair: U+1F600 gives D83D DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        i += len;
    }
    return out;
}

int CompareTexts(std::string_view a, std::string_view b) {
    const std::u16string ua = Utf16Of(a), ub = Utf16Of(b);
    // Returns 1 when a orders first and 2 when b does, the codes CompareRows promises.
    if (ua < ub) return 1;
    if (ub < ua) return 2;
    return 0;
}

template <typename T> bool ParseWhole(std::string_view text, T& value) {
    // from_chars rejects a leading '+', so it is dropped here. The whole text must parse, so ""
    // and "12a" fail.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return !text.empty() && ec == std::errc() && ptr == end;
}

template <typename T> int CompareNumbers(std::string_view a, std::string_view b) {
    T x{}, y{};
    // An unparsable cell counts as equal, so SortOrder never swaps such a pair.
    if (!ParseWhole(a, x) || !ParseWhole(b, y)) return 0;
    if (x < y) return 1;
    if (x > y) return 2;
    return 0;
}

char CharAt(const std::string& s, std::size_t oneBased) {
    // A position past the end gives '\0', which orders below any character, so short dates come
    // first.
    return oneBased <= s.size() ? s[oneBased - 1] : '\0';
}

int CompareDateTime(ResultKind kind, const RowCells& a, const RowCells& b) {
    const int dateColumn = kind == ResultKind::Reg ? 0 : 1;
    const std::string& da = a[static_cast<std::size_t>(dateColumn)];
    const std::string& db = b[static_cast<std::size_t>(dateColumn)];
    // For "05.03.2024" this compares "24", then "03", then "05": year, month, day. The century
    // digits at positions 7 and 8 are skipped.
    for (std::size_t pos : {9u, 10u, 4u, 5u, 1u, 2u}) { // year, month, day of DD.MM.20YY
        const auto ca = static_cast<unsigned char>(CharAt(da, pos));
        const auto cb = static_cast<unsigned char>(CharAt(db, pos));
        if (ca < cb) return 1;
        if (ca > cb) return 2;
    }
    // When the dates are equal, the time cell in the next column decides, compared as text.
    return CompareTexts(a[static_cast<std::size_t>(dateColumn + 1)],
                        b[static_cast<std::size_t>(dateColumn + 1)]);
}

// Meas/Decr: "12", "05.03.2024", "10:15:00" give "1224030510:15:00". Reg omits the number. The
// number is compared as text, so "12" orders before "9".
std::string CompositeKey(ResultKind kind, const RowCells& r) {
    const bool reg = kind == ResultKind::Reg;
    const std::string& date = r[reg ? 0 : 1];
    const std::string& time = r[reg ? 1 : 2];
    std::string key = reg ? std::string() : r[0];
    for (std::size_t pos : {9u, 10u, 4u, 5u, 1u, 2u}) {
        // Missing date characters are left out, not padded.
        if (const char c = CharAt(date, pos)) key.push_back(c);
    }
    return key + time;
}

} // namespace

int CompareRows(ResultKind kind, int column, const RowCells& current, const RowCells& later) {
    const auto c = static_cast<std::size_t>(column);
    switch (ComparisonOf(kind, column)) {
    case Comparison::Integer:
        return CompareNumbers<long long>(current[c], later[c]);
    case Comparison::Real:
        return CompareNumbers<double>(current[c], later[c]);
    case Comparison::Text:
        return CompareTexts(current[c], later[c]);
    case Comparison::DateTime:
        return CompareDateTime(kind, current, later);
    case Comparison::CompositeKey:
        return CompareTexts(CompositeKey(kind, current), CompositeKey(kind, later));
    }
    return 0;
}

std::vector<int> SortOrder(ResultKind kind, int column, bool descending, std::vector<RowCells> rows,
                           int first, int last, const SortProgressFn& onPass) {
    std::vector<int> order(rows.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<int>(i);
    // A range reaching past the rows sorts only the rows that exist.
    first = std::max(first, 0);
    // Example: rows 0…9 with first −3 and last 20 sort rows 0…9. An empty range runs no pass.
    last = std::min(last, static_cast<int>(rows.size()) - 1);
    // Descending swaps when the current row is smaller, which is code 1. Ascending swaps when it
    // is larger, which is code 2.
    const int swapCode = descending ? 1 : 2;
    for (int i = first; i < last; ++i) {
        if (onPass) {
            // With first 0 and last 4 the passes report 0, 25, 50 and 75.
            onPass(static_cast<int>(std::lround(100.0 * (i - first) / (last - first))));
        }
        for (int m = i + 1; m <= last; ++m) {
            const auto ui = static_cast<std::size_t>(i), um = static_cast<std::size_t>(m);
            // After pass i, position i holds the extreme row of i…last. Swapping order in step
            // with rows records each row's old index. rows is a copy, so the caller's rows stay as
            // they were.
            if (CompareRows(kind, column, rows[ui], rows[um]) == swapCode) {
                std::swap(rows[ui], rows[um]);
                std::swap(order[ui], order[um]);
            }
        }
    }
    return order;
}

} // namespace quorvel
