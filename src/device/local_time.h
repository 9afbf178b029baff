#pragma once
// Local wall-clock time with milliseconds, and a clock that can be replaced
// in tests (the exchange log and the meter's clock command read it).

#include <cstdint>

namespace quorvel {

struct LocalDateTime {
    int Year = 2000; // full year
    int Month = 1;   // 1..12
    int Day = 1;     // 1..31
    int Hour = 0;
    int Minute = 0;
    int Second = 0;
    int Millisecond = 0;

    // A number that differs for every calendar day.
    int DayKey() const { return Year * 10000 + Month * 100 + Day; }
};

LocalDateTime CurrentLocalTime();

class DeviceClock {
public:
    virtual ~DeviceClock() = default;
    virtual LocalDateTime Now() { return CurrentLocalTime(); }
    virtual void SleepMs(int milliseconds);
};

// The clock in force when nobody supplies one.
DeviceClock& SystemDeviceClock();

} // namespace quorvel
