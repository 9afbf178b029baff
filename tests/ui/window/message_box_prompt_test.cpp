// Questions answered with message boxes, also when asked from a worker.

#include "ui/window/message_box_prompt.h"

#include "qstring_printer.h"
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace quorvel {
namespace {

// One case: the buttons and default answer asked for, and the buttons, default button and escape
// button the box must get.
struct BoxCase {
    PromptButtons buttons;
    PromptAnswer defaultAnswer;
    QMessageBox::StandardButtons offered;
    QMessageBox::StandardButton defaultButton;
    QMessageBox::StandardButton escapeButton;
};

// Per the table, escape goes to Cancel when offered, otherwise to No, otherwise to Ok; a Retry
// default on a YesNo box becomes Yes.
TEST(MessageBoxPromptTest, ButtonsAndDefaults) {
    const BoxCase cases[] = {
        {PromptButtons::RetryCancel, PromptAnswer::Cancel, QMessageBox::Retry | QMessageBox::Cancel,
         QMessageBox::Cancel, QMessageBox::Cancel},
        {PromptButtons::RetryCancel, PromptAnswer::Retry, QMessageBox::Retry | QMessageBox::Cancel,
         QMessageBox::Retry, QMessageBox::Cancel},
        {PromptButtons::YesNo, PromptAnswer::No, QMessageBox::Yes | QMessageBox::No,
         QMessageBox::No, QMessageBox::No},
        {PromptButtons::YesNo, PromptAnswer::Yes, QMessageBox::Yes | QMessageBox::No,
         QMessageBox::Yes, QMessageBox::No},
        {PromptButtons::YesNoCancel, PromptAnswer::Cancel,
         QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Cancel,
         QMessageBox::Cancel},
        {PromptButtons::YesNoCancel, PromptAnswer::No,
         QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::No,
         QMessageBox::Cancel},
        // A default the box does not offer falls back to its first button.
        {PromptButtons::YesNo, PromptAnswer::Retry, QMessageBox::Yes | QMessageBox::No,
         QMessageBox::Yes, QMessageBox::No},
        {PromptButtons::Ok, PromptAnswer::Ok, QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Ok},
    };
    for (const BoxCase& c : cases) {
        // An empty caption makes the box use the title given to BuildMessageBox.
        PromptRequest r{"text", "", c.buttons, c.defaultAnswer, PromptIcon::Question};
        auto box = BuildMessageBox(r, nullptr, "QUORVEL - site");
        EXPECT_EQ(box->standardButtons(), c.offered);
        EXPECT_EQ(box->standardButton(box->defaultButton()), c.defaultButton);
        EXPECT_EQ(box->standardButton(box->escapeButton()), c.escapeButton);
        EXPECT_EQ(box->windowTitle(), "QUORVEL - site");
        EXPECT_EQ(box->text(), "text");
    }
    PromptRequest withCaption{"t", "Own caption", PromptButtons::Ok, PromptAnswer::Ok,
                              PromptIcon::Error};
    auto box = BuildMessageBox(withCaption, nullptr, "fallback");
    // A caption of its own wins over the fallback, and the Error icon becomes Critical.
    EXPECT_EQ(box->windowTitle(), "Own caption");
    EXPECT_EQ(box->icon(), QMessageBox::Critical);
}

// Presses a button of the next message box that opens: the default one, or
// the one named.
void AnswerNextBox(QMessageBox::StandardButton which = QMessageBox::NoButton) {
    // Ask blocks in the box's modal loop, so the answer must come from a timer firing inside that
    // loop; it polls every 5 ms and keeps running until a box appears.
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, which] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // Before the box opens there may be no modal widget, or one that is not a message box.
        if (!box) return;
        timer->stop();
        // The timer has no parent, so it deletes itself once it has answered.
        timer->deleteLater();
        // NoButton presses Return, which takes the box's default button.
        if (which == QMessageBox::NoButton)
            QTest::keyClick(box, Qt::Key_Return);
        else
            box->button(which)->click();
    });
    timer->start();
}

TEST(MessageBoxPromptTest, EnterTakesTheDefaultButton) {
    QWidget owner;
    owner.setWindowTitle("QUORVEL - site");
    MessageBoxPrompt prompt(&owner);
    // Return on a YesNo box whose default is No answers No.
    AnswerNextBox();
    EXPECT_EQ(prompt.Ask({"Abort data reading?", "", PromptButtons::YesNo, PromptAnswer::No,
                          PromptIcon::Question}),
              PromptAnswer::No);
    AnswerNextBox();
    EXPECT_EQ(prompt.Ask({"Save?", "", PromptButtons::YesNoCancel, PromptAnswer::Cancel,
                          PromptIcon::Question}),
              PromptAnswer::Cancel);
    // Clicks Retry although the default is Cancel, so the clicked button decides the answer.
    AnswerNextBox(QMessageBox::Retry);
    EXPECT_EQ(prompt.Ask({"Can't create folder /x", "", PromptButtons::RetryCancel,
                          PromptAnswer::Cancel, PromptIcon::Warning}),
              PromptAnswer::Retry);
}

// Ask is called from a std::thread, yet the box must be created and shown on the thread that owns
// the window.
TEST(MessageBoxPromptTest, WorkerQuestionIsAskedOnTheWindowThread) {
    QWidget owner;
    MessageBoxPrompt prompt(&owner);
    // Atomic, because the worker writes it while the main thread polls it.
    std::atomic<bool> done{false};
    PromptAnswer answer = PromptAnswer::Ok;
    bool onWindowThread = false;
    auto* watch = new QTimer;
    // Records whether the modal box belongs to the owner's thread each time it sees one.
    QObject::connect(watch, &QTimer::timeout, [&] {
        if (QApplication::activeModalWidget())
            onWindowThread = QApplication::activeModalWidget()->thread() == owner.thread();
    });
    watch->start(5);
    AnswerNextBox(QMessageBox::Yes);
    // answer is read only after join, so no lock is needed.
    std::thread worker([&] {
        answer = prompt.Ask(
            {"Overwrite?", "", PromptButtons::YesNo, PromptAnswer::No, PromptIcon::Question});
        done = true;
    });
    // qWaitFor processes events while waiting, which lets the main thread show the box and run the
    // answering timer, for at most 10 seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return done.load(); }, 10000));
    worker.join();
    // The watch captures locals by reference, so it is deleted before they go out of scope.
    delete watch;
    EXPECT_EQ(answer, PromptAnswer::Yes);
    EXPECT_TRUE(onWindowThread);
}

} // namespace
} // namespace quorvel
