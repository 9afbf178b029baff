#pragma once
// SignalRegThread: the one worker that fills the registration chart. Started
// with the program, it waits for "FillRegChart" (set by the selection of a
// registration) or "USBTerminateEvent" (shut-down). For a fill it:
//   1. on the interface thread: the view shows its wait panel and disables
//      the scroll bar, says which float signal files to read, and
//      "GrFillProcEvent" is set;
//   2. sizes the registration's shared samples from the files and hands
//      them to the view (on the interface thread), which draws them as they
//      grow;
//   3. reads the files block by block (RegSignalData, reg_signal_fill.h),
//      stopping between blocks when "GrFillAbortEvent" is set;
//   4. on the interface thread: the view sets the axis, hides the panel and
//      enables the scroll bar; then "FillRegChart" and "GrFillProcEvent" are
//      reset.
// The interface calls are synchronous: the worker waits until each has run.

#include "core/events.h"
#include "dsp/reg_signal_fill.h"

#include <QPointer>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

class QObject;

namespace quorvel {

// The interface side of a fill; every call runs on the interface thread.
class RegChartFillView {
public:
    virtual ~RegChartFillView() = default;
    // Wait panel shown, scroll bar disabled, chart not ready; returns the
    // files of the current registration.
    virtual RegFillFiles BeginFill() = 0;
    // The samples being filled (never called when no file can be read).
    virtual void ShowData(RegSignalDataPtr data) = 0;
    // The fill is over: axis, panel, scroll bar, chart ready.
    virtual void EndFill(RegFillOutcome outcome) = 0;
};

class SignalRegThread {
public:
    // context: an object living on the interface thread (the view's widget).
    SignalRegThread(std::shared_ptr<EventSet> events, QObject* context, RegChartFillView& view);
    ~SignalRegThread();
    SignalRegThread(const SignalRegThread&) = delete;
    SignalRegThread& operator=(const SignalRegThread&) = delete;

    void Start();
    // Asks the thread to end (a fill in progress stops at its next block) and
    // waits for it, running pump meanwhile so that its interface calls can
    // still be served. Safe to call twice.
    void Stop(const std::function<void()>& pump);
    bool Running() const { return thread_.joinable() && !done_; }

    // Called after each block read (tests watch the blocks).
    std::function<void(int channel, std::size_t n)> blockRead;

private:
    void Execute();
    void FillChart();
    template <class Fn> void OnInterface(Fn&& fn);

    std::shared_ptr<EventSet> events_;
    QPointer<QObject> context_;
    RegChartFillView& view_;
    std::thread thread_;
    std::atomic<bool> terminate_{false};
    std::atomic<bool> done_{false};
};

} // namespace quorvel
