#pragma once
// A project file opened by a command-line command: its own working folder
// under the system's temporary folder (removed at the end), no questions
// asked (every question takes its default answer) and the texts the store
// reports kept, so that a failing command can print the one that matters.

#include "core/status_sink.h"
#include "core/user_prompt.h"
#include "store/project.h"

#include <algorithm>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace quorvel {

// Exit statuses of the project commands: a project file that is missing,
// unreadable or damaged is bad input; a working folder that cannot be made
// is a failure.
inline constexpr int kExitProject = 2;
inline constexpr int kExitFailed = 3;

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

// An open project in a working folder of its own, removed at the end.
class ProjectSession {
public:
    ProjectSession() : previousPrompt_(SetPrompt(&prompt_)), previousStatus_(SetStatus(&status_)) {}
    ~ProjectSession() {
        RemoveWorkingFolder(store.Folder);
        SetPrompt(previousPrompt_);
        SetStatus(previousStatus_);
    }
    ProjectSession(const ProjectSession&) = delete;
    ProjectSession& operator=(const ProjectSession&) = delete;

    // Opens path; on trouble writes one line to err and gives the exit status.
    // clean tells whether the file opened without any problem reported.
    std::optional<int> Open(const std::string& path, std::ostream& err, bool& clean);

    // Whether a message box text beginning with prefix was shown.
    bool Showed(const std::string& prefix) const {
        return std::any_of(prompt_.texts.begin(), prompt_.texts.end(),
                           [&](const std::string& t) { return t.rfind(prefix, 0) == 0; });
    }

    // The last text a failing operation put in front of the user.
    std::string LastMessage() const {
        if (!prompt_.texts.empty()) return prompt_.texts.back();
        if (!status_.lines.empty()) return status_.lines.back();
        return {};
    }

    ProjectStore store;

private:
    QuietPrompt prompt_;
    QuietStatus status_;
    UserPrompt* previousPrompt_;
    StatusSink* previousStatus_;
};

} // namespace quorvel
