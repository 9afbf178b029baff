#pragma once
// The status sink of the windowed program: forwards the core's status texts
// and progress to the main window, from whichever thread they come.

#include "core/status_sink.h"
#include "ui/window/status_line.h"

#include <QObject>
#include <QPointer>

namespace quorvel {

class MainWindow;

// Calls from other threads are posted to the window's thread and do not
// wait, so a worker can never stall on a window that is itself waiting for
// the worker. Posted calls keep their order. A worker never looks at the
// window: it posts to a gate object of the sink that lives on the window's
// thread, and only there is the window (a QPointer) looked at, so a window
// destroyed meanwhile is never reached.
class WindowStatusSink : public StatusSink {
public:
    // Made on the window's thread.
    explicit WindowStatusSink(MainWindow* form);

    void PrintStatusBarGeneral(const std::string& text) override;
    void PrintErrorToStatusBar(const std::string& text) override;
    void SetProgress(int percent) override;

    void SetStatusBarLink(const std::string& text);
    void FlashLamp(LampState state);

private:
    template <class Fn> void OnWindow(Fn&& fn);

    QPointer<MainWindow> form_; // read only on the window's thread
    QObject gate_;              // on the window's thread; receives the posts
};

} // namespace quorvel
