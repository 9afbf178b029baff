/*
 * Runs the device worker thread. After a start delay, it retries loading the library until it
 * succeeds or termination is requested. It then waits on a prioritized list of request events and
 * serves each one through the command set or the archive reading. Connection changes come from
 * hotplug notices or a slow presence poll; on connect, version reading and optional clock sync are
 * queued. CommandSide adapts the command set's callbacks to this worker's events and observer.
 */
#include "device/usb_thread.h"

#include "core/messages.h"
#include "core/program_texts.h"
#include "core/user_prompt.h"
#include "store/project.h"

#include <chrono>

namespace quorvel {

namespace {
// The wait timeout. It also sets how often terminate_ and the presence-poll timer are checked
// while the worker is idle.
constexpr int kWaitSliceMs = 100;

void SleepMs(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}
} // namespace

std::string InstrumentConnectedText() {
    return ProgramText(ptext::InstrumentConnected);
}

std::string InstrumentDisconnectedText() {
    return ProgramText(ptext::InstrumentDisconnected);
}

// What the command set sees: the connection flag, the request events and
// the completion events of this worker, the rest forwarded to the observer.
class USBThread::CommandSide : public CommandObserver {
public:
    // Forwards almost every callback to the worker's observer. The connection query and the two
    // completion callbacks also touch this worker's state and events.
    CommandSide(USBThread& owner) : owner_(owner) {}

    bool IsDeviceConnected() override { return DeviceConnected(); }
    void ShowStatus(const std::string& text) override { Out().ShowStatus(text); }
    void ShowStatusPanel(const std::string& text) override { Out().ShowStatusPanel(text); }
    void LampGreen() override { Out().LampGreen(); }
    void LampYellow() override { Out().LampYellow(); }
    void LampRed() override { Out().LampRed(); }
    void ProgressStart() override { Out().ProgressStart(); }
    void ProgressSet(int percent) override { Out().ProgressSet(percent); }
    void ProgressEnd() override { Out().ProgressEnd(); }
    void ShowReadTimes(std::uint32_t reading, std::uint32_t recording) override {
        Out().ShowReadTimes(reading, recording);
    }
    void ScreenProgressStart() override { Out().ScreenProgressStart(); }
    void ScreenProgressSet(int percent) override { Out().ScreenProgressSet(percent); }
    void ScreenProgressEnd() override { Out().ScreenProgressEnd(); }
    // The completion event is set before the observer is told, so a waiter on UsbReady is already
    // released when the observer runs.
    void UsbReady() override {
        owner_.events_->Get(EventId::UsbReady)->Set();
        Out().UsbReady();
    }
    void ScreenReaded() override {
        owner_.events_->Get(EventId::ScrReaded)->Set();
        Out().ScreenReaded();
    }
    void ResetRequestEvents() override { owner_.events_->ResetRequestEvents(); }

private:
    WorkerObserver& Out() { return owner_.observer_; }
    USBThread& owner_;
};

// Members are built in declaration order. commandSide_ must exist before commands_ takes a
// reference to it, and usb_ reads options_, which is initialized before it.
USBThread::USBThread(std::shared_ptr<EventSet> events, ProjectStore& store,
                     WorkerObserver& observer, USBThreadOptions options)
    : events_(std::move(events)), store_(store), observer_(observer), options_(std::move(options)),
      commandSide_(std::make_unique<CommandSide>(*this)), usb_(options_.LibraryPath, options_.Log),
      commands_(usb_, *commandSide_),
      reading_(commands_, decoder_, store_, observer_, [this] { return TerminationRequested(); }) {
    reading_.SetEvents(events_);
}

// terminate_ ends the loop between waits, and setting USBTerminate wakes a wait in progress. After
// six seconds the thread is detached rather than joined.
USBThread::~USBThread() {
    RequestTermination();
    if (events_) events_->Get(EventId::USBTerminate)->Set();
    if (!WaitFor(6000) && thread_.joinable()) thread_.detach();
}

// running_ is set before the thread exists, so a WaitFor right after Start does not see the worker
// as already finished.
void USBThread::Start() {
    if (thread_.joinable()) return;
    running_ = true;
    thread_ = std::thread([this] {
        Execute();
        running_ = false;
    });
}

void USBThread::RequestTermination() {
    terminate_ = true;
}

// Polls running_ every 5 ms until the deadline. A zero timeout checks once, and the thread is
// joined only after it has cleared running_.
bool USBThread::WaitFor(int timeoutMs, const std::function<void()>& pump) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (running_ && std::chrono::steady_clock::now() < deadline) {
        if (pump) pump();
        SleepMs(5);
    }
    if (running_) return false;
    if (thread_.joinable()) thread_.join();
    return true;
}

