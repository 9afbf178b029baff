/*
 * Runs the selection recalculation on its own thread: Start launches Execute, which waits on the
 * terminate and recalc events and runs RecalcSel whenever the recalc event fires. RecalcSel
 * debounces parameter changes, reads the samples from the host, computes each present channel's
 * spectrum and the readouts, and hands the selection to the host's grid. The destructor requests
 * termination and joins.
 */
#include "dsp/signal_sel_thread.h"

#include "core/user_prompt.h"

namespace quorvel {

SignalSelThread::SignalSelThread(SignalSelHost& host, std::chrono::milliseconds debounce)
    : host_(host), debounce_(debounce),
      terminateEvent_(CreateUniqueEvent("SignalSelTerminateEvent", true, false)),
      recalcEvent_(CreateUniqueEvent("RecalcSelEvent", true, false)) {}

SignalSelThread::~SignalSelThread() {
    RequestTerminate();
    Join();
}

void SignalSelThread::Start() {
    // A second Start while the thread is running does nothing.
    if (thread_.joinable()) return;
    finished_ = false;
    thread_ = std::thread([this] { Execute(); });
}

void SignalSelThread::SetRecalcEvent() {
    recalcEvent_->Set();
}

void SignalSelThread::RequestTerminate() {
    terminateEvent_->Set();
}

bool SignalSelThread::TerminateRequested() const {
    return terminateEvent_->IsSet();
}

void SignalSelThread::Join() {
    if (thread_.joinable()) thread_.join();
    finished_ = true;
}

void SignalSelThread::Execute() {
    try {
        const std::vector<EventHandle> events{terminateEvent_, recalcEvent_};
        // Index 1 is recalcEvent_; a wake by the terminate event or any other result ends the
        // loop.
        while (WaitForAnyEvent(events, kWaitInfinite) == 1)
            RecalcSel();
    } catch (...) {
        ReportException("SignalSelThread", "Execute");
    }
    finished_ = true;
}

void SignalSelThread::RecalcSel() {
    try {
        if (tooFew_) {
            // Nothing is ever computed; the event is cleared so that the loop
            // waits again instead of spinning.
            recalcEvent_->Reset();
            return;
        }
        for (;;) {
            // Each pass clears the event, takes fresh parameters and waits debounce_; when the
            // event is set again within 1 ms after that wait, the pass repeats with the newer
            // parameters.
            recalcEvent_->Reset();
            if (!selection_.TakeParams(host_.ReadRecalcParams())) return;
            // Rest for the debounce time; a change meanwhile starts over.
            if (terminateEvent_->Wait(static_cast<int>(debounce_.count()))) return;
            if (!recalcEvent_->Wait(1)) break;
        }
        std::uint8_t shown = 0;
        const RegSamples samples = host_.ReadSamples(shown);
        selection_.FillSignalBuf(samples, shown);
        for (int ch = 1; ch <= kChannelCount; ++ch) {
            // Checked between channels and again before the grid update, so a terminate request
            // skips handing the selection to the host.
            if (TerminateRequested()) return;
            if (selection_.Header.HasChannel(ch)) selection_.CalcSpectr(ch);
        }
        selection_.FillReadouts();
        if (TerminateRequested()) return;
        host_.FillStringGridSpectr(selection_);
        ++recalcCount_;
    } catch (...) {
        ReportException("SignalSelThread", "RecalcSel");
    }
}

} // namespace quorvel
