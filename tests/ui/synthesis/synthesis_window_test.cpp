// The synthesis window as a user meets it: what it shows for a spectrum,
// its copy and point-marker commands, several windows at once, nothing for
// an empty spectrum, and a large synthesis that runs in the background with
// the progress bar and the abort button.

#include "core/messages.h"
#include "ui/synthesis/open_synthesis.h"
#include "ui/synthesis/synthesis_window.h"

#include "qstring_printer.h"
#include "result_tables_fixture.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMenu>
#include <QProgressBar>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace quorvel {
namespace {

using testing::RecordingPrompt;
using testing::RecordingStatus;

// Collects the top-level widgets that are SynthesisWindows, so tests can count open windows and
// TearDown can delete them.
std::vector<SynthesisWindow*> OpenWindows() {
    std::vector<SynthesisWindow*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* s = qobject_cast<SynthesisWindow*>(w)) out.push_back(s);
    return out;
}

// A Meas velocity spectrum of 800 lines (2048 samples at 2560 Hz) with line
// 79 (100 Hz) of value 2.
std::unique_ptr<SynthesisParam> MeasSpectrum() {
    auto p = std::make_unique<SynthesisParam>();
    std::vector<double> bars(801, 0.0);
    // Bar 80 of the 801 is the only one set, and at 1.25 Hz per line it sits at 80 × 1.25 = 100
    // Hz.
    bars[80] = 2.0;
    SetSyntesisSpectrum(*p, bars);
    p->SampleCount = 2048;
    // 1.25 Hz is 2560 Hz / 2048 samples, which matches the sample period set on the next line.
    p->FreqStep = 1.25f;
    p->SamplePeriod = 1.0f / 2560.0f;
    p->Caption = "05.03.23, 14:03:09. Object: Pump 1";
    p->AxisTitle = "Vibration velocity, mm/s";
    return p;
}

// A registration spectrum of 12 800 lines over 32 768 samples, every line set:
// 4 * 10^8 sines, seconds of work.
std::unique_ptr<SynthesisParam> LargeSpectrum() {
    auto p = std::make_unique<SynthesisParam>();
    SetSyntesisSpectrum(*p, std::vector<double>(12801, 0.01));
    p->SampleCount = 32768;
    // 32 768 samples at 25 600 Hz last 1.28 s.
    p->SamplePeriod = 1.0f / 25600.0f;
    p->AxisTitle = "Vibration velocity, mm/s";
    return p;
}

class SynthesisWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetLanguageFlag(Lang::English);
        oldPrompt = SetPrompt(&prompt);
        oldStatus = SetStatus(&status);
    }
    void TearDown() override {
        // Waits up to 60 s for any background synthesis to end, so none is still running when its
        // windows are deleted and the prompt and status sinks are put back.
        ASSERT_TRUE(QTest::qWaitFor([] { return RunningSyntheses() == 0; }, 60000));
        for (SynthesisWindow* w : OpenWindows())
            delete w;
        SetPrompt(oldPrompt);
        SetStatus(oldStatus);
    }

    RecordingPrompt prompt;
    RecordingStatus status;
    UserPrompt* oldPrompt = nullptr;
    StatusSink* oldStatus = nullptr;
};

TEST_F(SynthesisWindowTest, ShowsTheSineOfTheSpectrumLine) {
    const auto p = MeasSpectrum();
    SynthesisWindow* w = OpenSynthesisWindow(nullptr, *p);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), "05.03.23, 14:03:09. Object: Pump 1");
    SynthesisChart* chart = w->Chart1();
    EXPECT_EQ(chart->BottomTitle(), "Time, sec");
    EXPECT_EQ(chart->LeftTitle(), "Vibration velocity, mm/s");
    QCPGraph* series = chart->Series1();
    // 2048 samples give 2049 points: time runs from 0 to 2048 / 2560 = 0.8 s with both ends
    // included.
    ASSERT_EQ(series->data()->size(), 2049);
    EXPECT_EQ(series->pen().color(), QColor(68, 102, 163));
    EXPECT_NEAR(series->data()->at(2048)->key, 0.8, 1e-4);
    bool ok = false;
    const QCPRange values = series->getValueRange(ok);
    ASSERT_TRUE(ok);
    // The range is ±2 because the single set line has value 2.
    EXPECT_NEAR(values.lower, -2.0, 1e-3);
    EXPECT_NEAR(values.upper, 2.0, 1e-3);
    // A period of 100 Hz is 25.6 samples: sample 32 is 1.25 periods in (the
    // crest), sample 64 2.5 periods (a zero).
    EXPECT_NEAR(series->data()->at(32)->value, 2.0, 2e-3);
    EXPECT_NEAR(series->data()->at(64)->value, 0.0, 2e-3);
    // The x axis ends exactly at the last sample, 0.8 s.
    EXPECT_NEAR(chart->xAxis->range().upper, 0.8, 1e-4);

    QStringList menu;
    for (QAction* a : chart->PopupMenu()->actions())
        menu << a->text();
    EXPECT_EQ(menu, QStringList({"Copy the graph (image)", "Copy chart data", "Printing a graph",
                                 "Show point counts"}));
    // Point markers start off, so the series has no scatter shape.
    EXPECT_FALSE(w->MenuItem("itmPointsView")->isChecked());
    EXPECT_EQ(series->scatterStyle().shape(), QCPScatterStyle::ssNone);
}

