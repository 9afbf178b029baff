/*
 * Forwards core status calls to the main window. Each method copies its arguments into a lambda,
 * turning std::string into QString first. OnWindow then posts that lambda to gate_ without
 * waiting.
 */
#include "ui/window/window_status_sink.h"

#include "ui/common/gui_thread.h"
#include "ui/window/main_window.h"

namespace quorvel {

WindowStatusSink::WindowStatusSink(MainWindow* form) : form_(form) {}

template <class Fn> void WindowStatusSink::OnWindow(Fn&& fn) {
    RunOnObjectThread(
        &gate_,
        [this, fn = std::forward<Fn>(fn)]() {
            if (MainWindow* form = form_.data()) fn(*form);
        },
        false);
}

void WindowStatusSink::PrintStatusBarGeneral(const std::string& text) {
    // The text is converted on the calling thread, so the posted lambda owns its QString and keeps
    // no reference to the caller's std::string.
    OnWindow([t = QString::fromStdString(text)](MainWindow& f) { f.PrintStatusBarGeneral(t); });
}

void WindowStatusSink::PrintErrorToStatusBar(const std::string& text) {
    OnWindow([t = QString::fromStdString(text)](MainWindow& f) { f.PrintErrorToStatusBar(t); });
}

void WindowStatusSink::SetProgress(int percent) {
    OnWindow([percent](MainWindow& f) { f.SetProgress(percent); });
}

void WindowStatusSink::SetStatusBarLink(const std::string& text) {
    OnWindow([t = QString::fromStdString(text)](MainWindow& f) { f.SetStatusBarLink(t); });
}

void WindowStatusSink::FlashLamp(LampState state) {
    OnWindow([state](MainWindow& f) { f.StatusBarLine()->FlashLamp(state); });
}

} // namespace quorvel
