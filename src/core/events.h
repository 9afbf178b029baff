#pragma once
// Signalling events through which the interface thread and the worker
// threads meet. They live in this process only: two running copies of the
// program each create their own objects, so they can never share an event,
// which is what keeps two copies from disturbing each other's state. Within
// one process the names still carry a counter suffix ("DataRdEvent0",
// "DataRdEvent1", ...) so that two event sets never collide by name.
//
// Handles are shared pointers: a thread that waits holds its own reference,
// so releasing the program-wide set while a worker still waits is safe; the
// objects end when the last holder lets go.

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quorvel {

class Event {
public:
    Event(std::string name, bool manualReset, bool initialState);
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    const std::string& Name() const { return name_; }
    bool ManualReset() const { return manualReset_; }

    void Set();
    void Reset();
    // Waits up to timeoutMs (kWaitInfinite: no limit). True when the event
    // was signalled; an auto-reset event is consumed by the successful wait.
    bool Wait(int timeoutMs);
    // Looks at the state without consuming it.
    bool IsSet() const;
    // Sets the event only when it is clear; true when this call set it.
    bool SetIfClear();

private:
    friend int WaitForAnyEvent(const std::vector<std::shared_ptr<Event>>&, int);
    friend bool WaitWhileSet(const std::shared_ptr<Event>&, int);

    const std::string name_;
    const bool manualReset_;
    bool signalled_; // guarded by the shared event mutex
};

using EventHandle = std::shared_ptr<Event>;

constexpr int kWaitInfinite = -1;
constexpr int kWaitTimeout = -1;
constexpr int kWaitFailed = -2;

// Waits until any of the events is signalled. When several are, the one with
// the lowest index wins (and only that one is consumed if it resets
// automatically). Returns its index, kWaitTimeout after timeoutMs, or
// kWaitFailed for an empty list or a null handle.
int WaitForAnyEvent(const std::vector<EventHandle>& events, int timeoutMs);

// Waits up to timeoutMs for the event to become clear, without consuming it.
// True when it is clear (at once or within the time).
bool WaitWhileSet(const EventHandle& event, int timeoutMs);

// Creates an event named prefix + counter, the counter running 0..999 and the
// first name not held by a live event of this process taken. Should every
// name be taken, an event of its own named prefix + "999" is returned rather
// than a handle to somebody else's event.
EventHandle CreateUniqueEvent(const std::string& prefix, bool manualReset, bool initialState);

// The program's events, in creation order.
enum class EventId {
    USBThreadBusy,
    USBTerminate,
    RdVersion,
    DataRd,
    DataRdAbort,
    DataReaded,
    CopyAbort,
    ObjRd,
    ObjWr,
    ScreenRd,
    ScrReaded,
    SyncDateTime,
    FillMemoComment,
    GrFillProc,
    GrFillAbort,
    FillMeas,
    FillDecr,
    FillReg,
    FillRegChart,
    CheckDeviceConnect,
    UsbReady,
};
constexpr int kEventCount = 21;

struct EventSpec {
    EventId id;
    const char* prefix;
    bool manualReset;
};
extern const std::array<EventSpec, kEventCount> kEventSpecs;

// One complete set of the program's events.
class EventSet {
public:
    // Creates all events, clear, in the order of kEventSpecs.
    static std::shared_ptr<EventSet> Create();

    const EventHandle& Get(EventId id) const { return events_[static_cast<int>(id)]; }
    const EventHandle& operator[](EventId id) const { return Get(id); }

    // Clears the requests the device worker may still have pending:
    // RdVersion, DataRd, ObjRd, ObjWr, ScreenRd, SyncDateTime, CheckDeviceConnect.
    void ResetRequestEvents() const;
    // Takes the meter for an interface command: false when no meter is
    // connected or another command holds it.
    bool TryTakeBusy(bool deviceConnected) const;
    void ReleaseBusy() const;

private:
    std::array<EventHandle, kEventCount> events_;
};

// The program-wide set, present from CreateEvents until CloseEvents. A worker
// keeps its own reference (ProgramEvents()) so it can outlive CloseEvents.
void CreateEvents();
void CloseEvents();
std::shared_ptr<EventSet> ProgramEvents();
// One event of the program-wide set; null when the set does not exist.
EventHandle ProgramEvent(EventId id);

// Whether the meter is connected. Changed by the connect and disconnect
// handlers, read by the device commands on the worker thread.
bool DeviceConnected();
void SetDeviceConnected(bool connected);

// Program-wide forms of the EventSet operations (no-ops without a set).
void ResetRequestEvents();
bool TryTakeBusy();
void ReleaseBusy();

// True when a 1 ms wait on the event succeeds (consumes an auto event).
bool IsSignalled(const EventHandle& event);

// Called on every pass of the pumping waits to process pending interface work.
using PendingWorkFn = std::function<void()>;

// Repeats: process pending work, wait 1 ms for the event. 0 when the event
// came, 1 when timeoutMs passed, 2 when the wait failed (null event).
int WaitSignalledPumping(const EventHandle& event, int timeoutMs,
                         const PendingWorkFn& processPending);

// Repeats: process pending work, wait 1 ms for the event to be clear. 0 as soon
// as it is clear, 2 when it stays set for timeoutMs or the event is null.
int WaitClearedPumping(const EventHandle& event, int timeoutMs,
                       const PendingWorkFn& processPending);

} // namespace quorvel
