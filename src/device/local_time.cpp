/*
 * Reads the system clock once and splits it into local calendar fields plus the millisecond within
 * the second. DeviceClock sleeps on the calling thread, and one process-wide DeviceClock serves
 * callers that supply no clock of their own.
 */
#include "device/local_time.h"

#include <chrono>
#include <ctime>
#include <thread>

namespace quorvel {

LocalDateTime CurrentLocalTime() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    // This is the millisecond within the current second, so 1712345678123 ms since the epoch gives
    // 123. The remainder is negative for times before the epoch, which the correction further down
    // handles.
    const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm parts{};
    // localtime_r fills the caller's struct rather than shared static storage.
    localtime_r(&seconds, &parts);
    LocalDateTime t;
    t.Year = parts.tm_year + 1900;
    t.Month = parts.tm_mon + 1;
    t.Day = parts.tm_mday;
    t.Hour = parts.tm_hour;
    t.Minute = parts.tm_min;
    t.Second = parts.tm_sec;
    t.Millisecond = static_cast<int>(ms < 0 ? ms + 1000 : ms);
    return t;
}

void DeviceClock::SleepMs(int milliseconds) {
    // Zero or negative durations return at once.
    if (milliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

DeviceClock& SystemDeviceClock() {
    // The function-local static is built on first use and then shared by every caller.
    static DeviceClock clock;
    return clock;
}

} // namespace quorvel
