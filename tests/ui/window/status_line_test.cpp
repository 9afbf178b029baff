// The status line: layout, texts and history, lamp, progress, abort button,
// and the sink that carries texts over from worker threads.

#include "core/events.h"
#include "core/messages.h"
#include "core/user_prompt.h"
#include "ui/window/main_window.h"
#include "ui/window/status_history_window.h"
#include "ui/window/window_status_sink.h"

#include "qstring_printer.h"
#include <QProgressBar>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <thread>

namespace quorvel {
namespace {

// For width 600 and height 22 the six fields are laid out left to right at full height, each
// starting where the previous ends, so x goes 0, 270, 330, 420, 560, 580; the widths add up to
// exactly 600.
TEST(StatusLineLayoutTest, FieldsAndControls) {
    const StatusLineLayout l = ComputeStatusLineLayout(600, 22);
    const int widths[] = {270, 60, 90, 140, 20, 20};
    int x = 0;
    for (int i = 0; i < kStatusFieldCount; ++i) {
        EXPECT_EQ(l.fields[i], QRect(x, 0, widths[i], 22)) << "field " << i;
        x += widths[i];
    }
    // The history button sits inside field 0 with 2 px on every side: 270 - 4 = 266 wide, 22 - 4 =
    // 18 high.
    EXPECT_EQ(l.historyButton, QRect(2, 2, 266, 18));
    // Field 2 covers x 330 to 419, so its end is 420; the abort button's last column plus one is
    // 418, 2 px short of that.
    EXPECT_EQ(l.abortButton.right() + 1, 420 - 2); // ends 2 px before field 2 ends
    EXPECT_EQ(l.abortButton.size(), QSize(22, 19));
    // The progress bar starts 3 px into field 3, which begins at 420.
    EXPECT_EQ(l.progressBar.x(), 423);
    EXPECT_EQ(l.progressBar.width(), 118);
    EXPECT_EQ(l.progressBar.height(), 13);
    // The lamp starts 25 px after the progress bar ends: 423 + 118 = 541, plus 25 gives 566.
    EXPECT_EQ(l.lamp.x(), 423 + 118 + 25);
    EXPECT_EQ(l.lamp.size(), QSize(8, 8));
}

TEST(StatusLineLayoutTest, WiderLastFieldNarrowsTheFirst) {
    // A last field of 120 instead of 20 takes the extra 100 px from field 0 (270 - 100 = 170) and
    // puts field 5 at 600 - 120 = 480.
    const StatusLineLayout l = ComputeStatusLineLayout(600, 22, 120);
    EXPECT_EQ(l.fields[0].width(), 170);
    EXPECT_EQ(l.fields[5], QRect(480, 0, 120, 22));
    // With only 100 px the fixed fields (60 + 90 + 140 + 20 + 20 = 330) already overflow, and
    // field 0's width stops at 0 instead of going negative.
    EXPECT_EQ(ComputeStatusLineLayout(100, 22).fields[0].width(), 0);
}

TEST(StatusHistoryTest, LineFormat) {
    // The time is written as zero-padded hh:mm:ss with milliseconds after a comma, then ": " and
    // the text; an empty text still keeps the separator.
    EXPECT_EQ(HistoryLine(QTime(9, 5, 7, 42), "Project saved"), "09:05:07,042: Project saved");
    EXPECT_EQ(HistoryLine(QTime(23, 59, 59, 999), ""), "23:59:59,999: ");
}

// Tests compare English strings, so the language flag is set to English for each test and to
// Russian after it.
class StatusLineTest : public ::testing::Test {
protected:
    void SetUp() override { SetLanguageFlag(Lang::English); }
    void TearDown() override { SetLanguageFlag(Lang::Russian); }

