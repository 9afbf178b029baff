// The four comment boxes on a real project with its undo history: delayed
// and focus-out writes, one undo step per write, loading that is no edit,
// and comments staying with the row they were typed for.

#include "store/comments.h"
#include "store/undo_redo.h"
#include "ui/tables/result_grid.h"
#include "ui/tables/result_tables_controller.h"
#include "ui/window/comment_memos.h"

#include "qstring_printer.h"
#include "result_tables_fixture.h"

#include <QFocusEvent>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace quorvel {
namespace {

using testing::MakeResultHeader;

// The window's side of the history, reduced to what the boxes and tables need.
class BoxesUndoClient : public UndoClient {
public:
    // Each hook forwards only when its pointer is set. SetUp sets the pointers after the history
    // already exists, and TearDown clears them before the objects are destroyed, so a call outside
    // that window does nothing.
    void WritePendingComments() override {
        if (memos) memos->WritePendingComments();
    }
    void FillTables(unsigned requests) override {
        if (tables) tables->RequestFill(requests);
    }
    void ClearAllTables() override {
        if (tables) tables->ClearAllTables();
    }
    // Both pointers are borrowed from the fixture, which owns the objects.
    CommentMemos* memos = nullptr;
    ResultTablesController* tables = nullptr;
};

// Builds the real history, three result grids, four text boxes, the tables controller and
// CommentMemos on one store, all linked so that undo and redo can refill the boxes.
class CommentMemosTest : public testing::ResultTablesFixture {
protected:
    // The history is installed as the store's observer before anything else, so that later comment
    // writes are recorded as undo steps.
    void SetUp() override {
        ResultTablesFixture::SetUp();
        history = std::make_unique<UndoHistory>(store, client);
        store.Observer = history.get();
        for (int k = 0; k < 3; ++k)
            grids[k] = std::make_unique<ResultGrid>(kResultKinds[k]);
        for (auto& box : boxes)
            box = std::make_unique<QPlainTextEdit>();
        tables = std::make_unique<ResultTablesController>(store, events, grids[0].get(),
                                                          grids[1].get(), grids[2].get());
        memos = std::make_unique<CommentMemos>(store, boxes[0].get(), boxes[1].get(),
                                               boxes[2].get(), boxes[3].get());
        // CommentMemos asks the tables which row is current, so a result comment is filed under
        // that row's result.
        memos->SetCurrentRowSource([this](ResultKind kind) { return tables->CurrentRow(kind); });
        tables->SetCommentMemos(memos.get());
        client.memos = memos.get();
        client.tables = tables.get();
        // The fill is run at once instead of waiting for the fill timer. Modified is reset
        // afterwards so that each test starts with no pending edit.
        OpenEmptyProject();
        tables->onFillTimer();
        store.Record.Modified = 0;
    }
    // The observer and the client pointers are cleared first, so destroying the objects cannot
    // call back into the history. The tables go before the memos because they hold a pointer to
    // them.
    void TearDown() override {
        store.Observer = nullptr;
        client.memos = nullptr;
        client.tables = nullptr;
        tables.reset();
        memos.reset();
        history.reset();
        ResultTablesFixture::TearDown();
    }