void USBThread::Execute() {
    // Sleep in slices so a termination request is seen early.
    for (int waited = 0; waited < options_.StartDelayMs && !terminate_; waited += 10)
        SleepMs(10);
    // Library loading is retried without limit; only termination ends the retries, so a missing
    // library keeps the worker waiting here.
    while (!terminate_ && usb_.InitLibrary() != kLibraryReady) {
        for (int waited = 0; waited < options_.InitRetryPauseMs && !terminate_; waited += 10) {
            SleepMs(10);
        }
    }

    // Device arrival and removal notices set "CheckDeviceConnect"; without
    // them the slow presence poll below finds the meter.
    if (!terminate_) hotplug_.Start(events_->Get(EventId::CheckDeviceConnect));

    // The order of this list must match the WaitSlot enum, because the returned index is used as
    // the slot in Serve.
    const std::vector<EventHandle> waitList = {
        events_->Get(EventId::USBTerminate), events_->Get(EventId::CheckDeviceConnect),
        events_->Get(EventId::RdVersion),    events_->Get(EventId::SyncDateTime),
        events_->Get(EventId::DataRd),       events_->Get(EventId::ObjRd),
        events_->Get(EventId::ObjWr),        events_->Get(EventId::ScreenRd),
    };
    auto sincePoll = std::chrono::steady_clock::now();
    while (!terminate_) {
        const int slot = WaitForAnyEvent(waitList, kWaitSliceMs);
        // Termination releases hotplug, device and library before returning, the same cleanup as
        // when the loop ends on the flag.
        if (slot == kTerminate) {
            hotplug_.Stop();
            usb_.CloseDevice();
            usb_.CloseLibrary();
            return;
        }
        // Served requests restart the wait at once, so the presence poll runs only in idle slices.
        if (slot >= 0) {
            Serve(slot);
            continue;
        }
        // No request: now and then look for a meter that arrived or left
        // without a notification.
        const auto now = std::chrono::steady_clock::now();
        // A PresencePollMs of zero or less turns the poll off. For example, with 2000 the poll
        // runs on the first idle slice at least 2 s after the previous poll.
        if (options_.PresencePollMs > 0 &&
            now - sincePoll >= std::chrono::milliseconds(options_.PresencePollMs)) {
            sincePoll = now;
            CheckDeviceConnection();
        }
    }
    hotplug_.Stop();
    usb_.CloseDevice();
    usb_.CloseLibrary();
}

// Failure thresholds differ by command. For RdVersion, ObjRd and ObjWr any nonzero result is an
// error. For SyncDateTime, DataRd and ScreenRd only results of 2 or more count, so a result of 1
// is not reported.
void USBThread::Serve(int slot) {
    switch (slot) {
    case kCheckConnect:
        CheckDeviceConnection();
        break;
    case kRdVersion:
        if (commands_.RdVersionCmd() != 0) Error("RdVersion");
        break;
    case kSyncDateTime:
        if (commands_.SyncDateTimeCmd() >= 2) Error("SetTime");
        break;
    case kDataRd:
        // A reading cut short by shut-down is not an error to report; a file
        // that could not be written has been reported with its name.
        if (const int rc = reading_.DataRdCmd();
            rc >= 2 && rc != kReadingFileError && !ShuttingDown())
            Error("DataRd");
        break;
    case kObjRd:
        if (commands_.GetObjectsCmd() != 0) Error("ObjRd");
        break;
    case kObjWr:
        if (commands_.SetObjectCmd() != 0) Error("ObjWr");
        break;
    case kScreenRd:
        if (commands_.ScreenRdCmd() >= 2) Error("ScreenshotRd");
        break;
    default:
        break;
    }
}

// Checks the event as well as the flag, so a USBTerminate that has been set but not yet waited on
// already counts as shut-down.
bool USBThread::ShuttingDown() const {
    return terminate_ || events_->Get(EventId::USBTerminate)->IsSet();
}

// IsDevicePresent returns zero when the meter is found. Only a change of state triggers callbacks,
// so repeated polls with the meter present do nothing.
void USBThread::CheckDeviceConnection() {
    const bool present = usb_.IsDevicePresent() == 0;
    if (!present && DeviceConnected()) {
        SetDeviceConnected(false);
        observer_.ShowStatus(InstrumentDisconnectedText());
        observer_.OnDisconnected();
    } else if (present && !DeviceConnected()) {
        SetDeviceConnected(true);
        observer_.ShowStatus(InstrumentConnectedText());
        observer_.OnConnected();
        // A new connection queues the version read, and the clock sync only when the observer asks
        // for it. Both are then served by the main loop.
        events_->Get(EventId::RdVersion)->Set();
        if (observer_.ClockSynchroAuto()) events_->Get(EventId::SyncDateTime)->Set();
    }
}

// Reports the failure and closes the device so the next command reopens it. Exceptions from the
// observer are caught so the worker loop keeps running.
void USBThread::Error(const std::string& name) {
    try {
        observer_.ShowStatus(Msg(msg::UsbCommunicationError) + " (" + name + ")");
        observer_.LampRed();
        usb_.CloseDevice();
        SleepMs(100);
    } catch (...) {
        ReportException("USBThread", "Error");
    }
}

} // namespace quorvel
