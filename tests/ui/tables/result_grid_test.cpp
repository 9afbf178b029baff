// The result table widget: column heads and cell texts in both languages,
// clipboard copies, selections, column layout, context menu and painting.

#include "core/messages.h"
#include "ui/tables/grid_clipboard.h"
#include "ui/tables/grid_look.h"
#include "ui/tables/result_grid.h"

#include "qstring_printer.h"
#include "result_tables_fixture.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QImage>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace quorvel {
namespace {

using testing::MakeResultHeader;
using testing::NameBytes;
using testing::RecordingPrompt;

// Each test starts in English with a RecordingPrompt installed; TearDown puts the old prompt back
// and resets the language, because some tests switch to Russian.
class ResultGridTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetLanguageFlag(Lang::English);
        oldPrompt = SetPrompt(&prompt);
    }
    void TearDown() override {
        SetPrompt(oldPrompt);
        SetLanguageFlag(Lang::English);
    }

    // A table of kind with the given headers written into rows 1...
    static void Fill(ResultGrid& grid, const std::vector<ResultHeader>& rows) {
        // SetResultCount sizes the table before AddLine writes each header; row 0 holds the column
        // heads.
        grid.SetResultCount(static_cast<int>(rows.size()));
        for (std::size_t i = 0; i < rows.size(); ++i)
            grid.AddLine(rows[i], static_cast<int>(i) + 1);
    }

    RecordingPrompt prompt;
    UserPrompt* oldPrompt = nullptr;
};

// One expected set of the six column heads for a kind in a language.
struct HeadCase {
    ResultKind kind;
    Lang lang;
    std::array<const char*, 6> heads;
};

// Meas and Decr share their heads, while Reg has no Number column, adds Signal, and gives its
// Duration no unit.
TEST_F(ResultGridTest, ColumnHeadsFollowKindAndLanguage) {
    const HeadCase cases[] = {
        {ResultKind::Meas,
         Lang::English,
         {"Number", "Date", "Time", "Object", "Range, Hz", "Duration, sec"}},
        {ResultKind::Decr,
         Lang::English,
         {"Number", "Date", "Time", "Object", "Range, Hz", "Duration, sec"}},
        {ResultKind::Reg,
         Lang::English,
         {"Date", "Time", "Object", "Signal", "Range, Hz", "Duration"}},
        {ResultKind::Meas,
         Lang::Russian,
         {"Номер", "Дата", "Время", "Объект", "Диапазон, Гц", "Длительность, сек"}},
        {ResultKind::Reg,
         Lang::Russian,
         {"Дата", "Время", "Объект", "Сигнал", "Диапазон, Гц", "Длительность"}},
    };
    for (const HeadCase& c : cases) {
        // Each grid is built after its language is set, so it is created in that language.
        SetLanguageFlag(c.lang);
        ResultGrid grid(c.kind);
        // Row 0 of the grid is the row of column heads.
        for (int col = 0; col < 6; ++col)
            EXPECT_EQ(grid.Cell(0, col), QString::fromUtf8(c.heads[col]))
                << "kind " << KindName(c.kind) << " lang " << LangIndex(c.lang) << " col " << col;
    }
}

// One expected set of the six cell texts of a single result row for a kind in a language.
struct RowCase {
    ResultKind kind;
    Lang lang;
    std::array<const char*, 6> cells;
};

TEST_F(ResultGridTest, CellTextsOfEachKindInBothLanguages) {
    const RowCase cases[] = {
        {ResultKind::Meas,
         Lang::English,
         {"42", "05.05.2023", "14:03:09", "Bridge", "1000", "0.8"}},
        {ResultKind::Meas, Lang::Russian, {"42", "05.05.2023", "14:03:09", "Мост", "1000", "0.8"}},
        // Seismic decrement record at rate 256: range 10 Hz, (2048 - 1) / 20.48 s.
        {ResultKind::Decr, Lang::English, {"42", "05.05.2023", "14:03:09", "Bridge", "10", "100"}},
        // Velocity registration: (5000 - 1) / 2560 s.
        {ResultKind::Reg,
         Lang::English,
         {"05.05.2023", "14:03:09", "Bridge", "Velocity", "1000", "1.953 sec"}},
        {ResultKind::Reg,
         Lang::Russian,
         {"05.05.2023", "14:03:09", "Мост", "Виброскорость", "1000", "1.953 сек"}},
    };
    for (const RowCase& c : cases) {
        SetLanguageFlag(c.lang);
        ResultGrid grid(c.kind);
        // MakeResultHeader with 42 and 5 gives number 42 and day 5, which shows as 05.05.2023.
        Fill(grid, {MakeResultHeader(c.kind, 42, 5)});
        for (int col = 0; col < 6; ++col)
            EXPECT_EQ(grid.Cell(1, col), QString::fromUtf8(c.cells[col]))
                << "kind " << KindName(c.kind) << " lang " << LangIndex(c.lang) << " col " << col;
    }
}

