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
#include "ui/charts/chart_page_margins.h"
#include "ui/charts/charts_panel.h"
#include "ui/charts/panel_label.h"
#include "ui/charts/readout_tables.h"
#include "ui/charts/readout_texts.h"
#include "ui/charts/spectr_status_bar.h"
#include "ui/synthesis/synthesis_window.h"
#include "ui/tables/grid_clipboard.h"
#include "ui/tables/grid_look.h"
#include "ui/tables/result_tables_controller.h"
#include "ui/window/main_window.h"

#include "qstring_printer.h"
#include "result_tables_fixture.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSlider>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <vector>

namespace quorvel {
namespace {

using testing::MakeResultHeader;
using testing::RecordingPrompt;
using testing::RecordingStatus;

// Turns the std::string results of FormatNumber and the text helpers into QString, so expectations
// compare QString with QString against table cells and labels.
QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// Each test gets a fresh ProjectStore and ResultTablesController. The global prompt and status
// sinks are swapped for recording ones, so tests can read what was asked or reported, and TearDown
// puts the previous sinks back.
class ChartsPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The expected texts below are English; tests that switch to Russian rely on this reset
        // and on the one in TearDown.
        SetLanguageFlag(Lang::English);
        // SetPrompt and SetStatus return the sinks they replace; both are kept so TearDown can
        // restore them and no global keeps pointing at this fixture's recorders after it is
        // destroyed.
        oldPrompt = SetPrompt(&prompt);
        oldStatus = SetStatus(&status);
        // The controller works on the fixture's own store with a fresh EventSet and three null
        // collaborators, so nothing outside this fixture sees its results.
        controller = std::make_unique<ResultTablesController>(store, EventSet::Create(), nullptr,
                                                              nullptr, nullptr);
    }
    void TearDown() override {
        SetPrompt(oldPrompt);
        SetStatus(oldStatus);
        // Restored here too, because several tests switch to Russian and end without switching
        // back.
        SetLanguageFlag(Lang::English);
    }

    // A Meas result of channels 2 and 4, channel `channel` selected (100 Hz and 200 Hz sines of the
    // given quantity) computed by the spectrum engine, then announced.
    void LoadMeas(ChartsPanel& panel, int channel = 2, std::uint8_t quantity = kAcceleration,
                  int unitItem = 1) {
        // Mask 0b1010 sets bits 1 and 3, which are channels 2 and 4; the spectrum table later
        // shows exactly these two channel columns.
        ResultHeader h = MakeResultHeader(ResultKind::Meas, 1, 1, 0b1010);
        h.Quantity = quantity;
        MeasTabState& tab = controller->MeasTab();
        // unitItem picks the shown quantity: 1 gives velocity in these tests, 2 gives voltage with
        // kVoltage, and kUnitItemS gives displacement.
        SetupMeasTab(tab, h, unitItem);
        controller->SetPressedChannel(ResultKind::Meas, channel);
        // k is the zero-based signal index, so k = 1 is channel 2 with 2·sin at 50·2 = 100 Hz, and
        // k = 3 is channel 4 with 4·sin at 200 Hz.
        for (int k : {1, 3})
            for (std::uint32_t i = 0; i < h.SampleCount; ++i)
                tab.Signal[k][i] = static_cast<float>(
                    (k + 1) * std::sin(2 * M_PI * 50.0 * (k + 1) * i / h.SampleRate));
        // The engine takes one-based channel numbers here while Signal is zero-based. Each call
        // must return 0, and panel.Range() passes the band strip's limits into the spectrum.
        for (int k : {2, 4})
            ASSERT_EQ(CalcSpectrMeas(tab, k, panel.Range()), 0);
        // Readouts are computed only after both channels' spectra are in the tab.
        ComputeMeasReadouts(tab);
        // Announcing the result is what makes the panel fill its charts and tables; every test
        // reads them right after this call returns.
        emit controller->currentResultChanged(ResultKind::Meas, true);
    }

    // A decrement result of channel 1: a damped 1.5 Hz oscillation at 20.48 Hz
    // (decaying by exp(-decay t): 0.05 gives a half-power width of 1.6 lines).
    void LoadDecr(double decay = 0.05) {
        // Mask 0b0001 means channel 1 alone, so the Decr tables have one value column.
        const ResultHeader h = MakeResultHeader(ResultKind::Decr, 1, 1, 0b0001);
        DecrTabState& tab = controller->DecrTab();
        SetupDecrTab(tab, h);
        for (std::uint32_t i = 0; i < h.SampleCount; ++i) {
            // The time of sample i comes from the tab's SamplePeriod, which SetupDecrTab derives
            // from the header.
            const double t = i * static_cast<double>(tab.SamplePeriod);
            tab.Signal[0][i] =
                static_cast<float>(std::exp(-decay * t) * std::sin(2 * M_PI * 1.5 * t));
        }
        // Channel 1 is passed one-based, as with CalcSpectrMeas.
        ASSERT_EQ(CalcSpectrDecr(tab, 1), 0);
        ComputeDecrReadouts(tab);
        emit controller->currentResultChanged(ResultKind::Decr, true);
    }

    // Cell rows follow the grid's numbering: row 0 is the title row and data start at row 1, which
    // is why the cell colour lambda below reads item row - 1.
    static QString Cell(const QTableWidget* t, int row, int column) {
        return GridCell(*t, row, column);
    }

