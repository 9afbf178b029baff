// A registration spectrum window opened on the main window's registration
// chart: it takes the chart's shared samples, channel buttons and view, and
// keeps its registration when the main window selects another one.

#include "core/messages.h"
#include "ui/registration/chart_reg_signal.h"
#include "ui/registration/reg_chart_panel.h"
#include "ui/registration/reg_spectrum_windows.h"
#include "ui/tables/result_grid.h"
#include "ui/tables/result_tables_controller.h"
#include "ui/window/comment_memos.h"

#include "tables_controller_fixture.h"

#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace quorvel {
namespace {

class RegSpectrOpeningTest : public testing::TablesControllerFixture {
protected:
    void SetUp() override {
        TablesControllerFixture::SetUp();
        SetLanguageFlag(Lang::English);
        activeTab = kTabReg;
        panel = std::make_unique<RegChartPanel>(*controller, events);
        panel->Area()->resize(900, 420);
        panel->Area()->show();
    }
    void TearDown() override {
        panel.reset();
        TablesControllerFixture::TearDown();
    }

    std::unique_ptr<RegChartPanel> panel;
};

TEST_F(RegSpectrOpeningTest, TheWindowKeepsItsRegistrationAfterAnotherIsSelected) {
    OpenEmptyProject();
    const ResultHeader first = AddRegistration(1, 3000, 0b0101);
    panel->StartWorker();
    QSignalSpy finished(panel.get(), &RegChartPanel::fillFinished);
    controller->RequestFill(kFillReg);
    controller->onFillTimer();
    ASSERT_TRUE(finished.wait(10000));

    const std::optional<RegSpectrOpening> opening = OpeningFromRegChart(*panel, first);
    ASSERT_TRUE(opening.has_value());
    EXPECT_EQ(opening->MainEnabledMask, 0b0101);
    EXPECT_EQ(opening->MainPressedChannel, 0); // "All"
    const RegSignalDataPtr shared = panel->Chart()->Data();
    EXPECT_EQ(opening->Source.Owner.get(), shared.get()); // the chart's samples, not a copy

    RegSpectrumWindow w(*opening);
    w.show();
    for (int waited = 0; w.Worker().RecalcCount() < 1 && waited < 10000; waited += 5)
        QTest::qWait(5);
    ASSERT_EQ(w.Worker().RecalcCount(), 1);
    EXPECT_EQ(w.SgInfo()->columnCount(), 3); // channels 1 and 3
    EXPECT_TRUE(w.ChannelButton(0)->isChecked());
    EXPECT_FALSE(w.ChannelButton(2)->isEnabled());
    const std::string info = w.SgInfo()->item(1, 1)->text().toStdString();
    EXPECT_FALSE(info.empty());

    // The main window selects another registration: the window goes on
    // showing and analysing its own.
    AddRegistration(2, 5000, 0b0001);
    controller->RequestFill(kFillReg);
    controller->onFillTimer();
    controller->SelectCell(ResultKind::Reg, SelectSender::Table, 1, 2);
    ASSERT_TRUE(finished.wait(10000));
    ASSERT_NE(panel->Chart()->Data().get(), shared.get()); // the chart shows the other one
    w.ScrollBarPosition()->setValue(100);
    for (int waited = 0; w.Worker().RecalcCount() < 2 && waited < 10000; waited += 5)
        QTest::qWait(5);
    EXPECT_EQ(w.Worker().RecalcCount(), 2);
    EXPECT_EQ(w.Shown().TotalPoints, 3000);
    EXPECT_EQ(w.SgInfo()->columnCount(), 3);
    panel->StopWorker([] { QApplication::processEvents(); });
}

} // namespace
} // namespace quorvel