// A second table whose results are then removed again.
TEST_F(ResultGridTest, EmptyTableHasHeaderAndOneEmptyRow) {
    ResultGrid grid(ResultKind::Meas);
    Fill(grid,
         {MakeResultHeader(ResultKind::Meas, 1, 1), MakeResultHeader(ResultKind::Meas, 2, 2)});
    ASSERT_TRUE(grid.HasData());
    EXPECT_EQ(grid.DataRowCount(), 2);
    // SetResultCount(0) leaves the head row plus one empty row, which HasData and DataRowCount
    // count as no data.
    grid.SetResultCount(0);
    EXPECT_EQ(grid.rowCount(), 1);
    EXPECT_FALSE(grid.HasData());
    EXPECT_EQ(grid.DataRowCount(), 0);
    for (int col = 0; col < 6; ++col)
        EXPECT_TRUE(grid.Cell(1, col).isEmpty());
}

// Object names with spaces must come out with the spaces removed in the copy.
TEST_F(ResultGridTest, CopySelectedRowsGivesTitleHeaderAndRowsWithoutSpaces) {
    std::vector<ResultHeader> rows;
    for (int i = 1; i <= 6; ++i) {
        ResultHeader h = MakeResultHeader(ResultKind::Meas, i, i);
        h.ObjectName[1] = NameBytes("Big Bridge " + std::to_string(i));
        rows.push_back(h);
    }
    ResultGrid grid(ResultKind::Meas);
    Fill(grid, rows);
    // The selection spans columns 0 to 5 and rows 3 to 5, so results 3, 4 and 5 are copied.
    grid.SetSelection({0, 3, 5, 5});
    ASSERT_TRUE(grid.CopySelected());

    // The copy opens with the kind's title and a blank line, and its head row ends with a tab,
    // unlike the data rows.
    QString expected = "Vibration measurement results\r\n\r\n"
                       "Number\tDate\tTime\tObject\tRange, Hz\tDuration, sec\t\r\n";
    for (int i = 3; i <= 5; ++i)
        expected += QString("%1\t0%1.05.2023\t14:03:09\tBigBridge%1\t1000\t0.8\r\n").arg(i);
    EXPECT_EQ(QApplication::clipboard()->text(), expected);
    EXPECT_TRUE(prompt.asked.empty());
}

TEST_F(ResultGridTest, CopyAllCopiesEveryRowUnderTheKindsTitle) {
    ResultGrid grid(ResultKind::Reg);
    Fill(grid, {MakeResultHeader(ResultKind::Reg, 0, 1), MakeResultHeader(ResultKind::Reg, 0, 2)});
    ASSERT_TRUE(grid.CopyAll());
    const QStringList lines = QApplication::clipboard()->text().split("\r\n");
    ASSERT_EQ(lines.size(), 6); // title, empty, header, two rows, nothing after the last CR LF
    EXPECT_EQ(lines[0], "Vibration signal registration results");
    EXPECT_EQ(lines[1], "");
    // Reg has no number column, and its duration 1.953 sec loses its space like every other copied
    // cell.
    EXPECT_EQ(lines[3], "01.05.2023\t14:03:09\tBridge\tVelocity\t1000\t1.953sec");
    EXPECT_EQ(lines[4], "02.05.2023\t14:03:09\tBridge\tVelocity\t1000\t1.953sec");
    EXPECT_EQ(lines[5], "");
}

