#pragma once
// The status sink of the windowed program: forwards the core's status texts
// and progress to the main window, from whichever thread they come.

#include "core/status_sink.h"
#include "ui/window/status_line.h"

#include <QPointer>

namespace quorvel {

class TForm1;

// Calls from other threads are posted to the window's thread and do not
// wait, so a worker can never stall on a window that is itself waiting for
// the worker. Posted calls keep their order.
class WindowStatusSink : public StatusSink {
public:
    explicit WindowStatusSink(TForm1* form);

    void PrintStatusBarGeneral(const std::string& text) override;
    void PrintErrorToStatusBar(const std::string& text) override;
    void SetProgress(int percent) override;

    void SetStatusBarLink(const std::string& text);
    void FlashLamp(LampState state);

private:
    QPointer<TForm1> form_;
};

} // namespace quorvel