TEST_F(SynthesisWindowTest, CopiesTheDataAndThePicture) {
    const auto p = MeasSpectrum();
    SynthesisWindow* w = OpenSynthesisWindow(nullptr, *p);
    ASSERT_NE(w, nullptr);
    w->MenuItem("itmCopyChartData")->trigger();
    const QString text = QApplication::clipboard()->text();
    // 2 sin(2 pi 80 k / 2048): 0.49 at k = 1, 0.94 at k = 2.
    EXPECT_TRUE(text.startsWith("Time, sec\tVibration velocity, mm/s\r\n"
                                "0.000\t0.00\r\n0.000\t0.49\r\n0.001\t0.94\r\n"))
        << text.left(120).toStdString();
    // 2050 line ends: one for the header and one for each of the 2049 points.
    EXPECT_EQ(text.count("\r\n"), 2050);
    // At 0.8 s the sine is 2 sin(160 pi), which rounds to a tiny value of either sign, so both
    // texts are accepted.
    EXPECT_TRUE(text.endsWith("0.800\t0.00\r\n") || text.endsWith("0.800\t-0.00\r\n"))
        << text.right(40).toStdString();
    ASSERT_FALSE(status.lines.empty());
    EXPECT_EQ(status.lines.back(), "Chart data copied to clipboard");

    // A fixed size gives the chart a definite size that the copied image must match.
    w->resize(500, 300);
    QApplication::clipboard()->clear();
    w->MenuItem("itmCopyChart")->trigger();
    const QImage image = QApplication::clipboard()->image();
    EXPECT_EQ(image.size(), w->Chart1()->size());
    EXPECT_EQ(status.lines.back(), "Chart copied to clipboard");
    // Neither copy asks the user anything.
    EXPECT_TRUE(prompt.asked.empty());
}

TEST_F(SynthesisWindowTest, PointMarkersToggleAndStartOffInEveryWindow) {
    const auto p = MeasSpectrum();
    SynthesisWindow* first = OpenSynthesisWindow(nullptr, *p);
    ASSERT_NE(first, nullptr);
    // Each trigger toggles the checked action; when it is on, the series shows square markers of
    // size 1.
    first->MenuItem("itmPointsView")->trigger();
    EXPECT_TRUE(first->MenuItem("itmPointsView")->isChecked());
    EXPECT_EQ(first->Chart1()->Series1()->scatterStyle().shape(), QCPScatterStyle::ssSquare);
    EXPECT_EQ(first->Chart1()->Series1()->scatterStyle().size(), 1.0);

    // A second window for the same spectrum is a separate object with its own marker state, which
    // starts off.
    SynthesisWindow* second = OpenSynthesisWindow(nullptr, *p);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(OpenWindows().size(), 2u) << "several windows at once";
    EXPECT_FALSE(second->MenuItem("itmPointsView")->isChecked());
    EXPECT_EQ(second->Chart1()->Series1()->scatterStyle().shape(), QCPScatterStyle::ssNone);

    // Toggling the first window again changes only that window.
    first->MenuItem("itmPointsView")->trigger();
    EXPECT_FALSE(first->MenuItem("itmPointsView")->isChecked());
    EXPECT_EQ(first->Chart1()->Series1()->scatterStyle().shape(), QCPScatterStyle::ssNone);
}

