#pragma once
// The simulator's request log: one line per request frame the meter received.

#include <cstdint>
#include <span>
#include <string>

namespace quorvel::metersim {

// "15 00 00 00 00 02", followed by a blank and `note` when one is given.
std::string RequestLogLine(std::span<const std::uint8_t> request, const std::string& note);

// Appends the line and a line feed to the file; errors are ignored, the log
// must never disturb the exchange.
void AppendRequestLog(const std::string& path, const std::string& line);

} // namespace quorvel::metersim