TEST_F(ResultGridTest, CopyingAnEmptyTableSaysSoAndLeavesTheClipboard) {
    QApplication::clipboard()->setText("before");
    ResultGrid grid(ResultKind::Decr);
    // Both copies fail on a table without results, and each one asks the user once.
    EXPECT_FALSE(grid.CopyAll());
    EXPECT_FALSE(grid.CopySelected());
    ASSERT_EQ(prompt.asked.size(), 2u);
    EXPECT_EQ(prompt.asked[0], "No data to copy");
    // The clipboard keeps what it held before.
    EXPECT_EQ(QApplication::clipboard()->text(), "before");
}

TEST_F(ResultGridTest, InformationTableCopyNamesTheCurrentResult) {
    ResultGrid results(ResultKind::Meas);
    Fill(results,
         {MakeResultHeader(ResultKind::Meas, 1, 1), MakeResultHeader(ResultKind::Meas, 2, 2)});
    QTableWidget info(2, 3);
    info.setHorizontalHeaderLabels({"", "Channel 1", "Channel 2"});
    info.setItem(0, 0, new QTableWidgetItem("Peak, Hz"));
    info.setItem(0, 1, new QTableWidgetItem("100.0"));
    info.setItem(0, 2, new QTableWidgetItem("1 200.0"));
    info.setItem(1, 0, new QTableWidgetItem("RMS"));
    info.setItem(1, 1, new QTableWidgetItem("1.5"));
    info.setItem(1, 2, new QTableWidgetItem("2.5"));
    // Row 2 puts the title, the heads and the row of result 2 first, then a blank line and the
    // information table's header labels and cells, with spaces removed ("1 200.0" becomes
    // "1200.0").
    ASSERT_TRUE(CopyInfoGridToClipboard("Vibration measurement results", results, 2, info));
    EXPECT_EQ(QApplication::clipboard()->text(),
              "Vibration measurement results\r\n"
              "Number\tDate\tTime\tObject\tRange, Hz\tDuration, sec\r\n"
              "2\t02.05.2023\t14:03:09\tBridge\t1000\t0.8\r\n\r\n"
              "\tChannel 1\tChannel 2\t\r\n"
              "Peak,Hz\t100.0\t1200.0\r\n"
              "RMS\t1.5\t2.5\r\n");

    // An empty result table copies nothing and says nothing.
    ResultGrid empty(ResultKind::Meas);
    QApplication::clipboard()->setText("kept");
    // An empty result table copies nothing and says nothing.
    EXPECT_FALSE(CopyInfoGridToClipboard("Vibration measurement results", empty, 1, info));
    EXPECT_EQ(QApplication::clipboard()->text(), "kept");
    EXPECT_TRUE(prompt.asked.empty());
}

TEST_F(ResultGridTest, SelectionRoundTripAndPendingSelectionAfterRefill) {
    ResultGrid grid(ResultKind::Meas);
    Fill(grid, {MakeResultHeader(ResultKind::Meas, 1, 1), MakeResultHeader(ResultKind::Meas, 2, 2),
                MakeResultHeader(ResultKind::Meas, 3, 3)});
    // Before any selection the grid reports -1 in every field.
    EXPECT_EQ(grid.Selection(), (TableSelection{-1, -1, -1, -1}));
    grid.SetSelection({0, 2, 5, 3});
    EXPECT_EQ(grid.Selection(), (TableSelection{0, 2, 5, 3}));
    // The current row is the top row of the selection.
    EXPECT_EQ(grid.CurrentRow(), 2);

    // Restored while the table is being refilled: applied by the next fill.
    grid.Clear();
    // After Clear the selection is held back, so Selection reads empty until ApplyPendingSelection
    // runs after the refill.
    grid.SetSelection({0, 2, 5, 3});
    EXPECT_EQ(grid.Selection(), (TableSelection{-1, -1, -1, -1}));
    Fill(grid, {MakeResultHeader(ResultKind::Meas, 1, 1), MakeResultHeader(ResultKind::Meas, 2, 2),
                MakeResultHeader(ResultKind::Meas, 3, 3)});
    grid.ApplyPendingSelection();
    EXPECT_EQ(grid.Selection(), (TableSelection{0, 2, 5, 3}));
}

