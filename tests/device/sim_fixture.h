/*
 * Runs the real USB loading path against the simulated meter library, with the archive folder and
 * the request log passed through environment variables that are set before the library is loaded.
 * SimFixture owns the temporary folders, the exchange log, recorders for status and observer
 * callbacks, a scripted clock, and the LibUSB and DeviceCommands objects. SetUp builds these last
 * two from the rest, and TearDown releases them in reverse order. Tests write archive files with
 * Put and Faults and run commands through cmds_. They then read what the simulator received with
 * Requests and what the exchange log holds with LogLines.
 */
#pragma once
// A simulated meter behind the real run-time loading path: an archive folder
// named by QUORVEL_SIM_DIR, the simulator's request log, the exchange log and
// recorders for everything the commands report.

#include "core/messages.h"
#include "core/status_sink.h"
#include "device/device_commands.h"
#include "device/lib_usb.h"
#include "device/usb_log.h"
#include "device_test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#ifndef QUORVEL_METER_SIM_PATH
#error "the device tests need the simulated meter library"
#endif

namespace quorvel::test {

// The path is fixed at build time; without it the #error above stops compilation.
inline constexpr const char* kSimLibrary = QUORVEL_METER_SIM_PATH;

// Keeps every status and error line. Each access takes the mutex, so Errors can be read while
// another thread is still reporting, and it returns a copy.
class RecordingStatus : public StatusSink {
public:
    void PrintStatusBarGeneral(const std::string& text) override {
        std::lock_guard lock(mutex_);
        lines_.push_back(text);
    }
    void PrintErrorToStatusBar(const std::string& text) override {
        std::lock_guard lock(mutex_);
        errors_.push_back(text);
    }
    std::vector<std::string> Errors() const {
        std::lock_guard lock(mutex_);
        return errors_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
    std::vector<std::string> errors_;
};

// Records each callback as a string, a percent or a count for tests to inspect. IsDeviceConnected
// answers with the connected field, which a test can change at any time.
class RecordingObserver : public CommandObserver {
public:
    bool connected = true;
    std::vector<std::string> statuses;
    std::vector<std::string> panels;
    std::vector<int> progress;
    std::vector<int> screenProgress;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> readTimes;
    int progressEnds = 0;
    int usbReady = 0;
    int screenReaded = 0;
    int screenStarts = 0;
    int screenEnds = 0;
    int connectionFailures = 0;
    int resets = 0;
    int yellow = 0;

