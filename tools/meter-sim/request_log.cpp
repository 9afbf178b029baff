/*
 * Writes each request as uppercase hex bytes separated by spaces, followed by its note: bytes 01
 * AB with note "time x" give "01 AB time x".
 */
#include "request_log.h"

#include <cstdio>

namespace quorvel::metersim {

std::string RequestLogLine(std::span<const std::uint8_t> request, const std::string& note) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string line;
    line.reserve(request.size() * 3 + note.size() + 1);
    for (std::size_t i = 0; i < request.size(); ++i) {
        if (i) line += ' ';
        line += kHex[request[i] >> 4];
        line += kHex[request[i] & 0x0F];
    }
    if (!note.empty()) line += ' ' + note;
    return line;
}

// The file is opened and closed for each line; if it cannot be opened, the line is dropped.
void AppendRequestLog(const std::string& path, const std::string& line) {
    std::FILE* file = std::fopen(path.c_str(), "ab");
    if (!file) return;
    const std::string text = line + "\n";
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
}

} // namespace quorvel::metersim
