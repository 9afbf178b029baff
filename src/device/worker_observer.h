#pragma once
// The callbacks of the device worker. The worker calls each one on its own
// thread and waits for it to return; the window implements them by running
// the work on its thread with a blocking call, the command line and tests
// run them directly. Every call has a quiet default.

#include "device/command_observer.h"

#include <string>

namespace quorvel {

class WorkerObserver : public CommandObserver {
public:
    // The meter appeared / left (after DeviceConnected changed and the status
    // line text was shown through ShowStatus).
    virtual void OnConnected() {}
    virtual void OnDisconnected() {}
    // Progress text of a registration; the abort button becomes visible.
    virtual void ShowRegProgress(const std::string& text) { ShowStatus(text); }
    // Start the table-filling timer: the Fill events were set.
    virtual void StartTableFill() {}
    // A message box with the text (the status line already shows it).
    virtual void ShowMessageBox(const std::string& /*text*/) {}
    // Whether the clock is set automatically when the meter connects.
    virtual bool ClockSynchroAuto() { return false; }
};

} // namespace quorvel
