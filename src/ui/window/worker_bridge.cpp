#include "ui/window/worker_bridge.h"

#include "dsp/text_format.h"
#include "ui/tools/screenshot_window.h"
#include "ui/window/gui_thread.h"
#include "ui/window/main_window.h"
#include "ui/window/status_line.h"

#include <QMessageBox>

namespace quorvel {

WindowWorkerObserver::WindowWorkerObserver(TForm1* form) : form_(form) {
    if (!form) attached_ = false;
}

void WindowWorkerObserver::Detach() {
    std::lock_guard lock(mutex_);
    attached_ = false;
}

bool WindowWorkerObserver::Attached() const {
    std::lock_guard lock(mutex_);
    return attached_;
}

TForm1* WindowWorkerObserver::WindowHere() const {
    return Attached() ? form_.data() : nullptr;
}

template <class Fn> void WindowWorkerObserver::OnWindow(Fn&& fn) {
    if (!Attached()) return;
    RunOnObjectThread(
        &gate_,
        [this, fn = std::forward<Fn>(fn)]() {
            if (TForm1* form = WindowHere()) fn(*form);
        },
        true);
}

void WindowWorkerObserver::ShowStatus(const std::string& text) {
    OnWindow([text](TForm1& f) { f.PrintStatusBarGeneral(QString::fromStdString(text)); });
}

void WindowWorkerObserver::ShowStatusPanel(const std::string& text) {
    OnWindow(
        [text](TForm1& f) { f.StatusBarLine()->SetFieldText(0, QString::fromStdString(text)); });
}

void WindowWorkerObserver::LampGreen() {
    OnWindow([](TForm1& f) { f.StatusBarLine()->FlashLamp(LampState::Transfer); });
}

void WindowWorkerObserver::LampYellow() {
    OnWindow([](TForm1& f) { f.StatusBarLine()->FlashLamp(LampState::Checking); });
}

void WindowWorkerObserver::LampRed() {
    OnWindow([](TForm1& f) { f.StatusBarLine()->FlashLamp(LampState::Error); });
}

void WindowWorkerObserver::ProgressStart() {
    OnWindow([](TForm1& f) { f.SetProgress(0); });
}

void WindowWorkerObserver::ProgressSet(int percent) {
    OnWindow([percent](TForm1& f) { f.SetProgress(percent); });
}

void WindowWorkerObserver::ProgressEnd() {
    OnWindow([](TForm1& f) {
        f.SetProgress(-1);
        f.ShowAbortButton(false);
        f.StatusBarLine()->SetFieldText(2, {});
        f.StatusBarLine()->SetFieldText(1, {});
    });
}

void WindowWorkerObserver::ShowReadTimes(std::uint32_t readingSeconds,
                                         std::uint32_t recordingSeconds) {
    OnWindow([readingSeconds, recordingSeconds](TForm1& f) {
        f.StatusBarLine()->SetFieldText(2, QString::fromStdString(ElapsedText(readingSeconds)));
        f.StatusBarLine()->SetFieldText(1, QString::fromStdString(ElapsedText(recordingSeconds)));
    });
}

// The screen reading moves the screenshot window's progress bar.
void WindowWorkerObserver::ScreenProgressStart() {
    OnWindow([](TForm1&) { ScreenshotProgress(0); });
}

void WindowWorkerObserver::ScreenProgressSet(int percent) {
    OnWindow([percent](TForm1&) { ScreenshotProgress(percent); });
}

void WindowWorkerObserver::ScreenProgressEnd() {
    OnWindow([](TForm1& f) {
        ScreenshotProgress(-1);
        f.SetStatusBarLink({});
    });
}

void WindowWorkerObserver::OnConnected() {}

void WindowWorkerObserver::OnDisconnected() {
    OnWindow([](TForm1& f) { f.StatusBarLine()->SetFieldText(4, QStringLiteral("      ")); });
}

void WindowWorkerObserver::ShowRegProgress(const std::string& text) {
    OnWindow([text](TForm1& f) {
        f.PrintStatusBarGeneral(QString::fromStdString(text));
        f.ShowAbortButton(true);
    });
}

void WindowWorkerObserver::StartTableFill() {
    OnWindow([this](TForm1&) {
        if (startTableFill) startTableFill();
    });
}

void WindowWorkerObserver::ShowMessageBox(const std::string& text) {
    OnWindow([text](TForm1& f) {
        QMessageBox::information(&f, f.windowTitle(), QString::fromStdString(text));
    });
}

bool WindowWorkerObserver::ClockSynchroAuto() {
    bool on = false;
    OnWindow([&on](TForm1& f) { on = f.Options().clockSynchro; });
    return on;
}

} // namespace quorvel