    static QStringList History(MainWindow& form) {
        // Empty parts are skipped so a trailing newline does not count as a history line.
        return form.StatusHistory()->HistoryText().split('\n', Qt::SkipEmptyParts);
    }
};

// The history window is never shown here, yet both texts are logged in order, oldest first, while
// field 0 holds only the latest.
TEST_F(StatusLineTest, GeneralTextGoesToFieldAndHistoryEvenWhileHidden) {
    MainWindow form;
    ASSERT_FALSE(form.StatusHistory()->isVisible());
    form.PrintStatusBarGeneral("Project opening...");
    form.PrintStatusBarGeneral("Project saved");
    EXPECT_EQ(form.StatusBarLine()->FieldText(0), "Project saved");
    const QStringList lines = History(form);
    ASSERT_EQ(lines.size(), 2);
    const QRegularExpression stamp("^\\d\\d:\\d\\d:\\d\\d,\\d\\d\\d: Project saved$");
    EXPECT_TRUE(stamp.match(lines[1]).hasMatch()) << lines[1].toStdString();
    EXPECT_TRUE(lines[0].endsWith(": Project opening..."));
}

// An error text replaces field 0 and hides the progress bar but writes no history line; a link
// text goes to field 3 and is logged; a progress of -1 hides the bar.
TEST_F(StatusLineTest, ErrorsAndLinkTexts) {
    MainWindow form;
    form.SetProgress(40);
    EXPECT_FALSE(form.StatusBarLine()->ProgressBar()->isHidden());
    EXPECT_EQ(form.StatusBarLine()->ProgressBar()->value(), 40);
    form.PrintErrorToStatusBar("USB communication error");
    EXPECT_EQ(form.StatusBarLine()->FieldText(0), "USB communication error");
    EXPECT_TRUE(form.StatusBarLine()->ProgressBar()->isHidden());
    EXPECT_TRUE(History(form).isEmpty()) << "errors leave no history line";

    form.SetStatusBarLink("Check Connection");
    EXPECT_EQ(form.StatusBarLine()->FieldText(3), "Check Connection");
    ASSERT_EQ(History(form).size(), 1);
    EXPECT_TRUE(History(form)[0].endsWith(": Check Connection"));
    form.SetProgress(-1);
    EXPECT_TRUE(form.StatusBarLine()->ProgressBar()->isHidden());
}

TEST_F(StatusLineTest, LampTurnsGreyAfterAFlash) {
    MainWindow form;
    EXPECT_EQ(form.StatusBarLine()->Lamp(), LampState::Idle);
    const struct {
        void (MainWindow::*flash)();
        LampState state;
    } flashes[] = {{&MainWindow::LampGreen, LampState::Transfer},
                   {&MainWindow::LampYellow, LampState::Checking},
                   {&MainWindow::LampRed, LampState::Error}};
    for (const auto& f : flashes) {
        (form.*f.flash)();
        EXPECT_EQ(form.StatusBarLine()->Lamp(), f.state);
        // Each flash goes back to Idle on its own; polling for up to 2 seconds waits for that
        // without a fixed sleep.
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return form.StatusBarLine()->Lamp() == LampState::Idle; }, 2000));
    }
    EXPECT_EQ(LampColor(LampState::Idle), QColor(Qt::gray));
    EXPECT_EQ(LampColor(LampState::Transfer), QColor(Qt::green));
    EXPECT_EQ(LampColor(LampState::Checking), QColor(Qt::yellow));
    EXPECT_EQ(LampColor(LampState::Error), QColor(Qt::red));
}

// The note is empty until the simulated meter is switched on, then follows the language switch and
// is cleared when it is switched off.
TEST_F(StatusLineTest, SimulatedMeterNoteFollowsLanguage) {
    MainWindow form;
    EXPECT_TRUE(form.StatusBarLine()->Note().isEmpty());
    form.SetSimulatedMeter(true);
    EXPECT_EQ(form.StatusBarLine()->Note(), "(simulated meter)");
    form.setRussian(false);
    EXPECT_EQ(form.StatusBarLine()->Note(), QString::fromUtf8("(имитатор прибора)"));
    form.SetSimulatedMeter(false);
    EXPECT_TRUE(form.StatusBarLine()->Note().isEmpty());
}

