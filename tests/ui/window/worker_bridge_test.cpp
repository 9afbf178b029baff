// The bridge between the device worker and the window: calls from the worker
// thread reach the window on its own thread, and once the window is detached
// or destroyed no call reaches it, while the worker keeps calling.

#include "ui/window/main_window.h"
#include "ui/window/status_line.h"
#include "ui/window/worker_bridge.h"

#include "qstring_printer.h"
#include <QApplication>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace quorvel {
namespace {

using Clock = std::chrono::steady_clock;

// Keeps the window's events running until done() or the time is up.
template <class Done> bool PumpUntil(Done done, std::chrono::milliseconds limit) {
    const auto end = Clock::now() + limit;
    while (!done()) {
        if (Clock::now() > end) return false;
        QApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// A worker thread that calls the bridge until told to stop and counts the
// calls that returned.
struct CallingWorker {
    explicit CallingWorker(WindowWorkerObserver& bridge) {
        thread = std::thread([this, &bridge] {
            while (!stop) {
                bridge.ShowStatus("worker " + std::to_string(calls.load()));
                bridge.ProgressSet(static_cast<int>(calls % 100));
                const bool windowWasGone = windowGone;
                if (bridge.ClockSynchroAuto() && windowWasGone) sawClockOn = true;
                ++calls;
            }
            ended = true;
        });
    }
    ~CallingWorker() { Join(); }
    // The window's events keep running while the worker ends: it may be
    // blocked in a call to the window.
    bool Join() {
        stop = true;
        const bool endedInTime =
            PumpUntil([this] { return ended.load(); }, std::chrono::seconds(10));
        if (thread.joinable()) thread.join();
        return endedInTime;
    }

    std::atomic<bool> stop{false};
    std::atomic<int> calls{0};
    // Set by the test once the window is gone; sawClockOn tells whether a
    // call started after that got the gone window's answer.
    std::atomic<bool> windowGone{false};
    std::atomic<bool> sawClockOn{false};
    std::atomic<bool> ended{false};
    std::thread thread;
};

TEST(WorkerBridgeTest, CallsFromTheWorkerRunOnTheWindowThread) {
    MainWindow form;
    WindowWorkerObserver bridge(&form);
    std::atomic<bool> done{false};
    std::thread worker([&] {
        bridge.ShowStatus("Text from the worker");
        bridge.ShowStatusPanel("Panel text");
        done = true;
    });
    ASSERT_TRUE(PumpUntil([&] { return done.load(); }, std::chrono::seconds(10)));
    worker.join();
    EXPECT_EQ(form.StatusBarLine()->FieldText(0), QString("Panel text"));
}

TEST(WorkerBridgeTest, DetachedBridgeNeverReachesTheWindow) {
    auto form = std::make_unique<MainWindow>();
    WindowWorkerObserver bridge(form.get());
    CallingWorker worker(bridge);
    // Let calls flow for a moment, then detach while the worker keeps going.
    ASSERT_TRUE(PumpUntil([&] { return worker.calls > 20; }, std::chrono::seconds(10)));
    bridge.Detach();
    const QString shown = form->StatusBarLine()->FieldText(0);
    // A call posted before the detach runs on the window's thread, finds the
    // bridge detached and leaves the window alone.
    QApplication::processEvents();
    EXPECT_EQ(form->StatusBarLine()->FieldText(0), shown);
    const int callsAtDetach = worker.calls;
    // Without the window's events running, a call that still went to the
    // window would block the worker; detached calls return at once.
    const auto end = Clock::now() + std::chrono::seconds(10);
    while (worker.calls < callsAtDetach + 1000 && Clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_GE(worker.calls, callsAtDetach + 1000);
    // The window goes while the worker still calls: nothing reaches it
    // (a use of the freed window would be an AddressSanitizer report).
    form.reset();
    QApplication::processEvents();
    EXPECT_TRUE(worker.Join());
}

TEST(WorkerBridgeTest, WindowDestroyedWithoutDetachIsNotReached) {
    auto form = std::make_unique<MainWindow>();
    WindowWorkerObserver bridge(form.get());
    CallingWorker worker(bridge);
    ASSERT_TRUE(PumpUntil([&] { return worker.calls > 20; }, std::chrono::seconds(10)));
    // Destroyed on its own thread between two calls; the calls posted after
    // find the window gone when they run there.
    form.reset();
    worker.windowGone = true;
    const int callsAfter = worker.calls;
    ASSERT_TRUE(
        PumpUntil([&] { return worker.calls > callsAfter + 50; }, std::chrono::seconds(10)));
    // The clock question gets its default answer, not the gone window's.
    EXPECT_FALSE(worker.sawClockOn);
    EXPECT_TRUE(worker.Join());
}

} // namespace
} // namespace quorvel
