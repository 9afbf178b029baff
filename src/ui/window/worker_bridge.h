#pragma once
// The device worker's callbacks, run on the main window's thread. The worker
// blocks until each has run there, as the command set expects; once the
// window is going away the bridge is detached and every call returns at once.
//
// The worker thread never touches the window or a pointer to it: it reads
// only the attached flag, under the lock Detach() takes, and posts the call
// to a gate object the bridge owns on the window's thread. There, and only
// there, the call looks at the window again (flag and QPointer) before
// running, so a window detached or destroyed meanwhile is never reached.

#include "device/worker_observer.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <mutex>

namespace quorvel {

class MainWindow;

class WindowWorkerObserver : public WorkerObserver {
public:
    // Made on the window's thread.
    explicit WindowWorkerObserver(MainWindow* form);

    // Called when the table-filling timer must start (the Fill events are set).
    std::function<void()> startTableFill;

    // No more calls reach the window (shut-down); any thread, usually the
    // window's. Calls already posted find the flag cleared and do nothing.
    void Detach();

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
    bool Attached() const;
    // The window when attached and alive; only on the window's thread.
    MainWindow* WindowHere() const;

    mutable std::mutex mutex_;
    bool attached_ = true; // guarded by mutex_
    // Read and cleared only on the window's thread.
    QPointer<MainWindow> form_;
    // Lives on the window's thread as long as the bridge; receives the posts.
    QObject gate_;
};

} // namespace quorvel
