// The charts and readouts of the Meas and Decr tabs drawn from a known tab
// state: series points, axes and titles in both languages, the spectrum and
// information tables against the spectrum engine, the band strip, the chart
// commands (copy, points), navigation and the pop-up menu rule.

#include "app/settings_file.h"
#include "core/messages.h"
#include "dsp/number_format.h"
#include "dsp/tab_setup.h"
#include "dsp/tab_spectrum.h"
#include "dsp/text_format.h"
#include "ui/charts/charts_panel.h"
#include "ui/synthesis/synthesis_window.h"
#include "ui/tables/grid_clipboard.h"
#include "ui/tables/result_tables_controller.h"
#include "ui/window/main_window.h"

#include "qstring_printer.h"
#include "result_tables_fixture.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QPrinter>
#include <QSignalSpy>
#include <QSlider>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cmath>

namespace quorvel {
namespace {

using testing::MakeResultHeader;
using testing::RecordingPrompt;
using testing::RecordingStatus;

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

class ChartsPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetLanguageFlag(kLangEnglish);
        oldPrompt = SetPrompt(&prompt);
        oldStatus = SetStatus(&status);
        controller = std::make_unique<ResultTablesController>(store, EventSet::Create(), nullptr,
                                                              nullptr, nullptr);
    }
    void TearDown() override {
        SetPrompt(oldPrompt);
        SetStatus(oldStatus);
        SetLanguageFlag(kLangEnglish);
    }

    // A Meas result of channels 2 and 4, channel `channel` selected (100 Hz and 200 Hz sines of the
    // given quantity) computed by the spectrum engine, then announced.
    void LoadMeas(ChartsPanel& panel, int channel = 2, std::uint8_t quantity = kAcceleration,
                  int unitItem = 1) {
        ResultHeader h = MakeResultHeader(0, 1, 1, 0b1010);
        h.Quantity = quantity;
        TTabMeasParam& tab = controller->MeasTab();
        SetupMeasTab(tab, h, unitItem);
        controller->SetPressedChannel(0, channel);
        for (int k : {1, 3})
            for (std::uint32_t i = 0; i < h.SampleCount; ++i)
                tab.Signal[k][i] = static_cast<float>(
                    (k + 1) * std::sin(2 * M_PI * 50.0 * (k + 1) * i / h.SampleRate));
        for (int k : {2, 4})
            ASSERT_EQ(CalcSpectrMeas(tab, k, panel.Range()), 0);
        ComputeMeasReadouts(tab);
        emit controller->currentResultChanged(0, true);
    }

    // A decrement result of channel 1: a damped 1.5 Hz oscillation at 20.48 Hz.
    void LoadDecr() {
        const ResultHeader h = MakeResultHeader(1, 1, 1, 0b0001);
        TTabDecrParam& tab = controller->DecrTab();
        SetupDecrTab(tab, h);
        for (std::uint32_t i = 0; i < h.SampleCount; ++i) {
            const double t = i * static_cast<double>(tab.SamplePeriod);
            tab.Signal[0][i] =
                static_cast<float>(std::exp(-0.05 * t) * std::sin(2 * M_PI * 1.5 * t));
        }
        ASSERT_EQ(CalcSpectrDecr(tab, 1), 0);
        ComputeDecrReadouts(tab);
        emit controller->currentResultChanged(1, true);
    }

    static QString Cell(const QTableWidget* t, int row, int column) {
        return GridCell(*t, row, column);
    }