    // sendEvent delivers the event synchronously, so the chart has handled the press, move or
    // release by the time this returns; the global position is mapped from the widget so hit tests
    // agree.
    void MouseEvent(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButton button,
                    Qt::MouseButtons buttons) {
        QMouseEvent e(type, QPointF(pos), QPointF(w->mapToGlobal(pos)), button, buttons,
                      Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }

    // A Meas panel in the main window's panels, its actions the window's.
    ChartsPanel* PlaceMeasPanel(MainWindow& form) {
        form.MenuFill();
        auto* panel = new ChartsPanel(ResultKind::Meas, *controller, &form);
        auto find = [&form](const char* name) { return form.findChild<QWidget*>(name); };
        panel->Place(find("PanelMeasLeftTop"), find("PanelMeasLeftBottom"),
                     find("PanelMeasRightBottom"));
        panel->UseActions(form.Actions().measCharts);
        return panel;
    }

    RecordingPrompt prompt;
    RecordingStatus status;
    UserPrompt* oldPrompt = nullptr;
    StatusSink* oldStatus = nullptr;
    ProjectStore store;
    std::unique_ptr<ResultTablesController> controller;
};

TEST_F(ChartsPanelTest, MeasTablesMatchTheEngine) {
    ChartsPanel panel(ResultKind::Meas, *controller);
    LoadMeas(panel);
    const MeasTabState& tab = controller->MeasTab();
    const QTableWidget* spectr = panel.Tables()->SpectrTable();
    const QTableWidget* info = panel.Tables()->InfoTable();

    // One frequency column plus one column per channel in the mask (2 and 4).
    ASSERT_EQ(spectr->columnCount(), 3) << "frequencies, channel 2, channel 4";
    EXPECT_EQ(Cell(spectr, 0, 0), "F, Hz");
    EXPECT_EQ(Cell(spectr, 0, 1), "2");
    EXPECT_EQ(Cell(spectr, 0, 2), "4");
    // 800 data rows for 800 spectrum lines; row r (one-based in Cell terms) shows line r - 1.
    ASSERT_EQ(spectr->rowCount(), 800);
    for (int r : {1, 80, 160, 800}) {
        // The frequency column shows r·FreqStep, so the first data row is one step above 0 Hz, not
        // 0 Hz itself.
        EXPECT_EQ(Cell(spectr, r, 0), Q(FormatNumber(r * tab.FreqStep, "0.00"))) << r;
        const float v2 = tab.SpectrV[1][r - 1];
        const float v4 = tab.SpectrV[3][r - 1];
        // ValueFormat chooses the number format from the value itself, so the cell text must match
        // exactly what the same helper gives for SpectrV.
        EXPECT_EQ(Cell(spectr, r, 1), Q(FormatNumber(v2, ValueFormat(4, v2)))) << r;
        EXPECT_EQ(Cell(spectr, r, 2), Q(FormatNumber(v4, ValueFormat(4, v4)))) << r;
    }
    EXPECT_EQ(Cell(info, 0, 0), "Parameter");
    EXPECT_EQ(Cell(info, 1, 0), "Fmax, Hz");
    EXPECT_EQ(Cell(info, 3, 0), "Srms, um");
    // Row 1 is Fmax and column 2 is channel 4; its peak lies near 200 Hz because channel 4 carries
    // the 200 Hz sine.
    EXPECT_EQ(Cell(info, 1, 2), Q(FormatNumber(tab.PeakFreq[3], "0.000")));
    EXPECT_NEAR(tab.PeakFreq[3], 200.0f, 1.0f);
    EXPECT_EQ(Cell(info, 2, 1), Q(FormatNumber(tab.Vrms[1], ValueFormat(4, tab.Vrms[1]))));
    EXPECT_EQ(Cell(info, 3, 2), Q(FormatNumber(tab.Sam[3], ValueFormat(4, tab.Sam[3]))));

    // The hint over the channel 4 column names channel 4 and its value.
    EXPECT_EQ(panel.Tables()->SpectrCellHint(160, 2),
              Q(MeasSpectrCellHint("4", Cell(spectr, 160, 0).toStdString(), kShowVelocity,
                                   tab.SpectrV[3][159])));
    // The info hint gathers every parameter of the column, one per line, under the channel name.
    EXPECT_EQ(panel.Tables()->InfoCellHint(1, 2), "Channel 4\nFmax, Hz: " + Cell(info, 1, 2) +
                                                      "\nVrms, mm/s: " + Cell(info, 2, 2) +
                                                      "\nSrms, um: " + Cell(info, 3, 2));
    // The title row has no hint.
    EXPECT_EQ(panel.Tables()->SpectrCellHint(0, 1), "");
}

TEST_F(ChartsPanelTest, VoltageShowsOnlyThePeakRow) {
    ChartsPanel panel(ResultKind::Meas, *controller);
    // kVoltage with unit item 2 switches the shown parameter to voltage; the info table then keeps
    // only its peak frequency row.
    LoadMeas(panel, 2, kVoltage, 2);
    EXPECT_EQ(controller->MeasTab().ShownParam, kShowVoltage);
    EXPECT_EQ(panel.Tables()->InfoTable()->rowCount(), 1) << "titles and peak frequency";
    EXPECT_EQ(panel.SpectrumChartWidget()->LeftTitle(), "Voltage, mV");
}

TEST_F(ChartsPanelTest, MeasChartsShowTheTabState) {
    ChartsPanel panel(ResultKind::Meas, *controller);
    LoadMeas(panel);
    const MeasTabState& tab = controller->MeasTab();
    SignalChart* signal = panel.SignalChartWidget();
    SpectrumChart* spectrum = panel.SpectrumChartWidget();

    // Graphs are indexed by one-based channel number; channel 1 is not in the mask, so its graph
    // has no points.
    EXPECT_EQ(signal->Graph(1)->data()->size(), 0);
    ASSERT_EQ(signal->Graph(2)->data()->size(), 2048);
    EXPECT_EQ(signal->Graph(2)->data()->at(5)->value, tab.Signal[1][5]);
    EXPECT_TRUE(signal->IsChannelShown(2));
    EXPECT_FALSE(signal->IsChannelShown(4));
    // The time axis spans 0 to the tab's Duration.
    EXPECT_DOUBLE_EQ(signal->Range().Min, 0.0);
    EXPECT_FLOAT_EQ(static_cast<float>(signal->Range().Max), tab.Duration);

    // The bar series starts with a (0, 0) point, so bar i shows line i - 1: bar 80 holds
    // SpectrV[1][79].
    ASSERT_EQ(spectrum->Bars()->data()->size(), 801) << "leading (0, 0) and 800 lines";
    EXPECT_EQ(spectrum->Bars()->data()->at(0)->value, 0.0);
    EXPECT_EQ(spectrum->Bars()->data()->at(80)->value, tab.SpectrV[1][79]);
    ASSERT_EQ(spectrum->PeakBar()->data()->size(), 1);
    // Only channel 2 is selected, so the single peak bar stands at channel 2's peak frequency.
    EXPECT_FLOAT_EQ(static_cast<float>(spectrum->PeakBar()->data()->at(0)->key), tab.PeakFreq[1]);
    EXPECT_EQ(spectrum->Range(), (AxisRange{0, 1000})) << "the full band after a selection";
    EXPECT_EQ(spectrum->yAxis->range().lower, 0.0);
    // After loading, the table's current row is the selected channel's PeakBin, so the peak line
    // is in view.
    EXPECT_EQ(panel.Tables()->SpectrTable()->currentRow(), tab.PeakBin[1]) << "peak row current";

    EXPECT_EQ(spectrum->LeftTitle(), "Vibration velocity, mm/s");
    EXPECT_EQ(spectrum->BottomTitle(), "Frequency, Hz");
    EXPECT_EQ(signal->BottomTitle(), "Time, sec");
    // Changing the language flag does not retitle anything by itself; Retranslate must be called.
    // The signal chart's left title follows the recorded quantity (acceleration), while the
    // spectrum follows the shown one (velocity).
    SetLanguageFlag(Lang::Russian);
    panel.Retranslate();
    EXPECT_EQ(spectrum->LeftTitle(), "Виброскорость, мм/с");
    EXPECT_EQ(spectrum->BottomTitle(), "Частота, Гц");
    EXPECT_EQ(signal->BottomTitle(), "Время, сек");
    EXPECT_EQ(signal->LeftTitle(), "Виброускорение, м/с2");
    EXPECT_EQ(panel.ChannelButton(0)->text(), "Все");
    // Info row labels keep their Latin parameter names; only the unit is translated.
    EXPECT_EQ(Cell(panel.Tables()->InfoTable(), 2, 0), "Vrms, мм/с");
}

TEST_F(ChartsPanelTest, AllChannelsAndUnitSelector) {
    ChartsPanel panel(ResultKind::Meas, *controller);
    LoadMeas(panel);
    MeasTabState& tab = controller->MeasTab();
    SpectrumChart* spectrum = panel.SpectrumChartWidget();

    // Button 0 is the All button: it sets SelectedChannel to 0 and shows every channel of the
    // mask.
    panel.ChannelButton(0)->click();
    EXPECT_EQ(tab.SelectedChannel, 0);
    EXPECT_TRUE(panel.SignalChartWidget()->IsChannelShown(2));
    EXPECT_TRUE(panel.SignalChartWidget()->IsChannelShown(4));
    // With all channels shown, each bar is the larger of the two channels' values at that line
    // (bar i against line i - 1).
    for (int i : {80, 160, 300})
        EXPECT_EQ(spectrum->Bars()->data()->at(i)->value,
                  std::max(tab.SpectrV[1][i - 1], tab.SpectrV[3][i - 1]))
            << i;
    // The peak bar then stands at the peak of MaxPeakChannel, the channel with the largest peak.
    EXPECT_FLOAT_EQ(static_cast<float>(spectrum->PeakBar()->data()->at(0)->key),
                    tab.PeakFreq[tab.MaxPeakChannel]);

    // Switching to displacement changes the tab's ShownParam, the chart title, the selector's
    // tooltip and the table values, which now come from SpectrS.
    panel.UnitItemChanged(kUnitItemS);
    EXPECT_EQ(tab.ShownParam, kShowDisplacement);
    EXPECT_EQ(spectrum->LeftTitle(), "Vibration displacement, um");
    EXPECT_EQ(panel.UnitSelector()->toolTip(), "Vibration displacement");
    const float s = tab.SpectrS[3][159];
    EXPECT_EQ(Cell(panel.Tables()->SpectrTable(), 160, 2), Q(FormatNumber(s, ValueFormat(4, s))));
}

TEST_F(ChartsPanelTest, SpectrumStyles) {
    ChartsPanel panel(ResultKind::Meas, *controller);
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
    // The line series carries the same 801 points as the bars, leading (0, 0) included.
    EXPECT_EQ(spectrum->Line()->data()->size(), 801);
}

TEST_F(ChartsPanelTest, CopyDataTextsAndStatus) {
    ChartsPanel panel(ResultKind::Meas, *controller);
    LoadMeas(panel);
    const MeasTabState& tab = controller->MeasTab();

    panel.ActionOf(ChartsPanel::kCopyDataSpectr)->trigger();
    // Rows end in CR LF, so splitting leaves one empty string after the last row: 801 points give
    // 802 parts.
    const QStringList lines = QApplication::clipboard()->text().split("\r\n");
    ASSERT_EQ(lines.size(), 802) << "801 lines and the empty rest after the last CR LF";
    EXPECT_EQ(lines[0], "0.000\t0.000");
    EXPECT_EQ(lines[1], "1.250\t" + Q(FormatNumber(tab.SpectrV[1][0], "0.000")));
    // Each copy reports to the status sink, which the fixture records.
    EXPECT_EQ(status.lines.back(), "Chart data copied to clipboard");

    // Choosing all channels makes the signal copy carry one column per channel after the time
    // column.
    panel.ChannelClicked(0);
    panel.ActionOf(ChartsPanel::kCopyDataSignal)->trigger();
    const QStringList signal = QApplication::clipboard()->text().split("\r\n");
    // One title row, 2048 sample rows and the empty tail after the last CR LF.
    ASSERT_EQ(signal.size(), 2048 + 2);
    EXPECT_EQ(signal[0], "Time\tChannel 2\tChannel 4");
    // Row 2 holds sample 1; its time 0.8 s / 2048 = 0.00039 s prints as 0.000 with three decimals.
    EXPECT_EQ(signal[2], "0.000\t" + Q(FormatNumber(tab.Signal[1][1], "0.00")) + "\t" +
                             Q(FormatNumber(tab.Signal[3][1], "0.00")));

    panel.ActionOf(ChartsPanel::kCopyImageSignal)->trigger();
    EXPECT_FALSE(QApplication::clipboard()->image().isNull());
    EXPECT_EQ(status.lines.back(), "Chart copied to clipboard");
}

TEST_F(ChartsPanelTest, NavigationAndDefaultScale) {
    ChartsPanel panel(ResultKind::Meas, *controller);
    LoadMeas(panel);
    SpectrumChart* spectrum = panel.SpectrumChartWidget();
    // Ctrl+Right cuts 5 % of the width off the right end: 0…1000 becomes 0…950.
    QTest::keyClick(spectrum, Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(spectrum->Range(), (AxisRange{0, 950})) << "Ctrl+Right zooms in";
    // Right without Ctrl scrolls by 5 % of the current width: 0.05 · 950 = 47.5.
    QTest::keyClick(spectrum, Qt::Key_Right);
    EXPECT_NEAR(spectrum->Range().Min, 47.5, 1e-9) << "Right scrolls";
    QTest::keyClick(spectrum, Qt::Key_Down);
    EXPECT_NEAR(spectrum->Range().Min, 47.5, 1e-9) << "Down without Ctrl does nothing";
    // Ctrl+Down returns to the full band.
    QTest::keyClick(spectrum, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(spectrum->Range(), (AxisRange{0, 1000})) << "default scale";

    // Up zooms onto the strongest peak with a tenth of the full width (100 of 1000 Hz), centred on
    // it.
    QTest::keyClick(spectrum, Qt::Key_Up);
    const float peak = controller->MeasTab().PeakFreq[controller->MeasTab().MaxPeakChannel];
    EXPECT_NEAR(spectrum->Range().Width(), 100.0, 1e-9) << "peak zoom shows a tenth";
    EXPECT_NEAR((spectrum->Range().Min + spectrum->Range().Max) / 2, peak, 1e-3);

    SignalChart* signal = panel.SignalChartWidget();
    const double full = signal->FullExtent();
    // The signal's full extent is the record's 0.8 s.
    EXPECT_DOUBLE_EQ(full, 0.8);
    // A delta of 120 is one wheel notch forward; with Ctrl it zooms the time axis by 5 %, so 0.8
    // becomes 0.76.
    QWheelEvent wheel(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(signal, &wheel);
    EXPECT_NEAR(signal->Range().Max, 0.76, 1e-6) << "Ctrl + wheel forward zooms in";
    signal->DefaultZoom(true);
    EXPECT_EQ(signal->Range(), (AxisRange{0, full}));
}

TEST_F(ChartsPanelTest, RightClickOpensTheMenuRightDragPans) {
    ChartsPanel panel(ResultKind::Meas, *controller);
    LoadMeas(panel);
    SpectrumChart* spectrum = panel.SpectrumChartWidget();
    // The chart needs a size and one replot before mouse positions fall inside its axis rectangle.
    spectrum->resize(400, 300);
    spectrum->replot();
    QSignalSpy popup(spectrum, &ChartBase::popupRequested);
    const QPoint at(200, 150);

    // A right press and release on the same spot, with no movement, opens the pop-up menu once.
    MouseEvent(spectrum, QEvent::MouseButtonPress, at, Qt::RightButton, Qt::RightButton);
    MouseEvent(spectrum, QEvent::MouseButtonRelease, at, Qt::RightButton, Qt::NoButton);
    EXPECT_EQ(popup.count(), 1);
    // Hidden so the open menu does not stay on screen for the rest of the test.
    spectrum->PopupMenu()->hide();
    ASSERT_EQ(spectrum->PopupMenu()->actions().size(), 4);
    EXPECT_EQ(spectrum->PopupMenu()->actions().at(3)->text(),
              "Synthesis of a signal from a spectrum");

    const AxisRange before = spectrum->Range();
    // Dragging 40 pixels to the left with the right button held pans towards higher frequencies
    // and must not count as a click.
    MouseEvent(spectrum, QEvent::MouseButtonPress, at, Qt::RightButton, Qt::RightButton);
    MouseEvent(spectrum, QEvent::MouseMove, at + QPoint(-40, 0), Qt::NoButton, Qt::RightButton);
    MouseEvent(spectrum, QEvent::MouseButtonRelease, at + QPoint(-40, 0), Qt::RightButton,
               Qt::NoButton);
    EXPECT_EQ(popup.count(), 1) << "a drag that panned opens no menu";
    EXPECT_GT(spectrum->Range().Min, before.Min);
    EXPECT_NEAR(spectrum->Range().Width(), before.Width(), 1e-6) << "panning keeps the width";

    // Only the right button opens the menu.
    MouseEvent(spectrum, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    MouseEvent(spectrum, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(popup.count(), 1) << "a left click opens no menu";
}

TEST_F(ChartsPanelTest, CursorReadoutsInTheStatusBar) {
    ChartsPanel panel(ResultKind::Meas, *controller);
    LoadMeas(panel);
    SpectrumChart* spectrum = panel.SpectrumChartWidget();
    spectrum->resize(600, 300);
    spectrum->replot();
    // Aim at the pixel of 100 Hz, halfway down the plotting area.
    const QPoint at(static_cast<int>(spectrum->xAxis->coordToPixel(100.0)),
                    spectrum->axisRect()->rect().center().y());
    MouseEvent(spectrum, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
    const SeriesPoints& lines = spectrum->Series().Lines;
    // The expected line is found from the pixel mapped back to a frequency, because the pixel
    // rounding can move the pointer off exactly 100 Hz.
    const auto point = NearestSpectrumPoint(lines, spectrum->xAxis->pixelToCoord(at.x()));
    ASSERT_TRUE(point);
    // Panel 0 shows the frequency and panel 2 the Vrms text of that line; panels 1 and 3 are
    // checked only by their prefixes.
    EXPECT_EQ(panel.Tables()->PanelText(0), Q("F=" + FormatNumber(lines.X[*point], "0.00") + "Hz"));
    EXPECT_TRUE(panel.Tables()->PanelText(1).startsWith("V="));
    EXPECT_EQ(panel.Tables()->PanelText(2), Q(GetTextVrms(controller->MeasTab(), *point)));
    EXPECT_TRUE(panel.Tables()->PanelText(3).startsWith("Sam="));
    // A point in the corner lies outside the plotting area and clears the readouts.
    MouseEvent(spectrum, QEvent::MouseMove, QPoint(1, 1), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(panel.Tables()->PanelText(0), "") << "outside the plotting area";
}

// Every text of a readout table fits its column, and the columns fill the
// client width less one pixel per grid line.
void ExpectWholeTexts(const QTableWidget* t, int rows) {
    // Rows 0 through rows are checked, capped at rowCount, which is the last row in Cell terms
    // since row 0 is the title. Each text plus kGridTextInset on both sides must fit its column.
    const QFontMetrics fm = t->fontMetrics();
    for (int c = 0; c < t->columnCount(); ++c) {
        for (int r = 0; r <= rows && r <= t->rowCount(); ++r) {
            const QString text = GridCell(*t, r, c);
            EXPECT_LE(fm.horizontalAdvance(text) + 2 * kGridTextInset, t->columnWidth(c))
                << t->objectName().toStdString() << " row " << r << " column " << c << " \""
                << text.toStdString() << "\"";
        }
    }
}

TEST_F(ChartsPanelTest, ReadoutTablesShowWholeNumbersAndTitlesAtAnyWidth) {
    ChartsPanel panel(ResultKind::Meas, *controller);
    QWidget* tables = panel.Tables()->TablesWidget();
    // Sized and shown before the result arrives, so the column widths are worked out for a live
    // widget.
    tables->resize(260, 500);
    tables->show();
    LoadMeas(panel);
    QApplication::processEvents();
    QTableWidget* spectr = panel.Tables()->SpectrTable();
    QTableWidget* info = panel.Tables()->InfoTable();
    ASSERT_EQ(spectr->columnCount(), 3);
    for (int width : {260, 420, 700}) {
        SCOPED_TRACE(width);
        tables->resize(width, 500); // as a splitter move does
        QApplication::processEvents();
        ExpectWholeTexts(spectr, 40);
        ExpectWholeTexts(info, 3);
        const int used = spectr->columnWidth(0) + spectr->columnWidth(1) + spectr->columnWidth(2);
        // Three columns leave three pixels of grid lines, so the columns fill the viewport less 3.
        EXPECT_EQ(used, spectr->viewport()->width() - 3);
        // The two channel columns share the rest equally, give or take a pixel of rounding.
        EXPECT_NEAR(spectr->columnWidth(1), spectr->columnWidth(2), 1);
        // The info table uses the spectrum table's widths, so its columns line up under it.
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(info->columnWidth(c), spectr->columnWidth(c)) << c;
    }
}

TEST_F(ChartsPanelTest, CursorReadoutsOfAKnownSineAreTheDocumentedTexts) {
    // A sine of 1 m/s2 at 100 Hz on channel 1, 2560 Hz, 800 lines,
    // rectangular window, channel 1 selected.
    ChartsPanel panel(ResultKind::Meas, *controller);
    ResultHeader h = MakeResultHeader(ResultKind::Meas, 1, 1, 0b0001);
    // Window 0 is the rectangular window named above, so a 100 Hz sine shows as one clean line.
    h.Window = 0;
    MeasTabState& tab = controller->MeasTab();
    SetupMeasTab(tab, h, 1);
    controller->SetPressedChannel(ResultKind::Meas, 1);
    for (std::uint32_t i = 0; i < h.SampleCount; ++i)
        tab.Signal[0][i] = static_cast<float>(std::sin(2 * M_PI * 100.0 * i / h.SampleRate));
    ASSERT_EQ(CalcSpectrMeas(tab, 1, panel.Range()), 0);
    ComputeMeasReadouts(tab);
    emit controller->currentResultChanged(ResultKind::Meas, true);

    SpectrumChart* spectrum = panel.SpectrumChartWidget();
    spectrum->resize(800, 300);
    // Over 800 pixels, 0…200 Hz leaves 4 pixels per hertz, so the pixel of 100 Hz lands on the 100
    // Hz line.
    spectrum->SetRange({0.0, 200.0});
    spectrum->replot();
    const QPoint at(static_cast<int>(spectrum->xAxis->coordToPixel(100.0)),
                    spectrum->axisRect()->rect().center().y());
    MouseEvent(spectrum, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(panel.Tables()->PanelText(0), "F=100.00Hz");
    // These agree with a 1 m/s2 sine at 100 Hz: velocity amplitude 1000 / (2π·100) = 1.592 mm/s,
    // whose rms is 1.125 mm/s, and displacement 10^6 / (2π·100)^2 = 2.533 um.
    EXPECT_EQ(panel.Tables()->PanelText(2), "Vrms=1.125mm/s");
    EXPECT_EQ(panel.Tables()->PanelText(3), "Sam=2.533um");
}

TEST_F(ChartsPanelTest, BandStripKeepsTheGapAndLimitsTheSpectrum) {
    ChartsPanel panel(ResultKind::Meas, *controller);
    LoadMeas(panel);
    // RangeGap is the smallest distance in hertz the strip keeps between its two ends.
    ASSERT_EQ(controller->MeasTab().RangeGap, 2);
    EXPECT_EQ(panel.RangeLabel()->text(), "10...1000");
    panel.TrackBarMax()->setValue(600);
    // A minimum of 599 against a maximum of 600 breaks the 2 Hz gap, so the maximum is pushed to
    // 599 + 2 = 601.
    panel.TrackBarMin()->setValue(599);
    EXPECT_EQ(panel.TrackBarMax()->value(), 601) << "pushed to Min + RangeGap";
    EXPECT_EQ(panel.RangeLabel()->text(), "599...601");
    // Moving a slider ticks the range box, so the spectrum is limited to the strip.
    EXPECT_TRUE(panel.RangeBox()->isChecked());
    // The 100 Hz line of channel 2 lies outside 599 … 601 Hz now.
    EXPECT_EQ(panel.SpectrumChartWidget()->Bars()->data()->at(80)->value, 0.0);
    // The minimum is lowered first; setting the maximum to 150 while the minimum is still 599
    // would make the gap rule move the ends.
    panel.TrackBarMin()->setValue(50);
    panel.TrackBarMax()->setValue(150);
    EXPECT_GT(panel.SpectrumChartWidget()->Bars()->data()->at(80)->value, 0.5);
    panel.RangeBox()->click(); // unticked: the full band again
    EXPECT_FALSE(panel.Range().Enabled);
    EXPECT_GT(controller->MeasTab().SpectrV[1][300], 0.0f);
}

TEST_F(ChartsPanelTest, PointMarkersPersist) {
    ChartsPanel panel(ResultKind::Meas, *controller);
    SettingsFile settings;
    // The panel writes the points setting through this SettingsFile.
    panel.SetSettings(&settings);
    panel.ActionOf(ChartsPanel::kPoints)->trigger();
    EXPECT_TRUE(panel.SignalChartWidget()->PointMarkers());
    EXPECT_EQ(panel.SignalChartWidget()->Graph(1)->scatterStyle().shape(),
              QCPScatterStyle::ssSquare);
    // The setting is stored as 1 or 0; the default of -1 shows whether anything was written at
    // all.
    EXPECT_EQ(settings.ReadInteger("FormMain", "PointsMeas", -1), 1);
    panel.ActionOf(ChartsPanel::kPoints)->trigger();
    EXPECT_FALSE(panel.SignalChartWidget()->PointMarkers());
    EXPECT_EQ(settings.ReadInteger("FormMain", "PointsMeas", -1), 0);
}

TEST_F(ChartsPanelTest, ClearedResultEmptiesChartsAndTables) {
    ChartsPanel panel(ResultKind::Meas, *controller);
    LoadMeas(panel);
    // Clearing empties both charts and the spectrum table.
    emit controller->resultCleared(ResultKind::Meas);
    EXPECT_EQ(panel.SpectrumChartWidget()->Bars()->data()->size(), 0);
    EXPECT_EQ(panel.SignalChartWidget()->Graph(2)->data()->size(), 0);
    EXPECT_FALSE(GridHasData(*panel.Tables()->SpectrTable()));
    panel.ActionOf(ChartsPanel::kCopyDataSpectr)->trigger();
    // With no data the copy action reports nothing to the status sink.
    EXPECT_TRUE(status.lines.empty()) << "nothing to copy";
}

// The column heads of a readout table as the user reads them.
QStringList Heads(const QTableWidget* t) {
    // A header item's text wins; without an item the model's header data is read.
    QStringList heads;
    for (int c = 0; c < t->columnCount(); ++c)
        heads << (t->horizontalHeaderItem(c)
                      ? t->horizontalHeaderItem(c)->text()
                      : t->model()->headerData(c, Qt::Horizontal).toString());
    return heads;
}

TEST_F(ChartsPanelTest, EmptyReadoutTablesNameTheFourChannels) {
    for (ResultKind kind : {ResultKind::Meas, ResultKind::Decr}) {
        ChartsPanel panel(kind, *controller);
        // As after a start without a result.
        EXPECT_EQ(Heads(panel.Tables()->SpectrTable()), (QStringList{"F, Hz", "1", "2", "3", "4"}))
            << KindName(kind);
        EXPECT_EQ(Heads(panel.Tables()->InfoTable()).mid(1), (QStringList{"1", "2", "3", "4"}))
            << KindName(kind);
    }
    ChartsPanel panel(ResultKind::Meas, *controller);
    LoadMeas(panel); // channels 2 and 4
    EXPECT_EQ(Heads(panel.Tables()->SpectrTable()), (QStringList{"F, Hz", "2", "4"}));
    emit controller->resultCleared(ResultKind::Meas);
    // Clearing brings the four columns back.
    EXPECT_EQ(Heads(panel.Tables()->SpectrTable()), (QStringList{"F, Hz", "1", "2", "3", "4"}));
    SetLanguageFlag(Lang::Russian);
    panel.Retranslate();
    // Retranslating changes only the frequency heading's unit.
    EXPECT_EQ(Heads(panel.Tables()->SpectrTable()),
              (QStringList{QString::fromUtf8("F, Гц"), "1", "2", "3", "4"}));
}

TEST_F(ChartsPanelTest, DecrTablesAndCharts) {
    ChartsPanel panel(ResultKind::Decr, *controller);
    LoadDecr();
    const DecrTabState& tab = controller->DecrTab();
    const QTableWidget* spectr = panel.Tables()->SpectrTable();
    const QTableWidget* info = panel.Tables()->InfoTable();
    // 1000 rows: row 150 is 1.50 Hz, so the lines are 0.01 Hz apart.
    ASSERT_EQ(spectr->rowCount(), 1000);
    EXPECT_EQ(Cell(spectr, 150, 0), "1.50");
    // Decr cells show the power spectrum SpectrP with four decimals.
    EXPECT_EQ(Cell(spectr, 150, 1), Q(FormatNumber(tab.SpectrP[0][149], "0.0000")));
    EXPECT_EQ(Cell(info, 2, 0), "Decr");
    EXPECT_EQ(Cell(info, 1, 1), Q(FormatNumber(tab.PeakFreq[0], "0.000")));
    EXPECT_NEAR(tab.PeakFreq[0], 1.5f, 0.02f);
    // The decrement is formatted by ValueFormat with 6, where the Meas values use 4.
    EXPECT_EQ(Cell(info, 2, 1),
              Q(FormatNumber(tab.Decrement[0], ValueFormat(6, tab.Decrement[0]))));
    EXPECT_EQ(Cell(info, 3, 1), Q(FormatNumber(tab.Period[0], "0.0000")));

    EXPECT_EQ(panel.SignalChartWidget()->LeftTitle(), "Seismic signal");
    EXPECT_EQ(panel.SpectrumChartWidget()->LeftTitle(), "Power");
    // 1000 lines plus the leading point.
    EXPECT_EQ(panel.SpectrumChartWidget()->Bars()->data()->size(), 1001);
    // 1000 lines · 0.01 Hz = 10 Hz of spectrum, and the signal spans 100 s.
    EXPECT_NEAR(panel.SpectrumChartWidget()->FullExtent(), 10.0, 1e-4);
    EXPECT_NEAR(panel.SignalChartWidget()->FullExtent(), 100.0, 1e-9);
    SetLanguageFlag(Lang::Russian);
    panel.Retranslate();
    EXPECT_EQ(panel.SpectrumChartWidget()->LeftTitle(), "Мощность");
    EXPECT_EQ(Cell(info, 3, 0), "T, сек");
}

// A decrement narrower than four lines is drawn on its own colour and its
// hint gives the width and the decay decrement; a wide one looks as ever.
TEST_F(ChartsPanelTest, UnresolvedDecrementIsMarkedWithWidthAndDecayDecrement) {
    ChartsPanel panel(ResultKind::Decr, *controller);
    panel.Tables()->TablesWidget()->resize(400, 300);
    panel.Tables()->TablesWidget()->show();
    const QTableWidget* info = panel.Tables()->InfoTable();
    // Events are processed so the table is painted, then one point a third of the cell height
    // below its centre is sampled. The item row is row - 1 because Cell rows count the title row.
    const auto cellColour = [&](int row, int column) {
        QApplication::processEvents();
        const QImage shot = info->viewport()->grab().toImage();
        const QRect r = info->visualItemRect(info->item(row - 1, column));
        return QColor(shot.pixel(r.center() + QPoint(0, r.height() / 3)));
    };
    // Run in both languages to check the hint's wording in each.
    for (Lang lang : {Lang::English, Lang::Russian}) {
        SetLanguageFlag(lang);
        // Each load replaces the tab's result, so the loop starts from the same state both times.
        LoadDecr(0.05);
        const DecrResolution* r = panel.Tables()->DecrColumnResolution(1);
        ASSERT_NE(r, nullptr);
        EXPECT_FALSE(r->Resolved);
        // The half-power width of exp(-0.05 t) is 0.05 / π Hz; divided by the 0.01 Hz line step
        // this gives about 1.6 lines, fewer than four.
        EXPECT_NEAR(r->HalfPowerWidthLines, 0.05 / (M_PI * 0.01), 1.0);
        ASSERT_TRUE(r->HasDecay());
        // The decay decrement should be close to decay / frequency = 0.05 / 1.5 ≈ 0.0333, within 3
        // %.
        EXPECT_NEAR(r->DecayDecrement, 0.05 / 1.5, 0.03 * 0.05 / 1.5);
        // Only the decrement cell (row 2) takes the unresolved colour; the Fmax cell (row 1) keeps
        // its own.
        EXPECT_EQ(cellColour(2, 1), ReadoutTables::UnresolvedColour());
        EXPECT_NE(cellColour(1, 1), ReadoutTables::UnresolvedColour());
        // The hint must carry the decrement in the "0.000 000" form and the width with one
        // decimal.
        const QString hint = panel.Tables()->InfoCellHint(2, 1);
        EXPECT_TRUE(
            hint.contains(QString::fromStdString(FormatNumber(r->DecayDecrement, "0.000 000"))))
            << hint.toStdString();
        EXPECT_TRUE(
            hint.contains(QString::fromStdString(FormatNumber(r->HalfPowerWidthLines, "0.0"))));
        EXPECT_TRUE(
            hint.contains(lang == Lang::Russian ? "Декремент по затуханию" : "Decay decrement"))
            << hint.toStdString();
    }
    SetLanguageFlag(Lang::English);
    // Ten times the decay gives 0.5 / (π·0.01) ≈ 16 lines, wide enough to count as resolved.
    LoadDecr(0.5); // 16 lines wide
    EXPECT_TRUE(panel.Tables()->DecrColumnResolution(1)->Resolved);
    EXPECT_NE(cellColour(2, 1), ReadoutTables::UnresolvedColour());
    EXPECT_FALSE(panel.Tables()->InfoCellHint(2, 1).contains("Decay decrement"));
}

// The synthesis windows open on the spectrum on the screen.
std::vector<SynthesisWindow*> SynthesisWindows() {
    // Synthesis windows are found among the application's top-level widgets. They stay open until
    // deleted, so each call also sees the earlier windows.
    std::vector<SynthesisWindow*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* s = qobject_cast<SynthesisWindow*>(w)) out.push_back(s);
    return out;
}

double LargestValue(const SynthesisWindow& w) {
    double largest = 0.0;
    // The largest absolute value of the first chart's first series.
    for (const QCPGraphData& p : *w.Chart1()->Series1()->data())
        largest = std::max(largest, std::abs(p.value));
    return largest;
}

TEST_F(ChartsPanelTest, SynthesisOfTheShownSpectrum) {
    ChartsPanel meas(ResultKind::Meas, *controller);
    // With no spectrum loaded, the action opens no window.
    meas.ActionOf(ChartsPanel::kSynthesis)->trigger();
    EXPECT_TRUE(SynthesisWindows().empty()) << "an empty spectrum opens nothing";

    LoadMeas(meas, 2, kAcceleration, 1); // 100 Hz of 2 m/s2, shown as velocity
    meas.ActionOf(ChartsPanel::kSynthesis)->trigger();
    ASSERT_EQ(SynthesisWindows().size(), 1u);
    SynthesisWindow* velocity = SynthesisWindows()[0];
    // The title carries the date, time and object of the header that MakeResultHeader builds.
    EXPECT_EQ(velocity->windowTitle(), "01.05.23, 14:03:09. Object: Bridge");
    EXPECT_EQ(velocity->Chart1()->LeftTitle(), "Vibration velocity, mm/s");
    QCPGraph* series = velocity->Chart1()->Series1();
    // 2049 points span 0 to the record's 0.8 s at both ends.
    ASSERT_EQ(series->data()->size(), 2049);
    EXPECT_NEAR(series->data()->at(2048)->key, 0.8, 1e-4);
    // Every component sine starts at phase 0, so the sum is 0 at time 0.
    EXPECT_EQ(series->data()->at(0)->value, 0.0) << "every sine starts at phase 0";

    meas.UnitItemChanged(0); // the same spectrum as acceleration
    meas.ActionOf(ChartsPanel::kSynthesis)->trigger();
    ASSERT_EQ(SynthesisWindows().size(), 2u) << "several windows at once";
    SynthesisWindow* acceleration =
        SynthesisWindows()[0] == velocity ? SynthesisWindows()[1] : SynthesisWindows()[0];
    EXPECT_EQ(acceleration->Chart1()->LeftTitle(), "Vibration acceleration, m/s2");
    // A = V * 2 pi f / 1000 at 100 Hz.
    EXPECT_NEAR(LargestValue(*acceleration) / LargestValue(*velocity), 0.6283, 0.01);

    ChartsPanel decr(ResultKind::Decr, *controller);
    LoadDecr();
    decr.ActionOf(ChartsPanel::kSynthesis)->trigger();
    ASSERT_EQ(SynthesisWindows().size(), 3u);
    SynthesisWindow* power = nullptr;
    for (SynthesisWindow* w : SynthesisWindows())
        if (w != velocity && w != acceleration) power = w;
    ASSERT_NE(power, nullptr);
    EXPECT_EQ(power->Chart1()->LeftTitle(), "Power");
    ASSERT_EQ(power->Chart1()->Series1()->data()->size(), 2049);
    // The Decr synthesis spans the 100 s record.
    EXPECT_NEAR(power->Chart1()->Series1()->data()->at(2048)->key, 100.0, 0.01);
    // No step asked the user anything.
    EXPECT_TRUE(prompt.asked.empty());
    // The windows have no owner here, so the test deletes them.
    for (SynthesisWindow* w : SynthesisWindows())
        delete w;
}

// The words of a PDF's first page as a reader finds them (pdftotext -bbox):
// text and box in points, and the page's height.
struct PdfWord {
    // Text as pdftotext writes it; the box runs from xMin, yMin to xMax, yMax in points, with y
    // growing downwards.
    QString text;
    QRectF box;
};
struct PdfPage {
    double height = 0;
    std::vector<PdfWord> words;
};
// If pdftotext does not finish within 30 s, the page comes back empty with height 0, so the
// callers' asserts fail rather than read a partial page.
PdfPage ReadPdfWords(const QString& pdf) {
    PdfPage page;
    QProcess run;
    run.start(QStringLiteral("pdftotext"), {"-bbox", "-f", "1", "-l", "1", pdf, "-"});
    if (!run.waitForFinished(30000)) return page;
    const QString html = QString::fromUtf8(run.readAllStandardOutput());
    const QRegularExpression pageTag(R"re(<page width="([\d.]+)" height="([\d.]+)")re");
    // Only the page's height is kept; the width capture is not used.
    if (const auto m = pageTag.match(html); m.hasMatch()) page.height = m.captured(2).toDouble();
    const QRegularExpression word(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
    // Word texts are taken as written between the tags, with no decoding of entities.
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        page.words.push_back(
            {m.captured(5), QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                   QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()))});
    }
    return page;
}

// Returns the first word with exactly this text, or null; the pointer is valid only while the page
// lives.
const PdfWord* FindWord(const PdfPage& page, const QString& text) {
    for (const PdfWord& w : page.words)
        if (w.text == text) return &w;
    return nullptr;
}

// Prints the spectrum chart of a loaded Meas result into PDFs in a temporary directory and reads
// back the words or pixels.
class ChartPrintTest : public ChartsPanelTest {
protected:
    // The spectrum chart of a loaded result printed into a PDF on A4 landscape.
    PdfPage Print(int resolution) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setPageOrientation(QPageLayout::Landscape);
        // The file name carries the negated resolution, so each resolution printed in one test
        // gets its own file.
        const QString file = dir.filePath(QStringLiteral("chart%1.pdf").arg(-resolution));
        printer.setOutputFileName(file);
        // The title is passed for the print only.
        panel->SpectrumChartWidget()->RenderOnPrinter(printer, "Bridge span", resolution);
        return ReadPdfWords(file);
    }
    void SetUp() override {
        ChartsPanelTest::SetUp();
        // Without a usable directory no PDF could be written.
        ASSERT_TRUE(dir.isValid());
        panel = std::make_unique<ChartsPanel>(ResultKind::Meas, *controller);
        LoadMeas(*panel);
        // A fixed screen size, so the printed layout starts from the same chart every time.
        panel->SpectrumChartWidget()->resize(800, 500);
    }
    QTemporaryDir dir;
    std::unique_ptr<ChartsPanel> panel;
};

TEST_F(ChartPrintTest, APrintedChartShowsItsTextsAtAReadableSize) {
    SpectrumChart* spectrum = panel->SpectrumChartWidget();
    // Kept so the test can check that printing leaves the chart's layout rows as they were.
    const int rows = spectrum->plotLayout()->rowCount();
    const PdfPage page = Print(-100);
    ASSERT_GT(page.height, 500) << "A4 landscape in points";
    // The title, the axis title and the tick numbers are all there.
    for (const char* text : {"Bridge", "span", "Frequency,", "Hz"})
        EXPECT_TRUE(FindWord(page, text)) << text;
    // At least the four words above and some tick numbers.
    ASSERT_GE(page.words.size(), 8u);
    // As on the screen: each line of text is a small part of the page
    // (a tick number of a 9-point font is about 2 % of the page height,
    // never the 30 % of a chart scaled twice) and lies on the page.
    for (const PdfWord& w : page.words) {
        SCOPED_TRACE(w.text.toStdString());
        // The left axis title runs upwards: its height is its box's width.
        const double height = std::min(w.box.width(), w.box.height());
        EXPECT_LT(height, 0.05 * page.height);
        EXPECT_GT(height, 0.005 * page.height);
        EXPECT_GE(w.box.left(), 0);
        EXPECT_GE(w.box.top(), 0);
        EXPECT_LE(w.box.bottom(), page.height);
    }
    // The axis title stands below the tick numbers of the plot, near the
    // bottom of the page: the plot fills the page between them.
    const PdfWord* axis = FindWord(page, "Frequency,");
    ASSERT_TRUE(axis);
    // The axis title lies in the lowest fifth of the page.
    EXPECT_GT(axis->box.top(), 0.8 * page.height);
    EXPECT_EQ(spectrum->plotLayout()->rowCount(), rows) << "the title is taken off again";
}

TEST_F(ChartPrintTest, ThePrintResolutionScalesTextAgainstThePlot) {
    const PdfPage screenLike = Print(-100);
    const PdfPage half = Print(-50);
    const PdfWord* a = FindWord(screenLike, "Frequency,");
    const PdfWord* b = FindWord(half, "Frequency,");
    ASSERT_TRUE(a && b);
    // At -50 the text is drawn half as large against the plot as at -100.
    EXPECT_NEAR(b->box.height() / a->box.height(), 0.5, 0.1);
    // A value the preview never writes prints as -100.
    const PdfPage zero = Print(0);
    const PdfWord* c = FindWord(zero, "Frequency,");
    ASSERT_TRUE(c);
    // Within half a point of the -100 print.
    EXPECT_NEAR(c->box.height(), a->box.height(), 0.5);
}

// A printed chart keeps off the paper's edge where the printer cannot print:
// each side's margin is the stored one or the printer's minimum, whichever is
// larger (A4 landscape, 297 × 210 mm; stored margins in percent of the page).
TEST_F(ChartPrintTest, APrintedChartKeepsInsideTheMarginsAndThePrintableArea) {
    struct Case {
        const char* name;
        bool fullPage;
        QMarginsF minimumMm;
        QMargins settingsPercent; // left, top, right, bottom
        QMarginsF expectedMm;
    };
    const Case cases[] = {
        {"no stored margins: the printer's minimum",
         false,
         {12, 10, 8, 6},
         {0, 0, 0, 0},
         {12, 10, 8, 6}},
        {"one side above its minimum keeps it, the others take theirs",
         false,
         {12, 10, 8, 6},
         {0, 10, 0, 0},
         {12, 21, 8, 6}},
        {"stored margins above the minimum",
         false,
         {5, 5, 5, 5},
         {10, 10, 10, 10},
         {29.7, 21, 29.7, 21}},
        {"a printer set to the full page", true, {12, 10, 8, 6}, {0, 0, 0, 0}, {12, 10, 8, 6}},
    };
    // A4 landscape in millimetres, and the size of a PDF point in millimetres.
    constexpr double kPaperW = 297.0, kPaperH = 210.0;
    constexpr double kMmPerPoint = 25.4 / 72.0;
    constexpr double kDpi = 144.0;
    // At 144 dpi one pixel is about 0.18 mm.
    constexpr double kTolerance = 0.5; // mm: a pixel of the rendered page and some
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        ASSERT_TRUE(
            printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                              c.minimumMm, QPageLayout::Millimeter, c.minimumMm)));
        if (c.fullPage) printer.setFullPage(true);
        const QString file = dir.filePath(QStringLiteral("margins%1.pdf").arg(n++));
        printer.setOutputFileName(file);
        PrintSettings print;
        // Stored margins are percentages of the paper: 10 % gives 29.7 mm across and 21 mm down,
        // as the third case expects.
        print.leftMargin = c.settingsPercent.left();
        print.topMargin = c.settingsPercent.top();
        print.rightMargin = c.settingsPercent.right();
        print.bottomMargin = c.settingsPercent.bottom();
        // The margins must be set on the printer before the chart is rendered.
        SetChartPageMargins(printer, print);
        panel->SpectrumChartWidget()->RenderOnPrinter(printer, "Bridge span", -100);

        // The title's words stand below the top margin.
        const PdfPage words = ReadPdfWords(file);
        const PdfWord* title = FindWord(words, "Bridge");
        ASSERT_TRUE(title);
        EXPECT_GE(title->box.top() * kMmPerPoint, c.expectedMm.top() - kTolerance);
        EXPECT_GE(title->box.left() * kMmPerPoint, c.expectedMm.left() - kTolerance);

        // Everything drawn lies inside the margins, and the chart reaches
        // close to each of them (it fills the area it is given).
        QProcess render;
        // The PNG of each case gets its own name; pdftoppm adds the .pgm suffix.
        const QString image = dir.filePath(QStringLiteral("margins%1").arg(n));
        render.start(QStringLiteral("pdftoppm"),
                     {"-gray", "-r", QString::number(kDpi), "-singlefile", file, image});
        ASSERT_TRUE(render.waitForFinished(30000));
        const QImage page(image + ".pgm");
        ASSERT_FALSE(page.isNull());
        const double mmPerPixel = 25.4 / kDpi;
        EXPECT_NEAR(page.width() * mmPerPixel, kPaperW, 1.0);
        int left = page.width(), top = page.height(), right = -1, bottom = -1;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x)
                if (qGray(page.pixel(x, y)) < 200) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        ASSERT_GE(right, left) << "something is drawn";
        // right and bottom are the last drawn pixels, so + 1 gives the edge after them when
        // measuring the right and bottom margins.
        const QMarginsF drawnMm(left * mmPerPixel, top * mmPerPixel,
                                kPaperW - (right + 1) * mmPerPixel,
                                kPaperH - (bottom + 1) * mmPerPixel);
        EXPECT_GE(drawnMm.left(), c.expectedMm.left() - kTolerance);
        EXPECT_GE(drawnMm.top(), c.expectedMm.top() - kTolerance);
        EXPECT_GE(drawnMm.right(), c.expectedMm.right() - kTolerance);
        EXPECT_GE(drawnMm.bottom(), c.expectedMm.bottom() - kTolerance);
        // Each side stays within 8 mm of its margin, so the chart fills the area it is given.
        EXPECT_LT(drawnMm.left(), c.expectedMm.left() + 8);
        EXPECT_LT(drawnMm.top(), c.expectedMm.top() + 8);
        EXPECT_LT(drawnMm.right(), c.expectedMm.right() + 8);
        EXPECT_LT(drawnMm.bottom(), c.expectedMm.bottom() + 8);
        // Printed only to show the measured margins in the test log.
        std::printf("%s: drawn from the edges %.1f %.1f %.1f %.1f mm\n", c.name, drawnMm.left(),
                    drawnMm.top(), drawnMm.right(), drawnMm.bottom());
    }
}

TEST(ChartPrintResolution, LayoutDotsPerInch) {
    // A negative value is a percentage of the screen's 96 dpi: -100 gives 96 and -50 gives 96 /
    // 0.5 = 192.
    EXPECT_DOUBLE_EQ(PrintLayoutDpi(-100, 1200, 96), 96);
    EXPECT_DOUBLE_EQ(PrintLayoutDpi(-50, 1200, 96), 192);
    // -1 would give 9600, which is capped at the printer's 1200.
    EXPECT_DOUBLE_EQ(PrintLayoutDpi(-1, 1200, 96), 1200) << "never finer than the printer";
    EXPECT_DOUBLE_EQ(PrintLayoutDpi(-400, 1200, 96), 96) << "a percentage above 100 counts as 100";
    // 0 and positive values give the screen's 96.
    EXPECT_DOUBLE_EQ(PrintLayoutDpi(0, 600, 96), 96);
    EXPECT_DOUBLE_EQ(PrintLayoutDpi(150, 600, 96), 96);
}

TEST_F(ChartsPanelTest, PlugsIntoTheMainWindowPanels) {
    MainWindow form;
    ChartsPanel* panel = PlaceMeasPanel(form);
    auto find = [&form](const char* name) { return form.findChild<QWidget*>(name); };
    QWidget* spectrumPanel = find("PanelMeasLeftTop");
    QWidget* tablesPanel = find("PanelMeasRightBottom");
    ASSERT_NE(spectrumPanel, nullptr);
    ASSERT_NE(tablesPanel, nullptr);
    // The spectrum chart sits in the left top panel and the tables in the right bottom panel.
    EXPECT_TRUE(spectrumPanel->isAncestorOf(panel->SpectrumChartWidget()));
    EXPECT_TRUE(tablesPanel->isAncestorOf(panel->Tables()->SpectrTable()));
    // The panel uses the window's own action object, not a copy.
    EXPECT_EQ(panel->ActionOf(ChartsPanel::kCopyDataSignal),
              form.Action("ACopyChartDataMeasSignal"));
    const QList<QAction*> menu = panel->SpectrumChartWidget()->PopupMenu()->actions();
    ASSERT_EQ(menu.size(), 4);
    EXPECT_EQ(menu[0]->text(), "Copy the graph (image)");
    EXPECT_EQ(menu[1]->text(), "Copy chart data");
    EXPECT_EQ(menu[2]->text(), "Printing a graph");
    EXPECT_EQ(menu[3]->text(), "Synthesis of a signal from a spectrum");
    // The signal chart's menu has its own fourth action.
    EXPECT_EQ(panel->SignalChartWidget()->PopupMenu()->actions().at(3)->text(),
              "Show point counts");
    LoadMeas(*panel);
    // The window's action copies the spectrum data, starting with the leading (0, 0) point.
    form.Actions().measCharts.copySpectrumData->trigger();
    EXPECT_TRUE(QApplication::clipboard()->text().startsWith("0.000\t0.000\r\n"));
}

// Counts, on the whole application, what one change of the window costs on
// screen: the window's screen updates, which of them painted each chart, and
// the layout requests that reached the tab widget (its relayout repaints
// every page).
struct ScreenUpdates : QObject {
    // Installed on the application, the filter sees every event of every widget. Each Paint is
    // stored under the number of window updates seen so far, so paints in the same update share a
    // number.
    QWidget* window = nullptr;
    QTabWidget* tabs = nullptr;
    int updates = 0;
    int tabLayouts = 0;
    std::map<const QObject*, std::vector<int>> paintedIn; // update numbers
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::UpdateRequest && o == window) ++updates;
        if (e->type() == QEvent::LayoutRequest && o == tabs) ++tabLayouts;
        if (e->type() == QEvent::Paint) paintedIn[o].push_back(updates);
        // Returning false lets every event go on to its widget.
        return false;
    }
};