TEST_F(ResultGridTest, UserRowChangeIsReportedProgramChangeIsNot) {
    ResultGrid grid(ResultKind::Meas);
    Fill(grid, {MakeResultHeader(ResultKind::Meas, 1, 1), MakeResultHeader(ResultKind::Meas, 2, 2),
                MakeResultHeader(ResultKind::Meas, 3, 3)});
    QSignalSpy spy(&grid, &ResultGrid::rowSelected);
    // MakeRowCurrent moves the current row without emitting rowSelected.
    grid.MakeRowCurrent(2);
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(grid.CurrentRow(), 2);
    grid.setCurrentCell(2, 3); // as a click on row 3 does
    ASSERT_EQ(spy.count(), 1);
    // Both arguments of the signal are 3 for widget row 2, since widget rows count from 0 while
    // table rows count from 1 under the head row.
    EXPECT_EQ(spy[0][0].toInt(), 3);
    EXPECT_EQ(spy[0][1].toInt(), 3);
    grid.setCurrentCell(2, 4); // another column of the same row
    EXPECT_EQ(spy.count(), 1);
}

TEST_F(ResultGridTest, ColumnsShareTheWidthByProportionAndDragsAreReported) {
    ResultGrid grid(ResultKind::Meas);
    grid.resize(460, 200);
    grid.show();
    // The proportions 1, 1, 1, 1, 1 and 5 sum to 10, so the last column gets five tenths of the
    // room and each of the others one tenth.
    grid.SetColumnProportions({1, 1, 1, 1, 1, 5});
    // The client width less one pixel per grid line.
    const int room = grid.viewport()->width() - 6;
    int sum = 0;
    for (int c = 0; c < 6; ++c)
        sum += grid.columnWidth(c);
    EXPECT_EQ(sum, room);
    // One pixel of slack covers the rounding of room / 2.
    EXPECT_NEAR(grid.columnWidth(5), room / 2, 1);

    QSignalSpy spy(&grid, &ResultGrid::columnsDragged);
    // Setting the width alone emits nothing; the release on the header viewport ends the drag and
    // emits columnsDragged once.
    grid.setColumnWidth(0, grid.columnWidth(0) + 40); // the user drags a border
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(grid.horizontalHeader()->viewport(), &release);
    ASSERT_EQ(spy.count(), 1);
    // The reported proportions now favour column 0 and are the ones the grid keeps.
    const auto p = spy[0][0].value<ColumnProportions>();
    EXPECT_GT(p[0], p[1]);
    EXPECT_EQ(grid.Proportions(), p);
    sum = 0;
    for (int c = 0; c < 6; ++c)
        sum += grid.columnWidth(c);
    EXPECT_EQ(sum, room); // laid out again over the same room
}

// A 306 px client less one pixel for each of the six grid lines leaves 300 px, and six equal parts
// of 300 are 50 each.
TEST_F(ResultGridTest, EqualProportionsOnA306PixelClientGiveFiftyPixelColumns) {
    ResultGrid grid(ResultKind::Reg);
    grid.resize(400, 200);
    grid.show();
    // With the scroll bar off, the viewport width depends only on the widget width.
    grid.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Adds the frame, the widget width less the viewport width, to 306 so that the viewport
    // becomes exactly 306 px.
    grid.resize(grid.width() - grid.viewport()->width() + 306, 200);
    ASSERT_EQ(grid.viewport()->width(), 306);
    grid.SetColumnProportions({1, 1, 1, 1, 1, 1});
    for (int c = 0; c < 6; ++c)
        EXPECT_EQ(grid.columnWidth(c), 50) << c;
}

// Opens the context menu by a right press on `target` at `pos` and returns
// the texts of the menu that showed (empty when none did).
QStringList MenuOnRightPress(QWidget* target, QPoint pos) {
    QStringList shown;
    // The timer fires inside the popup's own event loop, reads the entries that are not
    // separators, and closes the menu so the call returns.
    QTimer::singleShot(50, [&shown] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            for (QAction* a : menu->actions())
                if (!a->isSeparator()) shown << a->text();
            menu->close();
        }
    });
    QTest::mousePress(target, Qt::RightButton, {}, pos);
    QContextMenuEvent event(QContextMenuEvent::Mouse, pos, target->mapToGlobal(pos));
    QApplication::sendEvent(target, &event);
    QTest::mouseRelease(target, Qt::RightButton, {}, pos);
    // The 100 ms wait outlasts the 50 ms timer, so the menu has been read and closed before shown
    // is returned.
    QTest::qWait(100);
    return shown;
}

