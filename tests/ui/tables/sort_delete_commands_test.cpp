// The sort and delete entries of the result tables on a real project: the
// order written back to the archive for each column, the block sort, the
// deletion with its undo and redo (rows, containers and comments), the
// selection afterwards, the status texts and when the entries are enabled.

#include "store/comments.h"
#include "store/undo_redo.h"
#include "ui/tables/result_grid.h"
#include "ui/tables/result_tables_controller.h"
#include "ui/tables/sort_delete_commands.h"
#include "ui/window/comment_memos.h"

#include "qstring_printer.h"
#include "tables_controller_fixture.h"

#include <QAction>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace quorvel {
namespace {

namespace fs = std::filesystem;
using testing::MakeResultHeader;

// The window's side of the history, reduced to the tables.
class TablesUndoClient : public UndoClient {
public:
    ResultTablesController* tables = nullptr;
    // The view for the history is the controller's current selections, always paired with the Meas
    // tab.
    ViewState CurrentView() const override { return {tables->Selections(), kTabMeas}; }
    void ClearAllTables() override { tables->ClearAllTables(); }
    void FillTables(unsigned requests) override { tables->RequestFill(requests); }
    // The saved selections are put back first, and only then are the matching rows selected in the
    // grids.
    void RestoreView(const ViewState& view) override {
        tables->RestoreSelections(view.Selection);
        tables->SelectRestoredRows(view.Selection);
    }
};

class SortDeleteCommandsTest : public testing::TablesControllerFixture {
protected:
    // The grids are resized and shown so that cell and header rectangles are real and the
    // simulated presses land on them. client.tables is set before the history is built, because
    // every client override dereferences it. The store reports its changes to the history through
    // Observer, and each status-field text the commands send is appended to field in order.
    void SetUp() override {
        TablesControllerFixture::SetUp();
        for (auto& grid : grids) {
            grid->resize(700, 400);
            grid->show();
        }
        client.tables = controller.get();
        history = std::make_unique<UndoHistory>(store, client);
        store.Observer = history.get();
        commands = std::make_unique<SortDeleteCommands>(store, *history, *controller, events);
        commands->SetStatusField([this](const QString& text) { field.push_back(text); });
    }
    // The teardown runs in the reverse order of SetUp: the commands go first because they were
    // given the history. The store's Observer is cleared before the history is destroyed, so the
    // store never points at a freed history.
    void TearDown() override {
        commands.reset();
        store.Observer = nullptr;
        history.reset();
        TablesControllerFixture::TearDown();
    }

