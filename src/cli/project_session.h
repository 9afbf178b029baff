#pragma once
// An open project for one command-line command: a working folder of its own
// (removed at the end), questions answered with their default button and
// status texts kept, so the command can print the one that matters.

#include "core/status_sink.h"
#include "core/user_prompt.h"
#include "store/project.h"

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace quorvel::cli {

// Nobody answers on the command line: every question takes its default
// button, and texts are kept so that the command can print the one that matters.
class QuietPrompt : public UserPrompt {
public:
    PromptAnswer Ask(const PromptRequest& request) override {
        texts.push_back(request.text);
        return request.defaultAnswer;
    }
    std::vector<std::string> texts;
};

class QuietStatus : public StatusSink {
public:
    void PrintStatusBarGeneral(const std::string& text) override { lines.push_back(text); }
    void PrintErrorToStatusBar(const std::string& text) override {
        lines.push_back(text);
        errors.push_back(text);
    }
    std::vector<std::string> lines;
    std::vector<std::string> errors;
};

class Session {
public:
    Session();
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Opens path; on trouble writes one line to err and gives the exit status
    // (2 for a project missing, unreadable or damaged, 3 when no working
    // folder can be made). clean tells whether the file opened without any
    // problem reported.
    std::optional<int> Open(const std::string& path, std::ostream& err, bool& clean);

    // Whether a message box text beginning with prefix was shown.
    bool Showed(const std::string& prefix) const;
    // The last text a failing operation put in front of the user.
    std::string LastMessage() const;

    ProjectStore store;

private:
    QuietPrompt prompt_;
    QuietStatus status_;
    UserPrompt* previousPrompt_;
    StatusSink* previousStatus_;
};

} // namespace quorvel::cli
