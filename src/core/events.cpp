/*
 * Implements in-process events, each a flag guarded by one shared mutex and woken through one
 * shared condition variable, so single waits, any-of waits and waits for clearing all use the same
 * predicate loop. Events are made through a name registry that gives each one its prefix plus the
 * first free counter. EventSet::Create builds one event per kEventSpecs entry into an array
 * indexed by EventId. The program-wide set lives in a mutex-guarded shared pointer between
 * CreateEvents and CloseEvents. ProgramEvents hands out copies of it, so the program-wide free
 * functions do nothing once the set is gone. The pumping waits alternate caller-supplied work with
 * 1 ms waits until the event changes or the time runs out.
 */
#include "core/events.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>

namespace quorvel {
namespace {

// One mutex and one condition serve every event, so a thread can wait for
// any of several events at once. Deliberately never destroyed: worker
// threads may still touch events while static objects are torn down.
struct EventHub {
    // Guards the signalled_ flag of every Event, so reading or changing any flag takes this one
    // lock.
    std::mutex mutex;
    // Notified on every change of any event. Each waiter wakes and re-checks its own predicate,
    // which is why the notifies below are notify_all.
    std::condition_variable changed;
};

EventHub& Hub() {
    // The function-local static is initialised once, even when the first calls race. The object is
    // reached only through this pointer.
    static EventHub* hub = new EventHub;
    return *hub;
}

using Clock = std::chrono::steady_clock;

// Waits on the hub's condition until ready() holds or the time-out passes.
// Returns ready()'s final value. Called with the hub mutex held.
template <typename Ready>
bool WaitUntilReady(std::unique_lock<std::mutex>& lock, int timeoutMs, Ready ready) {
    // Any negative time-out, such as kWaitInfinite, waits without limit. The predicate form of
    // wait also absorbs spurious wake-ups.
    if (timeoutMs < 0) {
        Hub().changed.wait(lock, ready);
        return true;
    }
    // wait_for with a predicate returns the predicate's value at the end, so an event that arrives
    // just as the time runs out still counts as ready.
    return Hub().changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready);
}

// Maps a name to a weak pointer so the registry never keeps an event alive. Once the event ends,
// its entry expires and the name is free again.
struct NameRegistry {
    std::mutex mutex;
    std::map<std::string, std::weak_ptr<Event>> live;
};

NameRegistry& Names() {
    static NameRegistry* names = new NameRegistry;
    return *names;
}

std::mutex g_programMutex;
std::shared_ptr<EventSet> g_programEvents;
std::atomic<bool> g_deviceConnected{false};

} // namespace

// Create indexes the set by each entry's id, so every EventId must appear once here, or its slot
// stays null. The order of the entries fixes the order in which the events are created. The flag
// gives manual reset (stays set until Reset) or automatic reset (cleared by the wait that takes
// it).
const std::array<EventSpec, kEventCount> kEventSpecs{{
    {EventId::USBThreadBusy, "USBThreadBusyEvent", true},
    {EventId::USBTerminate, "USBTerminateEvent", true},
    {EventId::RdVersion, "RdVersion", false},
    {EventId::DataRd, "DataRdEvent", false},
    {EventId::DataRdAbort, "DataRdAbortEvent", false},
    {EventId::DataReaded, "DataReadedEvent", false},
    {EventId::CopyAbort, "CopyAbortEvent", false},
    {EventId::ObjRd, "ObjRdEvent", false},
    {EventId::ObjWr, "ObjWrEvent", false},
    {EventId::ScreenRd, "ScreenRdEvent", false},
    {EventId::ScrReaded, "ScrReadedEvent", false},
    {EventId::SyncDateTime, "SyncDateTime", false},
    {EventId::FillMemoComment, "FillMemoComment", false},
    {EventId::GrFillProc, "GrFillProcEvent", true},
    {EventId::GrFillAbort, "GrFillAbortEvent", true},
    {EventId::FillMeas, "FillMeas", true},
    {EventId::FillDecr, "FillDecr", true},
    {EventId::FillReg, "FillReg", true},
    {EventId::FillRegChart, "FillRegChart", true},
    {EventId::CheckDeviceConnect, "CheckDeviceConnect", false},
    {EventId::UsbReady, "UsbReadyEvent", false},
}};

