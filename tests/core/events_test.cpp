/*
 * Checks the event primitives: manual events stay set after a successful wait, while auto events
 * are cleared by one. WaitForAnyEvent returns the lowest signalled index and consumes only that
 * event. Named events get a counter suffix, and EventSet groups one event per table entry under
 * program-wide functions and a busy flag that needs a connected device. The pumping waits call a
 * callback between short waits until the event is set or cleared, or time runs out.
 */
#include "core/events.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>

namespace quorvel {
namespace {

// All test events share the name "test" and are created directly.
EventHandle MakeEvent(bool manual, bool initial = false) {
    return std::make_shared<Event>("test", manual, initial);
}

TEST(EventTest, ManualStaysSetAutoResetsOnSuccessfulWait) {
    struct Case {
        bool manual;
        bool setAfterWait;
    };
    // After a successful wait a manual event stays set and can be waited on again, while an auto
    // event is cleared.
    for (const Case c : {Case{true, true}, Case{false, false}}) {
        SCOPED_TRACE(c.manual ? "manual" : "auto");
        auto e = MakeEvent(c.manual);
        // A zero timeout returns at once with false when the event is not set.
        EXPECT_FALSE(e->Wait(0));
        e->Set();
        EXPECT_TRUE(e->Wait(0));
        EXPECT_EQ(e->IsSet(), c.setAfterWait);
        EXPECT_EQ(e->Wait(0), c.setAfterWait);
        e->Reset();
        EXPECT_FALSE(e->IsSet());
    }
}

TEST(EventTest, InitialStateIsKept) {
    EXPECT_TRUE(MakeEvent(true, true)->IsSet());
    EXPECT_FALSE(MakeEvent(true, false)->IsSet());
}

TEST(EventTest, FailedWaitDoesNotConsumeOtherwise) {
    auto e = MakeEvent(false);
    // IsSignalled consumes an auto event as a wait would, and a null handle gives false.
    EXPECT_FALSE(IsSignalled(e));
    e->Set();
    EXPECT_TRUE(IsSignalled(e));
    EXPECT_FALSE(IsSignalled(e)); // consumed
    EXPECT_FALSE(IsSignalled(nullptr));
}

TEST(WaitForAnyTest, LowestSignalledIndexWinsAndOnlyItIsConsumed) {
    auto a = MakeEvent(false);
    auto b = MakeEvent(false);
    auto c = MakeEvent(true);
    std::vector<EventHandle> list{a, b, c};
    b->Set();
    c->Set();
    // b and c are both set, so the lower index 1 wins. Only b, an auto event, is cleared, and the
    // manual c stays set.
    EXPECT_EQ(WaitForAnyEvent(list, 0), 1);
    EXPECT_FALSE(b->IsSet());
    EXPECT_TRUE(c->IsSet());
    a->Set();
    // Once a is consumed, the manual c at index 2 keeps winning.
    EXPECT_EQ(WaitForAnyEvent(list, 0), 0);
    EXPECT_EQ(WaitForAnyEvent(list, 0), 2); // manual one stays
    EXPECT_EQ(WaitForAnyEvent(list, 0), 2);
}

TEST(WaitForAnyTest, TimesOutAndRejectsBadLists) {
    auto a = MakeEvent(false);
    // Nothing is set, so the 5 ms wait times out. An empty list or a null entry fails instead.
    EXPECT_EQ(WaitForAnyEvent({a, MakeEvent(true)}, 5), kWaitTimeout);
    EXPECT_EQ(WaitForAnyEvent({}, 5), kWaitFailed);
    EXPECT_EQ(WaitForAnyEvent({a, nullptr}, 5), kWaitFailed);
}

TEST(WaitForAnyTest, WakesWhenAnotherThreadSets) {
    auto terminate = MakeEvent(true);
    auto request = MakeEvent(false);
    // -3 is not among the results expected here, so a missing store would show.
    std::atomic<int> got{-3};
    std::thread waiter([&] { got = WaitForAnyEvent({terminate, request}, kWaitInfinite); });
    request->Set();
    waiter.join();
    EXPECT_EQ(got.load(), 1);
    EXPECT_FALSE(request->IsSet());
}

TEST(WaitForAnyTest, ReleasingTheProgramSetWhileAWorkerWaitsIsSafe) {
    CreateEvents();
    auto held = ProgramEvents(); // what a worker keeps for itself
    ASSERT_TRUE(held);
    std::atomic<int> got{-3};
    // The worker captures its own copy of the set, so CloseEvents dropping the program's copy
    // leaves the events it waits on alive.
    std::thread worker([&got, held] {
        got = WaitForAnyEvent({held->Get(EventId::USBTerminate), held->Get(EventId::DataRd)},
                              kWaitInfinite);
    });
    EventHandle terminate = held->Get(EventId::USBTerminate);
    held.reset();
    CloseEvents();
    EXPECT_FALSE(ProgramEvents());
    EXPECT_FALSE(ProgramEvent(EventId::USBTerminate));
    // Setting the terminate event, index 0, still wakes the worker after the program-wide set is
    // gone.
    terminate->Set();
    worker.join();
    EXPECT_EQ(got.load(), 0);
}

TEST(UniqueEventTest, CounterSuffixSkipsLiveNamesAndReusesFreedOnes) {
    const std::string prefix = "UniqueEventTestPrefix";
    // Names are the prefix plus a counter that skips names still in use. Once first is released,
    // suffix 0 is free again.
    auto first = CreateUniqueEvent(prefix, true, false);
    auto second = CreateUniqueEvent(prefix, false, true);
    EXPECT_EQ(first->Name(), prefix + "0");
    EXPECT_EQ(second->Name(), prefix + "1");
    EXPECT_TRUE(first->ManualReset());
    EXPECT_FALSE(second->ManualReset());
    EXPECT_TRUE(second->IsSet());
    first.reset();
    EXPECT_EQ(CreateUniqueEvent(prefix, true, false)->Name(), prefix + "0");
}

TEST(UniqueEventTest, ExhaustedNamesNeverShareAnEvent) {
    const std::string prefix = "ExhaustedPrefix";
    std::vector<EventHandle> all;
    // Suffixes 0 to 999 are all taken. The extra event reuses the name 999 but is a separate
    // event, so setting it leaves the other unset.
    for (int i = 0; i < 1000; ++i)
        all.push_back(CreateUniqueEvent(prefix, true, false));
    auto extra = CreateUniqueEvent(prefix, true, false);
    ASSERT_TRUE(extra);
    EXPECT_EQ(extra->Name(), prefix + "999");
    extra->Set();
    EXPECT_FALSE(all.back()->IsSet());
}

TEST(EventSetTest, CreatedInTableOrderWithResetModes) {
    auto one = EventSet::Create();
    auto two = EventSet::Create();
    std::set<std::string> names;
    // Each set has one event per spec, with its reset mode, unset, and named with the spec's
    // prefix. Two sets never share a name: 2 × kEventCount distinct names.
    for (const EventSpec& spec : kEventSpecs) {
        const EventHandle& a = one->Get(spec.id);
        const EventHandle& b = two->Get(spec.id);
        ASSERT_TRUE(a && b);
        EXPECT_EQ(a->ManualReset(), spec.manualReset) << spec.prefix;
        EXPECT_FALSE(a->IsSet()) << spec.prefix;
        EXPECT_EQ(a->Name().rfind(spec.prefix, 0), 0u) << a->Name();
        EXPECT_NE(a, b);
        names.insert(a->Name());
        names.insert(b->Name());
    }
    EXPECT_EQ(names.size(), 2u * kEventCount);
    EXPECT_STREQ(kEventSpecs.front().prefix, "USBThreadBusyEvent");
    EXPECT_STREQ(kEventSpecs.back().prefix, "UsbReadyEvent");
    // The second set does not see the first one's signals.
    one->Get(EventId::DataRd)->Set();
    EXPECT_FALSE(two->Get(EventId::DataRd)->IsSet());
}

TEST(EventSetTest, ResetRequestEventsClearsOnlyTheRequests) {
    auto set = EventSet::Create();
    for (const EventSpec& spec : kEventSpecs)
        set->Get(spec.id)->Set();
    // Only the seven request events are cleared. The others, set above, stay set.
    set->ResetRequestEvents();
    const std::set<EventId> cleared{EventId::RdVersion,
                                    EventId::DataRd,
                                    EventId::ObjRd,
                                    EventId::ObjWr,
                                    EventId::ScreenRd,
                                    EventId::SyncDateTime,
                                    EventId::CheckDeviceConnect};
    for (const EventSpec& spec : kEventSpecs) {
        EXPECT_EQ(set->Get(spec.id)->IsSet(), cleared.count(spec.id) == 0) << spec.prefix;
    }
}

TEST(EventSetTest, BusyFlagNeedsConnectionAndIsTakenOnce) {
    auto set = EventSet::Create();
    // Without a connection the flag cannot be taken. With one it can be taken once until
    // ReleaseBusy.
    EXPECT_FALSE(set->TryTakeBusy(false));
    EXPECT_TRUE(set->TryTakeBusy(true));
    EXPECT_FALSE(set->TryTakeBusy(true));
    set->ReleaseBusy();
    EXPECT_TRUE(set->TryTakeBusy(true));
}

TEST(EventSetTest, ProgramWideBusyFollowsDeviceConnected) {
    // Before CreateEvents there is no set, so the take fails.
    EXPECT_FALSE(TryTakeBusy()); // no set yet
    CreateEvents();
    SetDeviceConnected(false);
    EXPECT_FALSE(TryTakeBusy());
    SetDeviceConnected(true);
    EXPECT_TRUE(TryTakeBusy());
    // Taking the flag sets the busy event, so a second take fails.
    EXPECT_TRUE(ProgramEvent(EventId::USBThreadBusy)->IsSet());
    EXPECT_FALSE(TryTakeBusy());
    ReleaseBusy();
    EXPECT_TRUE(TryTakeBusy());
    ProgramEvent(EventId::DataRd)->Set();
    ResetRequestEvents();
    EXPECT_FALSE(ProgramEvent(EventId::DataRd)->IsSet());
    // Disconnecting and closing leave the program-wide state as it was before the test.
    SetDeviceConnected(false);
    CloseEvents();
    EXPECT_FALSE(TryTakeBusy());
}

TEST(PumpingWaitTest, SignalledAlreadySetReturnsAfterOnePass) {
    auto e = MakeEvent(false, true);
    int passes = 0;
    // An event that is already set returns 0 after one pass of the callback.
    EXPECT_EQ(WaitSignalledPumping(e, 1000, [&] { ++passes; }), 0);
    EXPECT_EQ(passes, 1);
}

TEST(PumpingWaitTest, SignalledTimesOutAndKeepsPumping) {
    auto e = MakeEvent(false);
    int passes = 0;
    // Long enough that even a loaded machine gets through two 1-ms waits.
    EXPECT_EQ(WaitSignalledPumping(e, 300, [&] { ++passes; }), 1);
    EXPECT_GE(passes, 2);
    // A timeout returns 1, and a null event returns 2.
    EXPECT_EQ(WaitSignalledPumping(nullptr, 10, {}), 2);
}

TEST(PumpingWaitTest, PendingWorkCanDeliverTheEvent) {
    // The awaited event is set by work that only runs through the pump, as a
    // worker's synchronous call into the interface thread would.
    auto e = MakeEvent(false);
    int passes = 0;
    // The event is set only by the third pass, so the wait must keep calling the callback between
    // waits.
    EXPECT_EQ(WaitSignalledPumping(e, kWaitInfinite,
                                   [&] {
                                       if (++passes == 3) e->Set();
                                   }),
              0);
    EXPECT_EQ(passes, 3);
}

TEST(PumpingWaitTest, SignalledFromAnotherThread) {
    auto e = MakeEvent(false);
    std::atomic<bool> pumped{false};
    std::thread setter([&] {
        while (!pumped)
            std::this_thread::yield();
        e->Set();
    });
    // The setter starts only after the first pass, so the wait has to see a set made by another
    // thread.
    EXPECT_EQ(WaitSignalledPumping(e, kWaitInfinite, [&] { pumped = true; }), 0);
    setter.join();
}

TEST(PumpingWaitTest, ClearedReturnsWhenClearAndFailsWhenItStaysSet) {
    auto clear = MakeEvent(true);
    int passes = 0;
    // A clear event returns 0 after one pass.
    EXPECT_EQ(WaitClearedPumping(clear, 1000, [&] { ++passes; }), 0);
    EXPECT_EQ(passes, 1);

    auto stuck = MakeEvent(true, true);
    passes = 0;
    // A manual event that stays set times out with 2 rather than the signalled wait's 1, and is
    // left set.
    EXPECT_EQ(WaitClearedPumping(stuck, 300, [&] { ++passes; }), 2);
    EXPECT_GE(passes, 2);
    EXPECT_TRUE(stuck->IsSet());
    EXPECT_EQ(WaitClearedPumping(nullptr, 10, {}), 2);
}

TEST(PumpingWaitTest, ClearedByAnotherThread) {
    auto fill = MakeEvent(true, true);
    std::atomic<bool> pumped{false};
    std::thread filler([&] {
        while (!pumped)
            std::this_thread::yield();
        fill->Reset();
    });
    EXPECT_EQ(WaitClearedPumping(fill, kWaitInfinite, [&] { pumped = true; }), 0);
    filler.join();
}

} // namespace
} // namespace quorvel
