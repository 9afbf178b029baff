#pragma once
// Answers the core's questions with message boxes on the window's thread.

#include "core/user_prompt.h"

#include <QMessageBox>
#include <QPointer>

#include <functional>
#include <memory>

namespace quorvel {

// A message box for the request, not yet shown. The caption falls back to
// fallbackCaption when the request has none.
std::unique_ptr<QMessageBox> BuildMessageBox(const PromptRequest& request, QWidget* parent,
                                             const QString& fallbackCaption);

// The answer that a button of BuildMessageBox stands for.
PromptAnswer AnswerOfButton(QMessageBox::StandardButton button);

class MessageBoxPrompt : public UserPrompt {
public:
    // parent: the window the boxes are modal to (may be null); its title is
    // the caption of boxes that bring none.
    explicit MessageBoxPrompt(QWidget* parent);

    // Blocks until answered. Off the window's thread the call is carried to
    // it and the caller waits there.
    PromptAnswer Ask(const PromptRequest& request) override;

private:
    PromptAnswer AskHere(const PromptRequest& request);

    QPointer<QWidget> parent_;
};

} // namespace quorvel
