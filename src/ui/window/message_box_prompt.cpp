/*
 * Turns a core PromptRequest into a modal QMessageBox, and the button the user presses back into a
 * PromptAnswer. Small helpers map the request's button set, icon and default answer to Qt values.
 * BuildMessageBox puts these together into a box that is not yet shown. MessageBoxPrompt::Ask
 * moves the call onto the thread of the parent window, or of the application, and waits there.
 * AskHere then shows the box and maps the result through AnswerOfButton. The escape button chosen
 * by EscapeButtonOf is also the answer reported when the box closes without a click.
 */
#include "ui/window/message_box_prompt.h"

#include "core/messages.h"
#include "ui/common/gui_thread.h"

#include <QApplication>
#include <QPushButton>

namespace quorvel {
namespace {

// Each button set maps to its Qt flags; the return after the switch covers any value outside the
// enum, which gets a lone Ok.
QMessageBox::StandardButtons ButtonsOf(PromptButtons buttons) {
    switch (buttons) {
    case PromptButtons::Ok:
        return QMessageBox::Ok;
    case PromptButtons::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case PromptButtons::RetryCancel:
        return QMessageBox::Retry | QMessageBox::Cancel;
    case PromptButtons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case PromptButtons::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    }
    return QMessageBox::Ok;
}

// An answer with no matching case gives NoButton, whose flag value is zero. BuildMessageBox then
// sees it as not offered and uses the first button instead.
QMessageBox::StandardButton ButtonOf(PromptAnswer answer) {
    switch (answer) {
    case PromptAnswer::Ok:
        return QMessageBox::Ok;
    case PromptAnswer::Cancel:
        return QMessageBox::Cancel;
    case PromptAnswer::Retry:
        return QMessageBox::Retry;
    case PromptAnswer::Yes:
        return QMessageBox::Yes;
    case PromptAnswer::No:
        return QMessageBox::No;
    }
    return QMessageBox::NoButton;
}

// Error maps to Qt's Critical icon; None, and any value outside the enum, give no icon.
QMessageBox::Icon IconOf(PromptIcon icon) {
    switch (icon) {
    case PromptIcon::Information:
        return QMessageBox::Information;
    case PromptIcon::Warning:
        return QMessageBox::Warning;
    case PromptIcon::Error:
        return QMessageBox::Critical;
    case PromptIcon::Question:
        return QMessageBox::Question;
    case PromptIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

// The leftmost button of each set: Retry, Yes, or Ok for both Ok and OkCancel.
QMessageBox::StandardButton FirstButtonOf(PromptButtons buttons) {
    switch (buttons) {
    case PromptButtons::RetryCancel:
        return QMessageBox::Retry;
    case PromptButtons::YesNo:
    case PromptButtons::YesNoCancel:
        return QMessageBox::Yes;
    default:
        return QMessageBox::Ok;
    }
}

// The button taken when the box is closed without a choice.
QMessageBox::StandardButton EscapeButtonOf(PromptButtons buttons) {
    // YesNo has no Cancel, so its escape is No; every set other than Ok and YesNo includes Cancel.
    switch (buttons) {
    case PromptButtons::Ok:
        return QMessageBox::Ok;
    case PromptButtons::YesNo:
        return QMessageBox::No;
    default:
        return QMessageBox::Cancel;
    }
}

} // namespace

// Cancel itself, NoButton and any button outside the four listed all become Cancel.
PromptAnswer AnswerOfButton(QMessageBox::StandardButton button) {
    switch (button) {
    case QMessageBox::Ok:
        return PromptAnswer::Ok;
    case QMessageBox::Retry:
        return PromptAnswer::Retry;
    case QMessageBox::Yes:
        return PromptAnswer::Yes;
    case QMessageBox::No:
        return PromptAnswer::No;
    default:
        return PromptAnswer::Cancel;
    }
}

std::unique_ptr<QMessageBox> BuildMessageBox(const PromptRequest& request, QWidget* parent,
                                             const QString& fallbackCaption) {
    auto box = std::make_unique<QMessageBox>(parent);
    box->setIcon(IconOf(request.icon));
    box->setWindowTitle(request.caption.empty() ? fallbackCaption
                                                : QString::fromStdString(request.caption));
    box->setText(QString::fromStdString(request.text));
    const QMessageBox::StandardButtons buttons = ButtonsOf(request.buttons);
    box->setStandardButtons(buttons);
    // Example: a defaultAnswer of Retry with YesNo buttons gives Retry, which is not in Yes|No, so
    // the default becomes Yes.
    QMessageBox::StandardButton def = ButtonOf(request.defaultAnswer);
    // A default the box does not offer falls back to its first button.
    if (!(buttons & def)) def = FirstButtonOf(request.buttons);
    box->setDefaultButton(def);
    box->setEscapeButton(EscapeButtonOf(request.buttons));
    return box;
}

MessageBoxPrompt::MessageBoxPrompt(QWidget* parent) : parent_(parent) {}

PromptAnswer MessageBoxPrompt::Ask(const PromptRequest& request) {
    // Returned unchanged when there is neither a parent window nor a QApplication to run on.
    PromptAnswer answer = request.defaultAnswer;
    // parent_ is a QPointer, so it reads as null once the window is destroyed; qApp takes its
    // place then.
    QObject* context = parent_ ? static_cast<QObject*>(parent_.data()) : qApp;
    if (!context) return answer;
    // The lambda writes answer and reads request by reference, which holds only because this call
    // waits until the lambda has run.
    RunOnObjectThread(
        context, [&] { answer = AskHere(request); }, true);
    return answer;
}

PromptAnswer MessageBoxPrompt::AskHere(const PromptRequest& request) {
    // A request without a caption takes the parent's title, or the English program name when there
    // is no parent or its title is empty.
    const QString fallback = parent_ && !parent_->windowTitle().isEmpty()
                                 ? parent_->windowTitle()
                                 : QString::fromStdString(MsgIn(msg::ProgramName, Lang::English));
    auto box = BuildMessageBox(request, parent_, fallback);
    // Application-modal: every window of the program is blocked until the box closes, not only the
    // parent.
    box->setWindowModality(Qt::ApplicationModal);
    box->exec();
    // With no clicked button (the box was closed from its title bar or with Esc), the escape
    // button stands in. Example: a YesNo box that is closed answers No.
    QAbstractButton* clicked = box->clickedButton();
    if (!clicked) clicked = box->escapeButton();
    return AnswerOfButton(box->standardButton(clicked));
}

} // namespace quorvel