TEST_F(ResultGridTest, ARightPressOnAColumnHeadOpensTheSortMenuForThatColumn) {
    ResultGrid grid(ResultKind::Meas);
    Fill(grid, {MakeResultHeader(ResultKind::Meas, 1, 1), MakeResultHeader(ResultKind::Meas, 2, 2),
                MakeResultHeader(ResultKind::Meas, 3, 3)});
    grid.SetSortDeleteEnabled(true);
    grid.resize(700, 300);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    QHeaderView* header = grid.horizontalHeader();
    // Column 3 and then column 1, so the second press must replace the column that the first one
    // recorded.
    for (int column : {3, 1}) {
        const QPoint pos(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                         header->height() / 2);
        const QStringList menu = MenuOnRightPress(header->viewport(), pos);
        EXPECT_EQ(menu, (QStringList{"Copy table to clipboard", "Copy selected to clipboard",
                                     "Sort table ascending", "Sort table descending",
                                     "Sort block ascending", "Sort block descending",
                                     "Delete selected rows"}))
            << column;
        EXPECT_EQ(grid.LastPressColumn(), column) << "the sort commands sort by that column";
    }
}

TEST_F(ResultGridTest, ContextMenuKeepsSortAndDeleteDisabledUntilEnabled) {
    ResultGrid grid(ResultKind::Decr);
    Fill(grid, {MakeResultHeader(ResultKind::Decr, 1, 1), MakeResultHeader(ResultKind::Decr, 2, 2),
                MakeResultHeader(ResultKind::Decr, 3, 3)});
    QStringList names;
    for (QAction* a : grid.ContextActions())
        names << a->objectName();
    // Only the copy and delete entries carry the kind in their object names; the sort entries have
    // one name per command.
    EXPECT_EQ(names, (QStringList{"ACopyAllDecr", "ACopySelectDecr", "ASortUp", "ASortDn",
                                  "ASortBlockUp", "ASortBlockDn", "ADeleteSelectDecr"}));
    EXPECT_EQ(grid.ContextAction(ResultGrid::Entry::CopyAll)->text(), "Copy table to clipboard");
    EXPECT_EQ(grid.ContextAction(ResultGrid::Entry::DeleteSelect)->text(), "Delete selected rows");

    // Rows 1 to 3 are selected; before SetSortDeleteEnabled only copying is enabled.
    grid.SetSelection({0, 1, 5, 3});
    grid.onContextMenu();
    EXPECT_TRUE(grid.ContextAction(ResultGrid::Entry::CopySelect)->isEnabled());
    for (auto e : {ResultGrid::Entry::SortUp, ResultGrid::Entry::SortBlockUp,
                   ResultGrid::Entry::SortBlockDn, ResultGrid::Entry::DeleteSelect})
        EXPECT_FALSE(grid.ContextAction(e)->isEnabled());

    grid.SetSortDeleteEnabled(true);
    grid.onContextMenu();
    EXPECT_TRUE(grid.ContextAction(ResultGrid::Entry::SortBlockUp)->isEnabled());
    // A block of a single row, rows 2 to 2, disables both block sorts, while sorting the whole
    // table stays enabled.
    grid.SetSelection({0, 2, 5, 2});
    grid.onContextMenu();
    EXPECT_FALSE(grid.ContextAction(ResultGrid::Entry::SortBlockUp)->isEnabled());
    EXPECT_FALSE(grid.ContextAction(ResultGrid::Entry::SortBlockDn)->isEnabled());
    EXPECT_TRUE(grid.ContextAction(ResultGrid::Entry::SortUp)->isEnabled());

    SetLanguageFlag(Lang::Russian);
    // Retranslate redoes both the menu texts and the column heads in the new language.
    grid.Retranslate();
    EXPECT_EQ(grid.ContextAction(ResultGrid::Entry::CopyAll)->text(),
              "Копировать таблицу в буфер обмена");
    EXPECT_EQ(grid.Cell(0, 0), "Номер");
}

// True when c is the colour role in the active or the inactive group (the
// window may or may not have the focus).
bool IsRole(const QColor& c, const QPalette& pal, QPalette::ColorRole role) {
    return c.rgb() == pal.color(QPalette::Active, role).rgb() ||
           c.rgb() == pal.color(QPalette::Inactive, role).rgb();
}

