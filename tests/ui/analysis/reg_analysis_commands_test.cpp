// The Reg tab's averaged spectrum command and spectrogram pane as the main
// window wires them: the menu, tool bar and chart entries, a window on the
// registration the chart shows that stays with it when another row is
// selected, the pane under the chart sharing its time axis, the kept choice,
// and the Russian texts.

#include "app/settings_file.h"
#include "core/messages.h"
#include "ui/analysis/averaged_spectrum_windows.h"
#include "ui/analysis/reg_analysis_commands.h"
#include "ui/analysis/reg_spectrogram_binding.h"
#include "ui/analysis/spectrogram_pane.h"
#include "ui/registration/reg_chart_panel.h"

#include "tables_controller_fixture.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace quorvel {
namespace {

class RegAnalysisTest : public testing::TablesControllerFixture {
protected:
    void SetUp() override {
        TablesControllerFixture::SetUp();
        SetLanguageFlag(Lang::English);
        activeTab = kTabReg;
        form = std::make_unique<QMainWindow>();
        form->menuBar()->addMenu("File");
        form->menuBar()->addMenu("Help");
        auto* toolBar = form->addToolBar(QString());
        toolBar->setObjectName("ToolBar");
        auto* bottom = new QWidget;
        auto* column = new QVBoxLayout(bottom);
        column->addWidget(new QPushButton("Calculating the spectrum"));
        form->setCentralWidget(bottom);
        panel = std::make_unique<RegChartPanel>(*controller, events);
        panel->Place(bottom);
        settings = std::make_unique<SettingsFile>(base + "Quorvel.ini");
        commands =
            std::make_unique<RegAnalysisCommands>(*form, *panel, *controller, settings.get());
        form->resize(1200, 700);
        form->show();
    }
    void TearDown() override {
        commands.reset();
        panel.reset();
        form.reset();
        SetLanguageFlag(Lang::English);
        TablesControllerFixture::TearDown();
    }
    // Selects the only registration and waits for the chart to hold it.
    void ShowRegistration(std::uint32_t samples) {
        OpenEmptyProject();
        header = AddRegistration(1, samples, 0b0011);
        panel->StartWorker();
        QSignalSpy finished(panel.get(), &RegChartPanel::fillFinished);
        FillNow(kFillReg);
        ASSERT_TRUE(finished.wait(20000));
    }

