#pragma once
// How the core reports to the status line and progress bar without knowing
// about widgets. The window implements it on top of its status bar; the
// command line prints; tests record.

#include <string>

namespace quorvel {

class StatusSink {
public:
    virtual ~StatusSink() = default;
    // First status field plus a time-stamped line in the message history.
    virtual void PrintStatusBarGeneral(const std::string& text) = 0;
    // Same channel for errors (the window may colour it).
    virtual void PrintErrorToStatusBar(const std::string& text) { PrintStatusBarGeneral(text); }
    // Progress in percent 0..100; a negative value hides the bar.
    virtual void SetProgress(int /*percent*/) {}
};

// Prints to stderr; the fallback when nothing is installed.
class StderrStatusSink : public StatusSink {
public:
    void PrintStatusBarGeneral(const std::string& text) override;
};

StatusSink& Status();
StatusSink* SetStatus(StatusSink* sink);

} // namespace quorvel
