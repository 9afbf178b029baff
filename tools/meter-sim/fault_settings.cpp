/*
 * Turns the text of faults.ini into a FaultSettings. ParseFaultSettings splits the text into
 * lines, follows section headers, drops comments and splits each line into key and value, then
 * hands each pair to ApplyKey. ApplyKey parses the value with the helper that fits the field and
 * leaves the field untouched when parsing fails. All numeric helpers build on ParseInteger. Fields
 * are assigned in file order, so a later line of a key overrides an earlier one.
 */
#include "fault_settings.h"

#include "wire_format.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <sstream>
#include <vector>

namespace quorvel::metersim {
namespace {

// Strips spaces, tabs, CR and LF at both ends. This also removes the CR left by getline on CRLF
// files. A string made only of these characters gives an empty result.
std::string Trim(const std::string& s) {
    auto begin = s.find_first_not_of(" \t\r\n");
    if (begin == std::string::npos) return {};
    auto end = s.find_last_not_of(" \t\r\n");
    return s.substr(begin, end - begin + 1);
}

std::string Lower(std::string s) {
    // The lambda takes unsigned char because std::tolower has undefined behaviour for negative
    // char values other than EOF.
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

// "1", "yes", "true", "on" and any other non-zero number are true; an empty
// value (a key written alone) switches the option on as well.
std::optional<bool> ParseBool(const std::string& value) {
    const std::string v = Lower(value);
    if (v.empty() || v == "yes" || v == "y" || v == "true" || v == "on") return true;
    if (v == "no" || v == "n" || v == "false" || v == "off") return false;
    // The value is already lowercased, so "0X10" reads as 16 and is true, while "0" and "0x0" are
    // false. Text such as "maybe" gives nullopt, and the field keeps its default.
    if (auto n = ParseInteger(v)) return *n != 0;
    return std::nullopt;
}

// Removes one pair of quotes around a whole value.
std::string Unquote(const std::string& value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        return Trim(value.substr(1, value.size() - 2));
    return value;
}

// True only when the code equals one of the listed Command constants. ParseCommandCode uses this
// to choose between the decimal and the hexadecimal reading of a bare number.
bool IsCommandCode(std::int64_t code) {
    static constexpr Command kCodes[] = {
        kCmdVersion,    kCmdSetObject,    kCmdMeasPart, kCmdMeasCount,    kCmdDecrCount,
        kCmdDecrPart,   kCmdRegCount,     kCmdRegDate,  kCmdRegMeta,      kCmdRegPoints,
        kCmdRegData,    kCmdObjects,      kCmdMeasDate, kCmdDecrDate,     kCmdLowFreq,
        kCmdScreenLine, kCmdFlashChanged, kCmdRegParam, kCmdRegTotalSize, kCmdSetClock};
    return std::find(std::begin(kCodes), std::end(kCodes), code) != std::end(kCodes);
}

// A command code as people write it: 0x15, 21, 15h, or the hexadecimal digits
// alone ("15", "1A") when they do not name a command read as decimal.
std::optional<std::uint8_t> ParseCommandCode(const std::string& text) {
    std::string s = Lower(text);
    // "15h" becomes "0x15". A lone "h" is left as it is and later fails to parse.
    if (s.size() > 1 && s.back() == 'h') s = "0x" + s.substr(0, s.size() - 1);
    auto code = ParseInteger(s);
    // The hexadecimal retry runs when the decimal reading fails ("1a") or names no command. For
    // example, if 15 is not a command but 0x15 is, "15" yields 0x15. A text already starting with
    // 0x turns into "0x0x..." here, which fails, so the first reading stays. A decimal value that
    // is no command and whose hex reading is none either is still kept.
    if (!code || !IsCommandCode(*code)) {
        if (auto hex = ParseInteger("0x" + s); hex && IsCommandCode(*hex)) code = hex;
    }
    // Only 0..255 fits the command byte. Negative and larger values are rejected.
    if (!code || *code < 0 || *code > 255) return std::nullopt;
    return std::uint8_t(*code);
}

std::optional<std::uint64_t> ParseCount(const std::string& value) {
    auto n = ParseInteger(value);
    // Negative numbers are rejected; zero passes.
    if (!n || *n < 0) return std::nullopt;
    return std::uint64_t(*n);
}

std::optional<std::uint8_t> ParseByte(const std::string& value) {
    auto n = ParseInteger(value);
    if (!n || *n < 0 || *n > 255) return std::nullopt;
    return std::uint8_t(*n);
}

std::optional<std::uint32_t> ParsePart(const std::string& value) {
    auto p = ParseCount(value);
    // Only values that fit 32 bits are accepted.
    if (!p || *p > 0xFFFFFFFFu) return std::nullopt;
    return std::uint32_t(*p);
}

// "0x15", "0x15 2", "21, 2", "0x15 part 2", "0x15:2": the command and an
// optional part.
void ParseShortReply(const std::string& value, FaultSettings& out) {
    // Commas, colons and slashes become spaces, so "0x15:2" and "21, 2" split into the same two
    // words as "0x15 2".
    std::string spaced = Lower(value);
    std::replace_if(
        spaced.begin(), spaced.end(), [](char c) { return c == ',' || c == ':' || c == '/'; }, ' ');
    std::istringstream words(spaced);
    std::vector<std::string> tokens;
    for (std::string w; words >> w;) {
        // The filler words "part" and "part=" are dropped, so "0x15 part 2" leaves the tokens
        // "0x15" and "2".
        if (w != "part" && w != "part=") tokens.push_back(w);
    }
    // Handles "0x15 part=2": the prefix of the second token is cut, leaving "2".
    if (tokens.size() == 2 && tokens[1].rfind("part=", 0) == 0) tokens[1].erase(0, 5);
    // More than two tokens (for example "0x15 = 2") or none leave the settings unchanged.
    if (tokens.empty() || tokens.size() > 2) return;
    auto code = ParseCommandCode(tokens[0]);
    if (!code) return;
    std::optional<std::uint32_t> part;
    if (tokens.size() == 2) {
        part = ParsePart(tokens[1]);
        if (!part) return;
    }
    // Command and part are set together only when every token parsed. A short_reply without a part
    // therefore clears a part set by an earlier short_reply_part line, while a short_reply_part
    // line after it sets the part again.
    out.short_reply_command = code;
    out.short_reply_part = part;
}

// The key arrives lowercased; the value keeps its case. Unknown keys fall through every branch and
// change nothing.
void ApplyKey(const std::string& key, const std::string& value, FaultSettings& out) {
    if (key == "flash_changed") {
        if (auto v = ParseByte(value)) out.flash_changed = *v;
    } else if (key == "flash_changed_after_records") {
        // Counts above 32 bits are ignored and leave the option unset.
        if (auto v = ParseCount(value); v && *v <= 0xFFFFFFFFu)
            out.flash_changed_after_records = std::uint32_t(*v);
    } else if (key == "short_reply") {
        ParseShortReply(value, out);
    } else if (key == "short_reply_part") {
        if (auto p = ParsePart(value)) out.short_reply_part = p;
    } else if (key == "short_reply_length") {
        if (auto v = ParseCount(value)) out.short_reply_length = *v;
    } else if (key == "fail_write_at") {
        // Zero is ignored because transfers are counted from 1.
        if (auto v = ParseCount(value); v && *v > 0) out.fail_write_at = *v;
    } else if (key == "fail_read_at") {
        if (auto v = ParseCount(value); v && *v > 0) out.fail_read_at = *v;
    } else if (key == "fail_code") {
        // Only codes from -1000000 to -1 are taken. Zero or positive values leave the default of
        // -5.
        if (auto v = ParseInteger(value); v && *v < 0 && *v >= -1000000) out.fail_code = int(*v);
    } else if (key == "unplug_after_transfers") {
        if (auto v = ParseCount(value)) out.unplug_after_transfers = *v;
    } else if (key == "clock_no_reply") {
        // Through ParseBool, a bare "clock_no_reply" line with no '=' switches the option on.
        if (auto v = ParseBool(value)) out.clock_no_reply = *v;
    } else if (key == "clock_reply") {
        if (auto v = ParseByte(value)) out.clock_reply = *v;
    } else if (key == "bytes_per_second") {
        if (auto v = ParseCount(value)) out.bytes_per_second = *v;
    }
}

} // namespace

// Accepts an optional sign, then an optional 0x/0X prefix, then digits. For example, "-0x1F" gives
// -31 and "+42" gives 42. "0x" alone is too short to count as a prefix, so it fails at the 'x'.
// Surrounding whitespace is trimmed.
std::optional<std::int64_t> ParseInteger(const std::string& text) {
    std::string s = Trim(text);
    bool negative = false;
    if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
        negative = s[0] == '-';
        s.erase(0, 1);
    }
    int base = 10;
    // The prefix is looked for after the sign, so "-0x10" is -16. A prefix before a sign, as in
    // "0x-10", fails at the '-'.
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        base = 16;
        s.erase(0, 2);
    }
    if (s.empty()) return std::nullopt;
    std::int64_t value = 0;
    for (char c : s) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && std::isxdigit(static_cast<unsigned char>(c)))
            digit = std::tolower(static_cast<unsigned char>(c)) - 'a' + 10;
        else
            return std::nullopt;
        // A number too large for 64 bits is malformed, not wrapped round.
        if (value > (INT64_MAX - digit) / base) return std::nullopt;
        value = value * base + digit;
    }
    // The magnitude is built as a positive value, so -9223372036854775808 is rejected as too large
    // rather than read as INT64_MIN.
    return negative ? -value : value;
}