    // Refills a table the way the program does: its event and the timer.
    void FillNow(ResultKind kind) {
        // The array is indexed by KindIndex(kind), so its order must follow that index: Meas,
        // Decr, then Reg.
        static constexpr EventId kEvents[] = {EventId::FillMeas, EventId::FillDecr,
                                              EventId::FillReg};
        controller->RequestFill(FillRequestOfKind(kind));
        // The refill's event is waited on while the Qt event loop is pumped, so that the
        // controller's timer can fire. A result of 0 within the 2000 limit is required.
        ASSERT_EQ(WaitClearedPumping(events->Get(kEvents[KindIndex(kind)]), 2000,
                                     [] { QCoreApplication::processEvents(); }),
                  0);
        // One more pass of the event loop lets the updates posted at the end of the fill reach the
        // grid before the test reads it.
        QCoreApplication::processEvents();
    }
    // Right-click on a cell (1-based row), as opening the context menu does.
    void PressOnCell(ResultKind kind, int row, int column) {
        // The helpers take 1-based data rows, and the model index is 0-based, so row 1 is model
        // row 0. The rectangle is valid only if the cell is laid out, which is why SetUp shows the
        // grids.
        const QRect cell = Grid(kind).visualRect(Grid(kind).model()->index(row - 1, column));
        ASSERT_TRUE(cell.isValid());
        QTest::mousePress(Grid(kind).viewport(), Qt::RightButton, {}, cell.center());
        QTest::mouseRelease(Grid(kind).viewport(), Qt::RightButton, {}, cell.center());
    }
    // A right press on a column head, as the user does before choosing a sort.
    void PressOnHeader(ResultKind kind, int column) {
        QHeaderView* head = Grid(kind).horizontalHeader();
        // The press point is the middle of the section. The assertion below checks that this point
        // really maps back to the wanted column before pressing.
        const int x = head->sectionViewportPosition(column) + head->sectionSize(column) / 2;
        const QPoint at(x, head->height() / 2);
        ASSERT_EQ(head->logicalIndexAt(at), column);
        QTest::mousePress(head->viewport(), Qt::RightButton, {}, at);
        QTest::mouseRelease(head->viewport(), Qt::RightButton, {}, at);
    }
    void PressOutsideCells(ResultKind kind) {
        // The point is two pixels above the viewport's bottom edge. With the few rows used here it
        // falls below the last row, and the assertion checks that no cell is hit. Only a press is
        // sent, with no release.
        const QPoint below(5, Grid(kind).viewport()->height() - 2);
        ASSERT_FALSE(Grid(kind).indexAt(below).isValid());
        QTest::mousePress(Grid(kind).viewport(), Qt::RightButton, {}, below);
    }
    void Select(ResultKind kind, int top, int bottom) {
        // The rectangle spans every column from 0 to kResultColumnCount - 1 and the 1-based rows
        // top to bottom. For example, Select(kind, 2, 3) selects the second and third data rows.
        Grid(kind).SetSelection({0, top, kResultColumnCount - 1, bottom});
    }
    // One column of the table as the archive orders it (after a refill).
    std::vector<std::string> ArchiveColumn(ResultKind kind, int column) {
        std::vector<std::string> out;
        // Each header is read back by archive index, from 0 to Count - 1, and formatted with the
        // English texts. The result shows the stored order whether or not the grid has been
        // refilled.
        for (int i = 0; i < static_cast<int>(store.Record.Count(kind)); ++i) {
            ResultHeader h;
            EXPECT_EQ(HeaderRead(store, kind, i, h), 0);
            out.push_back(ResultRowTexts(kind, h, Lang::English)[static_cast<std::size_t>(column)]);
        }
        return out;
    }
    std::vector<std::string> GridColumn(ResultKind kind, int column) {
        std::vector<std::string> out;
        // The rows start at 1 because row 0 holds the column titles: the tests read titles as
        // Cell(0, column).
        for (int r = 1; r <= Grid(kind).DataRowCount(); ++r)
            out.push_back(Grid(kind).Cell(r, column).toStdString());
        return out;
    }
    // After a sort: the Meas table shows the archive's new order.
    void WaitForRefill() {
        ASSERT_EQ(WaitClearedPumping(events->Get(EventId::FillMeas), 2000,
                                     [] { QCoreApplication::processEvents(); }),
                  0);
        QCoreApplication::processEvents();
    }
    // Meas results with these numbers, each on its own day (1, 2, …).
    void AddMeas(const std::vector<int>& numbers) {
        // Days are assigned in argument order. AddMeas({10, 9, 100}) therefore gives 10 on day 1,
        // 9 on day 2 and 100 on day 3, so date order equals insertion order.
        int day = 1;
        for (int number : numbers)
            AddWithSignals(ResultKind::Meas, MakeResultHeader(ResultKind::Meas, number, day++));
        FillNow(ResultKind::Meas);
    }
    QAction* Entry(ResultKind kind, ResultGrid::Entry e) { return Grid(kind).ContextAction(e); }
    // Runs a context entry as the menu does; a disabled entry is a failure.
    void Run(ResultKind kind, ResultGrid::Entry e) {
        ASSERT_TRUE(Entry(kind, e)->isEnabled()) << KindName(kind);
        Entry(kind, e)->trigger();
    }

