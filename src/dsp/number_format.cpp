/*
 * Formats doubles and integers through picture patterns. SplitPattern cuts a pattern at its first
 * point and counts the fraction placeholders. A double becomes 18 significant digits, which are
 * rounded half away from zero at the pattern's last decimal and split into integer and fraction
 * digits, and Emit lays these into the pattern. FormatNumber does this on fixed buffers filled by
 * std::to_chars. It falls back to FormatNumberSlow, which works through snprintf and strings, when
 * the fraction is longer than its buffer or the conversion fails. FormatInteger needs no rounding
 * and passes all-zero fraction digits.
 */
#include "dsp/number_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace quorvel {

namespace {

bool IsPlaceholder(char c) {
    return c == '0' || c == '#';
}

// integer is the pattern before the first '.', fraction the rest (empty without a point); literal
// characters count toward neither number.
struct PatternParts {
    std::string_view integer;
    std::string_view fraction;
    int fractionPlaces = 0;  // placeholders after the point
    int fractionMinimum = 0; // digits always shown (up to the last "0")
};

PatternParts SplitPattern(std::string_view pattern) {
    PatternParts p;
    const auto dot = pattern.find('.');
    p.integer = pattern.substr(0, dot);
    if (dot != std::string_view::npos) p.fraction = pattern.substr(dot + 1);
    for (char c : p.fraction) {
        if (!IsPlaceholder(c)) continue;
        ++p.fractionPlaces;
        // fractionMinimum is the place of the last '0', so a '#' before it is still always shown:
        // the fraction "#0#" gives 3 places and a minimum of 2.
        if (c == '0') p.fractionMinimum = p.fractionPlaces;
    }
    return p;
}

// Writes the digits into the pattern. intDigits has no leading zeros (empty
// for zero); fracDigits has exactly parts.fractionPlaces digits.
std::string Emit(bool negative, std::string_view intDigits, std::string_view fracDigits,
                 const PatternParts& parts) {
    std::string out;
    out.reserve(parts.integer.size() + parts.fraction.size() + intDigits.size() + 2);
    if (negative) out += '-';

    int placeholders = 0;
    for (char c : parts.integer)
        if (IsPlaceholder(c)) ++placeholders;
    const int nd = static_cast<int>(intDigits.size());
    // Without integer placeholders every digit is written ahead of the pattern's literal text.
    if (placeholders == 0) out += intDigits;
    int p = 0;
    for (char c : parts.integer) {
        if (!IsPlaceholder(c)) {
            out += c;
            continue;
        }
        // idx right-aligns the digits to the placeholders: pattern "00" with digits "7" gives '0'
        // for idx -1, then '7'; with digits "123" the surplus "1" is written at the first
        // placeholder, then "23".
        const int idx = p - (placeholders - nd);
        if (p == 0 && nd > placeholders) out.append(intDigits.substr(0, nd - placeholders));
        if (idx >= 0)
            out += intDigits[idx];
        else if (c == '0')
            out += '0';
        ++p;
    }

    // Fraction digits are shown up to the later of fractionMinimum and the last nonzero digit:
    // "0.0##" with digits "500" shows ".5", with "520" ".52".
    int shown = parts.fractionMinimum;
    for (int q = 0; q < parts.fractionPlaces; ++q)
        if (fracDigits[q] != '0' && q + 1 > shown) shown = q + 1;
    if (shown > 0) {
        out += '.';
        int q = 0;
        for (char c : parts.fraction) {
            // Literal characters inside the fraction are copied only while digits remain to be
            // shown, so any after the last shown digit are dropped.
            if (q >= shown) break;
            if (IsPlaceholder(c))
                out += fracDigits[q++];
            else
                out += c;
        }
    }
    return out;
}

} // namespace

