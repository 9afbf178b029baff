/*
 * Formats a chart title "dd.mm.yy, hh:mm:ss. " followed by the object prefix and the name, from
 * six packed bytes in seconds-to-year order. The date is validated first: an impossible date is
 * reported and gives an empty title. The time fields are added as durations, so values out of
 * range roll over into the next day.
 */
#include "dsp/chart_title.h"

#include "core/messages.h"
#include "core/user_prompt.h"

#include <chrono>
#include <cstdio>

namespace quorvel {

namespace {

std::string TwoDigits(long long v) {
    char text[24];
    std::snprintf(text, sizeof text, "%02lld", v);
    return text;
}

} // namespace

std::string CreateChartTitle(const std::array<std::uint8_t, 6>& dateTime,
                             const std::string& objectName) {
    using namespace std::chrono;
    // Index 5 is years after 2000, 4 the month, 3 the day, 2 hours, 1 minutes and 0 seconds.
    const year_month_day date{year(2000 + dateTime[5]), month(dateTime[4]), day(dateTime[3])};
    // Example: month 13, or day 30 in February, fails here.
    if (!date.ok()) {
        ReportException("", "CreateChartTitle");
        return {};
    }
    // The time fields are not range-checked. Hour 24 on 31.12.23 becomes 01.01.24 00:00.
    const auto stamp =
        sys_days(date) + hours(dateTime[2]) + minutes(dateTime[1]) + seconds(dateTime[0]);
    const year_month_day shown{floor<days>(stamp)};
    const hh_mm_ss<seconds> time{stamp - floor<days>(stamp)};
    return TwoDigits(static_cast<unsigned>(shown.day())) + "." +
           TwoDigits(static_cast<unsigned>(shown.month())) + "." +
           TwoDigits(static_cast<int>(shown.year()) % 100) + ", " +
           TwoDigits(time.hours().count()) + ":" + TwoDigits(time.minutes().count()) + ":" +
           TwoDigits(time.seconds().count()) + ". " + Msg(msg::ObjectPrefix) + objectName;
}

} // namespace quorvel