TEST_F(SynthesisWindowTest, EmptySpectrumOpensNothing) {
    SynthesisParam empty;
    empty.SampleCount = 2048;
    // An empty spectrum yields no window and starts no background work.
    EXPECT_EQ(OpenSynthesisWindow(nullptr, empty), nullptr);
    EXPECT_TRUE(OpenWindows().empty());
    EXPECT_EQ(RunningSyntheses(), 0);
}

TEST_F(SynthesisWindowTest, ClosingDeletesTheWindow) {
    const auto p = MeasSpectrum();
    // QPointer turns null when the window is destroyed, so the wait passes only if closing deletes
    // it.
    QPointer<SynthesisWindow> w = OpenSynthesisWindow(nullptr, *p);
    ASSERT_FALSE(w.isNull());
    w->close();
    EXPECT_TRUE(QTest::qWaitFor([&w] { return w.isNull(); }, 2000));
}

TEST_F(SynthesisWindowTest, LargeSynthesisRunsInTheBackgroundWithProgress) {
    QWidget host;
    QProgressBar bar(&host);
    QToolButton abort(&host);
    bar.hide();
    abort.hide();
    // The host supplies the parent widget and the progress bar and abort button that the
    // background synthesis shows and hides.
    SynthesisHost h;
    h.parent = &host;
    h.progressBar = &bar;
    h.abortButton = &abort;
    h.backgroundCost = 0; // every synthesis leaves the interface thread
    const auto p = MeasSpectrum();
    // With a host the call returns no window: the synthesis is counted as running, and its window
    // appears when the synthesis ends.
    EXPECT_EQ(OpenSynthesisWindow(h, *p), nullptr);
    EXPECT_EQ(RunningSyntheses(), 1);
    // Bar and abort button are shown while the work runs and hidden again once it ends.
    EXPECT_FALSE(bar.isHidden());
    EXPECT_FALSE(abort.isHidden());
    ASSERT_TRUE(QTest::qWaitFor([] { return RunningSyntheses() == 0; }, 20000));
    EXPECT_TRUE(bar.isHidden());
    EXPECT_TRUE(abort.isHidden());
    const std::vector<SynthesisWindow*> windows = OpenWindows();
    ASSERT_EQ(windows.size(), 1u);
    // The finished window is parented to the host widget.
    EXPECT_EQ(windows[0]->parentWidget(), &host);

    // The same floats as on the interface thread.
    SynthesisSignal direct;
    // SynthesizeSignal on this thread gives the reference; the graph holds doubles, so each value
    // is narrowed to float before the exact comparison.
    ASSERT_TRUE(SynthesizeSignal(*p, direct));
    QCPGraph* series = windows[0]->Chart1()->Series1();
    ASSERT_EQ(series->data()->size(), static_cast<int>(direct.Value.size()));
    int differing = 0;
    for (int k = 0; k < series->data()->size(); ++k)
        differing += static_cast<float>(series->data()->at(k)->value) != direct.Value[k];
    EXPECT_EQ(differing, 0);
}

TEST_F(SynthesisWindowTest, AbortButtonDropsALargeSynthesis) {
    QWidget host;
    QProgressBar bar(&host);
    QToolButton abort(&host);
    SynthesisHost h;
    h.parent = &host;
    h.progressBar = &bar;
    h.abortButton = &abort;
    const auto p = LargeSpectrum();
    // The large spectrum costs more than the threshold, so it goes to the background without
    // lowering backgroundCost.
    EXPECT_GT(SynthesisCost(*p), kSynthesisBackgroundCost);
    EXPECT_EQ(OpenSynthesisWindow(h, *p), nullptr);
    EXPECT_EQ(RunningSyntheses(), 1);
    // A value above 0 and below 100 shows that the click lands while the work is still under way.
    ASSERT_TRUE(QTest::qWaitFor([&bar] { return bar.value() > 0; }, 20000))
        << "the bar moves while the work goes on";
    EXPECT_LT(bar.value(), 100);
    abort.click();
    ASSERT_TRUE(QTest::qWaitFor([] { return RunningSyntheses() == 0; }, 20000));
    // The short wait lets queued events run, so a window created late by the aborted synthesis
    // would be counted.
    QTest::qWait(50);
    EXPECT_TRUE(OpenWindows().empty());
    EXPECT_TRUE(bar.isHidden());
    EXPECT_TRUE(abort.isHidden());
}

} // namespace
} // namespace quorvel
