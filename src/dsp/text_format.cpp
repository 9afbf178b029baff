/*
 * Chooses number-format patterns and builds short interface texts. ValueFormat takes the first
 * magnitude threshold a value reaches in a descending table. FreqFormatForStep needs an exact
 * match of the step. The elapsed-time and record-count texts take the language as an argument or
 * from the current interface setting.
 */
#include "dsp/text_format.h"

#include "core/messages.h"
#include "dsp/number_format.h"

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace {

struct Threshold {
    float atLeast;
    const char* pattern;
};

// The tables run from the largest threshold down and the first one reached wins. With d3, x =
// -0.05 has magnitude 0.05, which first reaches 0.01 and so gives "0.0000". A NaN reaches no
// threshold and gets `below`.
std::string PickByMagnitude(float x, const Threshold* table, int size, const char* below) {
    const float a = std::fabs(x);
    for (int i = 0; i < size; ++i)
        if (a >= table[i].atLeast) return table[i].pattern;
    return below;
}

std::string Remove(const std::string& text, char c) {
    std::string out = text;
    out.erase(std::remove(out.begin(), out.end(), c), out.end());
    return out;
}

} // namespace

std::string ValueFormat(int digits, float x) {
    static const Threshold d3[] = {{100.0f, "# ### ###"}, {10.0f, "0.0"},    {1.0f, "0.00"},
                                   {0.1f, "0.000"},       {0.01f, "0.0000"}, {0.001f, "0.000 00"}};
    static const Threshold d4[] = {{1000.0f, "# ### ###"}, {100.0f, "0.0"},  {10.0f, "0.00"},
                                   {1.0f, "0.000"},        {0.1f, "0.0000"}, {0.01f, "0.000 00"}};
    static const Threshold d5[] = {{10000.0f, "# ### ###"}, {1000.0f, "0.0"}, {100.0f, "0.00"},
                                   {10.0f, "0.000"},        {1.0f, "0.0000"}, {0.1f, "0.000 00"}};
    static const Threshold d6[] = {{100000.0f, "# ### ###"}, {10000.0f, "0.0"}, {1000.0f, "0.00"},
                                   {100.0f, "0.000"},        {10.0f, "0.0000"}, {1.0f, "0.000 00"}};
    switch (digits) {
    case 3:
        return PickByMagnitude(x, d3, 6, "0.000 000");
    case 4:
        return PickByMagnitude(x, d4, 6, "0.000 000");
    case 5:
        return PickByMagnitude(x, d5, 6, "0.000 000");
    case 6:
        return PickByMagnitude(x, d6, 6, "0.000 000");
    default:
        return "0.#";
    }
}

std::string FreqFormatForStep(float step) {
    // Any step below 0.01 gets four decimals before the table is consulted.
    if (step < 0.01f) return "0.0000";
    static const Threshold exact[] = {
        {0.01f, "0.00"}, {0.1f, "0.0"},       {0.125f, "0.000"}, {0.15625f, "0.0000"},
        {0.25f, "0.00"}, {0.3125f, "0.0000"}, {0.5f, "0.0"},     {0.625f, "0.000"},
        {1.25f, "0.00"}, {2.5f, "0.0"},       {3.125f, "0.000"}, {5.0f, "0"},
        {6.25f, "0.00"}, {12.5f, "0.0"},      {25.0f, "0"},      {50.0f, "0"}};
    // Only the listed steps match exactly; any other, such as 1.2, falls through to four decimals.
    for (const auto& e : exact)
        if (step == e.atLeast) return e.pattern;
    return "0.0000";
}

std::string IntegerFormat(std::int64_t n) {
    // Negative counts also take the plain pattern.
    if (n < 1000) return "0";
    if (n < 1000000) return "# ##0";
    if (n < 1000000000) return "# ### ##0";
    if (n < 1000000000000LL) return "# ### ### ##0";
    return "# ### ### ### ##0";
}

std::string WithOneMoreDecimal(const std::string& pattern) {
    // Adds a digit after an existing point, or a point and a digit: "0.00" becomes "0.000" and "0"
    // becomes "0.0".
    return pattern.find('.') != std::string::npos ? pattern + "0" : pattern + ".0";
}

std::string ElapsedText(std::int64_t seconds, Lang lang) {
    if (seconds < 0) seconds = 0; // a clock step backwards shows as no time
    // 90061 s gives 1 day and 3661 s left over, which is 1:01:01 and so shows as "1 " plus the
    // days word plus "1:01:01"; hours are not zero-padded.
    const std::int64_t days = seconds / 86400;
    const std::int64_t rest = seconds % 86400;
    const std::int64_t h = rest / 3600, m = rest % 3600 / 60, s = rest % 60;
    const std::string hms =
        FormatInteger(h, "0") + ":" + FormatInteger(m, "00") + ":" + FormatInteger(s, "00");
    if (days > 0) return FormatInteger(days, "0 ") + MsgIn(msg::Days, lang) + hms;
    if (h > 0) return hms;
    // Under an hour, minutes show with two digits: 65 s becomes "01:05"; under a minute, 5 s
    // becomes "5 sec".
    if (m > 0) return FormatInteger(m, "00") + ":" + FormatInteger(s, "00");
    return FormatInteger(s, "0") + " " + MsgIn(msg::Sec, lang);
}

std::string ElapsedText(std::int64_t seconds) {
    return ElapsedText(seconds, LanguageFlag());
}

std::string RecordCountText(std::int64_t n, Lang lang) {
    const std::string number = std::to_string(n);
    if (lang != Lang::Russian) return number + " records";
    // Russian plural choice uses the absolute value: 21 and 1 take the singular, 3 and 42 take the
    // paucal form, and 12, 15 and 100 take the genitive plural, since 5..20 are covered by the
    // teen test.
    const std::int64_t mod100 = std::llabs(n) % 100, mod10 = std::llabs(n) % 10;
    const bool teen = mod100 >= 5 && mod100 <= 20;
    if (!teen && mod10 == 1) return number + " запись";
    if (!teen && mod10 >= 2 && mod10 <= 4) return number + " записи";
    return number + " записей";
}

std::string RecordCountText(std::int64_t n) {
    return RecordCountText(n, LanguageFlag());
}

std::string StripAmpersands(const std::string& text) {
    return Remove(text, '&');
}
std::string RemoveSpaces(const std::string& text) {
    return Remove(text, ' ');
}

} // namespace quorvel