    // Box(0) to Box(2) are the last three boxes, and the loop in LoadingTextIsNoEdit runs from
    // kProjectMemo to 2 over the four boxes.
    QPlainTextEdit& Box(int which) { return *boxes[which + 1]; }
    // The event is sent synchronously to the box, so no window or real keyboard focus is needed.
    void FocusOut(int which) {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(&Box(which), &out);
    }
    // Counts the snapshot files Undo 1, Undo 2 and so on up to the first one that is missing, with
    // kMaxUndoSteps as the upper bound.
    int UndoSteps() const {
        int n = 0;
        while (n < kMaxUndoSteps && testing::fs::exists(history->SnapshotPath("Undo", n + 1)))
            ++n;
        return n;
    }
    // Reads the whole file as bytes. If the file cannot be opened, the result is an empty string.
    std::string CommentsFileText() const {
        std::ifstream in(store.Folder.CommentsFile(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    BoxesUndoClient client;
    std::unique_ptr<UndoHistory> history;
    std::array<std::unique_ptr<ResultGrid>, 3> grids;
    std::array<std::unique_ptr<QPlainTextEdit>, 4> boxes;
    std::unique_ptr<ResultTablesController> tables;
    std::unique_ptr<CommentMemos> memos;
};

TEST_F(CommentMemosTest, EditMarksModifiedAndFocusOutWritesOneUndoableStep) {
    const int before = UndoSteps();
    // The text has changed, but the store still holds nothing: the edit only starts the
    // five-second single-shot timer.
    Box(kProjectMemo).setPlainText("Bridge over the river");
    EXPECT_TRUE(memos->Changed(kProjectMemo));
    EXPECT_EQ(store.Record.Modified, 1);
    QTimer* timer = memos->TimerWriteComment();
    EXPECT_TRUE(timer->isActive());
    EXPECT_TRUE(timer->isSingleShot());
    EXPECT_EQ(timer->interval(), 5000);
    EXPECT_EQ(ReadProjectComment(store), ""); // not before the write

    // Focus-out writes at once and stops the timer. Exactly one undo step is added, with the
    // project comment's hint (nullopt kind).
    FocusOut(kProjectMemo);
    EXPECT_FALSE(timer->isActive());
    EXPECT_FALSE(memos->Changed(kProjectMemo));
    EXPECT_EQ(ReadProjectComment(store), "Bridge over the river");
    EXPECT_EQ(UndoSteps(), before + 1);
    EXPECT_EQ(history->GetUndoHint(), CommentUndoTexts(std::nullopt).UndoHint);

    // Undo only requests a fill through the client, so the fill timer is run by hand before the
    // box is checked.
    ASSERT_TRUE(history->Undo());
    tables->onFillTimer();
    EXPECT_EQ(ReadProjectComment(store), "");
    EXPECT_TRUE(Box(kProjectMemo).toPlainText().isEmpty());
    ASSERT_TRUE(history->Redo());
    tables->onFillTimer();
    EXPECT_EQ(Box(kProjectMemo).toPlainText(), "Bridge over the river");
    // Redo puts the text back into the box without restarting the timer.
    EXPECT_FALSE(timer->isActive()); // restoring the box is no edit
}

TEST_F(CommentMemosTest, FocusOutWithoutEditWritesNothing) {
    const int before = UndoSteps();
    FocusOut(kProjectMemo);
    EXPECT_EQ(UndoSteps(), before);
}

TEST_F(CommentMemosTest, QuickEditsMakeOneWriteAndOneStep) {
    const int before = UndoSteps();
    // Each edit restarts the same timer, so the single timer run writes only the last text, "abc",
    // as one step.
    Box(kProjectMemo).setPlainText("a");
    Box(kProjectMemo).setPlainText("ab");
    Box(kProjectMemo).setPlainText("abc");
    memos->onWriteCommentTimer();
    EXPECT_EQ(UndoSteps(), before + 1);
    EXPECT_EQ(ReadProjectComment(store), "abc");
}

TEST_F(CommentMemosTest, TheTimerWritesWhenItRunsOut) {
    Box(kProjectMemo).setPlainText("timed");
    // Shortened to 1 ms. qWaitFor processes events until the write appears, for at most 5000 ms.
    memos->TimerWriteComment()->start(1); // instead of five seconds
    EXPECT_TRUE(QTest::qWaitFor([&] { return ReadProjectComment(store) == "timed"; }, 5000));
}

TEST_F(CommentMemosTest, AnEmptiedBoxDeletesTheKey) {
    Box(kProjectMemo).setPlainText("to be removed");
    memos->WritePendingComments();
    ASSERT_NE(CommentsFileText().find("Comment="), std::string::npos);
    // An empty box removes the Comment= key rather than writing an empty value.
    Box(kProjectMemo).clear();
    memos->WritePendingComments();
    EXPECT_EQ(CommentsFileText().find("Comment="), std::string::npos);
}

TEST_F(CommentMemosTest, TwoLinesAreStoredAsOneValueAndShownAsTwoLines) {
    // The line break is stored as \x01 in the file. Reloading after ClearAll turns it back into a
    // newline without starting the timer.
    Box(kProjectMemo).setPlainText("first\nsecond");
    memos->WritePendingComments();
    EXPECT_NE(CommentsFileText().find("first\x01second"), std::string::npos);
    memos->ClearAll();
    memos->FillMemoComment();
    EXPECT_EQ(Box(kProjectMemo).toPlainText(), "first\nsecond");
    EXPECT_FALSE(memos->TimerWriteComment()->isActive());
}

TEST_F(CommentMemosTest, ResultBoxWithoutResultsMarksModifiedButWritesNothing) {
    const int before = UndoSteps();
    const std::string file = CommentsFileText();
    // With no result rows, editing box 0 still marks the project modified. The write, however,
    // adds no step, leaves the file unchanged and clears the changed flag.
    Box(0).setPlainText("nothing to attach to");
    EXPECT_EQ(store.Record.Modified, 1);
    memos->WritePendingComments();
    EXPECT_EQ(UndoSteps(), before);
    EXPECT_EQ(CommentsFileText(), file);
    EXPECT_FALSE(memos->Changed(0));
}

TEST_F(CommentMemosTest, SwitchingRowsSavesTheCommentUnderTheOldRow) {
    // Two Meas results are filled at once, so the first row is current before any text is typed.
    AddWithSignals(ResultKind::Meas, MakeResultHeader(ResultKind::Meas, 1, 1));
    AddWithSignals(ResultKind::Meas, MakeResultHeader(ResultKind::Meas, 2, 2));
    tables->RequestFill(kFillMeas);
    tables->onFillTimer();
    ASSERT_EQ(tables->CurrentRow(ResultKind::Meas), 1);
    const int before = UndoSteps();

    Box(0).setPlainText("belongs to row one");
    // The row switch writes the pending text under result 0, the row it was typed for, and not
    // under result 1. The box then shows the new row's comment, which is empty.
    grids[0]->setCurrentCell(1, 1); // the user moves to row 2 within five seconds
    EXPECT_EQ(GetCommentMeas(store, 0), "belongs to row one");
    EXPECT_EQ(GetCommentMeas(store, 1), "");
    EXPECT_TRUE(Box(0).toPlainText().isEmpty());
    EXPECT_EQ(UndoSteps(), before + 1);
    EXPECT_EQ(history->GetUndoHint(), CommentUndoTexts(ResultKind::Meas).UndoHint);

    // Moving back shows the saved comment as loaded text, so the timer stays stopped.
    grids[0]->setCurrentCell(0, 1);
    EXPECT_EQ(Box(0).toPlainText(), "belongs to row one");
    EXPECT_FALSE(memos->TimerWriteComment()->isActive());
}

TEST_F(CommentMemosTest, EachChangedBoxIsItsOwnStep) {
    AddWithSignals(ResultKind::Reg, MakeResultHeader(ResultKind::Reg, 0, 1));
    tables->RequestFill(kFillReg);
    tables->onFillTimer();
    const int before = UndoSteps();
    Box(kProjectMemo).setPlainText("project");
    // The project box and box 2 are changed before one timer run. Each is written as its own step,
    // two in all, the newest being the Reg comment.
    Box(2).setPlainText("registration");
    memos->onWriteCommentTimer();
    EXPECT_EQ(UndoSteps(), before + 2);
    EXPECT_EQ(GetCommentReg(store, 0), "registration");
    EXPECT_EQ(history->GetUndoHint(), CommentUndoTexts(ResultKind::Reg).UndoHint);

    // Undoing the newest step brings back the file as it was before the
    // registration comment, the project comment still written.
    ASSERT_TRUE(history->Undo());
    EXPECT_EQ(GetCommentReg(store, 0), "");
    EXPECT_EQ(ReadProjectComment(store), "project");
}

TEST_F(CommentMemosTest, EditsWithoutAnOpenProjectAreIgnored) {
    // With the project closed, typing changes neither the changed flag, the timer nor Modified.
    ASSERT_TRUE(CloseProject(store));
    store.Record.Modified = 0;
    Box(kProjectMemo).setPlainText("nowhere to go");
    EXPECT_FALSE(memos->Changed(kProjectMemo));
    EXPECT_FALSE(memos->TimerWriteComment()->isActive());
    EXPECT_EQ(store.Record.Modified, 0);
}

TEST_F(CommentMemosTest, LoadingTextIsNoEdit) {
    // FillMemoComment and ShowResultComment set the text while CommentLoading is true. The flag is
    // back to false afterwards, and no box counts as changed.
    ASSERT_TRUE(WriteProjectComment(store, "stored"));
    memos->FillMemoComment();
    memos->ShowResultComment(ResultKind::Decr, "shown");
    EXPECT_EQ(Box(kProjectMemo).toPlainText(), "stored");
    EXPECT_EQ(Box(1).toPlainText(), "shown");
    EXPECT_FALSE(memos->CommentLoading());
    for (int which = kProjectMemo; which <= 2; ++which)
        EXPECT_FALSE(memos->Changed(which));
    EXPECT_FALSE(memos->TimerWriteComment()->isActive());
    EXPECT_EQ(store.Record.Modified, 0);
}

} // namespace
} // namespace quorvel
