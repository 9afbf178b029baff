// The worker of a registration spectrum window: the debounce of its
// recalculation and its ending.

#include "dsp/signal_sel_thread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace quorvel {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// A window stand-in: the worker's calls run directly on the worker thread.
class FakeWindow : public SignalSelHost {
public:
    // Every sample is 1.0, so copied samples read 1.0 and zero-filled positions read 0.0.
    std::vector<float> samples = std::vector<float>(8192, 1.0f);
    // Atomic because the test thread changes it while the worker thread reads it.
    std::atomic<int> start{0};
    // Counts ReadRecalcParams calls, so reads can be compared with calculations.
    std::atomic<int> paramReads{0};
    // Guards shownAt and shownStarts, which the worker appends to while the test reads them.
    std::mutex m;
    std::vector<Clock::time_point> shownAt;
    std::vector<int> shownStarts;

    // Returns the start currently set by the test, with an 800-line stretch.
    RegRecalcParams ReadRecalcParams() override {
        ++paramReads;
        RegRecalcParams p;
        p.SelStart = start;
        p.LineCount = 800;
        p.ShownParam = kShowAcceleration;
        p.RangeMax = 1000;
        return p;
    }
    // Only the first channel slot is filled; the others stay value-initialised.
    RegSamples ReadSamples(std::uint8_t& shownChannel) override {
        shownChannel = 1;
        RegSamples s{};
        s[0] = {samples.data(), samples.size()};
        return s;
    }
    // Records when each finished calculation was shown and at which start.
    void FillStringGridSpectr(const RegSelection& sel) override {
        std::lock_guard<std::mutex> lock(m);
        shownAt.push_back(Clock::now());
        shownStarts.push_back(sel.SelStart);
    }
};

// Builds a header for one channel at 2560 Hz with scale 1 and the given sample count.
ResultHeader Header(std::uint32_t samples) {
    ResultHeader h;
    h.SampleCount = samples;
    h.SampleRate = 2560;
    h.Quantity = 4;
    h.ChannelMask = 1;
    h.ChannelScale[0] = 1.0f;
    return h;
}

// Polls every 2 ms until pred holds, and returns false if the limit passes first.
template <class Pred> bool WaitFor(Pred pred, std::chrono::milliseconds limit) {
    const auto end = Clock::now() + limit;
    while (!pred()) {
        if (Clock::now() > end) return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

// Fifteen changes 20 ms apart with starts 0 to 1400 must give a single calculation. It must use
// the last start and come at least 100 ms after the last change.
TEST(SignalSelThread, ABurstOfChangesGivesOneCalculationAfterTheLast) {
    FakeWindow window;
    SignalSelThread worker(window);
    worker.Selection().Setup(Header(8192));
    worker.Start();

    // A dragged scroll bar: a change every 20 ms for 300 ms.
    Clock::time_point last;
    for (int i = 0; i < 15; ++i) {
        window.start = i * 100;
        last = Clock::now();
        worker.SetRecalcEvent();
        std::this_thread::sleep_for(20ms);
    }
    ASSERT_TRUE(WaitFor([&] { return worker.RecalcCount() >= 1; }, 2000ms));
    std::this_thread::sleep_for(300ms); // nothing more follows
    std::lock_guard<std::mutex> lock(window.m);
    ASSERT_EQ(window.shownAt.size(), 1u);
    EXPECT_EQ(window.shownStarts[0], 1400); // the stretch of the last change
    EXPECT_GE(window.shownAt[0] - last, 100ms);
    EXPECT_GT(window.paramReads, 1); // every change was read, only one was computed
}

TEST(SignalSelThread, SeparateChangesEachCalculate) {
    FakeWindow window;
    // The second argument sets the wait after a change, here 10 ms.
    SignalSelThread worker(window, 10ms);
    worker.Selection().Setup(Header(8192));
    worker.Start();
    for (int i = 1; i <= 3; ++i) {
        window.start = i;
        worker.SetRecalcEvent();
        // Each calculation is awaited before the next change, so no two changes merge into one.
        ASSERT_TRUE(WaitFor([&] { return worker.RecalcCount() == i; }, 2000ms)) << i;
    }
}

TEST(SignalSelThread, AStretchThatDoesNotFitKeepsThePreviousResults) {
    FakeWindow window;
    SignalSelThread worker(window, 10ms);
    worker.Selection().Setup(Header(8192));
    worker.Start();
    // A start of 7393 leaves only 799 samples for the 800-sample stretch, so no calculation is
    // counted.
    window.start = 8192 - 800 + 1;
    worker.SetRecalcEvent();
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(worker.RecalcCount(), 0);
    window.start = 8192 - 800; // the last start that fits; the rest is zeros
    worker.SetRecalcEvent();
    ASSERT_TRUE(WaitFor([&] { return worker.RecalcCount() == 1; }, 2000ms));
    EXPECT_EQ(worker.Selection().Signal[0][799], 1.0f);
    EXPECT_EQ(worker.Selection().Signal[0][800], 0.0f);
}

TEST(SignalSelThread, TooFewSamplesNeverComputesAndTheWorkerStillEnds) {
    FakeWindow window;
    auto worker = std::make_unique<SignalSelThread>(window, 10ms);
    worker->Selection().Setup(Header(500));
    // With too few samples flagged, the worker never even reads parameters, yet terminating and
    // joining must return within a second.
    worker->SetTooFewSamples(true);
    worker->Start();
    worker->SetRecalcEvent();
    std::this_thread::sleep_for(60ms);
    EXPECT_EQ(window.paramReads, 0);
    const auto before = Clock::now();
    worker->RequestTerminate();
    worker->Join();
    EXPECT_TRUE(worker->Finished());
    EXPECT_LT(Clock::now() - before, 1000ms);
}

TEST(SignalSelThread, ClosingDuringTheRestEndsWithoutCalculating) {
    FakeWindow window;
    // A 5000 ms wait: terminating during it must return promptly without a calculation.
    SignalSelThread worker(window, 5000ms);
    worker.Selection().Setup(Header(8192));
    worker.Start();
    worker.SetRecalcEvent();
    ASSERT_TRUE(WaitFor([&] { return window.paramReads >= 1; }, 2000ms));
    const auto before = Clock::now();
    worker.RequestTerminate();
    worker.Join();
    EXPECT_LT(Clock::now() - before, 1000ms);
    EXPECT_EQ(worker.RecalcCount(), 0);
}

} // namespace
} // namespace quorvel
