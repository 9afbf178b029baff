#pragma once
// The worker of one registration spectrum window. It waits for RecalcEvent
// (set by the window whenever the stretch, channel, line count, quantity or
// band change) or TerminateEvent (set when the window closes) and
// recalculates the stretch. A burst of changes leads to one calculation,
// 100 ms after the last one. Each window has its own worker and events, so
// windows compute independently.

#include "core/events.h"
#include "dsp/reg_selection.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace quorvel {

// What the worker asks of its window. Every call is made from the worker
// thread; the window runs it on its own thread and returns when it is done.
class SignalSelHost {
public:
    virtual ~SignalSelHost() = default;
    // The parameters of the window's controls.
    virtual RegRecalcParams ReadRecalcParams() = 0;
    // The window's samples (they stay valid while the window lives) and the
    // channel its buttons show (1..4, 0 for "All").
    virtual RegSamples ReadSamples(std::uint8_t& shownChannel) = 0;
    // Shows the results: tables, series, information grid; hides the
    // information panel.
    virtual void FillStringGridSpectr(const RegSelection& selection) = 0;
};

class SignalSelThread {
public:
    // Constructed suspended: the window fills Selection() and then Start()s.
    explicit SignalSelThread(SignalSelHost& host,
                             std::chrono::milliseconds debounce = std::chrono::milliseconds(100));
    ~SignalSelThread(); // terminates and waits
    SignalSelThread(const SignalSelThread&) = delete;
    SignalSelThread& operator=(const SignalSelThread&) = delete;

    RegSelection& Selection() { return selection_; }
    const RegSelection& Selection() const { return selection_; }
    // Set by the window when the registration is too short for any spectrum:
    // nothing is ever computed then.
    void SetTooFewSamples(bool tooFew) { tooFew_ = tooFew; }

    void Start();
    void SetRecalcEvent();
    // Sets TerminateEvent without waiting (the window's thread may have to
    // serve the worker's last call before the worker can end).
    void RequestTerminate();
    bool TerminateRequested() const;
    // True once the worker has left its loop (or was never started).
    bool Finished() const { return finished_; }
    // Waits for the worker to end (after RequestTerminate).
    void Join();
    // Number of completed recalculations.
    int RecalcCount() const { return recalcCount_; }

private:
    void Execute();
    void RecalcSel();

    SignalSelHost& host_;
    const std::chrono::milliseconds debounce_;
    RegSelection selection_;
    EventHandle terminateEvent_;
    EventHandle recalcEvent_;
    std::atomic<bool> tooFew_{false};
    std::atomic<bool> finished_{true};
    std::atomic<int> recalcCount_{0};
    std::thread thread_;
};

} // namespace quorvel
