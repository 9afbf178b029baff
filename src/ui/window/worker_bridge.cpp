/*
 * Turns each device-worker callback into a lambda that OnWindow runs on the main window's thread.
 * OnWindow drops the call at once when detached; otherwise it posts the call to gate_ and waits
 * for it. The attached flag is checked twice: on the worker's thread before posting, and again
 * through WindowHere when the lambda runs, so a Detach() between post and run still stops the
 * call.
 */
#include "ui/window/worker_bridge.h"

#include "dsp/text_format.h"
#include "ui/common/gui_thread.h"
#include "ui/tools/screenshot_window.h"
#include "ui/window/main_window.h"
#include "ui/window/status_line.h"

#include <QMessageBox>

namespace quorvel {

WindowWorkerObserver::WindowWorkerObserver(MainWindow* form) : form_(form) {
    // A null window starts the bridge detached, so every callback returns without posting.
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

MainWindow* WindowWorkerObserver::WindowHere() const {
    return Attached() ? form_.data() : nullptr;
}

template <class Fn> void WindowWorkerObserver::OnWindow(Fn&& fn) {
    if (!Attached()) return;
    RunOnObjectThread(
        &gate_,
        [this, fn = std::forward<Fn>(fn)]() {
            if (MainWindow* form = WindowHere()) fn(*form);
        },
        true);
}

void WindowWorkerObserver::ShowStatus(const std::string& text) {
    OnWindow([text](MainWindow& f) { f.PrintStatusBarGeneral(QString::fromStdString(text)); });
}

void WindowWorkerObserver::ShowStatusPanel(const std::string& text) {
    OnWindow([text](MainWindow& f) {
        f.StatusBarLine()->SetFieldText(0, QString::fromStdString(text));
    });
}

void WindowWorkerObserver::LampGreen() {
    OnWindow([](MainWindow& f) { f.StatusBarLine()->FlashLamp(LampState::Transfer); });
}

void WindowWorkerObserver::LampYellow() {
    OnWindow([](MainWindow& f) { f.StatusBarLine()->FlashLamp(LampState::Checking); });
}

void WindowWorkerObserver::LampRed() {
    OnWindow([](MainWindow& f) { f.StatusBarLine()->FlashLamp(LampState::Error); });
}

void WindowWorkerObserver::ProgressStart() {
    OnWindow([](MainWindow& f) { f.SetProgress(0); });
}

void WindowWorkerObserver::ProgressSet(int percent) {
    OnWindow([percent](MainWindow& f) { f.SetProgress(percent); });
}

void WindowWorkerObserver::ProgressEnd() {
    OnWindow([](MainWindow& f) {
        f.SetProgress(-1);
        f.ShowAbortButton(false);
        // Clears fields 2 and 1, which ShowReadTimes fills with the reading and recording times.
        f.StatusBarLine()->SetFieldText(2, {});
        f.StatusBarLine()->SetFieldText(1, {});
    });
}

void WindowWorkerObserver::ShowReadTimes(std::uint32_t readingSeconds,
                                         std::uint32_t recordingSeconds) {
    OnWindow([readingSeconds, recordingSeconds](MainWindow& f) {
        f.StatusBarLine()->SetFieldText(2, QString::fromStdString(ElapsedText(readingSeconds)));
        f.StatusBarLine()->SetFieldText(1, QString::fromStdString(ElapsedText(recordingSeconds)));
    });
}

// The screen reading moves the screenshot window's progress bar.
void WindowWorkerObserver::ScreenProgressStart() {
    OnWindow([](MainWindow&) { ScreenshotProgress(0); });
}

void WindowWorkerObserver::ScreenProgressSet(int percent) {
    OnWindow([percent](MainWindow&) { ScreenshotProgress(percent); });
}

void WindowWorkerObserver::ScreenProgressEnd() {
    OnWindow([](MainWindow& f) {
        ScreenshotProgress(-1);
        // Ending a screen reading also clears the status bar's link text.
        f.SetStatusBarLink({});
    });
}

void WindowWorkerObserver::OnConnected() {}

void WindowWorkerObserver::OnDisconnected() {
    OnWindow([](MainWindow& f) { f.StatusBarLine()->SetFieldText(4, QStringLiteral("      ")); });
}

void WindowWorkerObserver::ShowRegProgress(const std::string& text) {
    OnWindow([text](MainWindow& f) {
        f.PrintStatusBarGeneral(QString::fromStdString(text));
        f.ShowAbortButton(true);
    });
}

void WindowWorkerObserver::StartTableFill() {
    // Captures this so that startTableFill is read on the window's thread when the lambda runs,
    // not when it is posted.
    OnWindow([this](MainWindow&) {
        if (startTableFill) startTableFill();
    });
}

void WindowWorkerObserver::ShowMessageBox(const std::string& text) {
    OnWindow([text](MainWindow& f) {
        // The box is modal and parented to the window; the worker stays blocked until it is
        // closed.
        QMessageBox::information(&f, f.windowTitle(), QString::fromStdString(text));
    });
}

bool WindowWorkerObserver::ClockSynchroAuto() {
    bool on = false;
    // on is captured by reference and read after OnWindow returns, which works because the post
    // waits. When the bridge is detached or the window is gone, the answer stays false.
    OnWindow([&on](MainWindow& f) { on = f.Options().clockSynchro; });
    return on;
}

} // namespace quorvel