// Several passes, because handling posted events can post more: layout requests lead to updates,
// which lead to paints.
void Settle() {
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

TEST_F(ChartsPanelTest, ASelectionIsOneScreenUpdateAndReadoutsDoNotRelayTheWindow) {
    MainWindow form;
    ChartsPanel* panel = PlaceMeasPanel(form);
    form.resize(1200, 800);
    // Page index 1 of the window's tab widget is made current so the Meas panels are on screen.
    form.PageControl()->setCurrentIndex(1);
    form.show();
    LoadMeas(*panel, 2);
    // Settled before the filter is installed, so the first layout and paints of the shown window
    // are not counted.
    for (int i = 0; i < 4; ++i)
        Settle(); // the first layout of the shown window climbs level by level

    ScreenUpdates seen;
    seen.window = &form;
    seen.tabs = form.PageControl();
    qApp->installEventFilter(&seen);
    // Selecting channel 4 changes both charts and the tables at once.
    LoadMeas(*panel, 4); // another channel: both charts and the tables change
    Settle();
    const auto signalPaints = seen.paintedIn[panel->SignalChartWidget()];
    const auto spectrumPaints = seen.paintedIn[panel->SpectrumChartWidget()];
    // Each chart paints exactly once for the change.
    ASSERT_EQ(signalPaints.size(), 1u) << "one picture of the signal chart";
    ASSERT_EQ(spectrumPaints.size(), 1u) << "one picture of the spectrum chart";
    EXPECT_EQ(signalPaints[0], spectrumPaints[0]) << "both charts in the same screen update";
    // The spectrum table's viewport paints first in that same update.
    EXPECT_EQ(seen.paintedIn[panel->Tables()->SpectrTable()->viewport()].front(), signalPaints[0])
        << "the tables in that update too";
    // A layout request reaching the tab widget would mean the whole window was laid out again.
    EXPECT_EQ(seen.tabLayouts, 0) << "new readouts and captions relaid the whole window out";
    EXPECT_EQ(panel->SignalChartWidget()->Graph(4)->visible(), true);

    // Cursor readouts change the status panels on every mouse move.
    SpectrumChart* spectrum = panel->SpectrumChartWidget();
    const QPoint at(static_cast<int>(spectrum->xAxis->coordToPixel(200.0)),
                    spectrum->axisRect()->rect().center().y());
    MouseEvent(spectrum, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
    Settle();
    // The test expects the line just below 200 Hz under this pixel, so the readout starts with
    // F=19.
    EXPECT_TRUE(panel->Tables()->PanelText(0).startsWith("F=19")) << "the readout of about 200 Hz";
    EXPECT_EQ(seen.tabLayouts, 0) << "a mouse move relaid the whole window out";
    qApp->removeEventFilter(&seen);
}

TEST_F(ChartsPanelTest, TheStatusBarShowsCaptionsUnderTheMouseAndEmptiesOnLeaving) {
    ChartsPanel panel(ResultKind::Meas, *controller);
    LoadMeas(panel, 2, kVelocity, 1);
    SpectrStatusBar* bar = panel.Tables()->StatusBar();
    bar->resize(800, 20);
    QApplication::processEvents();
    // Five pixels inside panel 3's left edge puts the mouse over panel 3.
    MouseEvent(bar, QEvent::MouseMove, QPoint(bar->Panel(3)->geometry().left() + 5, 5),
               Qt::NoButton, Qt::NoButton);
    // While the mouse is over the bar, the panels show their captions instead of readouts.
    EXPECT_EQ(panel.Tables()->PanelText(0), "Frequency, Hz");
    EXPECT_EQ(panel.Tables()->PanelText(3), "Sam ± 10 lines");
    // The tooltip is the hint of the panel under the mouse only.
    EXPECT_EQ(bar->toolTip(),
              QString::fromStdString(SpectrStatusHint(ResultKind::Meas, 3, Lang::English)))
        << "the hint of the panel under the mouse";
    // Leaving the bar clears the captions.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(bar, &leave);
    EXPECT_EQ(panel.Tables()->PanelText(0), "");
}

TEST_F(ChartsPanelTest, ADenseSignalIsDrawnPlainAZoomedOneSmooth) {
    ChartsPanel panel(ResultKind::Meas, *controller);
    LoadMeas(panel); // 2048 samples
    SignalChart* signal = panel.SignalChartWidget();
    signal->resize(700, 300);
    signal->replot();
    // About 600 pixels for 2048 samples is several samples per pixel, so the graph is drawn
    // without antialiasing.
    EXPECT_FALSE(signal->Graph(2)->antialiased()) << "2048 samples over some 600 pixels";
    // Sample 1's key is one sample step, so the range covers 100 samples.
    signal->SetRange({0.0, 100 * signal->Graph(2)->data()->at(1)->key});
    signal->replot();
    EXPECT_TRUE(signal->Graph(2)->antialiased()) << "100 samples over the same width";
}

// A chart changed while its tab is hidden shows the change when shown.
TEST_F(ChartsPanelTest, AChartChangedWhileHiddenShowsTheChangeWhenShown) {
    QWidget host;
    SignalChart chart(&host);
    host.resize(400, 200);
    chart.resize(400, 200);
    host.show();
    Settle();
    // Hidden before drawing, so Draw runs while the chart is not visible.
    host.hide();
    std::array<SeriesPoints, kChannelCount> series{};
    for (int i = 0; i < 200; ++i) {
        series[0].X.push_back(i * 0.01);
        series[0].Y.push_back(i % 2 ? 1.0 : -1.0);
    }
    chart.Draw(series, 2.0, 1);
    host.show();
    Settle();
    const QImage shown = chart.grab().toImage();
    int coloured = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            if (shown.pixelColor(x, y) == QColor(68, 102, 163)) ++coloured;
    EXPECT_GT(coloured, 200) << "the channel 1 line is drawn";
}

TEST(PanelLabel, ShowsItsTextOnOneLineWhateverTheText) {
    PanelLabel label;
    // The height comes from the empty label's size hint, which the test then expects never to
    // change.
    label.resize(200, label.sizeHint().height());
    const QSize hint = label.sizeHint();
    auto darkPixels = [&label] {
        const QImage image = label.grab().toImage();
        int dark = 0;
        // A 2-pixel border is skipped so only the label's inner area counts.
        for (int y = 2; y < image.height() - 2; ++y)
            for (int x = 2; x < image.width() - 2; ++x)
                if (image.pixelColor(x, y).lightness() < 100) ++dark;
        return dark;
    };
    EXPECT_EQ(darkPixels(), 0);
    label.setText("Vrms=1.125mm/s");
    EXPECT_EQ(label.text(), "Vrms=1.125mm/s");
    EXPECT_GT(darkPixels(), 20) << "the text is drawn";
    // The size hint is the same with or without text, so new readouts do not ask for a new layout.
    EXPECT_EQ(label.sizeHint(), hint) << "the layout does not depend on the text";
    EXPECT_GE(hint.height(), label.fontMetrics().height());
    label.clear();
    EXPECT_EQ(darkPixels(), 0);
}

TEST(ChartPrintMargins, PercentOfThePageBothWays) {
    const QSizeF page(297, 210);
    PrintSettings in;
    in.leftMargin = 10;
    in.topMargin = 5;
    in.rightMargin = 0;
    in.bottomMargin = 20;
    // Percent of the page: 10 % of 297 = 29.7 mm, 5 % of 210 = 10.5 mm, 20 % of 210 = 42 mm.
    const QMarginsF mm = PrintMarginsMm(in, page);
    EXPECT_DOUBLE_EQ(mm.left(), 29.7);
    EXPECT_DOUBLE_EQ(mm.top(), 10.5);
    EXPECT_DOUBLE_EQ(mm.bottom(), 42.0);
    PrintSettings back;
    // Storing the millimetres back gives the same whole percentages.
    StorePrintMargins(mm, page, back);
    EXPECT_EQ(back.leftMargin, 10);
    EXPECT_EQ(back.topMargin, 5);
    EXPECT_EQ(back.rightMargin, 0);
    EXPECT_EQ(back.bottomMargin, 20);
    // The margins leave the print resolution as it was given.
    PrintSettings kept;
    kept.resolution = -37;
    StorePrintMargins(mm, page, kept);
    EXPECT_EQ(kept.resolution, -37);
    in.leftMargin = 300; // a broken setting leaves room to draw
    // 300 % of the width would be more than the page; the left margin stays under half the width,
    // so some room is left to draw.
    EXPECT_LT(PrintMarginsMm(in, page).left(), page.width() / 2);
}

} // namespace
} // namespace quorvel
