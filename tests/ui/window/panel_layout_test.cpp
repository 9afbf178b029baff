// Splitter positions and proportional column widths of the result tables.

#include "app/settings_file.h"
#include "store/project.h"
#include "ui/window/main_window.h"
#include "ui/window/project_dialogs.h"

#include "qstring_printer.h"

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <numeric>

namespace quorvel {
namespace {

// Each file's anonymous namespace has its own copy: save and open requests always return an empty
// optional.
class NoDialogs : public ProjectDialogs {
public:
    std::optional<std::string> SavePath(const std::string&, const std::string&) override {
        return std::nullopt;
    }
    std::optional<std::string> OpenPath(const std::string&, const std::string&) override {
        return std::nullopt;
    }
};

// qobject_cast returns null when the named object is missing or is not a QSplitter.
QSplitter* SplitterNamed(MainWindow& form, const char* name) {
    return qobject_cast<QSplitter*>(form.Named(name));
}

// The room the two panes share: the length along the orientation minus one handle. For example, a
// horizontal splitter 900 wide with a 6-pixel handle gives 894. This assumes two panes, so exactly
// one handle.
int Extent(QSplitter* s) {
    const int total = s->orientation() == Qt::Horizontal ? s->width() : s->height();
    return total - s->handleWidth();
}

// Pixel widths in column order, used to compare sums and ratios.
std::vector<int> Widths(QTableWidget* t) {
    std::vector<int> w;
    for (int c = 0; c < t->columnCount(); ++c)
        w.push_back(t->columnWidth(c));
    return w;
}

class PanelLayoutTest : public ::testing::Test {
protected:
    // The size is set before anything is shown, so the first layout is done at 900 x 600; settings
    // stay in memory.
    void SetUp() override {
        form.SetProjectContext(&store, &settings, &dialogs);
        form.resize(900, 600);
    }
    // Geometry is only final once the window is exposed, so checks after Show() see real sizes.
    void Show() {
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    }
    QTableWidget* Table(const char* name) { return qobject_cast<QTableWidget*>(form.Named(name)); }

