#include "fault_settings.h"

#include <algorithm>
#include <cctype>
#include <sstream>
#include <vector>

namespace quorvel::metersim {
namespace {

std::string Trim(const std::string& s) {
    auto begin = s.find_first_not_of(" \t\r\n");
    if (begin == std::string::npos) return {};
    auto end = s.find_last_not_of(" \t\r\n");
    return s.substr(begin, end - begin + 1);
}

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

std::optional<bool> ParseBool(const std::string& value) {
    const std::string v = Lower(value);
    if (v == "1" || v == "yes" || v == "y" || v == "true" || v == "on") return true;
    if (v == "0" || v == "no" || v == "n" || v == "false" || v == "off") return false;
    return std::nullopt;
}

std::optional<std::uint64_t> ParseCount(const std::string& value) {
    auto n = ParseInteger(value);
    if (!n || *n < 0) return std::nullopt;
    return std::uint64_t(*n);
}

std::optional<std::uint8_t> ParseByte(const std::string& value) {
    auto n = ParseInteger(value);
    if (!n || *n < 0 || *n > 255) return std::nullopt;
    return std::uint8_t(*n);
}

// "0x15", "0x15 2", "21, 2": the command and an optional part.
void ParseShortReply(const std::string& value, FaultSettings& out) {
    std::string spaced = value;
    std::replace(spaced.begin(), spaced.end(), ',', ' ');
    std::istringstream words(spaced);
    std::vector<std::string> tokens;
    for (std::string w; words >> w;)
        tokens.push_back(w);
    if (tokens.empty() || tokens.size() > 2) return;
    auto code = ParseByte(tokens[0]);
    if (!code) return;
    std::optional<std::uint32_t> part;
    if (tokens.size() == 2) {
        auto p = ParseCount(tokens[1]);
        if (!p || *p > 0xFFFFFFFFu) return;
        part = std::uint32_t(*p);
    }
    out.short_reply_command = code;
    out.short_reply_part = part;
}

void ApplyKey(const std::string& key, const std::string& value, FaultSettings& out) {
    if (key == "flash_changed") {
        if (auto v = ParseByte(value)) out.flash_changed = *v;
    } else if (key == "flash_changed_after_records") {
        if (auto v = ParseCount(value); v && *v <= 0xFFFFFFFFu)
            out.flash_changed_after_records = std::uint32_t(*v);
    } else if (key == "short_reply") {
        ParseShortReply(value, out);
    } else if (key == "short_reply_length") {
        if (auto v = ParseCount(value)) out.short_reply_length = *v;
    } else if (key == "fail_write_at") {
        if (auto v = ParseCount(value); v && *v > 0) out.fail_write_at = *v;
    } else if (key == "fail_read_at") {
        if (auto v = ParseCount(value); v && *v > 0) out.fail_read_at = *v;
    } else if (key == "fail_code") {
        if (auto v = ParseInteger(value); v && *v < 0 && *v >= -1000000) out.fail_code = int(*v);
    } else if (key == "unplug_after_transfers") {
        if (auto v = ParseCount(value)) out.unplug_after_transfers = *v;
    } else if (key == "clock_no_reply") {
        if (auto v = ParseBool(value)) out.clock_no_reply = *v;
    } else if (key == "clock_reply") {
        if (auto v = ParseByte(value)) out.clock_reply = *v;
    } else if (key == "bytes_per_second") {
        if (auto v = ParseCount(value)) out.bytes_per_second = *v;
    }
}

} // namespace

std::optional<std::int64_t> ParseInteger(const std::string& text) {
    std::string s = Trim(text);
    bool negative = false;
    if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
        negative = s[0] == '-';
        s.erase(0, 1);
    }
    int base = 10;
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        base = 16;
        s.erase(0, 2);
    }
    if (s.empty() || s.size() > 18) return std::nullopt;
    std::int64_t value = 0;
    for (char c : s) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && std::isxdigit(static_cast<unsigned char>(c)))
            digit = std::tolower(static_cast<unsigned char>(c)) - 'a' + 10;
        else
            return std::nullopt;
        value = value * base + digit;
    }
    return negative ? -value : value;
}

FaultSettings ParseFaultSettings(const std::string& ini_text) {
    FaultSettings out;
    std::istringstream lines(ini_text);
    bool in_faults = false;
    for (std::string line; std::getline(lines, line);) {
        line = Trim(line);
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        if (line.front() == '[') {
            auto close = line.find(']');
            in_faults =
                close != std::string::npos && Lower(Trim(line.substr(1, close - 1))) == "faults";
            continue;
        }
        if (!in_faults) continue;
        auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string value = Trim(line.substr(eq + 1));
        // Trailing comments after the value.
        if (auto c = value.find_first_of(";#"); c != std::string::npos)
            value = Trim(value.substr(0, c));
        ApplyKey(Lower(Trim(line.substr(0, eq))), value, out);
    }
    return out;
}

} // namespace quorvel::metersim
