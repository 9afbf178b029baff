#pragma once
// The questions and messages the core asks the user. The window answers
// them with message boxes, the command line prints them, tests script them.

#include <string>

namespace quorvel {

enum class PromptButtons { Ok, OkCancel, RetryCancel, YesNo, YesNoCancel };
enum class PromptAnswer { Ok, Cancel, Retry, Yes, No };
enum class PromptIcon { None, Information, Warning, Error, Question };

struct PromptRequest {
    std::string text;    // UTF-8, already in the interface language
    std::string caption; // window caption; empty means the program name
    PromptButtons buttons = PromptButtons::Ok;
    PromptAnswer defaultAnswer = PromptAnswer::Ok;
    PromptIcon icon = PromptIcon::None;
};

class UserPrompt {
public:
    virtual ~UserPrompt() = default;
    // Blocks until the user answers. Must be callable from any thread: the
    // window marshals the call to its own thread.
    virtual PromptAnswer Ask(const PromptRequest& request) = 0;
};

// Answers every question with its default button and prints the text to
// stderr. Used where nobody can answer (batch runs) and as the fallback.
class DefaultAnswerPrompt : public UserPrompt {
public:
    PromptAnswer Ask(const PromptRequest& request) override;
};

// The prompt in force for this process. Never null: until something is
// installed it is a DefaultAnswerPrompt.
UserPrompt& Prompt();
// Installs a prompt (nullptr restores the fallback). Returns the previous one.
UserPrompt* SetPrompt(UserPrompt* prompt);

// Shorthands.
void ShowMessage(const std::string& text, PromptIcon icon = PromptIcon::Information);
PromptAnswer AskRetryCancel(const std::string& text,
                            PromptAnswer defaultAnswer = PromptAnswer::Retry);
PromptAnswer AskYesNo(const std::string& text, PromptAnswer defaultAnswer = PromptAnswer::Yes);
PromptAnswer AskYesNoCancel(const std::string& text,
                            PromptAnswer defaultAnswer = PromptAnswer::Yes);

// "exception in " + owner + "::" + operation + "()" (owner may be empty:
// "exception in " + operation + "()"), shown as an error message.
void ReportException(const std::string& owner, const std::string& operation);
// The same report for the print and synthesis commands of the chart windows,
// whose prefix follows the interface language: "Исключение в " in Russian,
// "exception in " in English.
void ReportExceptionInLanguage(const std::string& owner, const std::string& operation);

} // namespace quorvel