Event::Event(std::string name, bool manualReset, bool initialState)
    : name_(std::move(name)), manualReset_(manualReset), signalled_(initialState) {}

// The flag changes under the lock, but the notify comes after the lock is dropped. Woken waiters
// therefore do not block again at once on a mutex still held.
void Event::Set() {
    {
        std::lock_guard lock(Hub().mutex);
        signalled_ = true;
    }
    Hub().changed.notify_all();
}

void Event::Reset() {
    {
        std::lock_guard lock(Hub().mutex);
        signalled_ = false;
    }
    // Threads waiting for the event to clear must see this.
    Hub().changed.notify_all();
}

// The check and the clearing of an automatic event happen under one lock. Several threads may wake
// on the same Set, but only the first to get the mutex sees the flag; it clears it, and the others
// go back to waiting.
bool Event::Wait(int timeoutMs) {
    std::unique_lock lock(Hub().mutex);
    if (!WaitUntilReady(lock, timeoutMs, [this] { return signalled_; })) return false;
    if (!manualReset_) signalled_ = false;
    return true;
}

// The answer is a snapshot: another thread may change the flag as soon as the lock is released.
bool Event::IsSet() const {
    std::lock_guard lock(Hub().mutex);
    return signalled_;
}

// When the event is already set, nothing changes and no waiter is woken.
bool Event::SetIfClear() {
    {
        std::lock_guard lock(Hub().mutex);
        if (signalled_) return false;
        signalled_ = true;
    }
    Hub().changed.notify_all();
    return true;
}

// Null handles are rejected before the lock is taken. kWaitTimeout is -1, the same number as
// kWaitInfinite, but here it is only ever a result.
int WaitForAnyEvent(const std::vector<EventHandle>& events, int timeoutMs) {
    if (events.empty()) return kWaitFailed;
    for (const auto& e : events) {
        if (!e) return kWaitFailed;
    }
    auto firstSignalled = [&events] {
        for (std::size_t i = 0; i < events.size(); ++i) {
            if (events[i]->signalled_) return static_cast<int>(i);
        }
        return -1;
    };
    std::unique_lock lock(Hub().mutex);
    if (!WaitUntilReady(lock, timeoutMs, [&] { return firstSignalled() >= 0; })) {
        return kWaitTimeout;
    }
    // Computed again under the same lock that ended the wait, so it is the index the predicate
    // saw. Example: manual A set and automatic B set give 0, and B stays set for a later wait.
    const int index = firstSignalled();
    Event& winner = *events[index];
    if (!winner.manualReset_) winner.signalled_ = false;
    return index;
}

// Nothing is consumed here, and a null handle gives false.
bool WaitWhileSet(const EventHandle& event, int timeoutMs) {
    if (!event) return false;
    std::unique_lock lock(Hub().mutex);
    return WaitUntilReady(lock, timeoutMs, [&] { return !event->signalled_; });
}

// The registry lock is held from the search to the insert, so two threads can never take the same
// name. Example: with "DataRdEvent0" and "DataRdEvent1" alive and the entry for 2 expired, the new
// event is "DataRdEvent2".
EventHandle CreateUniqueEvent(const std::string& prefix, bool manualReset, bool initialState) {
    constexpr int kAttempts = 1000;
    NameRegistry& names = Names();
    std::lock_guard lock(names.mutex);
    std::string name;
    for (int counter = 0; counter < kAttempts; ++counter) {
        name = prefix + std::to_string(counter);
        auto it = names.live.find(name);
        if (it != names.live.end() && !it->second.expired()) continue;
        auto event = std::make_shared<Event>(name, manualReset, initialState);
        names.live[name] = event;
        return event;
    }
    // Every name is in use: hand out a private event under the last name
    // instead of sharing one that belongs to another set.
    return std::make_shared<Event>(name, manualReset, initialState);
}

// Every event starts clear, whatever the spec. Because the names come from the registry, a second
// set gets the next free counter for each prefix.
std::shared_ptr<EventSet> EventSet::Create() {
    auto set = std::make_shared<EventSet>();
    for (const EventSpec& spec : kEventSpecs) {
        set->events_[static_cast<int>(spec.id)] =
            CreateUniqueEvent(spec.prefix, spec.manualReset, false);
    }
    return set;
}

