// The registration spectrum window as a person sees it: the line choices,
// the too-few-samples panel, the seismic layout, the values of the stretch
// under the scroll bar, the red frame, channel mirroring, closing, and the
// limit of fifty windows.

#include "core/messages.h"
#include "core/user_prompt.h"
#include "dsp/number_format.h"
#include "dsp/spectrum_ops.h"
#include "dsp/text_format.h"
#include "ui/charts/channel_palette.h"
#include "ui/charts/panel_label.h"
#include "ui/charts/readout_texts.h"
#include "ui/charts/spectr_status_bar.h"
#include "ui/charts/spectrum_chart.h"
#include "ui/registration/reg_spectrum_windows.h"
#include "ui/registration/reg_stretch_chart.h"
#include "ui/registration/reg_window_source.h"
#include "ui/synthesis/synthesis_window.h"
#include "ui/tables/grid_look.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSplitter>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace quorvel {
namespace {

// The shared samples of one registration.
struct Recording {
    // Index k holds channel k+1. An empty vector means the channel has no samples; Opening fills
    // it with zeros when the mask enables that channel. The shared_ptr that owns a Recording
    // becomes Source.Owner, so windows keep it alive, and the tests count those references with
    // use_count.
    std::array<std::vector<float>, 4> channels;
};

// Builds what a spectrum window opens with. The header gets the caller's count, rate and quantity
// plus a fixed timestamp and object name, which the title and report checks compare against. Each
// channel span points into the recording. Bit k of mask enables channel k+1.
RegSpectrOpening Opening(std::shared_ptr<Recording> rec, std::uint32_t samples, std::uint16_t rate,
                         std::uint8_t quantity, std::uint8_t mask = 1) {
    RegSpectrOpening o;
    // The window takes its line choices, its too-few-samples decision and its title's Fmax from
    // these three fields, as the tests below show.
    o.Header.SampleCount = samples;
    o.Header.SampleRate = rate;
    o.Header.Quantity = quantity;
    o.Header.ChannelMask = mask;
    o.Header.Day = 2;
    o.Header.Month = 7;
    o.Header.Year = 25;
    o.Header.Hour = 14;
    o.Header.Minute = 50;
    o.Header.Second = 12;
    // Copies the six characters without a terminating zero into name slot 1, which the title shows
    // as "Object: Pump 1".
    std::memcpy(o.Header.ObjectName[1].data(), "Pump 1", 6);
    for (int k = 0; k < 4; ++k) {
        // Scale 1 for each channel in the mask and 0 otherwise, so mask 0b0101 gives 1, 0, 1, 0.
        o.Header.ChannelScale[k] = (mask >> k) & 1 ? 1.0f : 0.0f;
        // An enabled channel given no samples gets `samples` zeros, so every enabled channel has a
        // span as long as the header says; a disabled one keeps an empty vector.
        if ((mask >> k) & 1 && rec->channels[k].empty()) rec->channels[k].assign(samples, 0.0f);
        // A null pointer with size 0 marks a channel without samples. Otherwise the span points at
        // the vector's storage, so no sample is copied and the span stays valid only while Owner
        // holds the recording.
        o.Source.Samples[k] = {rec->channels[k].empty() ? nullptr : rec->channels[k].data(),
                               rec->channels[k].size()};
    }
    // Each copy of the opening, and each window made from it, adds one reference to the recording.
    // The fifty-window and sharing tests count these references.
    o.Source.Owner = rec;
    // MainPressedChannel keeps its default unless a test sets it after the call.
    o.MainEnabledMask = mask;
    return o;
}

std::vector<float> Sine(std::size_t n, double amplitude, double freq, double fs) {
    std::vector<float> s(n);
    for (std::size_t i = 0; i < n; ++i)
        s[i] = static_cast<float>(amplitude * std::sin(2 * M_PI * freq * i / fs));
    return s;
}

// Serves the window's worker until it has shown `count` results.
bool WaitForResults(const RegSpectrumWindow& w, int count, int ms = 5000) {
    // The worker's results reach the window through the event loop, so this serves events in
    // slices of at most 5 ms while it polls RecalcCount. It returns false once ms have passed. The
    // last full pass of events runs before the caller reads the widgets.
    QElapsedTimer t;
    t.start();
    while (w.Worker().RecalcCount() < count) {
        if (t.elapsed() > ms) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    QApplication::processEvents();
    return true;
}

// Shows the window at a usual size and serves it until its first results.
bool ShowAndWait(RegSpectrumWindow& w) {
    // A fixed, usual size, so that the splitters, grids and charts whose pixels and columns are
    // checked have room.
    w.resize(1000, 700);
    w.show();
    return WaitForResults(w, 1);
}

// Serves events for ms milliseconds whatever happens. It is used where time must pass, for example
// to show that no computation starts, or to let the worker get under way.
void Pump(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
}

// The combo box's item texts in their order.
QStringList Items(const QComboBox* box) {
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

class RegSpectrWindowTest : public ::testing::Test {
protected:
    // Captions are compared against English literals. Tests that switch to Russian set English
    // again at their end.
    void SetUp() override { SetLanguageFlag(Lang::English); }
};

// 3000 samples at 2560 Hz of quantity 4: three line choices up to 800, with 800 preselected, Fmax
// 1000 Hz, and A as the shown parameter.
TEST_F(RegSpectrWindowTest, ThreeThousandSamplesOfferUpTo800LinesAndShowTheStretch) {
    auto rec = std::make_shared<Recording>();
    rec->channels[0] = Sine(3000, 1.0, 100.0, 2560.0);
    RegSpectrumWindow w(Opening(rec, 3000, 2560, 4));
    EXPECT_EQ(Items(w.CbLines()), (QStringList{"200", "400", "800"}));
    EXPECT_EQ(w.CbLines()->currentText(), "800");
    EXPECT_FALSE(w.TooFewSamples());
    EXPECT_EQ(w.PanelTitle()->text().toStdString(),
              "02.07.25, 14:50:12. Object: Pump 1. Fmax=1000Hz. Lines of the spectrum: 800");
    EXPECT_EQ(Items(w.CbParam()), (QStringList{"A", "V", "S"}));
    EXPECT_EQ(w.CbParam()->currentText(), "A");
    // The upper slider runs to Fmax, 1000. The lower one stops two short of it, at 998.
    EXPECT_EQ(w.TrackBarMax()->maximum(), 1000);
    EXPECT_EQ(w.TrackBarMin()->maximum(), 998);
    EXPECT_EQ(w.LblRange()->text(), "0...1000");
    // Only the seismic registration shows the report button, as
    // SeismicRegistrationShowsTheDecrement checks.
    EXPECT_FALSE(w.ReportButton()->isVisibleTo(&w));
    w.show();
    ASSERT_TRUE(WaitForResults(w, 1));
    // With enough samples and a result shown, the message panel is hidden.
    EXPECT_FALSE(w.PanelInfo()->isVisible());
    // The information grid: peak at 100 Hz and the vibration values.
    EXPECT_EQ(w.SgInfo()->item(1, 0)->text(), "Fmax, Hz");
    EXPECT_EQ(w.SgInfo()->item(1, 1)->text(), "100.000");
    EXPECT_EQ(w.SgInfo()->item(2, 0)->text(), "Vrms, mm/s");
    // A 1 m/s² sine at 100 Hz has a velocity amplitude of 1000/(2π·100) ≈ 1.5915 mm/s. Its RMS is
    // that divided by √2, ≈ 1.1254 mm/s.
    const double vrms = 1000.0 / (2 * M_PI * 100) / std::sqrt(2.0);
    EXPECT_NEAR(w.Shown().Vrms[0], vrms, 1e-3);
    // The spectrum table: 800 rows; line 79 is 100 Hz with amplitude 1.
    auto* model = w.SgSpectr()->model();
    ASSERT_EQ(model->rowCount(), 800);
    EXPECT_EQ(model->data(model->index(79, 0)).toString(), "100.00");
    EXPECT_EQ(model->data(model->index(79, 1)).toString(), "1.000");
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), "F, Hz");
    // The chart: leading (0, 0) and one bar per line, peak bar at 100 Hz.
    const SpectrumSeries& series = w.ChartSpectr()->Series();
    // 801 points: the leading (0, 0) and the 800 lines.
    ASSERT_EQ(series.Lines.Size(), 801u);
    EXPECT_NEAR(series.PeakX, 100.0, 0.01);
    EXPECT_EQ(w.ChartSpectr()->LeftTitle(), "Vibration acceleration, m/s2");
}

// The largest line choice changes at exactly 32768 samples: 32767 stops at "6 400" and 32768
// reaches "12 800", written with a space between thousands.
TEST_F(RegSpectrWindowTest, LineChoicesFollowTheSampleCount) {
    const struct {
        std::uint32_t samples;
        QString last;
    } cases[] = {{32767, "6 400"}, {32768, "12 800"}};
    for (const auto& c : cases) {
        auto rec = std::make_shared<Recording>();
        RegSpectrumWindow w(Opening(rec, c.samples, 2560, 1));
        EXPECT_EQ(Items(w.CbLines()).last(), c.last) << c.samples;
        EXPECT_EQ(w.CbParam()->currentText(), "V"); // a velocity registration
    }
}

// 500 samples of quantity 4 and 2000 of quantity 2 are both too few for their kind. Moving the
// scroll bar and serving events for 300 ms must still leave RecalcCount at 0.
TEST_F(RegSpectrWindowTest, TooFewSamplesShowThePanelAndNeverCompute) {
    const struct {
        std::uint32_t samples;
        std::uint8_t quantity;
    } cases[] = {{500, 4}, {2000, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.samples);
        auto rec = std::make_shared<Recording>();
        RegSpectrumWindow w(Opening(rec, c.samples, 2560, c.quantity));
        w.show();
        EXPECT_TRUE(w.TooFewSamples());
        EXPECT_TRUE(w.PanelInfo()->isVisible());
        EXPECT_EQ(w.PanelInfo()->text(), "There are not enough samples\nto calculate the spectrum");
        EXPECT_FALSE(w.ReportButton()->isVisibleTo(&w));
        w.ScrollBarPosition()->setValue(1);
        Pump(300);
        EXPECT_EQ(w.Worker().RecalcCount(), 0);
    }
}

// A 15 Hz sine damped with ratio 0.04: exp(−0.04·ω·t)·sin(ω·t). Samples are 1/204.8 s apart, not
// the header's 1/2560. The 15 Hz peak and decrement checked below are measured on that spacing.
TEST_F(RegSpectrWindowTest, SeismicRegistrationShowsTheDecrement) {
    auto rec = std::make_shared<Recording>();
    rec->channels[0].resize(4096);
    const double wv = 2 * M_PI * 15.0;
    for (int i = 0; i < 4096; ++i) {
        const double t = i / 204.8;
        rec->channels[0][i] = static_cast<float>(std::exp(-0.04 * wv * t) * std::sin(wv * t));
    }
    RegSpectrumWindow w(Opening(rec, 4096, 2560, 2));
    // A seismic registration offers one line count and one parameter and locks both boxes.
    EXPECT_EQ(Items(w.CbLines()), QStringList{"1000"});
    EXPECT_FALSE(w.CbLines()->isEnabled());
    EXPECT_EQ(Items(w.CbParam()), QStringList{"D"});
    EXPECT_FALSE(w.CbParam()->isEnabled());
    EXPECT_TRUE(w.ReportButton()->isVisibleTo(&w));
    EXPECT_TRUE(w.ReportButton()->isEnabled());
    // Computed in float on both sides, 1000 × 0.1f, so the comparison can be exact.
    EXPECT_EQ(w.ChartSpectr()->FullExtent(), static_cast<float>(1000 * 0.1f));
    w.show();
    ASSERT_TRUE(WaitForResults(w, 1));
    EXPECT_EQ(w.SgInfo()->item(2, 0)->text(), "Decr");
    EXPECT_EQ(w.SgInfo()->item(3, 0)->text(), "T, sec");
    EXPECT_NEAR(w.SgInfo()->item(1, 1)->text().toDouble(), 15.0, 0.05);
    // For a small damping ratio ζ, the logarithmic decrement is about 2πζ, here 2π·0.04 ≈ 0.251.
    // The check allows 5 % of it.
    EXPECT_NEAR(w.Shown().Decrement[0], 2 * M_PI * 0.04, 0.05 * 2 * M_PI * 0.04);
    EXPECT_EQ(w.ChartSpectr()->LeftTitle(), "Seismic signal");
    // What the report hands the protocol: channel 1's texts, "-" for 2 and 3.
    const ProtocolValues v = w.ReportValues();
    EXPECT_TRUE(v.ValuesGiven);
    EXPECT_EQ(v.MeasDateTime, "02.07.25, 14:50:12");
    EXPECT_EQ(QString::fromStdString(v.Period[0]), w.SgInfo()->item(3, 1)->text());
    EXPECT_EQ(QString::fromStdString(v.Decrement[0]), w.SgInfo()->item(2, 1)->text());
    EXPECT_EQ(v.Period[1], "-");
    EXPECT_EQ(v.Decrement[2], "-");
}

// The first 10000 samples are 100 Hz and the rest are 300 Hz. The 300 Hz part is copied from a
// sine indexed from zero, so both halves use the same sample index. Bin 79 is 100 Hz and bin 239
// is 240 · 1.25 = 300 Hz.
TEST_F(RegSpectrWindowTest, TheScrollBarMovesTheStretchAndTheFrame) {
    // 100 Hz in the first half, 300 Hz in the second.
    auto rec = std::make_shared<Recording>();
    rec->channels[0] = Sine(20000, 1.0, 100.0, 2560.0);
    const auto late = Sine(20000, 1.0, 300.0, 2560.0);
    std::copy(late.begin() + 10000, late.end(), rec->channels[0].begin() + 10000);
    RegSpectrumWindow w(Opening(rec, 20000, 2560, 4));
    ASSERT_TRUE(ShowAndWait(w));
    EXPECT_EQ(w.Shown().PeakBin[0], 79);
    // The default view is exactly the stretch: the frame spans the plot.
    const AxisRange view = w.ChartAllSignal()->Range();
    // A 2048-sample stretch spans 2047 periods from its first to its last sample, so the default
    // view is 2047/2560 s wide.
    EXPECT_NEAR(view.Width(), 2047.0 / 2560.0, 1e-6);

    // Position 12000 puts the whole stretch in the 300 Hz half. The title's time moves on by
    // 12000/2560 ≈ 4.69 s, which the title shows as 4 whole seconds later.
    w.ScrollBarPosition()->setValue(12000);
    ASSERT_TRUE(WaitForResults(w, 2));
    EXPECT_EQ(w.Shown().SelStart, 12000);
    EXPECT_EQ(w.Shown().PeakBin[0], 239); // 300 Hz
    EXPECT_NEAR(w.ChartAllSignal()->Range().Min, 12000 / 2560.0, 1e-9);
    EXPECT_TRUE(w.PanelTitle()->text().startsWith("02.07.25, 14:50:16."))
        << w.PanelTitle()->text().toStdString();

    // Zoomed out, the frame starts 5 pixels right of the visible minimum and
    // ends at the stretch's end, its four sides drawn.
    auto* chart = w.ChartAllSignal();
    chart->SetRange({12000 / 2560.0, 12000 / 2560.0 + 4.0});
    chart->replot();
    // Indexes 0 and 1 are the frame's left and right pixel columns, and 2 and 3 are its vertical
    // sides, the first above the second. −1 marks a side that is not drawn.
    const auto sides = chart->FrameSides();
    EXPECT_NEAR(sides[0], chart->xAxis->coordToPixel(12000 / 2560.0) + 5, 0.5);
    EXPECT_NEAR(sides[1], chart->xAxis->coordToPixel(12000 / 2560.0 + 2047.0 / 2560.0), 0.5);
    EXPECT_GT(sides[3], sides[2]);
    // Near the recording's end the frame loses its left side.
    chart->SetRange({19000 / 2560.0, 19000 / 2560.0 + 2.0});
    const auto end = chart->FrameSides();
    EXPECT_EQ(end[0], -1);
    EXPECT_NEAR(end[1], chart->xAxis->coordToPixel(19999 / 2560.0), 0.5);
}

// Mask 0b1011 enables channels 1, 2 and 4. A pressed channel that is disabled here falls back to
// channel 1. The info grid has a title column plus one column per enabled channel: 4.
TEST_F(RegSpectrWindowTest, ChannelButtonsMirrorTheMainWindow) {
    auto rec = std::make_shared<Recording>();
    {
        RegSpectrOpening o = Opening(rec, 4096, 2560, 4, 0b1011);
        o.MainPressedChannel = 3; // disabled here: the first enabled one instead
        RegSpectrumWindow w(o);
        EXPECT_TRUE(w.ChannelButton(1)->isChecked());
        EXPECT_FALSE(w.ChannelButton(3)->isEnabled());
        EXPECT_TRUE(w.ChannelButton(4)->isEnabled());
        EXPECT_EQ(w.SgInfo()->columnCount(), 4);
        EXPECT_TRUE(w.ChartAllSignal()->IsChannelShown(1));
        EXPECT_FALSE(w.ChartAllSignal()->IsChannelShown(2));
    }
    {
        RegSpectrOpening o = Opening(rec, 4096, 2560, 4, 0b1011);
        // 0 is the "All" button: it is checked, and every enabled channel is drawn, including 2.
        o.MainPressedChannel = 0;
        RegSpectrumWindow w(o);
        EXPECT_TRUE(w.ChannelButton(0)->isChecked());
        EXPECT_TRUE(w.ChartAllSignal()->IsChannelShown(2));
    }
}

// Records what the window asks and gives one answer.
struct AnsweringPrompt : UserPrompt {
    // Each Ask records its text and returns `answer`, which is Ok unless a test sets it.
    PromptAnswer answer = PromptAnswer::Ok;
    std::vector<std::string> texts;
    PromptAnswer Ask(const PromptRequest& r) override {
        texts.push_back(r.text);
        return answer;
    }
};

TEST_F(RegSpectrWindowTest, FiftyWindowsOpenAndTheFiftyFirstIsRefused) {
    AnsweringPrompt prompt;
    // SetPrompt returns the prompt it replaces, which the test puts back at its end.
    UserPrompt* previous = SetPrompt(&prompt);
    auto rec = std::make_shared<Recording>();
    rec->channels[0] = Sine(8192, 1.0, 100.0, 2560.0);
    {
        RegSpectrumWindows windows;
        // Every Open below the limit returns a window. The 51st returns nullptr after asking the
        // question once.
        for (int i = 0; i < 50; ++i)
            ASSERT_NE(windows.Open(Opening(rec, 8192, 2560, 4)), nullptr) << i;
        EXPECT_EQ(windows.Count(), 50);
        EXPECT_EQ(windows.Open(Opening(rec, 8192, 2560, 4)), nullptr);
        ASSERT_EQ(prompt.texts.size(), 1u);
        EXPECT_EQ(prompt.texts[0], Msg(msg::TooManySpectrumWindows));
        // Every window shares the one recording.
        EXPECT_EQ(rec.use_count(), 51);

        // Closing one frees its slot for the next window.
        RegSpectrumWindow* seventh = windows.Window(7);
        ASSERT_NE(seventh, nullptr);
        seventh->close();
        EXPECT_TRUE(seventh->Worker().Finished());
        QApplication::processEvents();
        EXPECT_EQ(windows.Count(), 49);
        RegSpectrumWindow* again = windows.Open(Opening(rec, 8192, 2560, 4));
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(again->Slot(), 7);
        windows.CloseAll();
        EXPECT_EQ(windows.Count(), 0);
    }
    // After the collection is destroyed and events have run, the count is back to 1: no window
    // kept the recording.
    QApplication::processEvents();
    EXPECT_EQ(rec.use_count(), 1);
    SetPrompt(previous);
}

// 40000 samples at 12 800 lines is the longest computation offered. After 110 ms the worker is
// busy or about to be. close must wait for it to finish and emit closedSlot exactly once.
TEST_F(RegSpectrWindowTest, ClosingWhileTheWorkerComputesWaitsForIt) {
    auto rec = std::make_shared<Recording>();
    rec->channels[0] = Sine(40000, 1.0, 100.0, 2560.0);
    auto w = std::make_unique<RegSpectrumWindow>(Opening(rec, 40000, 2560, 4));
    QSignalSpy closed(w.get(), &RegSpectrumWindow::closedSlot);
    w->show();
    w->CbLines()->setCurrentIndex(w->CbLines()->count() - 1); // 12 800 lines
    Pump(110); // the worker is about to compute or computing
    w->close();
    EXPECT_TRUE(w->Worker().Finished());
    EXPECT_EQ(closed.count(), 1);
    w.reset();
}

TEST_F(RegSpectrWindowTest, WindowsShareTheMainWindowsRegistration) {
    // The registration as the chart worker leaves it: read to the end.
    constexpr std::size_t kCount = 200000;
    auto data =
        std::make_shared<RegSignalData>(std::array<std::size_t, 4>{kCount, 0, 0, 0}, 1.0 / 2560.0);
    auto sine = Sine(kCount, 2.0, 100.0, 2560.0);
    // One spike that reduction to pixel columns must not average away.
    sine[150000] = 50.0f; // one spike that the drawing must keep
    for (std::size_t at = 0; at < kCount; at += 1024)
        data->Append(1, sine.data() + at, std::min<std::size_t>(1024, kCount - at));
    data->Finish();
    RegSpectrOpening o = Opening(std::make_shared<Recording>(), kCount, 2560, 4);
    // The spans point at data's own samples and keep data as their owner. That is why each window
    // adds exactly one reference.
    o.Source = SourceFromRegSignalData(data);
    const long before = data.use_count();
    {
        RegSpectrumWindow a(o), b(o);
        EXPECT_EQ(data.use_count(), before + 2); // no copy of the samples, a reference each
        a.show();
        ASSERT_TRUE(WaitForResults(a, 1));
        EXPECT_EQ(a.Shown().PeakBin[0], 79);
        // Amplitude 2 at 100 Hz, bin 79.
        EXPECT_NEAR(a.Shown().SpectrA[0][79], 2.0f, 1e-3f);
        // The whole recording in view: the spike is drawn.
        a.ChartAllSignal()->SetRange({0.0, kCount / 2560.0});
        bool found = false;
        const double top = a.ChartAllSignal()->Graph(1)->data()->valueRange(found).upper;
        EXPECT_TRUE(found);
        EXPECT_EQ(top, 50.0);
    }
    EXPECT_EQ(data.use_count(), before); // the windows let go of it
}

// Synthesis rebuilds a signal from the stretch's spectrum. 800 lines come from 2048 samples,
// giving 2049 points over 0..2048/2560 = 0.8 s.
TEST_F(RegSpectrWindowTest, SynthesisOfTheStretchSpectrum) {
    auto rec = std::make_shared<Recording>();
    rec->channels[0] = Sine(3000, 1.0, 100.0, 2560.0);
    RegSpectrumWindow w(Opening(rec, 3000, 2560, 4));
    w.show();
    ASSERT_TRUE(WaitForResults(w, 1));
    QAction* item = nullptr;
    for (QAction* a : w.ChartSpectr()->PopupMenu()->actions())
        if (a->text() == "Synthesis of a signal from a spectrum") item = a;
    ASSERT_NE(item, nullptr);
    item->trigger();
    std::vector<SynthesisWindow*> opened;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* s = qobject_cast<SynthesisWindow*>(top)) opened.push_back(s);
    ASSERT_EQ(opened.size(), 1u);
    // The synthesis window has no owner here, so the unique_ptr deletes it at the end of the test.
    std::unique_ptr<SynthesisWindow> synthesis(opened[0]);
    EXPECT_EQ(synthesis->windowTitle(), w.PanelTitle()->text());
    EXPECT_EQ(synthesis->Chart1()->LeftTitle(), "Vibration acceleration, m/s2");
    // 800 lines: the transform of 2048 samples, so 2049 points of the 100 Hz
    // sine of amplitude 1 (a period of 25.6 samples).
    QCPGraph* series = synthesis->Chart1()->Series1();
    // With a period of 25.6 samples, point 32 is 1.25 periods in, where sin = 1. Point 64 is 2.5
    // periods in, where sin = 0.
    ASSERT_EQ(series->data()->size(), 2049);
    EXPECT_NEAR(series->data()->at(2048)->key, 0.8, 1e-4);
    EXPECT_NEAR(series->data()->at(32)->value, 1.0, 0.01);
    EXPECT_NEAR(series->data()->at(64)->value, 0.0, 0.01);
}