    bool IsDeviceConnected() override { return connected; }
    void ShowStatus(const std::string& text) override { statuses.push_back(text); }
    void ShowStatusPanel(const std::string& text) override { panels.push_back(text); }
    void LampYellow() override { ++yellow; }
    void ProgressSet(int percent) override { progress.push_back(percent); }
    void ProgressEnd() override { ++progressEnds; }
    void ShowReadTimes(std::uint32_t reading, std::uint32_t recording) override {
        readTimes.emplace_back(reading, recording);
    }
    void ScreenProgressStart() override { ++screenStarts; }
    void ScreenProgressSet(int percent) override { screenProgress.push_back(percent); }
    void ScreenProgressEnd() override { ++screenEnds; }
    void UsbReady() override { ++usbReady; }
    void ScreenReaded() override { ++screenReaded; }
    // Counts the failure and still runs the base behaviour.
    void ConnectionFailed() override {
        ++connectionFailures;
        CommandObserver::ConnectionFailed();
    }
    void ResetRequestEvents() override { ++resets; }
};

// Returns the listed times one after the other (the last one for ever) and
// records the requested sleeps instead of sleeping.
class ScriptedClock : public DeviceClock {
public:
    std::vector<LocalDateTime> times;
    std::vector<int> sleeps;
    LocalDateTime Now() override {
        // With times {A, B}, successive calls return A, B, B, B. An empty list makes at() throw
        // std::out_of_range.
        const LocalDateTime t = times.at(std::min(next_, times.size() - 1));
        ++next_;
        return t;
    }
    void SleepMs(int ms) override { sleeps.push_back(ms); }

private:
    std::size_t next_ = 0;
};

inline LocalDateTime MakeTime(int y, int mo, int d, int h, int mi, int s, int ms) {
    LocalDateTime t;
    t.Year = y;
    t.Month = mo;
    t.Day = d;
    t.Hour = h;
    t.Minute = mi;
    t.Second = s;
    t.Millisecond = ms;
    return t;
}

class SimFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // The folders must exist before the simulator or the log touches them.
        std::filesystem::create_directories(archive_);
        std::filesystem::create_directories(data_);
        std::filesystem::create_directories(work_);
        // The environment is set before InitLibrary loads the library, so the simulator sees this
        // test's archive and request log.
        setenv("QUORVEL_SIM_DIR", archive_.c_str(), 1);
        setenv("QUORVEL_SIM_LOG", simLog_.c_str(), 1);
        SetLanguageFlag(Lang::English);
        log_.SetDataFolder(data_.string());
        // "Y" switches the exchange log on, so LogLines has content to return.
        log_.LogBegin("Y");
        // LibUSB receives pointers to log_ and status_. Both are declared before usb_, so they
        // outlive it.
        usb_ = std::make_unique<LibUSB>(kSimLibrary, &log_, &status_);
        ASSERT_EQ(usb_->InitLibrary(), kLibraryReady);
        // DeviceCommands is built on the loaded library. If InitLibrary fails, the ASSERT returns
        // early and leaves cmds_ null.
        cmds_ = std::make_unique<DeviceCommands>(*usb_, observer_, clock_);
        cmds_->SetWorkingFolder(work_);
    }
    void TearDown() override {
        // Releases in reverse construction order, commands before the library. Removing the
        // variables lets later tests start without them.
        cmds_.reset();
        usb_.reset();
        unsetenv("QUORVEL_SIM_DIR");
        unsetenv("QUORVEL_SIM_LOG");
    }

    void Put(const std::string& relative, const std::vector<std::uint8_t>& bytes) {
        WriteBytes(archive_ / relative, bytes);
    }
    void Faults(const std::string& body) {
        // The body lands under a [faults] section of faults.ini in the archive folder.
        const std::string text = "[faults]\n" + body + "\n";
        WriteBytes(archive_ / "faults.ini", std::vector<std::uint8_t>(text.begin(), text.end()));
    }
    // The request frames the simulated meter received, one line each.
    std::vector<std::string> Requests() const {
        std::vector<std::string> lines;
        std::istringstream in(ReadText(simLog_));
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    // Deletes the simulator's request log, so later Requests calls list only newer frames.
    void ClearRequests() { std::filesystem::remove(simLog_); }
    // Exchange-log lines without their time stamps.
    std::vector<std::string> LogLines() const {
        std::vector<std::string> lines;
        std::istringstream in(ReadText(data_ / kUsbLogFileName));
        for (std::string line; std::getline(in, line);) {
            // Lines end in \r\n, and getline leaves the \r behind.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            // Keeps only lines that start with a 13-character stamp such as "09:05:04.032 ", and
            // drops that stamp. Separator and blank lines fail this check and are skipped.
            if (line.size() >= 13 && line[2] == ':' && line[8] == '.')
                lines.push_back(line.substr(13));
        }
        return lines;
    }
    void ClearLog() { std::filesystem::remove(data_ / kUsbLogFileName); }

    // root_ must stay declared first, because the paths below are initialised from it in
    // declaration order.
    TempFolder root_{"sim"};
    std::filesystem::path archive_ = root_ / "archive";
    std::filesystem::path data_ = root_ / "data";
    std::filesystem::path work_ = root_ / "work";
    std::filesystem::path simLog_ = root_ / "requests.log";
    UsbLog log_;
    RecordingStatus status_;
    RecordingObserver observer_;
    ScriptedClock clock_;
    std::unique_ptr<LibUSB> usb_;
    std::unique_ptr<DeviceCommands> cmds_;
};

} // namespace quorvel::test