TEST_F(ResultGridTest, PaintsSelectedRowsHeaderAndOtherRowsInTheirColours) {
    ResultGrid grid(ResultKind::Meas);
    Fill(grid,
         {MakeResultHeader(ResultKind::Meas, 1, 1), MakeResultHeader(ResultKind::Meas, 2, 2)});
    grid.resize(400, 120);
    grid.show();
    // Only row 2 is selected, so row 1 must keep the base colour and row 2 show the highlight.
    grid.SetSelection({0, 2, 5, 2});
    const QImage image = grid.grab().toImage();
    const QPalette pal = grid.palette();
    const QRect header = grid.horizontalHeader()->geometry();
    const QPoint origin = grid.viewport()->geometry().topLeft();
    // Points inside the first column, right of its short texts and left of
    // its grid line.
    const int x = origin.x() + grid.columnWidth(0) - 4;
    // Vertical centres of the first and second data rows, each kGridRowHeight tall, measured from
    // the top of the viewport.
    const int row1 = origin.y() + kGridRowHeight / 2;
    const int row2 = origin.y() + kGridRowHeight + kGridRowHeight / 2;
    EXPECT_TRUE(IsRole(image.pixelColor(x, row1), pal, QPalette::Base));
    EXPECT_TRUE(IsRole(image.pixelColor(x, row2), pal, QPalette::Highlight));
    // The header is painted in the button colour.
    EXPECT_TRUE(IsRole(image.pixelColor(header.x() + grid.columnWidth(0) - 3, header.center().y()),
                       pal, QPalette::Button));
    // The grid line on the right edge of a cell.
    EXPECT_TRUE(IsRole(image.pixelColor(origin.x() + grid.columnWidth(0) - 1, row1), pal,
                       QPalette::Button));
}

TEST(GridLook, FixedCellTextIsCentredUnlessTooWide) {
    // Text is centred while its width, the first argument, is at most the cell width, the second
    // argument, and left-aligned once it is one pixel wider.
    EXPECT_EQ(FixedCellAlignment(30, 50), Qt::AlignHCenter);
    EXPECT_EQ(FixedCellAlignment(50, 50), Qt::AlignHCenter);
    EXPECT_EQ(FixedCellAlignment(51, 50), Qt::AlignLeft);
}

// Cells are painted on every selection; their text must land on the pixels
// Qt's own one-line layout gives, in both scripts, at any font size and row
// height.
TEST(GridLook, CellTextLandsWhereQtsLayoutPutsIt) {
    // Two fonts, four sizes, four row heights, two alignments and four texts make 256 cases, each
    // drawn both ways and compared.
    for (const QFont& base : {QApplication::font(), QFont(QStringLiteral("Liberation Sans"))})
        for (int points : {7, 8, 9, 11})
            for (int height : {16, 17, 19, 22})
                for (Qt::Alignment align : {Qt::AlignLeft, Qt::AlignHCenter})
                    for (const char* utf8 : {"0.029 8", "1234.5678", "Fmax, Hz", "Виброскорость"}) {
                        const QString text = QString::fromUtf8(utf8);
                        QFont font = base;
                        font.setPointSize(points);
                        QImage ours(140, height, QImage::Format_RGB32);
                        ours.fill(Qt::white);
                        QImage qts = ours;
                        const QRect cell(0, 0, 120, height);
                        {
                            QPainter p(&ours);
                            p.setFont(font);
                            DrawCellText(&p, cell, text, align);
                        }
                        {
                            QPainter p(&qts);
                            p.setFont(font);
                            // For the reference, left-aligned text is inset by kGridTextInset on
                            // both sides, while centred text uses the whole cell.
                            const QRect area =
                                align == Qt::AlignLeft
                                    ? cell.adjusted(kGridTextInset, 0, -kGridTextInset, 0)
                                    : cell;
                            // Qt draws the reference on one line, centred vertically.
                            p.drawText(area, int(align | Qt::AlignVCenter | Qt::TextSingleLine),
                                       text);
                        }
                        // QImage equality compares every pixel, so a text that lands one pixel off
                        // fails.
                        EXPECT_TRUE(ours == qts) << utf8 << " " << points << "pt, row " << height;
                    }
}

} // namespace
} // namespace quorvel