    void MouseEvent(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButton button,
                    Qt::MouseButtons buttons) {
        QMouseEvent e(type, QPointF(pos), QPointF(w->mapToGlobal(pos)), button, buttons,
                      Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }

    RecordingPrompt prompt;
    RecordingStatus status;
    UserPrompt* oldPrompt = nullptr;
    StatusSink* oldStatus = nullptr;
    ProjectStore store;
    std::unique_ptr<ResultTablesController> controller;
};

TEST_F(ChartsPanelTest, MeasTablesMatchTheEngine) {
    ChartsPanel panel(0, *controller);
    LoadMeas(panel);
    const TTabMeasParam& tab = controller->MeasTab();
    const QTableWidget* spectr = panel.Tables()->SpectrTable();
    const QTableWidget* info = panel.Tables()->InfoTable();

    ASSERT_EQ(spectr->columnCount(), 3) << "frequencies, channel 2, channel 4";
    EXPECT_EQ(Cell(spectr, 0, 0), "F, Hz");
    EXPECT_EQ(Cell(spectr, 0, 1), "2");
    EXPECT_EQ(Cell(spectr, 0, 2), "4");
    ASSERT_EQ(spectr->rowCount(), 800);
    for (int r : {1, 80, 160, 800}) {
        EXPECT_EQ(Cell(spectr, r, 0), Q(FormatNumber(r * tab.FreqStep, "0.00"))) << r;
        const float v2 = tab.SpectrV[1][r - 1];
        const float v4 = tab.SpectrV[3][r - 1];
        EXPECT_EQ(Cell(spectr, r, 1), Q(FormatNumber(v2, ValueFormat(4, v2)))) << r;
        EXPECT_EQ(Cell(spectr, r, 2), Q(FormatNumber(v4, ValueFormat(4, v4)))) << r;
    }
    EXPECT_EQ(Cell(info, 0, 0), "Parameter");
    EXPECT_EQ(Cell(info, 1, 0), "Fmax, Hz");
    EXPECT_EQ(Cell(info, 3, 0), "Srms, um");
    EXPECT_EQ(Cell(info, 1, 2), Q(FormatNumber(tab.PeakFreq[3], "0.000")));
    EXPECT_NEAR(tab.PeakFreq[3], 200.0f, 1.0f);
    EXPECT_EQ(Cell(info, 2, 1), Q(FormatNumber(tab.Vrms[1], ValueFormat(4, tab.Vrms[1]))));
    EXPECT_EQ(Cell(info, 3, 2), Q(FormatNumber(tab.Sam[3], ValueFormat(4, tab.Sam[3]))));

    // The hint over the channel 4 column names channel 4 and its value.
    EXPECT_EQ(panel.Tables()->SpectrCellHint(160, 2),
              Q(MeasSpectrCellHint("4", Cell(spectr, 160, 0).toStdString(), kShowVelocity,
                                   tab.SpectrV[3][159])));
    EXPECT_EQ(panel.Tables()->InfoCellHint(1, 2), "Channel 4\nFmax, Hz: " + Cell(info, 1, 2) +
                                                      "\nVrms, mm/s: " + Cell(info, 2, 2) +
                                                      "\nSrms, um: " + Cell(info, 3, 2));
    EXPECT_EQ(panel.Tables()->SpectrCellHint(0, 1), "");
}

TEST_F(ChartsPanelTest, VoltageShowsOnlyThePeakRow) {
    ChartsPanel panel(0, *controller);
    LoadMeas(panel, 2, kVoltage, 2);
    EXPECT_EQ(controller->MeasTab().ShownParam, kShowVoltage);
    EXPECT_EQ(panel.Tables()->InfoTable()->rowCount(), 1) << "titles and peak frequency";
    EXPECT_EQ(panel.SpectrumChartWidget()->LeftTitle(), "Voltage, mV");
}

TEST_F(ChartsPanelTest, MeasChartsShowTheTabState) {
    ChartsPanel panel(0, *controller);
    LoadMeas(panel);
    const TTabMeasParam& tab = controller->MeasTab();
    SignalChart* signal = panel.SignalChartWidget();
    SpectrumChart* spectrum = panel.SpectrumChartWidget();

    EXPECT_EQ(signal->Graph(1)->data()->size(), 0);
    ASSERT_EQ(signal->Graph(2)->data()->size(), 2048);
    EXPECT_EQ(signal->Graph(2)->data()->at(5)->value, tab.Signal[1][5]);
    EXPECT_TRUE(signal->IsChannelShown(2));
    EXPECT_FALSE(signal->IsChannelShown(4));
    EXPECT_DOUBLE_EQ(signal->Range().Min, 0.0);
    EXPECT_FLOAT_EQ(static_cast<float>(signal->Range().Max), tab.Duration);

    ASSERT_EQ(spectrum->Bars()->data()->size(), 801) << "leading (0, 0) and 800 lines";
    EXPECT_EQ(spectrum->Bars()->data()->at(0)->value, 0.0);
    EXPECT_EQ(spectrum->Bars()->data()->at(80)->value, tab.SpectrV[1][79]);
    ASSERT_EQ(spectrum->PeakBar()->data()->size(), 1);
    EXPECT_FLOAT_EQ(static_cast<float>(spectrum->PeakBar()->data()->at(0)->key), tab.PeakFreq[1]);
    EXPECT_EQ(spectrum->Range(), (AxisRange{0, 1000})) << "the full band after a selection";
    EXPECT_EQ(spectrum->yAxis->range().lower, 0.0);
    EXPECT_EQ(panel.Tables()->SpectrTable()->currentRow(), tab.PeakBin[1]) << "peak row current";

    EXPECT_EQ(spectrum->LeftTitle(), "Vibration velocity, mm/s");
    EXPECT_EQ(spectrum->BottomTitle(), "Frequency, Hz");
    EXPECT_EQ(signal->BottomTitle(), "Time, sec");
    SetLanguageFlag(kLangRussian);
    panel.Retranslate();
    EXPECT_EQ(spectrum->LeftTitle(), "Виброскорость, мм/с");
    EXPECT_EQ(spectrum->BottomTitle(), "Частота, Гц");
    EXPECT_EQ(signal->BottomTitle(), "Время, сек");
    EXPECT_EQ(signal->LeftTitle(), "Виброускорение, м/с2");
    EXPECT_EQ(panel.ChannelButton(0)->text(), "Все");
    EXPECT_EQ(Cell(panel.Tables()->InfoTable(), 2, 0), "Vrms, мм/с");
}

TEST_F(ChartsPanelTest, AllChannelsAndUnitSelector) {
    ChartsPanel panel(0, *controller);
    LoadMeas(panel);
    TTabMeasParam& tab = controller->MeasTab();
    SpectrumChart* spectrum = panel.SpectrumChartWidget();

    panel.ChannelButton(0)->click();
    EXPECT_EQ(tab.SelectedChannel, 0);
    EXPECT_TRUE(panel.SignalChartWidget()->IsChannelShown(2));
    EXPECT_TRUE(panel.SignalChartWidget()->IsChannelShown(4));
    for (int i : {80, 160, 300})
        EXPECT_EQ(spectrum->Bars()->data()->at(i)->value,
                  std::max(tab.SpectrV[1][i - 1], tab.SpectrV[3][i - 1]))
            << i;
    EXPECT_FLOAT_EQ(static_cast<float>(spectrum->PeakBar()->data()->at(0)->key),
                    tab.PeakFreq[tab.MaxPeakChannel]);

    panel.UnitItemChanged(kUnitItemS);
    EXPECT_EQ(tab.ShownParam, kShowDisplacement);
    EXPECT_EQ(spectrum->LeftTitle(), "Vibration displacement, um");
    EXPECT_EQ(panel.UnitSelector()->toolTip(), "Vibration displacement");
    const float s = tab.SpectrS[3][159];
    EXPECT_EQ(Cell(panel.Tables()->SpectrTable(), 160, 2), Q(FormatNumber(s, ValueFormat(4, s))));
}

TEST_F(ChartsPanelTest, SpectrumStyles) {
    ChartsPanel panel(0, *controller);
    LoadMeas(panel);
    SpectrumChart* spectrum = panel.SpectrumChartWidget();
    struct {
        int style;
        bool bars, line;
    } const cases[] = {
        {kSpectrHistogram, true, false}, {kSpectrLine, false, true}, {kSpectrMixed, true, true}};
    for (const auto& c : cases) {
        panel.SetSpectrSeriesType(c.style);
        EXPECT_EQ(spectrum->Bars()->visible(), c.bars) << c.style;
        EXPECT_EQ(spectrum->PeakBar()->visible(), c.bars) << c.style;
        EXPECT_EQ(spectrum->Line()->visible(), c.line) << c.style;
    }
    EXPECT_EQ(spectrum->Line()->data()->size(), 801);
}

TEST_F(ChartsPanelTest, CopyDataTextsAndStatus) {
    ChartsPanel panel(0, *controller);
    LoadMeas(panel);
    const TTabMeasParam& tab = controller->MeasTab();

    panel.ActionOf(ChartsPanel::kCopyDataSpectr)->trigger();
    const QStringList lines = QApplication::clipboard()->text().split("\r\n");
    ASSERT_EQ(lines.size(), 802) << "801 lines and the empty rest after the last CR LF";
    EXPECT_EQ(lines[0], "0.000\t0.000");
    EXPECT_EQ(lines[1], "1.250\t" + Q(FormatNumber(tab.SpectrV[1][0], "0.000")));
    EXPECT_EQ(status.lines.back(), "Chart data copied to clipboard");

    panel.ChannelClicked(0);
    panel.ActionOf(ChartsPanel::kCopyDataSignal)->trigger();
    const QStringList signal = QApplication::clipboard()->text().split("\r\n");
    ASSERT_EQ(signal.size(), 2048 + 2);
    EXPECT_EQ(signal[0], "Time\tChannel 2\tChannel 4");
    EXPECT_EQ(signal[2], "0.000\t" + Q(FormatNumber(tab.Signal[1][1], "0.00")) + "\t" +
                             Q(FormatNumber(tab.Signal[3][1], "0.00")));

    panel.ActionOf(ChartsPanel::kCopyImageSignal)->trigger();
    EXPECT_FALSE(QApplication::clipboard()->image().isNull());
    EXPECT_EQ(status.lines.back(), "Chart copied to clipboard");
}

TEST_F(ChartsPanelTest, NavigationAndDefaultScale) {
    ChartsPanel panel(0, *controller);
    LoadMeas(panel);
    SpectrumChart* spectrum = panel.SpectrumChartWidget();
    QTest::keyClick(spectrum, Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(spectrum->Range(), (AxisRange{0, 950})) << "Ctrl+Right zooms in";
    QTest::keyClick(spectrum, Qt::Key_Right);
    EXPECT_NEAR(spectrum->Range().Min, 47.5, 1e-9) << "Right scrolls";
    QTest::keyClick(spectrum, Qt::Key_Down);
    EXPECT_NEAR(spectrum->Range().Min, 47.5, 1e-9) << "Down without Ctrl does nothing";
    QTest::keyClick(spectrum, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(spectrum->Range(), (AxisRange{0, 1000})) << "default scale";

    QTest::keyClick(spectrum, Qt::Key_Up);
    const float peak = controller->MeasTab().PeakFreq[controller->MeasTab().MaxPeakChannel];
    EXPECT_NEAR(spectrum->Range().Width(), 100.0, 1e-9) << "peak zoom shows a tenth";
    EXPECT_NEAR((spectrum->Range().Min + spectrum->Range().Max) / 2, peak, 1e-3);

    SignalChart* signal = panel.SignalChartWidget();
    const double full = signal->FullExtent();
    EXPECT_DOUBLE_EQ(full, 0.8);
    QWheelEvent wheel(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(signal, &wheel);
    EXPECT_NEAR(signal->Range().Max, 0.76, 1e-6) << "Ctrl + wheel forward zooms in";
    signal->DefaultZoom(true);
    EXPECT_EQ(signal->Range(), (AxisRange{0, full}));
}

TEST_F(ChartsPanelTest, RightClickOpensTheMenuRightDragPans) {
    ChartsPanel panel(0, *controller);
    LoadMeas(panel);
    SpectrumChart* spectrum = panel.SpectrumChartWidget();
    spectrum->resize(400, 300);
    spectrum->replot();
    QSignalSpy popup(spectrum, &ChartBase::popupRequested);
    const QPoint at(200, 150);

    MouseEvent(spectrum, QEvent::MouseButtonPress, at, Qt::RightButton, Qt::RightButton);
    MouseEvent(spectrum, QEvent::MouseButtonRelease, at, Qt::RightButton, Qt::NoButton);
    EXPECT_EQ(popup.count(), 1);
    spectrum->PopupMenu()->hide();
    ASSERT_EQ(spectrum->PopupMenu()->actions().size(), 4);
    EXPECT_EQ(spectrum->PopupMenu()->actions().at(3)->text(),
              "Synthesis of a signal from a spectrum");

    const AxisRange before = spectrum->Range();
    MouseEvent(spectrum, QEvent::MouseButtonPress, at, Qt::RightButton, Qt::RightButton);
    MouseEvent(spectrum, QEvent::MouseMove, at + QPoint(-40, 0), Qt::NoButton, Qt::RightButton);
    MouseEvent(spectrum, QEvent::MouseButtonRelease, at + QPoint(-40, 0), Qt::RightButton,
               Qt::NoButton);
    EXPECT_EQ(popup.count(), 1) << "a drag that panned opens no menu";
    EXPECT_GT(spectrum->Range().Min, before.Min);
    EXPECT_NEAR(spectrum->Range().Width(), before.Width(), 1e-6) << "panning keeps the width";

    MouseEvent(spectrum, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    MouseEvent(spectrum, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(popup.count(), 1) << "a left click opens no menu";
}

TEST_F(ChartsPanelTest, CursorReadoutsInTheStatusBar) {
    ChartsPanel panel(0, *controller);
    LoadMeas(panel);
    SpectrumChart* spectrum = panel.SpectrumChartWidget();
    spectrum->resize(600, 300);
    spectrum->replot();
    const QPoint at(static_cast<int>(spectrum->xAxis->coordToPixel(100.0)),
                    spectrum->axisRect()->rect().center().y());
    MouseEvent(spectrum, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
    const SeriesPoints& lines = spectrum->Series().Lines;
    const auto point = NearestSpectrumPoint(lines, spectrum->xAxis->pixelToCoord(at.x()));
    ASSERT_TRUE(point);
    EXPECT_EQ(panel.Tables()->PanelText(0), Q("F=" + FormatNumber(lines.X[*point], "0.00") + "Hz"));
    EXPECT_TRUE(panel.Tables()->PanelText(1).startsWith("V="));
    EXPECT_EQ(panel.Tables()->PanelText(2), Q(GetTextVrms(controller->MeasTab(), *point)));
    EXPECT_TRUE(panel.Tables()->PanelText(3).startsWith("Sam="));
    MouseEvent(spectrum, QEvent::MouseMove, QPoint(1, 1), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(panel.Tables()->PanelText(0), "") << "outside the plotting area";
}

TEST_F(ChartsPanelTest, BandStripKeepsTheGapAndLimitsTheSpectrum) {
    ChartsPanel panel(0, *controller);
    LoadMeas(panel);
    ASSERT_EQ(controller->MeasTab().RangeGap, 2);
    EXPECT_EQ(panel.RangeLabel()->text(), "10...1000");
    panel.TrackBarMax()->setValue(600);
    panel.TrackBarMin()->setValue(599);
    EXPECT_EQ(panel.TrackBarMax()->value(), 601) << "pushed to Min + RangeGap";
    EXPECT_EQ(panel.RangeLabel()->text(), "599...601");
    EXPECT_TRUE(panel.RangeBox()->isChecked());
    // The 100 Hz line of channel 2 lies outside 599 … 601 Hz now.
    EXPECT_EQ(panel.SpectrumChartWidget()->Bars()->data()->at(80)->value, 0.0);
    panel.TrackBarMin()->setValue(50);
    panel.TrackBarMax()->setValue(150);
    EXPECT_GT(panel.SpectrumChartWidget()->Bars()->data()->at(80)->value, 0.5);
    panel.RangeBox()->click(); // unticked: the full band again
    EXPECT_FALSE(panel.Range().Enabled);
    EXPECT_GT(controller->MeasTab().SpectrV[1][300], 0.0f);
}

TEST_F(ChartsPanelTest, PointMarkersPersist) {
    ChartsPanel panel(0, *controller);
    SettingsFile settings;
    panel.SetSettings(&settings);
    panel.ActionOf(ChartsPanel::kPoints)->trigger();
    EXPECT_TRUE(panel.SignalChartWidget()->PointMarkers());
    EXPECT_EQ(panel.SignalChartWidget()->Graph(1)->scatterStyle().shape(),
              QCPScatterStyle::ssSquare);
    EXPECT_EQ(settings.ReadInteger("FormMain", "PointsMeas", -1), 1);
    panel.ActionOf(ChartsPanel::kPoints)->trigger();
    EXPECT_FALSE(panel.SignalChartWidget()->PointMarkers());
    EXPECT_EQ(settings.ReadInteger("FormMain", "PointsMeas", -1), 0);
}

TEST_F(ChartsPanelTest, ClearedResultEmptiesChartsAndTables) {
    ChartsPanel panel(0, *controller);
    LoadMeas(panel);
    emit controller->resultCleared(0);
    EXPECT_EQ(panel.SpectrumChartWidget()->Bars()->data()->size(), 0);
    EXPECT_EQ(panel.SignalChartWidget()->Graph(2)->data()->size(), 0);
    EXPECT_FALSE(GridHasData(*panel.Tables()->SpectrTable()));
    panel.ActionOf(ChartsPanel::kCopyDataSpectr)->trigger();
    EXPECT_TRUE(status.lines.empty()) << "nothing to copy";
}

TEST_F(ChartsPanelTest, DecrTablesAndCharts) {
    ChartsPanel panel(1, *controller);
    LoadDecr();
    const TTabDecrParam& tab = controller->DecrTab();
    const QTableWidget* spectr = panel.Tables()->SpectrTable();
    const QTableWidget* info = panel.Tables()->InfoTable();
    ASSERT_EQ(spectr->rowCount(), 1000);
    EXPECT_EQ(Cell(spectr, 150, 0), "1.50");
    EXPECT_EQ(Cell(spectr, 150, 1), Q(FormatNumber(tab.SpectrP[0][149], "0.0000")));
    EXPECT_EQ(Cell(info, 2, 0), "Decr");
    EXPECT_EQ(Cell(info, 1, 1), Q(FormatNumber(tab.PeakFreq[0], "0.000")));
    EXPECT_NEAR(tab.PeakFreq[0], 1.5f, 0.02f);
    EXPECT_EQ(Cell(info, 2, 1),
              Q(FormatNumber(tab.Decrement[0], ValueFormat(6, tab.Decrement[0]))));
    EXPECT_EQ(Cell(info, 3, 1), Q(FormatNumber(tab.Period[0], "0.0000")));

    EXPECT_EQ(panel.SignalChartWidget()->LeftTitle(), "Seismic signal");
    EXPECT_EQ(panel.SpectrumChartWidget()->LeftTitle(), "Power");
    EXPECT_EQ(panel.SpectrumChartWidget()->Bars()->data()->size(), 1001);
    EXPECT_NEAR(panel.SpectrumChartWidget()->FullExtent(), 10.0, 1e-4);
    EXPECT_NEAR(panel.SignalChartWidget()->FullExtent(), 100.0, 1e-9);
    SetLanguageFlag(kLangRussian);
    panel.Retranslate();
    EXPECT_EQ(panel.SpectrumChartWidget()->LeftTitle(), "Мощность");
    EXPECT_EQ(Cell(info, 3, 0), "T, сек");
}

// The synthesis windows open on the spectrum on the screen.
std::vector<TfrmSignalSyntesis*> SynthesisWindows() {
    std::vector<TfrmSignalSyntesis*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* s = qobject_cast<TfrmSignalSyntesis*>(w)) out.push_back(s);
    return out;
}

double LargestValue(const TfrmSignalSyntesis& w) {
    double largest = 0.0;
    for (const QCPGraphData& p : *w.Chart1()->Series1()->data())
        largest = std::max(largest, std::abs(p.value));
    return largest;
}

TEST_F(ChartsPanelTest, SynthesisOfTheShownSpectrum) {
    ChartsPanel meas(0, *controller);
    meas.ActionOf(ChartsPanel::kSynthesis)->trigger();
    EXPECT_TRUE(SynthesisWindows().empty()) << "an empty spectrum opens nothing";

    LoadMeas(meas, 2, kAcceleration, 1); // 100 Hz of 2 m/s2, shown as velocity
    meas.ActionOf(ChartsPanel::kSynthesis)->trigger();
    ASSERT_EQ(SynthesisWindows().size(), 1u);
    TfrmSignalSyntesis* velocity = SynthesisWindows()[0];
    EXPECT_EQ(velocity->windowTitle(), "01.05.23, 14:03:09. Object: Bridge");
    EXPECT_EQ(velocity->Chart1()->LeftTitle(), "Vibration velocity, mm/s");
    QCPGraph* series = velocity->Chart1()->Series1();
    ASSERT_EQ(series->data()->size(), 2049);
    EXPECT_NEAR(series->data()->at(2048)->key, 0.8, 1e-4);
    EXPECT_EQ(series->data()->at(0)->value, 0.0) << "every sine starts at phase 0";

    meas.UnitItemChanged(0); // the same spectrum as acceleration
    meas.ActionOf(ChartsPanel::kSynthesis)->trigger();
    ASSERT_EQ(SynthesisWindows().size(), 2u) << "several windows at once";
    TfrmSignalSyntesis* acceleration =
        SynthesisWindows()[0] == velocity ? SynthesisWindows()[1] : SynthesisWindows()[0];
    EXPECT_EQ(acceleration->Chart1()->LeftTitle(), "Vibration acceleration, m/s2");
    // A = V * 2 pi f / 1000 at 100 Hz.
    EXPECT_NEAR(LargestValue(*acceleration) / LargestValue(*velocity), 0.6283, 0.01);

    ChartsPanel decr(1, *controller);
    LoadDecr();
    decr.ActionOf(ChartsPanel::kSynthesis)->trigger();
    ASSERT_EQ(SynthesisWindows().size(), 3u);
    TfrmSignalSyntesis* power = nullptr;
    for (TfrmSignalSyntesis* w : SynthesisWindows())
        if (w != velocity && w != acceleration) power = w;
    ASSERT_NE(power, nullptr);
    EXPECT_EQ(power->Chart1()->LeftTitle(), "Power");
    ASSERT_EQ(power->Chart1()->Series1()->data()->size(), 2049);
    EXPECT_NEAR(power->Chart1()->Series1()->data()->at(2048)->key, 100.0, 0.01);
    EXPECT_TRUE(prompt.asked.empty());
    for (TfrmSignalSyntesis* w : SynthesisWindows())
        delete w;
}

TEST_F(ChartsPanelTest, PrintingDrawsTheTitledChartAndRestoresIt) {
    ChartsPanel panel(0, *controller);
    LoadMeas(panel);
    SpectrumChart* spectrum = panel.SpectrumChartWidget();
    spectrum->resize(400, 300);
    const int rows = spectrum->plotLayout()->rowCount();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("chart.pdf"));
    spectrum->RenderOnPrinter(printer, "Bridge, span 2");
    EXPECT_GT(QFileInfo(dir.filePath("chart.pdf")).size(), 1000);
    EXPECT_EQ(spectrum->plotLayout()->rowCount(), rows) << "the title is taken off again";
}

TEST_F(ChartsPanelTest, PlugsIntoTheMainWindowPanels) {
    TForm1 form;
    form.MenuFill();
    auto* panel = new ChartsPanel(0, *controller, &form);
    auto find = [&form](const char* name) { return form.findChild<QWidget*>(name); };
    panel->Place(find("PanelMeasLeftTop"), find("PanelMeasLeftBottom"),
                 find("PanelMeasRightBottom"));
    panel->UseActions([&form](const char* name) { return form.Action(name); });
    QWidget* spectrumPanel = find("PanelMeasLeftTop");
    QWidget* tablesPanel = find("PanelMeasRightBottom");
    ASSERT_NE(spectrumPanel, nullptr);
    ASSERT_NE(tablesPanel, nullptr);
    EXPECT_TRUE(spectrumPanel->isAncestorOf(panel->SpectrumChartWidget()));
    EXPECT_TRUE(tablesPanel->isAncestorOf(panel->Tables()->SpectrTable()));
    EXPECT_EQ(panel->ActionOf(ChartsPanel::kCopyDataSignal),
              form.Action("ACopyChartDataMeasSignal"));
    const QList<QAction*> menu = panel->SpectrumChartWidget()->PopupMenu()->actions();
    ASSERT_EQ(menu.size(), 4);
    EXPECT_EQ(menu[0]->text(), "Copy the graph (image)");
    EXPECT_EQ(menu[1]->text(), "Copy chart data");
    EXPECT_EQ(menu[2]->text(), "Printing a graph");
    EXPECT_EQ(menu[3]->text(), "Synthesis of a signal from a spectrum");
    EXPECT_EQ(panel->SignalChartWidget()->PopupMenu()->actions().at(3)->text(),
              "Show point counts");
    LoadMeas(*panel);
    form.Action("ACopyChartDataMeasSpectr")->trigger();
    EXPECT_TRUE(QApplication::clipboard()->text().startsWith("0.000\t0.000\r\n"));
}

TEST(ChartPrintMargins, PercentOfThePageBothWays) {
    const QSizeF page(297, 210);
    PrintSettings in;
    in.leftMargin = 10;
    in.topMargin = 5;
    in.rightMargin = 0;
    in.bottomMargin = 20;
    const QMarginsF mm = PrintMarginsMm(in, page);
    EXPECT_DOUBLE_EQ(mm.left(), 29.7);
    EXPECT_DOUBLE_EQ(mm.top(), 10.5);
    EXPECT_DOUBLE_EQ(mm.bottom(), 42.0);
    PrintSettings back;
    StorePrintMargins(mm, page, back);
    EXPECT_EQ(back.leftMargin, 10);
    EXPECT_EQ(back.topMargin, 5);
    EXPECT_EQ(back.rightMargin, 0);
    EXPECT_EQ(back.bottomMargin, 20);
    EXPECT_EQ(back.resolution, -100) << "the resolution is kept as it was";
    in.leftMargin = 300; // a broken setting leaves room to draw
    EXPECT_LT(PrintMarginsMm(in, page).left(), page.width() / 2);
}

} // namespace
} // namespace quorvel
