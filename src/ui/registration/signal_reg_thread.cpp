/*
 * Runs the registration chart fill on its own std::thread. Execute waits on the terminate and fill
 * events, and each fill event runs FillChart. FillChart calls the view's BeginFill, ShowData and
 * EndFill on the interface thread and reads the samples in between. Stop sets terminate_ and both
 * the abort and terminate events, so the worker leaves its wait and any block loop. It then spins
 * until Execute sets done_ before joining.
 */
#include "ui/registration/signal_reg_thread.h"

#include "core/user_prompt.h"
#include "ui/common/gui_thread.h"

#include <QThread>

#include <chrono>

namespace quorvel {

SignalRegThread::SignalRegThread(std::shared_ptr<EventSet> events, QObject* context,
                                 RegChartFillView& view)
    : events_(std::move(events)), context_(context), view_(view) {}

SignalRegThread::~SignalRegThread() {
    // With an empty pump the destructor only waits; OnInterface skips its calls once terminate_ is
    // set, so a fill in progress does not wait on the interface thread.
    Stop({});
}

void SignalRegThread::Start() {
    // A second Start while the thread exists does nothing; done_ is cleared so Running reports
    // true again.
    if (thread_.joinable() || !events_) return;
    done_ = false;
    thread_ = std::thread([this] { Execute(); });
}

void SignalRegThread::Stop(const std::function<void()>& pump) {
    if (!thread_.joinable()) return;
    terminate_ = true;
    events_->Get(EventId::GrFillAbort)->Set();
    events_->Get(EventId::USBTerminate)->Set();
    while (!done_) {
        if (pump) pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    thread_.join();
}

template <class Fn> void SignalRegThread::OnInterface(Fn&& fn) {
    QObject* context = context_.data();
    if (!context || terminate_) return;
    RunOnObjectThread(context, std::forward<Fn>(fn), true);
}

void SignalRegThread::Execute() {
    const std::vector<EventHandle> wake{events_->Get(EventId::USBTerminate),
                                        events_->Get(EventId::FillRegChart)};
    while (!terminate_) {
        // Index 1 is FillRegChart; index 0 (terminate) or any other result ends the loop.
        if (WaitForAnyEvent(wake, kWaitInfinite) != 1 || terminate_) break;
        try {
            FillChart();
        } catch (...) {
            ReportException("SignalRegThread", "Execute");
            // An exception skips the resets at the end of FillChart, so they are done here
            // instead.
            events_->Get(EventId::FillRegChart)->Reset();
            events_->Get(EventId::GrFillProc)->Reset();
        }
    }
    done_ = true;
}

void SignalRegThread::FillChart() {
    const EventHandle& running = events_->Get(EventId::GrFillProc);
    const EventHandle& abort = events_->Get(EventId::GrFillAbort);
    const EventHandle& terminate = events_->Get(EventId::USBTerminate);
    RegFillFiles files;
    bool begun = false;
    OnInterface([&] {
        files = view_.BeginFill();
        // Set within the same interface call, so a selection can never find
        // a fill begun but not yet marked as running.
        running->Set();
        begun = true;
    });
    // Terminated stays only when BeginFill never ran; a begun fill with no readable data ends as
    // Incomplete.
    RegFillOutcome outcome = RegFillOutcome::Terminated;
    if (begun) {
        std::shared_ptr<RegSignalData> data = PrepareRegSignalData(files);
        outcome = RegFillOutcome::Incomplete;
        if (data) {
            OnInterface([&] { view_.ShowData(data); });
            RegFillControl control;
            // A look at the event, no wait: a wait of 1 ms per block would
            // cost ten seconds on a channel of ten million samples.
            control.abortRequested = [&] { return abort->IsSet(); };
            control.terminating = [&] { return terminate_ || terminate->IsSet(); };
            control.blockRead = blockRead;
            outcome = FillRegSignalData(*data, files, control);
        }
        OnInterface([&] { view_.EndFill(outcome); });
    }
    events_->Get(EventId::FillRegChart)->Reset();
    running->Reset();
}

} // namespace quorvel