    TablesUndoClient client;
    std::unique_ptr<UndoHistory> history;
    std::unique_ptr<SortDeleteCommands> commands;
    // Every text sent to the first status field, in arrival order.
    std::vector<QString> field;
};

using Strings = std::vector<std::string>;

TEST_F(SortDeleteCommandsTest, WholeTableSortsByTheClickedColumnInBothDirections) {
    OpenEmptyProject();
    // Trace: the results are 10 (day 1), 9 (day 2) and 100 (day 3). An integer sort ascending
    // gives 9, 10, 100, whereas a text sort would give 10, 100, 9. Column 1 ascending follows the
    // days: 10, 9, 100.
    AddMeas({10, 9, 100});
    struct Case {
        ResultGrid::Entry entry;
        int column;
        Strings numbers;
    };
    // Numbers compare as integers; the dates (days 1, 2, 3) order the rows too.
    const Case cases[] = {
        {ResultGrid::Entry::SortUp, 0, {"9", "10", "100"}},
        {ResultGrid::Entry::SortDn, 0, {"100", "10", "9"}},
        {ResultGrid::Entry::SortUp, 1, {"10", "9", "100"}},
        {ResultGrid::Entry::SortDn, 1, {"100", "9", "10"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        // The press on row 1 of the case's column is what picks the sort column. The archive is
        // checked at once, and the grid only after its refill.
        PressOnCell(ResultKind::Meas, 1, c.column);
        Run(ResultKind::Meas, c.entry);
        EXPECT_EQ(ArchiveColumn(ResultKind::Meas, 0), c.numbers);
        WaitForRefill();
        EXPECT_EQ(GridColumn(ResultKind::Meas, 0), c.numbers);
    }
    // The date sorts by date and time: both are named.
    EXPECT_EQ(status.lines.back(), "The table is sorted by the column \"" +
                                       Grid(ResultKind::Meas).Cell(0, 1).toStdString() + "-" +
                                       Grid(ResultKind::Meas).Cell(0, 2).toStdString() + "\"");
    EXPECT_EQ(history->GetUndoHint(), "Cancel sorting");
    // Progress on the first status field, pass by pass.
    ASSERT_FALSE(field.empty());
    // The first text sent to the status field is the start of the progress.
    EXPECT_EQ(field.front(), "Table sorting...0%");
}

TEST_F(SortDeleteCommandsTest, APressOnAColumnHeadSortsByThatColumn) {
    OpenEmptyProject();
    AddMeas({3, 1, 2});
    // The resize happens before the header press, so PressOnHeader computes the section positions
    // from the new size.
    Grid(ResultKind::Meas).resize(600, 300);
    // An earlier press on the number column must not decide the sort.
    PressOnCell(ResultKind::Meas, 1, 0);
    // This header press, not the earlier cell press on column 0, sets the column used by SortDn.
    PressOnHeader(ResultKind::Meas, 3);
    Run(ResultKind::Meas, ResultGrid::Entry::SortDn);
    EXPECT_EQ(status.lines.back(), "The table is sorted by the column \"" +
                                       Grid(ResultKind::Meas).Cell(0, 3).toStdString() + "\"");
    WaitForRefill();
    // Then the date head: date and time are named, and the rows follow the days.
    PressOnHeader(ResultKind::Meas, 1);
    Run(ResultKind::Meas, ResultGrid::Entry::SortDn);
    EXPECT_EQ(status.lines.back(), "The table is sorted by the column \"" +
                                       Grid(ResultKind::Meas).Cell(0, 1).toStdString() + "-" +
                                       Grid(ResultKind::Meas).Cell(0, 2).toStdString() + "\"");
    // The dates run 3 on day 1, 1 on day 2 and 2 on day 3. Descending by date gives 2, 1, 3.
    EXPECT_EQ(ArchiveColumn(ResultKind::Meas, 0), (Strings{"2", "1", "3"}));
}

TEST_F(SortDeleteCommandsTest, SortByDateUsesYearMonthDayThenTime) {
    OpenEmptyProject();
    // Result 1 is dated 31.12 of year 22; results 2 and 3 share 1.1 of year 23. Result 3 differs
    // from 2 only by Hour = 9.
    ResultHeader late2022 = MakeResultHeader(ResultKind::Meas, 1, 31);
    late2022.Month = 12;
    late2022.Year = 22;
    ResultHeader newYear = MakeResultHeader(ResultKind::Meas, 2, 1);
    newYear.Month = 1;
    newYear.Year = 23;
    ResultHeader newYearEarlier = newYear;
    newYearEarlier.Number = 3;
    newYearEarlier.Hour = 9;
    for (const ResultHeader& h : {newYear, late2022, newYearEarlier})
        AddWithSignals(ResultKind::Meas, h);
    FillNow(ResultKind::Meas);
    // The press is on the time column (column 2). The expected order puts 3 before 2, so the time
    // breaks the tie between the same dates, after the year has put 1 first.
    PressOnCell(ResultKind::Meas, 2, 2);
    Run(ResultKind::Meas, ResultGrid::Entry::SortUp);
    EXPECT_EQ(ArchiveColumn(ResultKind::Meas, 0), (Strings{"1", "3", "2"}));
}

TEST_F(SortDeleteCommandsTest, TextColumnTitleAndCompositeKeyInTheDoneText) {
    OpenEmptyProject();
    AddMeas({3, 1, 2});
    PressOnCell(ResultKind::Meas, 1, 3);
    Run(ResultKind::Meas, ResultGrid::Entry::SortDn);
    EXPECT_EQ(status.lines.back(), "The table is sorted by the column \"" +
                                       Grid(ResultKind::Meas).Cell(0, 3).toStdString() + "\"");
    WaitForRefill();

    // Outside the cells: number, then date and time.
    PressOutsideCells(ResultKind::Meas);
    // The press hit no cell, so no single column is chosen. The expected status then names a
    // composite key, and the done text says "block" with "columns".
    Run(ResultKind::Meas, ResultGrid::Entry::SortUp);
    EXPECT_EQ(ArchiveColumn(ResultKind::Meas, 0), (Strings{"1", "2", "3"}));
    EXPECT_EQ(status.lines.back(), "The block is sorted by the columns \"Date-Time-Number\"");
}

TEST_F(SortDeleteCommandsTest, BlockSortLeavesTheRowsOutsideTheBlockAlone) {
    OpenEmptyProject();
    AddMeas({10, 9, 8, 7, 6, 5, 4, 3, 2, 1});
    // The press on row 3, column 0 fixes the sort column, and the selection of rows 3–5 marks the
    // block.
    PressOnCell(ResultKind::Meas, 3, 0);
    Select(ResultKind::Meas, 3, 5);
    // The context menu is opened so that the enabled states of the entries are refreshed for this
    // selection before they are checked.
    Grid(ResultKind::Meas).onContextMenu();
    ASSERT_TRUE(Entry(ResultKind::Meas, ResultGrid::Entry::SortBlockUp)->isEnabled());
    Run(ResultKind::Meas, ResultGrid::Entry::SortBlockUp);
    // Rows 3–5 held 8, 7, 6 and now hold 6, 7, 8. Rows 1–2 and 6–10 keep their numbers and places.
    EXPECT_EQ(ArchiveColumn(ResultKind::Meas, 0),
              (Strings{"10", "9", "6", "7", "8", "5", "4", "3", "2", "1"}));
    EXPECT_EQ(status.lines.back(), "The block is sorted by the column \"" +
                                       Grid(ResultKind::Meas).Cell(0, 0).toStdString() + "\"");
    WaitForRefill();
    EXPECT_EQ(GridColumn(ResultKind::Meas, 0), ArchiveColumn(ResultKind::Meas, 0));

    // Already descending: nothing moves.
    Select(ResultKind::Meas, 6, 10);
    // Rows 6–10 hold 5, 4, 3, 2, 1, which is already descending, so the expected order is
    // unchanged.
    Run(ResultKind::Meas, ResultGrid::Entry::SortBlockDn);
    EXPECT_EQ(ArchiveColumn(ResultKind::Meas, 0),
              (Strings{"10", "9", "6", "7", "8", "5", "4", "3", "2", "1"}));

    // Undo brings the order before the first block sort back.
    ASSERT_TRUE(history->Undo());
    ASSERT_TRUE(history->Undo());
    EXPECT_EQ(ArchiveColumn(ResultKind::Meas, 0),
              (Strings{"10", "9", "8", "7", "6", "5", "4", "3", "2", "1"}));
}

TEST_F(SortDeleteCommandsTest, SortingOneResultTakesAnUndoStepAndChangesNothing) {
    OpenEmptyProject();
    AddMeas({4});
    // The history is emptied first, so a true UndoEnabled afterwards can only come from the sort.
    history->DeleteUndoRedo();
    const std::string before = ArchiveColumn(ResultKind::Meas, 0).front();
    PressOnCell(ResultKind::Meas, 1, 0);
    Run(ResultKind::Meas, ResultGrid::Entry::SortDn);
    EXPECT_TRUE(history->UndoEnabled());
    EXPECT_EQ(ArchiveColumn(ResultKind::Meas, 0), Strings{before});
}

TEST_F(SortDeleteCommandsTest, DeleteAndItsUndoAndRedoKeepRowsContainersAndComments) {
    OpenEmptyProject();
    AddMeas({1, 2, 3, 4});
    std::vector<std::string> containers;
    // Each result's container path is saved before the delete, and each gets the comment "note N"
    // with N = index + 1.
    for (int i = 0; i < 4; ++i) {
        containers.push_back(ContainerPathOf(store, ResultKind::Meas, i));
        ASSERT_TRUE(
            WriteResultComment(store, ResultKind::Meas, i, "note " + std::to_string(i + 1)));
    }
    // Rows 2–3 hold results 2 and 3, at archive indexes 1 and 2.
    Select(ResultKind::Meas, 2, 3);
    Run(ResultKind::Meas, ResultGrid::Entry::DeleteSelect);

    EXPECT_EQ(ArchiveColumn(ResultKind::Meas, 0), (Strings{"1", "4"}));
    EXPECT_EQ(GridColumn(ResultKind::Meas, 0), (Strings{"1", "4"}));
    EXPECT_FALSE(fs::exists(containers[1]));
    EXPECT_FALSE(fs::exists(containers[2]));
    // The comments move with their rows: after the delete, index 1 holds result 4 and its "note
    // 4".
    EXPECT_EQ(GetResultComment(store, ResultKind::Meas, 1), "note 4");
    // The first row of the deleted block is selected and shown.
    EXPECT_EQ(Grid(ResultKind::Meas).Selection().Top, 2);
    EXPECT_EQ(Grid(ResultKind::Meas).Selection().Bottom, 2);
    EXPECT_EQ(controller->CurrentRow(ResultKind::Meas), 2);
    EXPECT_EQ(memoBoxes[1]->toPlainText(), "note 4");
    EXPECT_EQ(status.lines.back(), Msg(msg::SelectedResultsDeleted));
    EXPECT_EQ(history->GetUndoHint(), "Undo deleting rows");

    // Undo restores both rows at their old indexes, and with them their containers and comments.
    ASSERT_TRUE(history->Undo());
    EXPECT_EQ(ArchiveColumn(ResultKind::Meas, 0), (Strings{"1", "2", "3", "4"}));
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(fs::exists(containers[static_cast<std::size_t>(i)])) << i;
        EXPECT_EQ(GetResultComment(store, ResultKind::Meas, i), "note " + std::to_string(i + 1));
    }
    EXPECT_EQ(status.lines.back(), "Delete rows canceled");
    EXPECT_EQ(history->GetRedoHint(), "Redo delete rows");

    // Redo deletes the same two rows again, and their containers are removed again.
    ASSERT_TRUE(history->Redo());
    EXPECT_EQ(ArchiveColumn(ResultKind::Meas, 0), (Strings{"1", "4"}));
    EXPECT_FALSE(fs::exists(containers[1]));
    EXPECT_EQ(status.lines.back(), "Delete lines restored");
}

TEST_F(SortDeleteCommandsTest, DeletingTheLastRowSelectsTheNewLastRow) {
    OpenEmptyProject();
    AddMeas({1, 2, 3});
    // Row 3 is the last of three rows. After the delete there is no row 3, so the selection falls
    // to row 2, the new last row.
    Select(ResultKind::Meas, 3, 3);
    Run(ResultKind::Meas, ResultGrid::Entry::DeleteSelect);
    EXPECT_EQ(GridColumn(ResultKind::Meas, 0), (Strings{"1", "2"}));
    EXPECT_EQ(Grid(ResultKind::Meas).Selection().Top, 2);
    EXPECT_EQ(controller->CurrentRow(ResultKind::Meas), 2);

    // Deleting everything leaves an empty table whose entries are off.
    Select(ResultKind::Meas, 1, 2);
    // Deleting rows 1–2 empties the archive for Meas. The table then has no data, and the delete
    // entry is disabled.
    Run(ResultKind::Meas, ResultGrid::Entry::DeleteSelect);
    EXPECT_EQ(store.Record.Count(ResultKind::Meas), 0u);
    EXPECT_FALSE(Grid(ResultKind::Meas).HasData());
    EXPECT_FALSE(Entry(ResultKind::Meas, ResultGrid::Entry::DeleteSelect)->isEnabled());
}

TEST_F(SortDeleteCommandsTest, RegDeletionWorksOnTheRegTableOnly) {
    OpenEmptyProject();
    AddMeas({1});
    // The two Reg results are on days 4 and 5 with number 0. Their first column shows a date, as
    // the expected "05.05.2023" shows.
    for (int day : {4, 5})
        AddWithSignals(ResultKind::Reg, MakeResultHeader(ResultKind::Reg, 0, day));
    FillNow(ResultKind::Reg);
    Select(ResultKind::Reg, 1, 1);
    // Row 1 is the day-4 result, so only the day-5 result remains. The single Meas result is
    // untouched, and the selection stays on row 1.
    Run(ResultKind::Reg, ResultGrid::Entry::DeleteSelect);
    EXPECT_EQ(store.Record.Count(ResultKind::Reg), 1u);
    EXPECT_EQ(ArchiveColumn(ResultKind::Reg, 0), Strings{"05.05.2023"});
    EXPECT_EQ(store.Record.Count(ResultKind::Meas), 1u);
    EXPECT_EQ(Grid(ResultKind::Reg).Selection().Top, 1);
}

TEST_F(SortDeleteCommandsTest, EntriesAreEnabledOnlyForTablesWithResults) {
    const ResultGrid::Entry sortDelete[] = {ResultGrid::Entry::SortUp, ResultGrid::Entry::SortDn,
                                            ResultGrid::Entry::DeleteSelect};
    // No project is open yet, so every sort and delete entry of every table starts disabled.
    for (ResultKind kind : kResultKinds)
        for (ResultGrid::Entry e : sortDelete)
            EXPECT_FALSE(Entry(kind, e)->isEnabled()) << KindName(kind);
    OpenEmptyProject();
    // A refill of an empty Meas table still leaves its entries off.
    FillNow(ResultKind::Meas);
    EXPECT_FALSE(Entry(ResultKind::Meas, ResultGrid::Entry::SortUp)->isEnabled());

    // A single Decr result enables all three entries on the Decr table only. The Meas and Reg
    // entries stay off.
    AddWithSignals(ResultKind::Decr, MakeResultHeader(ResultKind::Decr, 1, 1));
    FillNow(ResultKind::Decr);
    for (ResultGrid::Entry e : sortDelete) {
        EXPECT_TRUE(Entry(ResultKind::Decr, e)->isEnabled());
        EXPECT_FALSE(Entry(ResultKind::Meas, e)->isEnabled());
        EXPECT_FALSE(Entry(ResultKind::Reg, e)->isEnabled());
    }
    // Clearing the tables disables the entries again, even though the Decr result is still in the
    // archive.
    controller->ClearAllTables();
    EXPECT_FALSE(Entry(ResultKind::Decr, ResultGrid::Entry::DeleteSelect)->isEnabled());
}

TEST_F(SortDeleteCommandsTest, UndoTextsFollowTheInterfaceLanguage) {
    OpenEmptyProject();
    AddMeas({2, 1});
    // The language flag is switched before any action, and each undo or redo hint is checked right
    // after its step. This shows that the hint texts are taken in the language current at that
    // moment.
    SetLanguageFlag(Lang::Russian);
    PressOnCell(ResultKind::Meas, 1, 0);
    Run(ResultKind::Meas, ResultGrid::Entry::SortUp);
    EXPECT_EQ(history->GetUndoHint(), "Отмена сортировки");
    WaitForRefill();
    Select(ResultKind::Meas, 1, 1);
    Run(ResultKind::Meas, ResultGrid::Entry::DeleteSelect);
    EXPECT_EQ(history->GetUndoHint(), "Отмена удаления строк");
    ASSERT_TRUE(history->Undo());
    EXPECT_EQ(history->GetRedoHint(), "Восстановление удаления строк");
    // The flag is set back to the English used by the texts in the other tests.
    SetLanguageFlag(Lang::English);
}

} // namespace
} // namespace quorvel
