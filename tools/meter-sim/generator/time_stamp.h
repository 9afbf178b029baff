#pragma once
// Date and time of a generated record, in the byte layouts the meter uses.

#include <array>
#include <cstdint>

namespace quorvel::metersim {

struct TimeStamp {
    unsigned year = 2000; // full year
    unsigned month = 1, day = 1, hour = 0, minute = 0, second = 0;

    // From seconds since 1970-01-01 00:00:00 (the meter keeps local time; the
    // generator treats it as a plain calendar count).
    static TimeStamp FromSeconds(std::int64_t seconds);

    // Seconds, minutes, hours, day, month, year within the century: the
    // cell-date replies and the time stamp of a stored header.
    std::array<std::uint8_t, 6> CellDateBytes() const;
};

} // namespace quorvel::metersim