    std::unique_ptr<QMainWindow> form;
    std::unique_ptr<RegChartPanel> panel;
    std::unique_ptr<SettingsFile> settings;
    std::unique_ptr<RegAnalysisCommands> commands;
    ResultHeader header;
};

TEST_F(RegAnalysisTest, TheCommandIsInTheMenuToolBarAndChartMenu) {
    QAction* a = commands->AveragedSpectrumAction();
    EXPECT_EQ(a->text(), "Averaged spectrum...");
    const QList<QAction*> menus = form->menuBar()->actions();
    ASSERT_EQ(menus.size(), 3);
    EXPECT_EQ(menus[1]->text(), "Analysis"); // before Help
    EXPECT_TRUE(menus[1]->menu()->actions().contains(a));
    EXPECT_TRUE(form->findChild<QToolBar*>("ToolBar")->actions().contains(a));
    EXPECT_TRUE(panel->Chart()->PopupMenu()->actions().contains(a));
    EXPECT_EQ(form->findChild<QPushButton*>("btnAveragedSpectrum")->text(), "Averaged spectrum...");

    SetLanguageFlag(Lang::Russian);
    commands->Retranslate();
    EXPECT_EQ(a->text(), QString::fromUtf8("Усреднённый спектр..."));
    EXPECT_EQ(menus[1]->text(), QString::fromUtf8("Анализ"));
    EXPECT_EQ(commands->Spectrogram()->Button()->text(), QString::fromUtf8("Спектрограмма"));
    EXPECT_EQ(commands->SpectrogramAction()->text(), QString::fromUtf8("Спектрограмма"));
}

TEST_F(RegAnalysisTest, OpensAWindowOnTheRegistrationThatKeepsIt) {
    ShowRegistration(100'000);
    // Nothing happens without a row: here the row is there.
    commands->AAveragedSpectrumExecute();
    ASSERT_EQ(commands->Windows()->Count(), 1);
    AveragedSpectrumWindow* w = commands->Windows()->Window(0);
    QSignalSpy computed(w, &AveragedSpectrumWindow::computed);
    ASSERT_TRUE(computed.count() > 0 || computed.wait(20000));
    // The chart shows 2048 samples, too few: the whole registration.
    const AveragedSpectrumResult& r = w->Result();
    ASSERT_FALSE(r.Psd.empty());
    EXPECT_EQ(r.Plan.Start, 0u);
    EXPECT_EQ(r.Plan.Length, 100'000u);
    EXPECT_EQ(r.Channels, (std::vector<int>{1, 2}));
    EXPECT_TRUE(w->windowTitle().contains(
        QString::fromStdString(GetRecordFileName(ResultKind::Reg, header))));
    // Channel 1 holds 40 Hz: the peak is there.
    EXPECT_NEAR(PeakFrequency(r.Plan, r.Psd[0]), 40.0, r.Plan.FreqStep());

    // Zoomed in on a visible range of 30 000 samples: the window takes it.
    const double period = panel->Chart()->Data()->SamplePeriod();
    panel->Chart()->SetRange({10'000 * period, 40'000 * period});
    commands->AAveragedSpectrumExecute();
    ASSERT_EQ(commands->Windows()->Count(), 2);
    AveragedSpectrumWindow* zoomed = commands->Windows()->Window(1);
    QSignalSpy computed2(zoomed, &AveragedSpectrumWindow::computed);
    ASSERT_TRUE(computed2.count() > 0 || computed2.wait(20000));
    EXPECT_EQ(zoomed->Result().Plan.Start, 10'000u);
    EXPECT_EQ(zoomed->Result().Plan.Length, 30'000u);

    // Another row: the windows keep their registration.
    const auto kept = w->Result().Psd;
    AddRegistration(2, 5000, 0b0001);
    FillNow(kFillReg);
    QTest::qWait(50);
    EXPECT_EQ(w->Result().Psd, kept);
    w->Recompute();
    QSignalSpy again(w, &AveragedSpectrumWindow::computed);
    ASSERT_TRUE(again.count() > 0 || again.wait(20000));
    EXPECT_EQ(w->Result().Psd, kept);
    commands->CloseAll();
    EXPECT_EQ(commands->Windows()->Count(), 0);
}

TEST_F(RegAnalysisTest, SpectrogramPaneSharesTheChartsTimeAxisAndIsRemembered) {
    ShowRegistration(200'000);
    RegSpectrogramBinding* binding = commands->Spectrogram();
    SpectrogramPane* pane = binding->Pane();
    EXPECT_FALSE(pane->isVisible());
    binding->Button()->click();
    EXPECT_TRUE(pane->isVisible());
    EXPECT_TRUE(commands->SpectrogramAction()->isChecked());
    EXPECT_TRUE(SettingsFile(base + "Quorvel.ini").ReadBool("Graph", "Spectrogram", false));
    QTest::qWait(50);
    ASSERT_NE(pane->Summary(), nullptr);
    EXPECT_EQ(pane->Channel(), 1); // "All" is pressed: the first channel
    for (int i = 0; i < 400 && !pane->Complete(); ++i)
        QTest::qWait(25);
    EXPECT_TRUE(pane->Complete());

    // The same left and right edges as the chart's plot, in the same area.
    ChartRegSignal* chart = panel->Chart();
    const QRect plot = chart->axisRect()->rect();
    const QRect paneArea = pane->PlotArea();
    EXPECT_EQ(paneArea.left() + pane->x(), plot.left() + chart->x());
    EXPECT_EQ(paneArea.right() + pane->x(), plot.right() + chart->x());

    // Channel 2 pressed: the pane follows.
    panel->ChannelButton(2)->click();
    QTest::qWait(20);
    EXPECT_EQ(pane->Channel(), 2);

    // Hidden again, and so in the settings.
    commands->SpectrogramAction()->setChecked(false);
    EXPECT_FALSE(pane->isVisible());
    EXPECT_FALSE(binding->Button()->isChecked());
    EXPECT_FALSE(SettingsFile(base + "Quorvel.ini").ReadBool("Graph", "Spectrogram", true));
}

} // namespace
} // namespace quorvel
