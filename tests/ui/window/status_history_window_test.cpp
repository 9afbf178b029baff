// The history window docking to the main window, on real (offscreen) windows.

#include "core/messages.h"
#include "ui/window/main_window.h"
#include "ui/window/status_history_window.h"

#include "qstring_printer.h"
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

class HistoryWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        form.setGeometry(40, 40, 400, 200);
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        history = form.StatusHistory();
        // The history window is made 300 px wide against the main window's 400, so the first test
        // can show that opening it docked sets its width to the main window's.
        history->resize(300, 150);
    }

    MainWindow form;
    StatusHistoryWindow* history = nullptr;
};

TEST_F(HistoryWindowTest, ButtonOpensBelowAtMainWidthAndClosesAgain) {
    const QRect main = form.frameGeometry();
    form.toggleStatusHistory();
    ASSERT_TRUE(history->isVisible());
    EXPECT_EQ(history->DockCode(), 141);
    const QRect h = history->frameGeometry();
    // QRect::bottom() is top plus height minus one, so the row right under the main frame is
    // bottom() + 1; the docked window starts there, flush with the left edge.
    EXPECT_EQ(h.top(), main.bottom() + 1);
    EXPECT_EQ(h.left(), main.left());
    EXPECT_EQ(h.width(), main.width());

    // A second toggle hides the window again and resets its dock code to 0.
    form.toggleStatusHistory();
    EXPECT_FALSE(history->isVisible());
    EXPECT_EQ(history->DockCode(), 0);
}

TEST_F(HistoryWindowTest, DockedWindowFollowsTheMainWindow) {
    form.toggleStatusHistory();
    const QPoint before = history->frameGeometry().topLeft();
    form.move(form.pos() + QPoint(15, 25));
    // Moves of real windows arrive through the window system asynchronously, so the check polls
    // for up to 2 seconds instead of reading the position at once.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return history->frameGeometry().topLeft() == before + QPoint(15, 25); }, 2000));
    EXPECT_EQ(history->DockCode(), 141);
}

TEST_F(HistoryWindowTest, DraggedNearTheEdgeSnapsOnTheTimer) {
    form.toggleStatusHistory();
    const QRect main = form.frameGeometry();
    // Drag it away: free.
    history->move(main.right() + 200, main.top() + 300);
    EXPECT_EQ(history->DockCode(), 0);
    // Then 5 px below the bottom edge, 3 px right of the left edge.
    history->move(main.left() + 3, main.bottom() + 1 + 5);
    EXPECT_EQ(history->DockCode(), 129 + 4 + 8);
    EXPECT_TRUE(history->DockTimer()->isActive());
    EXPECT_EQ(history->DockTimer()->interval(), 1000);
    // Calling the slot directly spares the test the 1000 ms wait and makes the snap happen at a
    // known moment.
    history->snapToMainWindow(); // what the timer does when it fires
    EXPECT_EQ(history->frameGeometry().topLeft(), QPoint(main.left(), main.bottom() + 1));
    EXPECT_FALSE(history->DockTimer()->isActive());
}

TEST_F(HistoryWindowTest, CaptionFollowsLanguage) {
    form.setEnglish(false);
    // After setEnglish the caption is the English text; after setRussian it must equal the Russian
    // message from the message table.
    EXPECT_EQ(history->windowTitle(), "History of posts in the status bar");
    form.setRussian(false);
    EXPECT_EQ(history->windowTitle(),
              QString::fromStdString(MsgIn(msg::StatusHistoryTitle, Lang::Russian)));
}

} // namespace
} // namespace quorvel
