#pragma once
// The caption of a window drawn from a stored result: its time stamp and
// object name.

#include <array>
#include <cstdint>
#include <string>

namespace quorvel {

// "dd.mm.yy, hh:mm:ss. Object: " + objectName, from the six time-stamp bytes
// of a result (seconds, minutes, hours, day, month, year - 2000). Hours,
// minutes and seconds are added to the date, so 24:00:00 is the next day's
// midnight. An impossible date is reported as "exception in
// CreateChartTitle()" and gives an empty text.
std::string CreateChartTitle(const std::array<std::uint8_t, 6>& dateTime,
                             const std::string& objectName);

} // namespace quorvel
