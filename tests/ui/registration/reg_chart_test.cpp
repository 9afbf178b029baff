// The registration chart of the Reg tab: its picture against a chart of every
// sample, the fill by the chart worker on a real project (blocks, the state
// of the controls while it runs, an abort by a new selection), the scroll bar
// and navigation, copying the visible part and the double precision time axis.

#include "core/messages.h"
#include "dsp/reg_envelope.h"
#include "ui/charts/panel_label.h"
#include "ui/registration/chart_reg_signal.h"
#include "ui/registration/reg_chart_panel.h"
#include "ui/registration/reg_signal_series.h"
#include "ui/tables/result_grid.h"
#include "ui/tables/result_tables_controller.h"
#include "ui/window/comment_memos.h"

#include "qstring_printer.h"
#include "tables_controller_fixture.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <mutex>
#include <thread>

namespace quorvel {
namespace {

using testing::MakeResultHeader;

const QColor kChannel1(68, 102, 163);

std::shared_ptr<RegSignalData> Loaded(const std::vector<float>& v, double period) {
    auto d = std::make_shared<RegSignalData>(std::array<std::size_t, 4>{v.size(), 0, 0, 0}, period);
    d->Append(1, v.data(), v.size());
    d->Finish();
    return d;
}

// The rows painted in the channel's colour, per pixel column of the plot.
struct Extent {
    int top = -1, bottom = -1;
    bool Empty() const { return top < 0; }
};

std::vector<Extent> PaintedColumns(const QImage& image, const QRect& plot) {
    std::vector<Extent> out(plot.width());
    const QRgb colour = kChannel1.rgb();
    for (int x = plot.left(); x <= plot.right(); ++x)
        for (int y = plot.top(); y <= plot.bottom(); ++y)
            if (image.pixel(x, y) == colour) {
                Extent& e = out[x - plot.left()];
                if (e.Empty()) e.top = y;
                e.bottom = y;
            }
    return out;
}

// Every painted part of a's column x lies within b's columns x-1..x+1, give
// or take two pixels: the same picture but for how the rasteriser ends the
// steep line pieces at a peak. The outermost columns are left out: there the
// line to a sample outside the view is cut at the plot's edge.
void ExpectCoveredBy(const std::vector<Extent>& a, const std::vector<Extent>& b, const char* what) {
    for (std::size_t x = 3; x + 3 < a.size(); ++x) {
        if (a[x].Empty()) continue;
        int top = INT32_MAX, bottom = -1;
        for (std::size_t n = x - 1; n <= x + 1; ++n)
            if (!b[n].Empty()) {
                top = std::min(top, b[n].top);
                bottom = std::max(bottom, b[n].bottom);
            }
        ASSERT_GE(bottom, 0) << what << ": column " << x << " painted only on one side";
        EXPECT_GE(a[x].top, top - 2) << what << ": column " << x;
        EXPECT_LE(a[x].bottom, bottom + 2) << what << ": column " << x;
    }
}

struct Picture {
    const char* name;
    std::vector<float> samples;
};

TEST(ChartRegSignal, DrawsTheSamePictureAsEverySampleAtEveryZoom) {
    const std::size_t n = 100'000;
    const double period = 1.0 / 2560;
    std::vector<float> spike(n, 0.0f), constant(n, 2.5f), sine(n);
    spike[61'234] = 10.0f;
    for (std::size_t i = 0; i < n; ++i)
        sine[i] = static_cast<float>(std::sin(2 * M_PI * 37.0 * static_cast<double>(i) * period));
    const Picture pictures[] = {{"spike", spike}, {"constant", constant}, {"sine", sine}};
    const double full = n * period;
    // 125, 12, 3 and 0.6 samples per column, and the spike in view each time.
    const std::pair<double, double> views[] = {
        {0, full}, {20.0, 20.0 + full / 10}, {23.5, 24.4}, {23.9, 24.08}};

    for (const Picture& p : pictures) {
        ChartRegSignal chart;
        chart.resize(900, 420);
        chart.setNotAntialiasedElements(QCP::aeAll);
        chart.SetData(Loaded(p.samples, period));
        chart.ShowChannel(1);
        QCPGraph* every = chart.addGraph();
        every->setPen(QPen(kChannel1));
        every->setAdaptiveSampling(false);
        QVector<double> keys(n), values(n);
        for (std::size_t i = 0; i < n; ++i) {
            keys[i] = static_cast<double>(i) * period;
            values[i] = p.samples[i];
        }
        every->setData(keys, values, true);

        for (auto [lo, hi] : views) {
            every->setVisible(false);
            chart.Series(1)->setVisible(true);
            chart.SetRange({lo, hi});
            if (p.samples == constant) chart.yAxis->setRange(0, 5);
            const QImage envelope = chart.toPixmap(900, 420).toImage();
            const QRect plot = chart.axisRect()->rect();
            chart.Series(1)->setVisible(false);
            every->setVisible(true);
            const QImage reference = chart.toPixmap(900, 420).toImage();

            const auto a = PaintedColumns(envelope, plot);
            const auto b = PaintedColumns(reference, plot);
            const std::string what = std::string(p.name) + " at " + std::to_string(lo);
            ExpectCoveredBy(a, b, (what + ", envelope").c_str());
            ExpectCoveredBy(b, a, (what + ", every sample").c_str());
            // The highest and lowest painted rows are the same.
            int topA = INT32_MAX, topB = INT32_MAX, botA = -1, botB = -1;
            for (std::size_t x = 3; x + 3 < a.size(); ++x) {
                if (!a[x].Empty())
                    topA = std::min(topA, a[x].top), botA = std::max(botA, a[x].bottom);
                if (!b[x].Empty())
                    topB = std::min(topB, b[x].top), botB = std::max(botB, b[x].bottom);
            }
            EXPECT_NEAR(topA, topB, 2) << what;
            EXPECT_NEAR(botA, botB, 2) << what;
            EXPECT_GE(botA, 0) << what << ": nothing drawn";
        }
    }
}

TEST(ChartRegSignal, TimesAreSampleIndexTimesPeriodInDoublePrecision) {
    const std::size_t n = 10'000'000;
    const float period = 1.0f / 2560.0f; // as the float signal file stores it
    auto d = std::make_shared<RegSignalData>(std::array<std::size_t, 4>{n, 0, 0, 0}, period);
    std::vector<float> block(n, 1.0f);
    d->Append(1, block.data(), n);
    ChartRegSignal chart;
    chart.SetData(d);
    bool found = false;
    const QCPRange keys = chart.Series(1)->getKeyRange(found);
    ASSERT_TRUE(found);
    // Accumulated in a float the last time would be 4249.75 s.
    EXPECT_NEAR(keys.upper, 3906.25, 0.001);
    EXPECT_DOUBLE_EQ(keys.upper, (n - 1) * static_cast<double>(period));
    EXPECT_NEAR(chart.FullExtent(), 3906.25, 0.001);
}

// ---- The panel with its worker on a project -----------------------------------

class RegChartPanelTest : public testing::TablesControllerFixture {
protected:
    void SetUp() override {
        TablesControllerFixture::SetUp();
        activeTab = kTabReg;
        panel = std::make_unique<RegChartPanel>(*controller, events);
        panel->Area()->resize(900, 420);
        panel->Area()->show();
    }
    void TearDown() override {
        panel.reset();
        TablesControllerFixture::TearDown();
    }

    void FillNow() { TablesControllerFixture::FillNow(kFillReg); }
    // Pumps the window's events until done() or the time is up.
    static bool PumpUntil(const std::function<bool()>& done, int ms = 10000) {
        for (int waited = 0; waited < ms; waited += 5) {
            if (done()) return true;
            QTest::qWait(5);
        }
        return done();
    }
    // A fill with known samples, without the worker.
    void ShowFilled(const std::shared_ptr<RegSignalData>& data) {
        panel->BeginFill();
        panel->ShowData(data);
        panel->EndFill(RegFillOutcome::Complete);
    }

    std::unique_ptr<RegChartPanel> panel;
};

struct Block {
    int channel;
    std::size_t n;
    bool operator==(const Block&) const = default;
};

TEST_F(RegChartPanelTest, SelectingARegistrationReadsItInBlocksAndShowsItWhole) {
    OpenEmptyProject();
    const ResultHeader h = AddRegistration(1, 3000, 0b0101);
    std::mutex m;
    std::vector<Block> blocks;
    panel->StartWorker();
    panel->Worker()->blockRead = [&](int k, std::size_t n) {
        std::lock_guard lock(m);
        blocks.push_back({k, n});
    };
    QSignalSpy finished(panel.get(), &RegChartPanel::fillFinished);
    FillNow();
    ASSERT_TRUE(finished.wait(10000));
    // The worker clears its events right after its last call to the window.
    ASSERT_TRUE(PumpUntil([&] { return !events->Get(EventId::GrFillProc)->IsSet(); }));

    {
        std::lock_guard lock(m);
        const std::vector<Block> want{{1, 1024}, {1, 1024}, {1, 952},
                                      {3, 1024}, {3, 1024}, {3, 952}};
        EXPECT_EQ(blocks, want);
    }
    const RegTabState& tab = controller->RegTab();
    ASSERT_TRUE(tab.Signal);
    EXPECT_TRUE(tab.RegChartReady);
    EXPECT_EQ(tab.ChannelMask, 0b0101);
    EXPECT_EQ(tab.SelectedChannel, 0);
    EXPECT_FLOAT_EQ(tab.SamplePeriod, 1.0f / 2560);
    EXPECT_EQ(panel->Chart()->Data(), tab.Signal);
    // The samples are the physical values of the signal files.
    for (int k : {1, 3}) {
        std::vector<float> want(3000);
        ASSERT_EQ(SignalWavToFloat(CopyPath(ResultKind::Reg, h, k), h, k, want.data(), 3000),
                  kWavToFloatDone);
        const auto got = tab.Signal->Samples(k);
        ASSERT_EQ(got.size(), 3000u);
        EXPECT_TRUE(std::equal(got.begin(), got.end(), want.begin())) << "channel " << k;
    }
    EXPECT_EQ(tab.Signal->Loaded(2), 0u);
    // 2048 samples shown, the scroll bar enabled over the rest, panel gone.
    const double period = tab.Signal->SamplePeriod();
    EXPECT_EQ(panel->Chart()->Range(), (AxisRange{0.0, 2048 * period}));
    EXPECT_TRUE(panel->ScrollBarPosition()->isEnabled());
    EXPECT_EQ(panel->ScrollBarPosition()->maximum(), 3000 - 2048 + 1);
    EXPECT_EQ(panel->ScrollBarPosition()->pageStep(), 2048);
    EXPECT_FALSE(panel->PanelCalculate()->isVisible());
    EXPECT_FALSE(events->Get(EventId::FillRegChart)->IsSet());
    EXPECT_FALSE(events->Get(EventId::GrFillProc)->IsSet());
    EXPECT_FALSE(testing::fs::exists(store.Folder.RegFolder() + "1.bin"));
    EXPECT_FALSE(testing::fs::exists(store.Folder.RegFolder() + "3.bin"));
    EXPECT_TRUE(panel->ChannelButton(1)->isEnabled());
    EXPECT_FALSE(panel->ChannelButton(2)->isEnabled());
    EXPECT_EQ(panel->OriginPanel()->text(), "Vibration velocity");
    EXPECT_EQ(panel->Chart()->LeftTitle(), "Vibration velocity, mm/s");
}

TEST_F(RegChartPanelTest, ANewSelectionAbortsTheRunningFillAndFillsTheNewOne) {
    OpenEmptyProject();
    AddRegistration(1, 20'000, 0b0011);
    const ResultHeader second = AddRegistration(2, 12'000, 0b0011);
    std::atomic<bool> reached{false}, release{false}, first{true};
    panel->StartWorker();
    panel->Worker()->blockRead = [&](int, std::size_t) {
        if (!first.exchange(false)) return;
        reached = true;
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    QSignalSpy finished(panel.get(), &RegChartPanel::fillFinished);
    FillNow();
    ASSERT_TRUE(PumpUntil([&] { return reached.load(); }));
    QTest::qWait(250); // a progressive redraw or two

    // While the fill runs: the wait panel over the chart, the scroll bar
    // off, the part read so far drawn.
    const std::shared_ptr<const RegSignalData> aborted = controller->RegTab().Signal;
    ASSERT_TRUE(aborted);
    EXPECT_TRUE(panel->PanelCalculate()->isVisible());
    EXPECT_EQ(panel->PanelCalculate()->text(), "Please, wait...");
    // It stays in the middle of the chart when the window is resized.
    QWidget* chart = panel->Chart();
    chart->resize(chart->width() + 200, chart->height() + 100);
    const QPoint offCentre = panel->PanelCalculate()->geometry().center() - chart->rect().center();
    EXPECT_LE(offCentre.manhattanLength(), 2) << offCentre.x() << ", " << offCentre.y();
    EXPECT_FALSE(panel->ScrollBarPosition()->isEnabled());
    EXPECT_FALSE(controller->RegTab().RegChartReady);
    EXPECT_TRUE(events->Get(EventId::GrFillProc)->IsSet());
    EXPECT_EQ(panel->Chart()->Series(1)->PointCount(), 1024u);

    // The selection waits for the fill to stop; the worker goes on a moment
    // later and meets the abort at its next block.
    QTimer::singleShot(30, [&] { release = true; });
    grids[2]->setCurrentCell(1, 1);
    ASSERT_TRUE(PumpUntil([&] { return finished.count() >= 2; }));
    // The worker clears its events right after its last call to the window.
    ASSERT_TRUE(PumpUntil([&] { return !events->Get(EventId::GrFillProc)->IsSet(); }));

    EXPECT_EQ(aborted->Loaded(1), 1024u);
    EXPECT_EQ(aborted->Loaded(2), 0u);
    EXPECT_TRUE(aborted->Finished());
    const RegTabState& tab = controller->RegTab();
    EXPECT_EQ(tab.Header, second);
    ASSERT_TRUE(tab.Signal);
    EXPECT_NE(tab.Signal, aborted);
    EXPECT_EQ(tab.Signal->Loaded(1), 12'000u);
    EXPECT_EQ(tab.Signal->Loaded(2), 12'000u);
    EXPECT_TRUE(tab.RegChartReady);
    EXPECT_FALSE(events->Get(EventId::GrFillAbort)->IsSet());
    EXPECT_FALSE(events->Get(EventId::GrFillProc)->IsSet());
    EXPECT_EQ(panel->ScrollBarPosition()->maximum(), 12'000 - 2048 + 1);
}

TEST_F(RegChartPanelTest, TheScrollBarFollowsNavigationAndMovesTheView) {
    OpenEmptyProject();
    const double period = 1.0 / 1024;
    std::vector<float> v(20'000);
    for (std::size_t i = 0; i < v.size(); ++i)
        v[i] = static_cast<float>(i % 100);
    ShowFilled(Loaded(v, period));
    ChartRegSignal* chart = panel->Chart();
    QScrollBar* bar = panel->ScrollBarPosition();
    EXPECT_EQ(bar->maximum(), 20'000 - 2048 + 1);
    EXPECT_EQ(bar->value(), 0);

    chart->Wheel(1, false); // 5 % of the width forward
    EXPECT_DOUBLE_EQ(chart->Range().Min, 0.05 * 2048 * period);
    EXPECT_EQ(bar->value(), static_cast<int>(std::trunc(chart->Range().Min / period)));

    bar->setValue(5000);
    EXPECT_DOUBLE_EQ(chart->Range().Min, 5000 * period);
    EXPECT_DOUBLE_EQ(chart->Range().Width(), 2048 * period);

    QTest::keyClick(chart, Qt::Key_End);
    EXPECT_DOUBLE_EQ(chart->Range().Max, 20'000 * period);
    EXPECT_EQ(bar->value(), 20'000 - 2048);

    // Zoomed out, Ctrl+Down goes back to 2048 samples, kept inside the end.
    chart->SetRange({1.0, 19.0});
    QTest::keyClick(chart, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(chart->Range(), (AxisRange{1.0, 1.0 + 2048 * period}));
    chart->SetRange({18.0, 19.0});
    chart->DefaultZoom(true);
    EXPECT_EQ(chart->Range(), (AxisRange{20'000 * period - 2048 * period, 20'000 * period}));

    // Channel buttons: a channel alone, then all.
    panel->selectChannel(1);
    EXPECT_TRUE(chart->IsChannelShown(1));
    EXPECT_FALSE(chart->IsChannelShown(2));
    panel->selectChannel(0);
    EXPECT_TRUE(chart->IsChannelShown(4));
}

TEST_F(RegChartPanelTest, CopiesTheVisiblePartAndAsksAboveTenThousandLines) {
    OpenEmptyProject();
    const double period = 1.0 / 1024;
    std::vector<float> v(40'000);
    for (std::size_t i = 0; i < v.size(); ++i)
        v[i] = static_cast<float>(i) / 4;
    ShowFilled(Loaded(v, period));
    ChartRegSignal* chart = panel->Chart();

    QApplication::clipboard()->clear();
    chart->SetRange({100 * period, 103.5 * period}); // 3 lines from sample 100
    panel->copyChartData();
    EXPECT_EQ(QApplication::clipboard()->text(), "Time\tChannel 1\r\n"
                                                 "0.098\t25.00\r\n"
                                                 "0.099\t25.25\r\n"
                                                 "0.100\t25.50\r\n");
    EXPECT_EQ(status.lines.back(), "Chart data copied to clipboard");
    EXPECT_TRUE(prompt.asked.empty());

    // 10000 lines are copied at once; 10001 ask first (answered No here).
    chart->SetRange({0, 10'000 * period});
    panel->copyChartData();
    EXPECT_TRUE(prompt.asked.empty());
    EXPECT_EQ(QApplication::clipboard()->text().count("\r\n"), 10'001);
    QApplication::clipboard()->clear();
    chart->SetRange({0, 10'001 * period});
    panel->copyChartData();
    ASSERT_EQ(prompt.asked.size(), 1u);
    EXPECT_EQ(prompt.asked[0], Msg(msg::LargeCopyQuestion));
    EXPECT_TRUE(QApplication::clipboard()->text().isEmpty());

    // The pop-up menu holds the three commands.
    QStringList entries;
    for (QAction* a : chart->PopupMenu()->actions())
        entries << a->text();
    EXPECT_EQ(entries,
              (QStringList{"Copy the graph (image)", "Copy data from the visible part of the graph",
                           "Printing a graph"}));
}

} // namespace
} // namespace quorvel