FaultSettings ParseFaultSettings(const std::string& ini_text) {
    FaultSettings out;
    // Editors on Windows start UTF-8 files with a byte-order mark.
    static constexpr char kBom[] = "\xEF\xBB\xBF";
    // compare reads only the characters present, so a text shorter than three bytes simply does
    // not match.
    const bool bom = ini_text.compare(0, 3, kBom) == 0;
    std::istringstream lines(bom ? ini_text.substr(3) : ini_text);
    // Keys written before any section header count as [faults] keys: the
    // file has no other use.
    bool in_faults = true;
    for (std::string line; std::getline(lines, line);) {
        line = Trim(line);
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        // A header without ']' and any header other than "faults" (matched case-insensitively
        // after trimming, so "[ Faults ]" counts) turn key reading off until the next header.
        if (line.front() == '[') {
            auto close = line.find(']');
            in_faults =
                close != std::string::npos && Lower(Trim(line.substr(1, close - 1))) == "faults";
            continue;
        }
        if (!in_faults) continue;
        // Trailing comments after the key or value.
        if (auto c = line.find_first_of(";#"); c != std::string::npos)
            line = Trim(line.substr(0, c));
        // A key written alone (no '=') has an empty value: it switches an
        // on/off option on and is ignored by the others.
        const auto eq = line.find('=');
        // With no '=', substr(0, npos) takes the whole line as the key.
        const std::string key = Lower(Trim(line.substr(0, eq)));
        const std::string value = eq == std::string::npos ? "" : Unquote(Trim(line.substr(eq + 1)));
        ApplyKey(key, value, out);
    }
    return out;
}

} // namespace quorvel::metersim