    SettingsFile settings; // in memory
    ProjectStore store;
    NoDialogs dialogs;
    // The form is declared last so C++ destroys it before the store, settings and dialogs it
    // points to.
    MainWindow form;
};

// Stored values go through limits when applied: 100 is kept, -5 ends as a zero pane, and 100000
// leaves the first pane at the extent less 20.
TEST_F(PanelLayoutTest, StoredSplittersAreAppliedWithTheirLimits) {
    // Value-initialised, so every entry is empty; an empty entry means nothing stored, and that
    // splitter gets its default.
    MainWindow::SplitterSizes stored{};
    stored[static_cast<int>(Splitter::MeasLeftRight)] = 100;
    stored[static_cast<int>(Splitter::MeasMemoComment)] = -5;
    stored[static_cast<int>(Splitter::MeasRightTopBottom)] = 100000;
    // Set before Show(), so the values are applied at the first layout rather than moving panes
    // already on screen.
    form.SetSplitterPositions(stored);
    Show();

    EXPECT_EQ(SplitterNamed(form, "SplitterMeasLeftRight")->sizes()[1], 100);
    EXPECT_EQ(SplitterNamed(form, "SplitterMeasMemoComment")->sizes()[1], 0);
    QSplitter* rightTb = SplitterNamed(form, "SplitterMeasRightTopBottom");
    EXPECT_EQ(rightTb->sizes()[0], Extent(rightTb) - 20);
    // Defaults where nothing is stored: half, and two thirds for the Reg
    // table, each tab laid out when it is first shown.
    for (const char* page : {"TabSheetDecr", "TabSheetReg"}) {
        form.PageControl()->setCurrentWidget(qobject_cast<QWidget*>(form.Named(page)));
        // Switching tabs alone does not lay the new page out; the events processed here run that
        // first layout.
        QApplication::processEvents();
    }
    QSplitter* decr = SplitterNamed(form, "SplitterDecrLeftRight");
    // Half of the extent, using integer division: an extent of 595 gives 297.
    EXPECT_EQ(decr->sizes()[1], Extent(decr) / 2);
    QSplitter* reg = SplitterNamed(form, "SplitterRegTopBottom");
    // Two thirds: an extent of 540 gives 360, and 541 also gives 360 because the division
    // truncates.
    EXPECT_EQ(reg->sizes()[0], Extent(reg) * 2 / 3);

    // Reading back returns the stored 100 for Meas and, for Reg, the default pixel value it was
    // just laid out with.
    const MainWindow::SplitterSizes now = form.SplitterPositions();
    EXPECT_EQ(now[static_cast<int>(Splitter::MeasLeftRight)], 100);
    EXPECT_EQ(now[static_cast<int>(Splitter::RegTopBottom)], Extent(reg) * 2 / 3);
}

// The Decr tab is current at show time, so the Meas and Reg tabs are never laid out before the
// first positions are read.
TEST_F(PanelLayoutTest, TabsNotShownAtStartGetTheirStoredSplittersWhenFirstShown) {
    MainWindow::SplitterSizes stored{};
    stored[static_cast<int>(Splitter::MeasLeftRight)] = 100;
    stored[static_cast<int>(Splitter::MeasMemoComment)] = 40;
    stored[static_cast<int>(Splitter::RegTopBottom)] = 150;
    form.SetSplitterPositions(stored);
    form.PageControl()->setCurrentWidget(qobject_cast<QWidget*>(form.Named("TabSheetDecr")));
    Show();

    // Closing at once keeps what the never-shown tabs had stored.
    MainWindow::SplitterSizes now = form.SplitterPositions();
    EXPECT_EQ(now[static_cast<int>(Splitter::MeasLeftRight)], 100);
    EXPECT_EQ(now[static_cast<int>(Splitter::RegTopBottom)], 150);

    form.PageControl()->setCurrentWidget(qobject_cast<QWidget*>(form.Named("TabSheetMeas")));
    QApplication::processEvents();
    QSplitter* meas = SplitterNamed(form, "SplitterMeasLeftRight");
    QSplitter* decr = SplitterNamed(form, "SplitterDecrLeftRight");
    // Equal extents prove the Meas splitter was sized on the real page and not on a size from
    // before the window was shown.
    EXPECT_EQ(Extent(meas), Extent(decr)) << "the Meas tab is laid out on the page's real size";
    EXPECT_EQ(meas->sizes()[1], 100);
    EXPECT_EQ(SplitterNamed(form, "SplitterMeasMemoComment")->sizes()[1], 40);
    // Its lower-left panel takes the default half of the page's real height.
    QSplitter* leftTb = SplitterNamed(form, "SplitterMeasLeftTopBottom");
    // MeasLeftTopBottom has nothing stored, so it takes the default half.
    EXPECT_EQ(leftTb->sizes()[0], Extent(leftTb) / 2);

    form.PageControl()->setCurrentWidget(qobject_cast<QWidget*>(form.Named("TabSheetReg")));
    QApplication::processEvents();
    EXPECT_EQ(SplitterNamed(form, "SplitterRegTopBottom")->sizes()[0], 150);
    now = form.SplitterPositions();
    EXPECT_EQ(now[static_cast<int>(Splitter::MeasLeftRight)], 100);
    EXPECT_EQ(now[static_cast<int>(Splitter::RegTopBottom)], 150);
}

TEST_F(PanelLayoutTest, AWindowShownMaximisedTakesItsStoredSplittersAtItsFinalSize) {
    MainWindow::SplitterSizes stored{};
    stored[static_cast<int>(Splitter::MeasLeftRight)] = 700;
    stored[static_cast<int>(Splitter::MeasLeftTopBottom)] = 380;
    stored[static_cast<int>(Splitter::DecrLeftRight)] = 650;
    form.SetSplitterPositions(stored);
    // As at a restart: the normal size is 500 x 400 and the window manager
    // maximises the window only after it has been shown.
    form.resize(500, 400);
    // The window is asked to be maximised, but with WA_DontShowOnScreen it only reaches full size
    // through the later resize.
    form.setWindowState(Qt::WindowMaximized);
    form.setAttribute(Qt::WA_DontShowOnScreen);
    form.show();
    QApplication::processEvents();
    form.resize(1400, 900);
    QApplication::processEvents();

    QSplitter* meas = SplitterNamed(form, "SplitterMeasLeftRight");
    // ASSERT first: a 700-pixel table pane cannot fit until the window has really grown.
    ASSERT_GT(Extent(meas), 1000);
    EXPECT_EQ(meas->sizes()[1], 700);
    EXPECT_EQ(meas->sizes()[0], Extent(meas) - 700) << "the chart column keeps the rest";
    EXPECT_EQ(SplitterNamed(form, "SplitterMeasLeftTopBottom")->sizes()[0], 380);
    // A tab shown later gets its stored sizes on the grown window too.
    form.PageControl()->setCurrentWidget(qobject_cast<QWidget*>(form.Named("TabSheetDecr")));
    QApplication::processEvents();
    // The Decr tab is laid out for the first time only now, at the grown size, and still gets its
    // 650.
    EXPECT_EQ(SplitterNamed(form, "SplitterDecrLeftRight")->sizes()[1], 650);
    EXPECT_EQ(form.SplitterPositions()[static_cast<int>(Splitter::MeasLeftRight)], 700);
}

// A stored 1000 cannot fit a 500-wide window. While the window stays small, the panes must keep
// room for the charts and the table, and the value reported for saving must stay the stored one.
TEST_F(PanelLayoutTest, AMaximisedStartThatGrowsLateNeitherCollapsesNorSavesTheChartColumn) {
    // Stored by a maximised window: the table column 1000 pixels wide.
    MainWindow::SplitterSizes stored{};
    stored[static_cast<int>(Splitter::MeasLeftRight)] = 1000;
    stored[static_cast<int>(Splitter::MeasLeftTopBottom)] = 380;
    form.SetSplitterPositions(stored);
    form.resize(500, 400);
    form.setWindowState(Qt::WindowMaximized);
    form.setAttribute(Qt::WA_DontShowOnScreen);
    form.show();
    // The window stays at its normal size for more than a second.
    QTest::qWait(1300);
    QSplitter* meas = SplitterNamed(form, "SplitterMeasLeftRight");
    QWidget* charts = meas->widget(0);
    EXPECT_GE(charts->width(), 200) << "the chart column keeps room for its charts";
    EXPECT_GE(meas->sizes()[1], 100) << "and the table column its own";
    EXPECT_EQ(form.SplitterPositions()[static_cast<int>(Splitter::MeasLeftRight)], 1000)
        << "closing now keeps the stored layout, not the squeezed one";

    // Grown at last: the stored sizes on the final size.
    form.resize(1600, 1000);
    QApplication::processEvents();
    // A second round gives events posted during the first round a chance to run before the checks.
    QApplication::processEvents();
    ASSERT_GT(Extent(meas), 1400);
    EXPECT_EQ(meas->sizes()[1], 1000);
    // The chart column gets what is left: an extent of 1500 gives 500.
    EXPECT_EQ(charts->width(), Extent(meas) - 1000);
    EXPECT_EQ(SplitterNamed(form, "SplitterMeasLeftTopBottom")->sizes()[0], 380);
    EXPECT_EQ(form.SplitterPositions()[static_cast<int>(Splitter::MeasLeftRight)], 1000);
}

// A stored 1544 in a 1000-wide window would leave the chart column no room. The checks require at
// least 200 pixels for it, panes that fill the extent exactly, and a saved value no larger than
// the extent less 200 (for example 790 for an extent of 990).
TEST_F(PanelLayoutTest, AStoredPositionNeverLeavesThePanelsUnderTheirLeastSize) {
    // A broken file from an earlier start: the chart column was squeezed.
    MainWindow::SplitterSizes stored{};
    stored[static_cast<int>(Splitter::MeasLeftRight)] = 1544;
    form.SetSplitterPositions(stored);
    form.resize(1000, 700);
    Show();
    QSplitter* meas = SplitterNamed(form, "SplitterMeasLeftRight");
    EXPECT_GE(meas->widget(0)->width(), 200);
    EXPECT_EQ(meas->sizes()[0] + meas->sizes()[1], Extent(meas));
    // Dereferencing the entry requires it to hold a value once the tab has been shown.
    const int saved = *form.SplitterPositions()[static_cast<int>(Splitter::MeasLeftRight)];
    EXPECT_LE(saved, Extent(meas) - 200) << "what is saved leaves the charts their room";
}

// After a reset, MeasLeftRight gives its second pane the odd pixel (an extent of 895 splits 447
// and 448). Reg is reset to half, not the two thirds it gets at its first layout.
TEST_F(PanelLayoutTest, DoubleClickBringsTheDefaultBack) {
    MainWindow::SplitterSizes stored{};
    stored[static_cast<int>(Splitter::MeasLeftRight)] = 100;
    stored[static_cast<int>(Splitter::RegTopBottom)] = 50;
    form.SetSplitterPositions(stored);
    Show();
    form.resetSplitter(Splitter::MeasLeftRight);
    QSplitter* meas = SplitterNamed(form, "SplitterMeasLeftRight");
    EXPECT_EQ(meas->sizes()[1], Extent(meas) - Extent(meas) / 2);
    form.resetSplitter(Splitter::RegTopBottom);
    QSplitter* reg = SplitterNamed(form, "SplitterRegTopBottom");
    EXPECT_EQ(reg->sizes()[0], Extent(reg) / 2);
}

TEST_F(PanelLayoutTest, ColumnsFollowTheProportions) {
    Show();
    // One proportion set per table, with index 0, 1 and 2 checked against sgMeas, sgDecr and
    // sgReg.
    std::array<ColumnProportions, 3> p{};
    p[0] = {1, 1, 1, 1, 1, 1};
    p[1] = {2, 1, 1, 1, 1, 0};
    p[2] = {0, 0, 0, 0, 0, 0};
    form.SetColumnProportions(p);

    QTableWidget* meas = Table("sgMeas");
    const std::vector<int> m = Widths(meas);
    // The columns take the client width less one pixel per grid line.
    EXPECT_EQ(std::accumulate(m.begin(), m.end(), 0), meas->viewport()->width() - 6);
    EXPECT_LE(*std::max_element(m.begin(), m.end()) - *std::min_element(m.begin(), m.end()), 1);

    const std::vector<int> d = Widths(Table("sgDecr"));
    // A 2:1 ratio allows one pixel of rounding; a zero proportion gives a zero-width column.
    EXPECT_NEAR(d[0], 2 * d[1], 1);
    EXPECT_EQ(d[5], 0);

    // All-zero proportions: the defaults as pixels.
    EXPECT_EQ(Widths(Table("sgReg")), (std::vector<int>{70, 60, 90, 40, 80, 80}));
}

TEST_F(PanelLayoutTest, DraggedColumnsBecomeTheProportionsOnRelease) {
    Show();
    QTableWidget* meas = Table("sgMeas");
    // Only the width changes here; the proportions are read from the widths when the mouse is
    // released.
    meas->setColumnWidth(0, 200); // the user drags the first border
    QWidget* header = meas->horizontalHeader()->viewport();
    // Released with the left button, so no buttons are held anymore; the local and global points
    // name the same spot on the header viewport.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5),
                        header->mapToGlobal(QPointF(5, 5)), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    // sendEvent delivers at once, so the checks just below see the release already handled.
    QApplication::sendEvent(header, &release);

    const ColumnProportions& p = form.ColumnProportionsOfTables()[0];
    // Proportions are stored in pixels of the dragged layout, so column 0 reads exactly 200.
    EXPECT_EQ(p[0], 200.0f);
    EXPECT_EQ(settings.ReadInteger("FormMain", "WidthStringGridMeas_0", -1), 200);
    // Each column is written to its own key, the value cast to an integer.
    EXPECT_EQ(settings.ReadInteger("FormMain", "WidthStringGridMeas_1", -1), int(p[1]));
    // The table is laid out again from the new proportions.
    const std::vector<int> m = Widths(meas);
    // The columns take the client width less one pixel per grid line.
    EXPECT_EQ(std::accumulate(m.begin(), m.end(), 0), meas->viewport()->width() - 6);
    // Column 0 was widened, so after the new layout it stays wider than column 1.
    EXPECT_GT(m[0], m[1]);
}

} // namespace
} // namespace quorvel