std::string FormatNumberSlow(double value, std::string_view pattern) {
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
    const PatternParts parts = SplitPattern(pattern);

    // 18 significant digits first, then rounding half away from zero at the
    // pattern's last decimal.
    char buf[64];
    // "%.17e" writes one digit, the point, 17 digits and the exponent; the loop below keeps only
    // the digits before 'e'.
    std::snprintf(buf, sizeof buf, "%.17e", std::fabs(value));
    std::string digits;
    for (const char* c = buf; *c && *c != 'e'; ++c)
        if (*c >= '0' && *c <= '9') digits += *c;
    // The exponent plus one is the count of integer digits: 1234.5 gives e+03 and 4, while 0.05
    // gives e-02 and -1, meaning one zero between the point and the digits.
    int intCount = std::atoi(std::strchr(buf, 'e') + 1) + 1; // digits before the point
    if (digits.find_first_not_of('0') == std::string::npos) intCount = 1;

    // kept is the count of digits up to the pattern's last decimal: 0.05 with "0.0" gives kept 0,
    // the carry below turns rounded into "1" with intCount 0, and the text is "0.1".
    const int kept = intCount + parts.fractionPlaces;
    std::string rounded;
    if (kept >= 0) {
        rounded = digits.substr(0, std::min<std::size_t>(kept, digits.size()));
        rounded.resize(kept, '0');
        if (kept < static_cast<int>(digits.size()) && digits[kept] >= '5') {
            int i = kept - 1;
            while (i >= 0 && rounded[i] == '9')
                rounded[i--] = '0';
            if (i >= 0) {
                ++rounded[i];
            } else {
                rounded.insert(rounded.begin(), '1');
                ++intCount;
            }
        }
    } else {
        // Below half a unit of the last decimal: rounds to zero.
        rounded.assign(parts.fractionPlaces, '0');
        intCount = 0;
    }

    std::string intDigits, fracDigits;
    if (intCount > 0) {
        intDigits = rounded.substr(0, intCount);
        fracDigits = rounded.substr(intCount);
    } else {
        // A negative intCount puts that many zeros ahead of the digits: 0.00123 with four places
        // gives intCount -2, kept 2 and the fraction "0012".
        fracDigits = std::string(-intCount, '0') + rounded;
        fracDigits.resize(parts.fractionPlaces, '0');
    }
    const auto firstNonZero = intDigits.find_first_not_of('0');
    intDigits = firstNonZero == std::string::npos ? "" : intDigits.substr(firstNonZero);
    // A value that rounds to zero loses its sign: -0.004 with "0.00" prints "0.00".
    const bool anyDigit =
        !intDigits.empty() || fracDigits.find_first_not_of('0') != std::string::npos;
    return Emit(value < 0 && anyDigit, intDigits, fracDigits, parts);
}

