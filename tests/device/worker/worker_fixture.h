/*
 * Each test gets a private temporary folder that holds the simulator's data folder and log, whose
 * paths reach the simulator through environment variables, plus a working folder for the project
 * store. The worker runs on its own thread. Tests therefore poll with Eventually or wait on
 * completion events, and the observer guards its recorded lines with a mutex. Each log line begins
 * with the two-character command code that the tests compare.
 */
#pragma once
// A device worker on the simulated meter with a fresh project, a recorded
// status line and scripted prompts.

#include "core/events.h"
#include "core/messages.h"
#include "core/user_prompt.h"
#include "device/usb_thread.h"
#include "store/project.h"
#include "store/working_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace quorvel::testing {

namespace fs = std::filesystem;

// Every callback becomes one prefixed line, such as "status: " or "box: ", which tests look up
// with Has.
class RecordingWorkerObserver : public WorkerObserver {
public:
    void ShowStatus(const std::string& text) override { Add("status: " + text); }
    void ShowStatusPanel(const std::string& text) override { Add("panel: " + text); }
    void ShowRegProgress(const std::string& text) override { Add("reg: " + text); }
    void ShowMessageBox(const std::string& text) override { Add("box: " + text); }
    void LampRed() override { Add("lamp: red"); }
    void LampYellow() override { Add("lamp: yellow"); }
    void OnConnected() override { Add("connected"); }
    void OnDisconnected() override { Add("disconnected"); }
    // clockAuto must be set before StartWorker for the worker to see it on connection.
    bool ClockSynchroAuto() override { return clockAuto; }

    std::vector<std::string> Lines() {
        // A copy is returned under the lock, so callers can search it while the worker thread
        // keeps adding lines.
        std::lock_guard lock(mutex_);
        return lines_;
    }
    bool Has(const std::string& line) {
        const auto all = Lines();
        return std::find(all.begin(), all.end(), line) != all.end();
    }
    bool clockAuto = false;

private:
    void Add(std::string line) {
        std::lock_guard lock(mutex_);
        lines_.push_back(std::move(line));
    }
    std::mutex mutex_;
    std::vector<std::string> lines_;
};

// Polls until pred() holds or seconds pass; the answer of the last poll.
template <class Pred> bool Eventually(Pred pred, double seconds = 10.0) {
    const auto end = std::chrono::steady_clock::now() +
                     std::chrono::milliseconds(static_cast<int>(seconds * 1000));
    while (std::chrono::steady_clock::now() < end) {
        // The condition is checked every 5 ms; 10.0 seconds becomes a 10000 ms deadline.
        if (pred()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // One last check after the deadline catches a condition that became true during the final
    // sleep.
    return pred();
}

class WorkerFixture : public ::testing::Test {
protected:
    void SetUp() override {
        SetLanguageFlag(Lang::English);
        // Each test starts with the connection flag that DeviceConnected reads set to false,
        // whatever the previous test left.
        SetDeviceConnected(false);
        std::string pattern = (fs::temp_directory_path() / "quorvel-worker-XXXXXX").string();
        // mkdtemp fills in the XXXXXX in place, so pattern becomes the created folder's path.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        base = pattern + "/";
        simDir = base + "meter/";
        fs::create_directories(simDir);
        simLog = base + "sim.log";
        ::setenv("QUORVEL_SIM_DIR", simDir.c_str(), 1);
        ::setenv("QUORVEL_SIM_LOG", simLog.c_str(), 1);
        fs::create_directories(base + "tmp");
        ASSERT_TRUE(CreateTempDir(store.Folder, base + "tmp/"));
        store.LastProjectDir = base;
        events = EventSet::Create();
    }

    void TearDown() override {
        // The worker is destroyed before the store folder, the variables and the simulator files
        // it uses are removed.
        worker.reset();
        RemoveWorkingFolder(store.Folder);
        ::unsetenv("QUORVEL_SIM_DIR");
        ::unsetenv("QUORVEL_SIM_LOG");
        SetDeviceConnected(false);
        std::error_code ec;
        fs::remove_all(base, ec);
    }

    // Starts the worker and waits until it reported the meter.
    void StartConnected() {
        StartWorker();
        events->Get(EventId::CheckDeviceConnect)->Set();
        ASSERT_TRUE(Eventually([&] { return DeviceConnected(); }));
        // Let the version read that follows the connection pass.
        ASSERT_TRUE(Eventually([&] { return LogLines().size() >= 1; }));
        // The connection's version read is dropped from the log, so LoggedCommands starts with the
        // test's own requests.
        ClearLog();
    }

    void StartWorker() {
        USBThreadOptions options;
        options.LibraryPath = QUORVEL_METER_SIM_LIBRARY;
        options.StartDelayMs = 0;
        options.PresencePollMs = 0;
        worker = std::make_unique<USBThread>(events, store, observer, options);
        worker->Start();
    }

    // Requests a reading and waits for its completion event.
    void Read() {
        events->Get(EventId::DataRd)->Set();
        ASSERT_TRUE(events->Get(EventId::DataReaded)->Wait(60000));
    }

    std::vector<std::string> LogLines() {
        std::ifstream in(simLog);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    // The command byte of each request frame logged.
    std::vector<std::string> LoggedCommands() {
        std::vector<std::string> codes;
        for (const std::string& line : LogLines())
            codes.push_back(line.substr(0, 2));
        return codes;
    }
    // Opening with trunc empties the log; the temporary stream closes at the end of the statement.
    void ClearLog() { std::ofstream(simLog, std::ios::trunc); }

    void WriteFile(const std::string& relative, const std::string& content) {
        // Parent folders are created so nested paths such as meas/0/date.bin can be written;
        // binary mode keeps the bytes unchanged.
        fs::create_directories(fs::path(simDir + relative).parent_path());
        std::ofstream(simDir + relative, std::ios::binary) << content;
    }

    std::string base, simDir, simLog;
    ProjectStore store;
    std::shared_ptr<EventSet> events;
    RecordingWorkerObserver observer;
    std::unique_ptr<USBThread> worker;
};

} // namespace quorvel::testing