// The sink is called only from another thread here, so every call is posted to the window's thread
// and applied in the order it was made.
TEST_F(StatusLineTest, SinkCarriesWorkerTextsInOrder) {
    MainWindow form;
    WindowStatusSink sink(&form);
    std::thread worker([&] {
        for (int i = 0; i < 20; ++i)
            sink.PrintStatusBarGeneral("record " + std::to_string(i));
        sink.SetProgress(55);
        sink.SetStatusBarLink("Version Read");
        sink.FlashLamp(LampState::Error);
    });
    worker.join();
    // Nothing reached the window before its thread ran the posted calls.
    EXPECT_TRUE(History(form).isEmpty());
    // 20 general texts plus the one link text make 21 history lines; progress and the lamp add
    // none.
    ASSERT_TRUE(QTest::qWaitFor([&] { return History(form).size() == 21; }, 5000));
    const QStringList lines = History(form);
    for (int i = 0; i < 20; ++i)
        EXPECT_TRUE(lines[i].endsWith(QString(": record %1").arg(i))) << lines[i].toStdString();
    EXPECT_EQ(form.StatusBarLine()->FieldText(0), "record 19");
    EXPECT_EQ(form.StatusBarLine()->FieldText(3), "Version Read");
    EXPECT_EQ(form.StatusBarLine()->ProgressBar()->value(), 55);
    EXPECT_EQ(form.StatusBarLine()->Lamp(), LampState::Error);

    // On the window's own thread the text is there at once.
    sink.PrintStatusBarGeneral("direct");
    // Called from the window's own thread, the sink applies the text immediately without waiting
    // for events.
    EXPECT_EQ(form.StatusBarLine()->FieldText(0), "direct");
}

// Records every request and answers each with the one fixed answer.
class ScriptedPrompt : public UserPrompt {
public:
    explicit ScriptedPrompt(PromptAnswer answer) : answer_(answer) {}
    PromptAnswer Ask(const PromptRequest& request) override {
        asked.push_back(request);
        return answer_;
    }
    std::vector<PromptRequest> asked;

private:
    PromptAnswer answer_;
};

TEST_F(StatusLineTest, AbortButtonAsksAndSetsTheAbortEvent) {
    // The abort event exists only between CreateEvents and CloseEvents, so both bracket the test.
    CreateEvents();
    MainWindow form;
    form.SetProjectState("/p/site.qrvl", false);
    const EventHandle abort = ProgramEvent(EventId::DataRdAbort);
    ASSERT_NE(abort, nullptr);

    // No comes first because the event is not reset between rounds: after No it must still be
    // unset, and only Yes sets it.
    for (PromptAnswer answer : {PromptAnswer::No, PromptAnswer::Yes}) {
        ScriptedPrompt prompt(answer);
        // SetPrompt returns the previous prompt, which is put back right after the click so the
        // local prompt is not left installed once it goes out of scope.
        UserPrompt* old = SetPrompt(&prompt);
        form.StatusBarLine()->AbortButton()->click();
        SetPrompt(old);

        ASSERT_EQ(prompt.asked.size(), 1u);
        const PromptRequest& q = prompt.asked[0];
        EXPECT_EQ(q.text, "Abort data reading?");
        // The caption is the window title for the unmodified project set above, named after its
        // file without the extension.
        EXPECT_EQ(q.caption, "QUORVEL - site");
        EXPECT_EQ(q.buttons, PromptButtons::YesNo);
        EXPECT_EQ(q.defaultAnswer, PromptAnswer::No);
        const bool yes = answer == PromptAnswer::Yes;
        EXPECT_EQ(abort->IsSet(), yes);
        EXPECT_EQ(form.StatusBarLine()->FieldText(0) ==
                      "Data reading will be interrupted when the current process completes "
                      "reading...",
                  yes);
    }
    CloseEvents();
}

} // namespace
} // namespace quorvel
