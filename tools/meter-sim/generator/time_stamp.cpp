/*
 * Converts a count of seconds into calendar fields and lays those fields out in the byte orders of
 * the meter's records. Days are found with floor, so negative counts still give a valid time of
 * day; for example, 90061 gives 1970-01-02 01:01:01.
 */
#include "time_stamp.h"

#include "wire_format.h"

#include <chrono>

namespace quorvel::metersim {

TimeStamp TimeStamp::FromSeconds(std::int64_t seconds) {
    using namespace std::chrono;
    const sys_seconds t{std::chrono::seconds(seconds)};
    const auto day = floor<days>(t);
    const year_month_day ymd{day};
    const hh_mm_ss hms{t - day};
    TimeStamp s;
    s.year = unsigned(int(ymd.year()));
    s.month = unsigned(ymd.month());
    s.day = unsigned(ymd.day());
    s.hour = unsigned(hms.hours().count());
    s.minute = unsigned(hms.minutes().count());
    s.second = unsigned(hms.seconds().count());
    return s;
}

// Only the year within the century is kept, so 2024 gives 24.
std::array<std::uint8_t, 6> TimeStamp::CellDateBytes() const {
    return {std::uint8_t(second), std::uint8_t(minute), std::uint8_t(hour),
            std::uint8_t(day),    std::uint8_t(month),  std::uint8_t(year % 100)};
}

// Bytes 3 and 4 of part1 are not written here. The year code adds 48, so 2024 is stored as 72.
void TimeStamp::WriteRecordHead(std::uint8_t* part1, std::uint16_t number, unsigned object) const {
    part1[0] = std::uint8_t(day);
    part1[1] = std::uint8_t(month);
    part1[2] = std::uint8_t(year % 100 + 48);
    PutU16(&part1[5], number);
    part1[7] = std::uint8_t(hour);
    part1[8] = std::uint8_t(minute);
    part1[9] = std::uint8_t(second);
    part1[10] = std::uint8_t(object);
}

} // namespace quorvel::metersim