// Channels 1 and 3 (mask 0b0101), with 100 Hz of amplitude 1 and 200 Hz of amplitude 0.5. The
// spectrum grid then has one column per channel.
TEST_F(RegSpectrWindowTest, GridsCopyAsTheMainWindowsTablesDo) {
    AnsweringPrompt prompt;
    UserPrompt* previous = SetPrompt(&prompt);
    auto rec = std::make_shared<Recording>();
    rec->channels[0] = Sine(3000, 1.0, 100.0, 2560.0);
    rec->channels[2] = Sine(3000, 0.5, 200.0, 2560.0);
    RegSpectrumWindow w(Opening(rec, 3000, 2560, 4, 0b0101));
    w.show();
    ASSERT_TRUE(WaitForResults(w, 1));

    ASSERT_TRUE(w.copySpectrumTable());
    QStringList lines = QApplication::clipboard()->text().split("\r\n");
    // Every line ends with CRLF, so splitting leaves an empty string after the last one.
    ASSERT_EQ(lines.size(), 1 + 800 + 1); // header, lines, the empty end
    EXPECT_EQ(lines[0], "F, Hz\t1\t3\t") << "header cells each followed by a tab";
    EXPECT_EQ(lines[80], "100.00\t1.000\t0.000000") << "line 79, spaces removed";

    // Rows 78 and 80 are selected and row 79 is not, yet three lines are expected: the copy takes
    // the span from the first to the last selected row.
    w.SgSpectr()->selectRow(78);
    w.SgSpectr()->selectionModel()->select(w.SgSpectr()->model()->index(80, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    ASSERT_TRUE(w.copySelectedSpectrumRows());
    lines = QApplication::clipboard()->text().split("\r\n");
    ASSERT_EQ(lines.size(), 1 + 3 + 1) << "rows 79 to 81";
    EXPECT_TRUE(lines[1].startsWith("98.75\t"));
    EXPECT_TRUE(lines[3].startsWith("101.25\t"));

    // The info copy has the same header layout, and its titles lose the space after the comma
    // ("Fmax, Hz" becomes "Fmax,Hz"). None of the three copies asks a question.
    ASSERT_TRUE(w.copyInfoTable());
    lines = QApplication::clipboard()->text().split("\r\n");
    ASSERT_EQ(lines.size(), 1 + 3 + 1);
    EXPECT_EQ(lines[0], "Parameter\t1\t3\t");
    EXPECT_EQ(lines[1], "Fmax,Hz\t100.000\t200.000");
    EXPECT_TRUE(prompt.texts.empty());
    SetPrompt(previous);
}

TEST_F(RegSpectrWindowTest, StatusBarCaptionsAndGridHintsFollowTheMainWindows) {
    auto rec = std::make_shared<Recording>();
    rec->channels[0] = Sine(3000, 1.0, 100.0, 2560.0);
    RegSpectrumWindow w(Opening(rec, 3000, 2560, 4));
    ASSERT_TRUE(ShowAndWait(w));
    // An x inside panel 2 shows the captions together with that panel's hint as the bar's tooltip.
    w.StatusBarSpectr()->ShowCaptions(w.StatusSpectrPanel(2)->geometry().left() + 2);
    EXPECT_EQ(w.StatusSpectrPanel(0)->text(), "Frequency, Hz");
    EXPECT_EQ(w.StatusSpectrPanel(1)->text(), "Line amplitude");
    EXPECT_EQ(w.StatusSpectrPanel(2)->text(), "Vrms ± 10 lines");
    EXPECT_FALSE(w.StatusBarSpectr()->toolTip().isEmpty()) << "the hint of panel 2";
    EXPECT_EQ(w.StatusBarSpectr()->PanelHint(2),
              QString::fromStdString(SpectrStatusHint(ResultKind::Meas, 2, Lang::English)));
    // A cell hint over the spectrum's row 80 names its frequency, 100.00. Row 0, the header, has
    // none.
    EXPECT_TRUE(w.SpectrCellHint(80, 1).contains("100.00"))
        << w.SpectrCellHint(80, 1).toStdString();
    EXPECT_TRUE(w.SpectrCellHint(0, 1).isEmpty()) << "none over the header";
    EXPECT_FALSE(w.InfoCellHint(1, 1).isEmpty());

    // A seismic registration: the decrement's captions, no partial RMS.
    auto seismic = std::make_shared<Recording>();
    // A seismic registration: a 1.5 Hz sine at 20.48 Hz spacing. Panel 2 shows no partial RMS for
    // it.
    seismic->channels[0] = Sine(4096, 1.0, 1.5, 20.48);
    RegSpectrumWindow s(Opening(seismic, 4096, 256, 2));
    ASSERT_TRUE(ShowAndWait(s));
    s.StatusBarSpectr()->ShowCaptions(1);
    EXPECT_EQ(s.StatusSpectrPanel(1)->text(), "Normalized amplitude");
    EXPECT_EQ(s.StatusSpectrPanel(2)->text(), "");
    EXPECT_EQ(s.StatusBarSpectr()->PanelHint(1).toStdString(),
              "The amplitude of the line of the normalized vibration signal power spectrum");
}

// The full view, 39999/2560 s, spans 39999 sample periods and so 39999 lines. That is above 10000,
// so the copy asks first, and a No copies nothing.
TEST_F(RegSpectrWindowTest, ALargeCopyAsksShowsItsProgressAndCanBeStopped) {
    AnsweringPrompt prompt;
    UserPrompt* previous = SetPrompt(&prompt);
    auto rec = std::make_shared<Recording>();
    rec->channels[0] = Sine(40000, 1.0, 100.0, 2560.0);
    RegSpectrumWindow w(Opening(rec, 40000, 2560, 4));
    w.show();
    ASSERT_TRUE(WaitForResults(w, 1));
    w.ChartAllSignal()->SetRange({0.0, 39999 / 2560.0});
    // trunc(width / period) lines: the 39 999 sample periods the view spans.
    ASSERT_EQ(w.ChartAllSignal()->VisibleLineCount(), 39999u);

    prompt.answer = PromptAnswer::No;
    EXPECT_FALSE(w.copySignalData());
    ASSERT_EQ(prompt.texts.size(), 1u);
    EXPECT_EQ(prompt.texts[0], Msg(msg::LargeCopyQuestion));

    prompt.answer = PromptAnswer::Yes;
    bool waitShown = false, progressShown = false;
    // Runs from inside copySignalData, which serves events while it copies. There it sees the wait
    // panel and the progress bar and clicks the abort button.
    QTimer::singleShot(0, &w, [&] {
        waitShown = w.PanelInfo()->isVisible() && w.PanelInfo()->text() == "Please, wait...";
        progressShown = w.findChild<QProgressBar*>("ProgressBar1")->isVisible();
        w.findChild<QToolButton*>("sbCopyAbort")->click();
    });
    EXPECT_FALSE(w.copySignalData()) << "stopped";
    EXPECT_TRUE(waitShown);
    EXPECT_TRUE(progressShown);
    EXPECT_EQ(w.StatusSignal()->text(), "Copying is interrupted");
    EXPECT_FALSE(w.PanelInfo()->isVisible()) << "the message panel as it was";
    EXPECT_FALSE(w.findChild<QProgressBar*>("ProgressBar1")->isVisible());
    // The aborted copy leaves a short partial text, headed as usual, on the clipboard.
    const QStringList partial = QApplication::clipboard()->text().split("\r\n");
    EXPECT_LT(partial.size(), 1000);
    EXPECT_EQ(partial[0], "Time\tChannel 1");

    EXPECT_TRUE(w.copySignalData()) << "a copy run to its end";
    EXPECT_EQ(w.StatusSignal()->text(), "Chart data copied to clipboard");
    const QStringList whole = QApplication::clipboard()->text().split("\r\n");
    ASSERT_EQ(whole.size(), 1 + 39999 + 1);
    EXPECT_EQ(whole[2],
              "0.0004\t" + QString::fromStdString(FormatNumber(rec->channels[0][1], "0.00")));
    SetPrompt(previous);
}

// A double click on a handle gives the second pane half of the two panes' total and keeps the
// total. For example, 700/300 becomes 500/500 and 500/200 becomes 350/350.
TEST_F(RegSpectrWindowTest, DoubleClickingASplitterHalvesItsRoomAndF1AsksForHelp) {
    auto rec = std::make_shared<Recording>();
    rec->channels[0] = Sine(3000, 1.0, 100.0, 2560.0);
    RegSpectrOpening o = Opening(rec, 3000, 2560, 4);
    int helps = 0;
    // F1 must call the opening's Help exactly once.
    o.Help = [&helps] { ++helps; };
    RegSpectrumWindow w(o);
    w.resize(1000, 700);
    w.show();
    QApplication::processEvents();
    auto* leftRight = w.findChild<QSplitter*>("SplitterLeftRight");
    auto* topBottom = w.findChild<QSplitter*>("SplitterTopBottom");
    leftRight->setSizes({700, 300});
    topBottom->setSizes({500, 200});
    for (QSplitter* splitter : {leftRight, topBottom}) {
        const QList<int> before = splitter->sizes();
        QTest::mouseDClick(splitter->handle(1), Qt::LeftButton);
        const QList<int> after = splitter->sizes();
        EXPECT_EQ(after[1], (before[0] + before[1]) / 2) << splitter->objectName().toStdString();
        EXPECT_EQ(after[0] + after[1], before[0] + before[1]);
    }
    w.activateWindow();
    QTest::keyClick(&w, Qt::Key_F1);
    EXPECT_EQ(helps, 1);
}

// Retranslate re-reads the language flag for every open window: titles, grid texts, axis titles,
// buttons and the texts of the menu and grid actions.
TEST_F(RegSpectrWindowTest, OpenWindowsFollowAChangeOfLanguage) {
    auto rec = std::make_shared<Recording>();
    rec->channels[0] = Sine(3000, 1.0, 100.0, 2560.0);
    RegSpectrumWindows windows;
    RegSpectrumWindow* w = windows.Open(Opening(rec, 3000, 2560, 4));
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(WaitForResults(*w, 1));
    SetLanguageFlag(Lang::Russian);
    windows.Retranslate();
    EXPECT_EQ(w->windowTitle(), QString::fromUtf8("Вычисление спектра процесса регистрации"));
    EXPECT_TRUE(w->PanelTitle()->text().contains(QString::fromUtf8("Линий спектра: 800")))
        << w->PanelTitle()->text().toStdString();
    EXPECT_EQ(w->SgInfo()->item(0, 0)->text(), QString::fromUtf8("Параметр"));
    EXPECT_EQ(w->SgInfo()->item(2, 0)->text(), QString::fromUtf8("Vrms, мм/с"));
    EXPECT_EQ(w->SgSpectr()->model()->headerData(0, Qt::Horizontal).toString(),
              QString::fromUtf8("F, Гц"));
    EXPECT_EQ(w->ChartAllSignal()->BottomTitle(), QString::fromUtf8("Время, сек"));
    EXPECT_EQ(w->ChartSpectr()->LeftTitle(), QString::fromUtf8("Виброускорение, м/с2"));
    EXPECT_EQ(w->ChannelButton(0)->text(), QString::fromUtf8("Все"));
    // Action 4 of the spectrum chart's menu is synthesis, and action 1 of the spectrum grid is
    // copy-selected.
    EXPECT_EQ(w->ChartSpectr()->PopupMenu()->actions().at(4)->text().toStdString(),
              Msg(msg::SynthesisTitle));
    EXPECT_EQ(w->SgSpectr()->actions().at(1)->text().toStdString(), Msg(msg::CopySelected));
    windows.CloseAll();
    SetLanguageFlag(Lang::English);
}

// The signal chart draws the samples of the view at the size it is shown.
TEST_F(RegSpectrWindowTest, TheSignalChartDrawsItsSamplesAtItsShownSize) {
    auto rec = std::make_shared<Recording>();
    rec->channels[0] = Sine(20480, 1.0, 1.5, 20.48);
    RegSpectrumWindow w(Opening(rec, 20480, 256, 2));
    w.resize(1400, 900);
    w.show();
    ASSERT_TRUE(WaitForResults(w, 1));
    RegStretchChart* chart = w.ChartAllSignal();
    // The leftmost and rightmost columns holding any pixel in the exact pen colour.
    const QImage picture = chart->grab().toImage();
    const QColor line = chart->Graph(1)->pen().color();
    int left = picture.width(), right = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (picture.pixelColor(x, y) == line) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    const QRect plot = chart->axisRect()->rect();
    EXPECT_LE(left, plot.left() + 20);
    EXPECT_GE(right, plot.right() - 20) << "the line spans the plot, not a few columns of it";
    EXPECT_NEAR(chart->yAxis->range().upper, 1.1, 0.05) << "the sine's amplitude and a margin";
}

// Channels 1 and 3 are shown together, and each must keep the palette colour that the main window
// uses.
TEST_F(RegSpectrWindowTest, ChannelsKeepTheMainWindowsColours) {
    auto rec = std::make_shared<Recording>();
    rec->channels[0] = Sine(4096, 1.0, 5.0, 2560.0);
    rec->channels[2] = Sine(4096, 0.5, 7.0, 2560.0);
    RegSpectrOpening o = Opening(rec, 4096, 2560, 4, 0b0101);
    o.MainPressedChannel = 0;
    RegSpectrumWindow w(o);
    ASSERT_TRUE(ShowAndWait(w));
    RegStretchChart* chart = w.ChartAllSignal();
    chart->replot();
    const QImage picture = chart->grab().toImage();
    // Pixels of the colour, allowing for the blending of smoothed lines
    // with the white background: a pixel c = colour · a + white · (1 − a).
    const auto count = [&](const QColor& colour) {
        int n = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                const QColor c = picture.pixelColor(x, y);
                // The colour's weight a is estimated from red, then green and blue must each lie
                // within 12 of the blend. For example, channel 1 (68, 102, 163) with red 161.5
                // gives a = 0.5, so green should be near 102·0.5 + 127.5 = 178.5. Channel 3's red,
                // 241, leaves only 14 steps, so its estimate is coarse.
                const double a = (255.0 - c.red()) / (255.0 - colour.red());
                if (a < 0.5 || a > 1.05) continue;
                const auto near = [&](int got, int want) {
                    return std::abs(got - (want * a + 255 * (1 - a))) < 12;
                };
                n += near(c.green(), colour.green()) && near(c.blue(), colour.blue()) ? 1 : 0;
            }
        return n;
    };
    EXPECT_GT(count(ChannelPalette::Channel(1)), 100) << "channel 1 in the main window's blue";
    EXPECT_GT(count(ChannelPalette::Channel(3)), 100) << "channel 3 in the main window's orange";
    EXPECT_EQ(ChannelPalette::Channel(1), QColor(68, 102, 163));
    EXPECT_EQ(ChannelPalette::Channel(3), QColor(241, 76, 20));
}

// Each info title, plus 6 pixels, must fit in column 0 in both languages. The spectrum grid's
// first column must be exactly as wide.
TEST_F(RegSpectrWindowTest, TheInformationGridShowsItsTitlesWholeInBothLanguages) {
    auto rec = std::make_shared<Recording>();
    rec->channels[0] = Sine(3000, 1.0, 100.0, 2560.0);
    RegSpectrumWindow w(Opening(rec, 3000, 2560, 1));
    ASSERT_TRUE(ShowAndWait(w));
    for (Lang language : {Lang::English, Lang::Russian}) {
        SetLanguageFlag(language);
        w.Retranslate();
        QApplication::processEvents();
        QTableWidget* info = w.SgInfo();
        const QFontMetrics metrics = info->fontMetrics();
        for (int r = 0; r < info->rowCount(); ++r) {
            const QString title = info->item(r, 0) ? info->item(r, 0)->text() : QString();
            EXPECT_LE(metrics.horizontalAdvance(title) + 6, info->columnWidth(0))
                << LangIndex(language) << " " << title.toStdString() << " is cut";
        }
        EXPECT_EQ(w.SgSpectr()->columnWidth(0), info->columnWidth(0));
    }
    EXPECT_EQ(w.SgInfo()->item(2, 0)->text(), QString::fromUtf8("Vrms, мм/с"));
    SetLanguageFlag(Lang::English);
}

// The prompt answers No, so any question would stop the copy.
TEST_F(RegSpectrWindowTest, CopiesSayWhatTheyDidAndTheSignalCopyFollowsTheLanguageAndTheLineRule) {
    AnsweringPrompt prompt;
    prompt.answer = PromptAnswer::No;
    UserPrompt* previous = SetPrompt(&prompt);
    auto rec = std::make_shared<Recording>();
    rec->channels[0] = Sine(40000, 1.0, 100.0, 2560.0);
    RegSpectrumWindow w(Opening(rec, 40000, 2560, 4));
    ASSERT_TRUE(ShowAndWait(w));
    // A view of 10 000 sample periods copies 10 000 lines without asking.
    w.ChartAllSignal()->SetRange({2560 / 2560.0, 12560 / 2560.0});
    EXPECT_TRUE(w.copySignalData());
    EXPECT_TRUE(prompt.texts.empty()) << "10 000 lines are copied without the question";
    QStringList lines = QApplication::clipboard()->text().split("\r\n");
    ASSERT_EQ(lines.size(), 1 + 10000 + 1);
    EXPECT_EQ(lines[0], "Time\tChannel 1");
    EXPECT_TRUE(lines[1].startsWith("1.0000\t")) << lines[1].toStdString();
    EXPECT_EQ(w.StatusSignal()->text(), "Chart data copied to clipboard");

    SetLanguageFlag(Lang::Russian);
    w.Retranslate();
    // 100 periods give 100 lines. The Russian header and status confirm that the copy reads the
    // language at the time it runs.
    w.ChartAllSignal()->SetRange({0.0, 100 / 2560.0});
    EXPECT_TRUE(w.copySignalData());
    lines = QApplication::clipboard()->text().split("\r\n");
    EXPECT_EQ(lines[0], QString::fromUtf8("Время\tКанал 1"));
    EXPECT_EQ(lines.size(), 1 + 100 + 1);
    EXPECT_EQ(w.StatusSignal()->text(),
              QString::fromUtf8("Данные графика скопированы в буфер обмена"));
    SetLanguageFlag(Lang::English);
    w.Retranslate();

    // The chart images and the spectrum data say so too, as the main window's do.
    w.StatusSignal()->clear();
    w.copyChartImage(w.ChartAllSignal());
    EXPECT_EQ(w.StatusSignal()->text(), "Chart copied to clipboard");
    EXPECT_FALSE(QApplication::clipboard()->image().isNull());
    w.StatusSignal()->clear();
    w.copyChartImage(w.ChartSpectr());
    EXPECT_EQ(w.StatusSignal()->text(), "Chart copied to clipboard");
    w.StatusSignal()->clear();
    EXPECT_TRUE(w.copySpectrumData());
    EXPECT_EQ(w.StatusSignal()->text(), "Chart data copied to clipboard");
    // The spectrum copy starts at the chart's leading (0, 0) point.
    EXPECT_TRUE(QApplication::clipboard()->text().startsWith("0.000\t0.000\r\n"));
    SetPrompt(previous);
}

// Channel 2's 100 Hz peak of 3 beats channel 1's 300 Hz peak of 1, so MaxPeakChannel is index 1.
// Up with "All" pressed must zoom to a view that holds 100 Hz and starts above 50 Hz.
TEST_F(RegSpectrWindowTest, UpWithAllZoomsOnThePeakOfTheLoudestChannel) {
    // Channel 1: 300 Hz of 1; channel 2: 100 Hz of 3 (the largest peak).
    auto rec = std::make_shared<Recording>();
    rec->channels[0] = Sine(8192, 1.0, 300.0, 2560.0);
    rec->channels[1] = Sine(8192, 3.0, 100.0, 2560.0);
    RegSpectrOpening o = Opening(rec, 8192, 2560, 4, 0b0011);
    o.MainPressedChannel = 0;
    RegSpectrumWindow w(o);
    ASSERT_TRUE(ShowAndWait(w));
    ASSERT_EQ(w.Shown().MaxPeakChannel, 1);
    w.ChartSpectr()->setFocus();
    QTest::keyClick(w.ChartSpectr(), Qt::Key_Up);
    const AxisRange r = w.ChartSpectr()->Range();
    EXPECT_LT(r.Min, 100.0);
    EXPECT_GT(r.Max, 100.0) << "the view holds channel 2's 100 Hz peak";
    EXPECT_GT(r.Min, 50.0) << "zoomed in on it";
}

// The click at sample 20000 puts something in every line of the long spectra. The expected value
// uses only the last 11 values of the 400-line spectrum, so any line from the 6400-line result
// would change the reading.
TEST_F(RegSpectrWindowTest, PartialRmsAfterFewerLinesReadsOnlyTheShownSpectrum) {
    // A 62.66 Hz tone: its lines lie far below the band's last lines.
    auto rec = std::make_shared<Recording>();
    rec->channels[0] = Sine(40000, 1.0, 62.66, 2560.0);
    rec->channels[0][20000] = 50.0f; // a click: every line of the long spectra gets some
    RegSpectrOpening o = Opening(rec, 40000, 2560, 1);
    o.MainPressedChannel = 1;
    RegSpectrumWindow w(o);
    ASSERT_TRUE(ShowAndWait(w));
    const int before = w.Worker().RecalcCount();
    w.CbLines()->setCurrentIndex(Items(w.CbLines()).indexOf("6 400"));
    ASSERT_TRUE(WaitForResults(w, before + 1));
    const QString at6400 = [&] {
        // X[400] is the last line, since X[0] is the leading point. Panel 2 is read for the
        // failure message.
        w.SpectrCursor(w.ChartSpectr()->Series().Lines.X[400], true);
        return w.StatusSpectrPanel(2)->text();
    }();
    const int again = w.Worker().RecalcCount();
    w.CbLines()->setCurrentIndex(Items(w.CbLines()).indexOf("400"));
    ASSERT_TRUE(WaitForResults(w, again + 1));
    ASSERT_EQ(w.Shown().LineCount, 400);
    // The cursor on the last line: its 10 lines below and none beyond.
    const SeriesPoints& lines = w.ChartSpectr()->Series().Lines;
    w.SpectrCursor(lines.X[400], true);
    const std::vector<float>& v = w.Shown().SpectrV[0];
    ASSERT_GE(v.size(), 400u);
    // V values 389..399: the last line and the ten below it.
    const float expected = RmsFromSpectrum(v.data() + 389, 11);
    EXPECT_EQ(w.StatusSpectrPanel(2)->text().toStdString(),
              "Vrms=" + FormatNumber(expected, ValueFormat(4, expected)) + "mm/s")
        << "at 6 400 lines it read " << at6400.toStdString();
}

TEST_F(RegSpectrWindowTest, GridsAreDrawnAsTheMainWindowsTables) {
    auto rec = std::make_shared<Recording>();
    rec->channels[0] = Sine(3000, 1.0, 100.0, 2560.0);
    RegSpectrumWindow w(Opening(rec, 3000, 2560, 4));
    ASSERT_TRUE(ShowAndWait(w));
    // The spectrum grid's header is the tables' GridHeaderView.
    EXPECT_NE(qobject_cast<GridHeaderView*>(w.SgSpectr()->horizontalHeader()), nullptr);
    QTableWidget* info = w.SgInfo();
    const QImage picture = info->viewport()->grab().toImage();
    // Samples 4 pixels inside a cell's right edge at mid-height, clear of its text. The title row
    // must show the Button colour and a value cell the Base colour.
    const auto background = [&](int row, int column) {
        return picture.pixelColor(info->columnViewportPosition(column) + info->columnWidth(column) -
                                      4,
                                  info->rowViewportPosition(row) + info->rowHeight(row) / 2);
    };
    EXPECT_EQ(background(0, 1), info->palette().color(QPalette::Button)) << "the title row";
    EXPECT_EQ(background(3, 1), info->palette().color(QPalette::Base)) << "a value";
}

} // namespace
} // namespace quorvel
