#pragma once
// The USB exchange log: one time-stamped line per transport step, appended to
// "LogUSB.log" in the data folder. Written by the device worker and, rarely,
// by the interface thread; a line is always written whole.

#include "device/local_time.h"

#include <functional>
#include <mutex>
#include <string>

namespace quorvel {

inline constexpr const char* kUsbLogFileName = "LogUSB.log";

class UsbLog {
public:
    using TimeSource = std::function<LocalDateTime()>;

    UsbLog();

    // The log file is dataFolder + "LogUSB.log".
    void SetDataFolder(const std::string& dataFolder);
    void SetFilePath(const std::string& path);
    std::string FilePath() const;
    // Replaces the wall clock (tests of the day change).
    void SetTimeSource(TimeSource now);

    // logUsbSetting is the value of the settings key "LogUSB" in section
    // "Debug". The log is on exactly when it begins with an upper-case 'Y';
    // then a date separator is appended to the file. The value is kept for
    // the separators of later days.
    void LogBegin(const std::string& logUsbSetting);
    // Appends "hh:mm:ss.zzz " + text + CR LF; does nothing while the log is off.
    // The first line of a new calendar day is preceded by a date separator.
    void LogUSBWrite(const std::string& text);

    bool Enabled() const;

    // Line text without the time stamp: outer CR/LF removed, inner ones blanked.
    static std::string CleanText(const std::string& text);
    static std::string FormatLine(const LocalDateTime& t, const std::string& text);
    static std::string DateSeparator(const LocalDateTime& t);

private:
    void BeginLocked(const LocalDateTime& now);
    void AppendLocked(const std::string& bytes) const;

    mutable std::mutex mutex_;
    std::string path_;
    std::string setting_ = "N";
    bool enabled_ = false;
    int lastDayKey_ = 0; // 0 until the first line of the process
    TimeSource now_;
};

} // namespace quorvel
