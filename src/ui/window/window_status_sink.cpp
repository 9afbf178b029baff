#include "ui/window/window_status_sink.h"

#include "ui/window/gui_thread.h"
#include "ui/window/main_window.h"

namespace quorvel {

WindowStatusSink::WindowStatusSink(TForm1* form) : form_(form) {}

void WindowStatusSink::PrintStatusBarGeneral(const std::string& text) {
    TForm1* form = form_;
    if (!form) return;
    const QString t = QString::fromStdString(text);
    RunOnObjectThread(
        form, [form, t] { form->PrintStatusBarGeneral(t); }, false);
}

void WindowStatusSink::PrintErrorToStatusBar(const std::string& text) {
    TForm1* form = form_;
    if (!form) return;
    const QString t = QString::fromStdString(text);
    RunOnObjectThread(
        form, [form, t] { form->PrintErrorToStatusBar(t); }, false);
}

void WindowStatusSink::SetProgress(int percent) {
    TForm1* form = form_;
    if (!form) return;
    RunOnObjectThread(
        form, [form, percent] { form->SetProgress(percent); }, false);
}

void WindowStatusSink::SetStatusBarLink(const std::string& text) {
    TForm1* form = form_;
    if (!form) return;
    const QString t = QString::fromStdString(text);
    RunOnObjectThread(
        form, [form, t] { form->SetStatusBarLink(t); }, false);
}

void WindowStatusSink::FlashLamp(LampState state) {
    TForm1* form = form_;
    if (!form) return;
    RunOnObjectThread(
        form, [form, state] { form->StatusBarLine()->FlashLamp(state); }, false);
}

} // namespace quorvel
