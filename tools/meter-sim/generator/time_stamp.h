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

    // The head that vibration and decrement records share in their part 1:
    // day, month, year code (year within the century + 48), the record number
    // at 5, hours, minutes, seconds and the object index at 10.
    void WriteRecordHead(std::uint8_t* part1, std::uint16_t number, unsigned object) const;
};

} // namespace quorvel::metersim
