/*
 * Routes every question and message of the core through one UserPrompt, held in an atomic pointer,
 * falling back to DefaultAnswerPrompt when none is installed. The shorthands only build a
 * PromptRequest with fixed buttons and icon and an empty caption. The exception reports build a
 * "prefix owner::operation()" text and show it as an error message.
 */
#include "core/user_prompt.h"

#include "core/program_texts.h"

#include <atomic>
#include <cstdio>

namespace quorvel {

namespace {
DefaultAnswerPrompt g_fallback;
std::atomic<UserPrompt*> g_prompt{nullptr};
} // namespace

PromptAnswer DefaultAnswerPrompt::Ask(const PromptRequest& request) {
    std::fprintf(stderr, "%s\n", request.text.c_str());
    // The text is printed but no answer is read, so a batch run takes the default button; for
    // ShowMessage that is Ok.
    return request.defaultAnswer;
}

UserPrompt& Prompt() {
    UserPrompt* p = g_prompt.load();
    return p ? *p : g_fallback;
}

UserPrompt* SetPrompt(UserPrompt* prompt) {
    return g_prompt.exchange(prompt);
}

void ShowMessage(const std::string& text, PromptIcon icon) {
    Prompt().Ask({text, {}, PromptButtons::Ok, PromptAnswer::Ok, icon});
}

PromptAnswer AskRetryCancel(const std::string& text, PromptAnswer defaultAnswer) {
    return Prompt().Ask({text, {}, PromptButtons::RetryCancel, defaultAnswer, PromptIcon::Warning});
}

PromptAnswer AskYesNo(const std::string& text, PromptAnswer defaultAnswer) {
    return Prompt().Ask({text, {}, PromptButtons::YesNo, defaultAnswer, PromptIcon::Question});
}

PromptAnswer AskYesNoCancel(const std::string& text, PromptAnswer defaultAnswer) {
    return Prompt().Ask(
        {text, {}, PromptButtons::YesNoCancel, defaultAnswer, PromptIcon::Question});
}

namespace {
std::string ExceptionText(const std::string& prefix, const std::string& owner,
                          const std::string& operation) {
    std::string text = prefix;
    // An empty owner drops the "::" as well: owner "" and operation "Run" give "exception in
    // Run()".
    if (!owner.empty()) text += owner + "::";
    return text + operation + "()";
}
} // namespace

void ReportException(const std::string& owner, const std::string& operation) {
    ShowMessage(ExceptionText("exception in ", owner, operation), PromptIcon::Error);
}

void ReportExceptionInLanguage(const std::string& owner, const std::string& operation) {
    // Only the prefix is looked up in the interface language; owner and operation are appended
    // unchanged.
    ShowMessage(ExceptionText(ProgramText(ptext::ExceptionIn), owner, operation),
                PromptIcon::Error);
}

} // namespace quorvel
