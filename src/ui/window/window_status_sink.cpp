#include "ui/window/window_status_sink.h"

#include "ui/window/gui_thread.h"
#include "ui/window/main_window.h"

namespace quorvel {

WindowStatusSink::WindowStatusSink(TForm1* form) : form_(form) {}

template <class Fn> void WindowStatusSink::OnWindow(Fn&& fn) {
    RunOnObjectThread(
        &gate_,
        [this, fn = std::forward<Fn>(fn)]() {
            if (TForm1* form = form_.data()) fn(*form);
        },
        false);
}

void WindowStatusSink::PrintStatusBarGeneral(const std::string& text) {
    OnWindow([t = QString::fromStdString(text)](TForm1& f) { f.PrintStatusBarGeneral(t); });
}

void WindowStatusSink::PrintErrorToStatusBar(const std::string& text) {
    OnWindow([t = QString::fromStdString(text)](TForm1& f) { f.PrintErrorToStatusBar(t); });
}

void WindowStatusSink::SetProgress(int percent) {
    OnWindow([percent](TForm1& f) { f.SetProgress(percent); });
}

void WindowStatusSink::SetStatusBarLink(const std::string& text) {
    OnWindow([t = QString::fromStdString(text)](TForm1& f) { f.SetStatusBarLink(t); });
}

void WindowStatusSink::FlashLamp(LampState state) {
    OnWindow([state](TForm1& f) { f.StatusBarLine()->FlashLamp(state); });
}

} // namespace quorvel
