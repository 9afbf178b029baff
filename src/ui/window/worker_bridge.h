#pragma once
// The device worker's callbacks, run on the main window's thread. The worker
// blocks until each has run there, as the command set expects; once the
// window is going away the bridge is detached and every call returns at once.

#include "device/worker_observer.h"

#include <QPointer>

#include <atomic>
#include <functional>

namespace quorvel {

class TForm1;

class WindowWorkerObserver : public WorkerObserver {
public:
    explicit WindowWorkerObserver(TForm1* form);

    // Called when the table-filling timer must start (the Fill events are set).
    std::function<void()> startTableFill;

    // No more calls reach the window (shut-down).
    void Detach() { detached_ = true; }

    void ShowStatus(const std::string& text) override;
    void ShowStatusPanel(const std::string& text) override;
    void LampGreen() override;
    void LampYellow() override;
    void LampRed() override;
    void ProgressStart() override;
    void ProgressSet(int percent) override;
    void ProgressEnd() override;
    void ShowReadTimes(std::uint32_t readingSeconds, std::uint32_t recordingSeconds) override;
    void ScreenProgressStart() override;
    void ScreenProgressSet(int percent) override;
    void ScreenProgressEnd() override;
    void OnConnected() override;
    void OnDisconnected() override;
    void ShowRegProgress(const std::string& text) override;
    void StartTableFill() override;
    void ShowMessageBox(const std::string& text) override;
    bool ClockSynchroAuto() override;

private:
    template <class Fn> void OnWindow(Fn&& fn);

    QPointer<TForm1> form_;
    std::atomic<bool> detached_{false};
};

} // namespace quorvel
