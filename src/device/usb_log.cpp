/*
 * Appends time-stamped lines to a log file under one mutex. Each public method locks, and the
 * *Locked helpers expect the lock to be held already. LogBegin stores the setting and decides
 * whether logging is on. LogUSBWrite writes lines and re-runs that decision, with a date
 * separator, when the calendar day changes. The clock is injectable so the day change can be
 * tested.
 */
#include "device/usb_log.h"

#include <cstdio>

namespace quorvel {

UsbLog::UsbLog() : now_(CurrentLocalTime) {}

void UsbLog::SetDataFolder(const std::string& dataFolder) {
    std::string path = dataFolder;
    // A slash is added only to a non-empty folder, so an empty folder gives the bare file name,
    // relative to the working directory.
    if (!path.empty() && path.back() != '/') path += '/';
    SetFilePath(path + kUsbLogFileName);
}

void UsbLog::SetFilePath(const std::string& path) {
    std::lock_guard lock(mutex_);
    path_ = path;
}

std::string UsbLog::FilePath() const {
    std::lock_guard lock(mutex_);
    return path_;
}

void UsbLog::SetTimeSource(TimeSource now) {
    std::lock_guard lock(mutex_);
    // A null source restores the wall clock, so now_ is never empty when called.
    now_ = now ? std::move(now) : TimeSource(CurrentLocalTime);
}

bool UsbLog::Enabled() const {
    std::lock_guard lock(mutex_);
    return enabled_;
}

void UsbLog::LogBegin(const std::string& logUsbSetting) {
    std::lock_guard lock(mutex_);
    setting_ = logUsbSetting;
    BeginLocked(now_());
}

void UsbLog::BeginLocked(const LocalDateTime& now) {
    // Only an upper-case 'Y' at the start enables logging. An empty setting, "y" and "N" all
    // disable it.
    enabled_ = !setting_.empty() && setting_[0] == 'Y';
    if (!enabled_) return;
    AppendLocked(DateSeparator(now));
}

void UsbLog::LogUSBWrite(const std::string& text) {
    std::lock_guard lock(mutex_);
    if (!enabled_) return;
    const LocalDateTime now = now_();
    // The first line of the process only records the day, because LogBegin already wrote that
    // day's separator.
    if (lastDayKey_ == 0) lastDayKey_ = now.DayKey();
    if (now.DayKey() != lastDayKey_) {
        lastDayKey_ = now.DayKey();
        // On a new day the stored setting is re-evaluated and a fresh separator is written before
        // the line.
        BeginLocked(now);
        if (!enabled_) return;
    }
    AppendLocked(FormatLine(now, text));
}

void UsbLog::AppendLocked(const std::string& bytes) const {
    // With no path set, the text is dropped silently.
    if (path_.empty()) return;
    // Opened and closed for every line so that the file is complete at any
    // moment; a file that cannot be opened drops the line.
    std::FILE* f = std::fopen(path_.c_str(), "ab");
    if (!f) return;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// Example: "\r\nA\nB\r\n" is trimmed to "A\nB", then blanked to "A B", so each entry stays on one
// line.
std::string UsbLog::CleanText(const std::string& text) {
    auto isBreak = [](char c) { return c == '\r' || c == '\n'; };
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isBreak(text[begin]))
        ++begin;
    while (end > begin && isBreak(text[end - 1]))
        --end;
    std::string out = text.substr(begin, end - begin);
    for (char& c : out) {
        if (isBreak(c)) c = ' ';
    }
    return out;
}

std::string UsbLog::FormatLine(const LocalDateTime& t, const std::string& text) {
    char stamp[64];
    // Example: 9:05:03 and 7 ms gives "09:05:03.007 ".
    std::snprintf(stamp, sizeof stamp, "%02d:%02d:%02d.%03d ", t.Hour, t.Minute, t.Second,
                  t.Millisecond);
    return stamp + CleanText(text) + "\r\n";
}

std::string UsbLog::DateSeparator(const LocalDateTime& t) {
    char date[64];
    std::snprintf(date, sizeof date, "%02d.%02d.%04d", t.Day, t.Month, t.Year);
    return std::string("\r\n========== ") + date + " ==========\r\n";
}

} // namespace quorvel