// The same steps as FormatNumberSlow on fixed buffers: the 18 significant
// digits come from std::to_chars (the digits printf gives, without its
// locale and format parsing) and no intermediate string is allocated.
std::string FormatNumber(double value, std::string_view pattern) {
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
    const PatternParts parts = SplitPattern(pattern);
    constexpr int kDigits = 18;
    constexpr int kMaxFraction = 64;
    // More than 64 places would not fit the fraction buffer.
    if (parts.fractionPlaces > kMaxFraction) return FormatNumberSlow(value, pattern);

    char sci[48];
    // Precision 17 gives the same 18 significant digits as "%.17e".
    const auto done = std::to_chars(sci, sci + sizeof sci, std::fabs(value),
                                    std::chars_format::scientific, kDigits - 1);
    if (done.ec != std::errc()) return FormatNumberSlow(value, pattern);
    // "d.ddddddddddddddddde+XX"
    char digits[kDigits];
    digits[0] = sci[0];
    std::memcpy(digits + 1, sci + 2, kDigits - 1);
    // The 18 digits and the point fill sci[0] to sci[18], so 'e' is at sci[19], followed by its
    // sign and then the exponent digits up to done.ptr.
    const char* e = sci + kDigits + 1;
    const bool negativeExponent = e[1] == '-';
    int exponent = 0;
    for (const char* c = e + 2; c < done.ptr; ++c)
        exponent = exponent * 10 + (*c - '0');
    int intCount = (negativeExponent ? -exponent : exponent) + 1;
    bool zero = true;
    for (char c : digits)
        zero = zero && c == '0';
    if (zero) intCount = 1;

    // At most 309 integer digits, a carry and the fraction.
    char rounded[400];
    int roundedLength = 0;
    const int kept = intCount + parts.fractionPlaces;
    if (kept >= 0) {
        const int take = std::min(kept, kDigits);
        std::memcpy(rounded, digits, static_cast<std::size_t>(take));
        // Places beyond the 18 known digits are zeros, as the resize does in the slow path.
        std::memset(rounded + take, '0', static_cast<std::size_t>(kept - take));
        roundedLength = kept;
        // Rounding reads only within the 18 digits; when kept is 18 or more nothing is rounded.
        if (kept < kDigits && digits[kept] >= '5') {
            int i = kept - 1;
            while (i >= 0 && rounded[i] == '9')
                rounded[i--] = '0';
            if (i >= 0) {
                ++rounded[i];
            } else {
                // An all-nines prefix gains a leading 1: 9.96 with "0.0" keeps "99", the carry
                // gives "100", intCount becomes 2 and the text "10.0".
                std::memmove(rounded + 1, rounded, static_cast<std::size_t>(roundedLength));
                rounded[0] = '1';
                ++roundedLength;
                ++intCount;
            }
        }
    } else {
        std::memset(rounded, '0', static_cast<std::size_t>(parts.fractionPlaces));
        roundedLength = parts.fractionPlaces;
        intCount = 0;
    }

    std::string_view intDigits;
    char fraction[kMaxFraction];
    int fractionLength = parts.fractionPlaces;
    if (intCount > 0) {
        intDigits = std::string_view(rounded, static_cast<std::size_t>(intCount));
        // Because kept is intCount plus fractionPlaces, exactly fractionPlaces digits remain here,
        // after a carry too.
        std::memcpy(fraction, rounded + intCount,
                    static_cast<std::size_t>(roundedLength - intCount));
        fractionLength = roundedLength - intCount;
    } else {
        // Leading zeros, then the rounded digits, cut or padded to the places.
        int n = 0;
        // The n < fractionPlaces bounds keep the fixed buffer in range however negative intCount
        // is.
        for (int z = 0; z < -intCount && n < parts.fractionPlaces; ++z)
            fraction[n++] = '0';
        for (int i = 0; i < roundedLength && n < parts.fractionPlaces; ++i)
            fraction[n++] = rounded[i];
        while (n < parts.fractionPlaces)
            fraction[n++] = '0';
    }
    const std::string_view fracDigits(fraction, static_cast<std::size_t>(fractionLength));
    // A zero integer part such as "0" becomes empty, the form Emit expects for zero.
    while (!intDigits.empty() && intDigits.front() == '0')
        intDigits.remove_prefix(1);
    bool anyDigit = !intDigits.empty();
    for (char c : fracDigits)
        anyDigit = anyDigit || c != '0';
    return Emit(value < 0 && anyDigit, intDigits, fracDigits, parts);
}

std::string FormatInteger(std::int64_t value, std::string_view pattern) {
    const PatternParts parts = SplitPattern(pattern);
    const bool negative = value < 0;
    // Magnitude as unsigned so the smallest 64-bit value is exact too.
    const std::uint64_t magnitude =
        negative ? ~static_cast<std::uint64_t>(value) + 1 : static_cast<std::uint64_t>(value);
    std::string intDigits = magnitude == 0 ? "" : std::to_string(magnitude);
    // With an all-zero fraction Emit shows only fractionMinimum places: 42 with "0.0#" gives
    // "42.0".
    return Emit(negative, intDigits, std::string(parts.fractionPlaces, '0'), parts);
}

} // namespace quorvel
