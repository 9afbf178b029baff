#pragma once
// The device worker: the only thread that talks to the meter. It loads the
// USB library, serves the request events in a fixed priority order, watches
// the meter come and go, and reports through a WorkerObserver.

#include "core/events.h"
#include "device/archive_reading.h"
#include "device/device_commands.h"
#include "device/lib_usb.h"
#include "device/record_decoder.h"
#include "device/usb_hotplug_monitor.h"
#include "device/worker_observer.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace quorvel {

struct ProjectStore;

struct USBThreadOptions {
    std::string LibraryPath = "libusb-0.1.so.4";
    int StartDelayMs = 1000;    // before the library is loaded
    int InitRetryPauseMs = 500; // between library loading attempts
    int PresencePollMs = 2000;  // slow poll for meters that arrive unannounced
    UsbLog* Log = nullptr;      // exchange log, may be null
};

// Texts of the worker.
std::string InstrumentConnectedText();
std::string InstrumentDisconnectedText();

class USBThread {
public:
    // The store is used by the archive reading on this thread; the interface
    // must not change the project while a reading runs (the busy flag).
    USBThread(std::shared_ptr<EventSet> events, ProjectStore& store, WorkerObserver& observer,
              USBThreadOptions options = {});
    // Requests termination and waits for the thread. A thread that does not
    // end within seconds is abandoned: this only happens while the process
    // ends, with the worker stuck in a transfer.
    ~USBThread();
    USBThread(const USBThread&) = delete;
    USBThread& operator=(const USBThread&) = delete;

    void Start();
    // Asks the thread to end (between records of a reading at the latest).
    void RequestTermination();
    bool TerminationRequested() const { return terminate_.load(); }
    // Waits up to timeoutMs for the thread to end; true when it has. pump,
    // when given, runs on every pass: the window passes its event loop so a
    // callback the worker is blocked in can still run.
    bool WaitFor(int timeoutMs, const std::function<void()>& pump = {});
    bool Running() const { return running_.load(); }

    // The command set (read the values it fetched after a completion event).
    DeviceCommands& Commands() { return commands_; }
    ArchiveReading& Reading() { return reading_; }
    int LastCmdStatus() const { return commands_.LastCmdStatus.load(); }

    // The thread body; public so tests can drive it on their own thread.
    void Execute();

    // Index of the wait list (priority order).
    enum WaitSlot {
        kTerminate,
        kCheckConnect,
        kRdVersion,
        kSyncDateTime,
        kDataRd,
        kObjRd,
        kObjWr,
        kScreenRd,
        kWaitSlotCount
    };

private:
    class CommandSide;

    void CheckDeviceConnection();
    bool ShuttingDown() const;
    void Error(const std::string& name);
    void Serve(int slot);

    std::shared_ptr<EventSet> events_;
    ProjectStore& store_;
    WorkerObserver& observer_;
    USBThreadOptions options_;
    std::unique_ptr<CommandSide> commandSide_;
    LibUSB usb_;
    DeviceCommands commands_;
    RecordDecoder decoder_;
    ArchiveReading reading_;
    UsbHotplugMonitor hotplug_;
    std::atomic<bool> terminate_{false};
    std::atomic<bool> running_{false};
    std::thread thread_;
};

} // namespace quorvel