void EventSet::ResetRequestEvents() const {
    for (EventId id : {EventId::RdVersion, EventId::DataRd, EventId::ObjRd, EventId::ObjWr,
                       EventId::ScreenRd, EventId::SyncDateTime, EventId::CheckDeviceConnect}) {
        // A slot left null by kEventSpecs is skipped rather than dereferenced.
        if (const EventHandle& e = Get(id)) e->Reset();
    }
}

// Without a connected meter the busy event is not touched at all.
bool EventSet::TryTakeBusy(bool deviceConnected) const {
    if (!deviceConnected) return false;
    const EventHandle& busy = Get(EventId::USBThreadBusy);
    // Test and set in one step so two callers can never both take the meter.
    return busy && busy->SetIfClear();
}

// Reset also wakes the threads in WaitWhileSet or WaitClearedPumping that wait for the meter to be
// free.
void EventSet::ReleaseBusy() const {
    if (const EventHandle& busy = Get(EventId::USBThreadBusy)) busy->Reset();
}

void CreateEvents() {
    // The set is built before the program mutex is taken, so the registry lock is never taken
    // under it. Any earlier set is dropped from the global and ends when its last holder lets go.
    auto set = EventSet::Create();
    std::lock_guard lock(g_programMutex);
    g_programEvents = std::move(set);
}

// The swap moves ownership into a local. The set's destruction, if this was the last reference,
// therefore runs at the end of the function, after the program mutex is released.
void CloseEvents() {
    std::shared_ptr<EventSet> released;
    {
        std::lock_guard lock(g_programMutex);
        released.swap(g_programEvents);
    }
    // The events end here unless a worker still holds the set.
}

// The caller gets its own reference, which keeps the set alive after CloseEvents.
std::shared_ptr<EventSet> ProgramEvents() {
    std::lock_guard lock(g_programMutex);
    return g_programEvents;
}

EventHandle ProgramEvent(EventId id) {
    auto set = ProgramEvents();
    // The returned handle keeps that one event alive even when the set is released later.
    return set ? set->Get(id) : nullptr;
}

bool DeviceConnected() {
    return g_deviceConnected.load();
}
void SetDeviceConnected(bool connected) {
    g_deviceConnected.store(connected);
}

void ResetRequestEvents() {
    if (auto set = ProgramEvents()) set->ResetRequestEvents();
}

// The connection flag is read at call time, and the test and take happen in one step inside
// SetIfClear.
bool TryTakeBusy() {
    auto set = ProgramEvents();
    return set && set->TryTakeBusy(DeviceConnected());
}

void ReleaseBusy() {
    if (auto set = ProgramEvents()) set->ReleaseBusy();
}

bool IsSignalled(const EventHandle& event) {
    // An automatic event is consumed by this check, so a second call right after it returns false.
    return event && event->Wait(1);
}

namespace {

// steady_clock does not jump when the wall clock is changed, so the time-outs below stay correct.
int ElapsedMs(Clock::time_point start) {
    return static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

} // namespace

// Pending work runs before every 1 ms wait, so it runs at least once. Time is checked only after a
// wait, so a call may overrun timeoutMs by one pass. With timeout 0 there is one pass: work, a 1
// ms wait, then 1 if the event did not come. A negative time-out loops until the event comes.
int WaitSignalledPumping(const EventHandle& event, int timeoutMs,
                         const PendingWorkFn& processPending) {
    if (!event) return 2;
    const auto start = Clock::now();
    for (;;) {
        if (processPending) processPending();
        if (event->Wait(1)) return 0;
        if (timeoutMs >= 0 && ElapsedMs(start) >= timeoutMs) return 1;
    }
}

// A time-out gives 2, the same result as a null event, unlike the 1 of WaitSignalledPumping. The
// event itself is only watched, never consumed.
int WaitClearedPumping(const EventHandle& event, int timeoutMs,
                       const PendingWorkFn& processPending) {
    if (!event) return 2;
    const auto start = Clock::now();
    for (;;) {
        if (processPending) processPending();
        if (WaitWhileSet(event, 1)) return 0;
        if (timeoutMs >= 0 && ElapsedMs(start) >= timeoutMs) return 2;
    }
}

} // namespace quorvel
