// Chart navigation, the points of the signal and spectrum charts, the chart
// data copied as text and the readout texts beside the spectrum charts.

#include "core/messages.h"
#include "core/user_prompt.h"
#include "dsp/number_format.h"
#include "dsp/spectrum_ops.h"
#include "dsp/text_format.h"
#include "ui/charts/chart_navigation.h"
#include "ui/charts/chart_series.h"
#include "ui/charts/readout_texts.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace quorvel {
namespace {

// ---- Navigation ------------------------------------------------------------

struct NavCase {
    // Names the case in failure messages.
    const char* what;
    ChartType type;
    AxisRange from;
    // The full extent of the axis, which bounds scrolling and zooming.
    double full;
    // The wheel step: 120 is one notch forward, and a negative value goes back.
    int delta;
    // True zooms and false scrolls.
    bool ctrl;
    AxisRange expected;
};

TEST(ChartNavigation, WheelScrollsAndZooms) {
    // Zooming moves the range by 5% of its width: {0, 1} zooms in to {0, 0.95}, and {0.5, 1}
    // widens to 0.525, which would pass the end, so the minimum moves to 0.475. A zoom stops on a
    // signal narrower than 1 ms (0.0009 wide) and on a spectrum narrower than a tenth of its
    // extent (99 < 1000 / 10). Scrolling also moves by 5% of the width, clamped to [0, full]:
    // {2.99, 3.99} only reaches {3, 4}.
    const NavCase cases[] = {
        {"zoom in moves the maximum", ChartType::Signal, {0, 1}, 1, 120, true, {0, 0.95}},
        {"zoom out past the end shifts the minimum",
         ChartType::Signal,
         {0.5, 1},
         1,
         -120,
         true,
         {0.475, 1}},
        {"zoom out of the full view stays at 0", ChartType::Signal, {0, 1}, 1, -120, true, {0, 1}},
        {"signal zoom stops below 1 ms",
         ChartType::Signal,
         {0.2, 0.2009},
         1,
         120,
         true,
         {0.2, 0.2009}},
        {"spectrum zoom stops below a tenth",
         ChartType::Spectrum,
         {0, 99},
         1000,
         120,
         true,
         {0, 99}},
        {"spectrum zoom above a tenth goes on",
         ChartType::Spectrum,
         {0, 200},
         1000,
         120,
         true,
         {0, 190}},
        {"spectrum ignores a zero delta", ChartType::Spectrum, {10, 20}, 100, 0, false, {10, 20}},
        {"scroll forward", ChartType::Signal, {0, 1}, 4, 120, false, {0.05, 1.05}},
        {"scroll forward stops at the end", ChartType::Signal, {2.99, 3.99}, 4, 120, false, {3, 4}},
        {"scroll back", ChartType::Signal, {1, 2}, 4, -120, false, {0.95, 1.95}},
        {"scroll back at the start snaps", ChartType::Signal, {0, 2}, 4, -120, false, {0, 2}},
        {"zero delta on a signal scrolls back",
         ChartType::Signal,
         {1, 2},
         4,
         0,
         false,
         {0.95, 1.95}},
    };
    // Each case is checked at both ends within 1e-9, and a failure names the case.
    for (const NavCase& c : cases) {
        const AxisRange r = WheelRange(c.type, c.from, c.full, c.delta, c.ctrl);
        EXPECT_NEAR(r.Min, c.expected.Min, 1e-9) << c.what;
        EXPECT_NEAR(r.Max, c.expected.Max, 1e-9) << c.what;
    }
}

TEST(ChartNavigation, KeysKeepInsideTheExtent) {
    // Home and End keep the width, which is 2 here, and put it at 0 or at the extent. Page Up and
    // Page Down move by one width, {3, 5} to {1, 3} or {5, 7}, and do not move a range already at
    // that edge.
    EXPECT_EQ(HomeRange({3, 5}), (AxisRange{0, 2}));
    EXPECT_EQ(EndRange({3, 5}, 10), (AxisRange{8, 10}));
    EXPECT_EQ(PageUpRange({0, 2}, 10), (AxisRange{0, 2})) << "Page Up at the start keeps 0";
    EXPECT_EQ(PageUpRange({3, 5}, 10), (AxisRange{1, 3}));
    EXPECT_EQ(PageDownRange({8, 10}, 10), (AxisRange{8, 10})) << "Page Down at the end";
    EXPECT_EQ(PageDownRange({3, 5}, 10), (AxisRange{5, 7}));
    EXPECT_EQ(DefaultRange(7.5), (AxisRange{0, 7.5}));
    // The peak zoom is a tenth of the extent centred on the peak, 500 ± 50. Near an edge it is
    // shifted to stay inside: 20 gives {0, 100}.
    EXPECT_EQ(PeakZoomRange(500, 1000), (AxisRange{450, 550}));
    EXPECT_EQ(PeakZoomRange(20, 1000), (AxisRange{0, 100})) << "kept at the start";
    EXPECT_EQ(PeakZoomRange(990, 1000), (AxisRange{900, 1000})) << "kept at the end";
}

TEST(ChartNavigation, SignalExtentFromHeader) {
    // For acceleration the extent is samples over rate: 2048 / 2560 = 0.8 s. A zero rate gives 0.
    // The seismic case does not follow count over rate, since 2048 / 256 would be 8 while 100 is
    // expected.
    EXPECT_DOUBLE_EQ(SignalExtent(2048, 2560, kAcceleration), 0.8);
    EXPECT_DOUBLE_EQ(SignalExtent(2048, 256, kSeismicSignal), 100.0);
    EXPECT_DOUBLE_EQ(SignalExtent(2048, 0, kAcceleration), 0.0);
}

// ---- Series ------------------------------------------------------------------

class ChartSeriesTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetLanguageFlag(Lang::English);
        meas->LineCount = 8;
        meas->FreqStep = 1.25f;
        meas->ChannelMask = 0b1010; // channels 2 and 4
        meas->ShownParam = kShowVelocity;
        for (int i = 0; i < 8; ++i) {
            meas->SpectrV[1][i] = static_cast<float>(i);     // rising
            meas->SpectrV[3][i] = static_cast<float>(8 - i); // falling
            // The acceleration spectrum is filled with 100 so that a series that read the wrong
            // quantity would show it.
            meas->SpectrA[1][i] = 100.0f;                    // another quantity
        }
        // PeakFreq holds one frequency per channel. MaxPeakChannel is a zero-based index into it:
        // 3 is channel 4.
        meas->PeakFreq = {0.0f, 10.0f, 0.0f, 1.3f};
        meas->MaxPeakChannel = 3;
    }
    void TearDown() override { SetLanguageFlag(Lang::English); }

    std::unique_ptr<MeasTabState> meas = std::make_unique<MeasTabState>();
};

TEST_F(ChartSeriesTest, OneChannelSpectrumWithLeadingZeroAndPeakBar) {
    // SelectedChannel is 1-based: 2 reads SpectrV[1].
    meas->SelectedChannel = 2;
    const SpectrumSeries s = MeasSpectrumSeries(*meas);
    // The 8 lines are preceded by a point at (0, 0). The X values are accumulated in float, so
    // they are compared in float.
    ASSERT_EQ(s.Lines.Size(), 9u);
    EXPECT_EQ(s.Lines.X[0], 0.0);
    EXPECT_EQ(s.Lines.Y[0], 0.0);
    float x = 0.0f;
    for (int i = 1; i <= 8; ++i) {
        x += 1.25f;
        EXPECT_FLOAT_EQ(static_cast<float>(s.Lines.X[i]), x);
        EXPECT_EQ(s.Lines.Y[i], meas->SpectrV[1][i - 1]) << "the shown quantity's spectrum";
    }
    // The bar stands at channel 2's peak frequency. Its height is that channel's largest line, 7.
    EXPECT_FLOAT_EQ(static_cast<float>(s.PeakX), 10.0f);
    EXPECT_EQ(s.PeakY, 7.0);
}

TEST_F(ChartSeriesTest, AllChannelsGiveTheEnvelopeAndTheStrongestPeak) {
    // Channel 0 means all channels: each line is the larger of the two, and the bar comes from
    // MaxPeakChannel, with its height at that channel's maximum, 8 - 0.
    meas->SelectedChannel = 0;
    const SpectrumSeries s = MeasSpectrumSeries(*meas);
    ASSERT_EQ(s.Lines.Size(), 9u);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(s.Lines.Y[i + 1], std::max(meas->SpectrV[1][i], meas->SpectrV[3][i])) << i;
    EXPECT_FLOAT_EQ(static_cast<float>(s.PeakX), 1.3f) << "peak of channel 4";
    EXPECT_EQ(s.PeakY, 8.0);
}

TEST_F(ChartSeriesTest, SignalSeriesOfPresentChannelsOnly) {
    meas->SampleCount = 5;
    meas->SamplePeriod = 0.1f;
    for (int i = 0; i < 5; ++i)
        meas->Signal[3][i] = static_cast<float>(i) * 2;
    const auto series = MeasSignalSeries(*meas);
    // Channels outside the mask give empty series, even though their buffers exist.
    EXPECT_EQ(series[0].Size(), 0u);
    EXPECT_EQ(series[2].Size(), 0u);
    ASSERT_EQ(series[3].Size(), 5u);
    float t = 0.0f;
    for (int i = 0; i < 5; ++i) {
        // Time is accumulated in float, i × 0.1.
        EXPECT_FLOAT_EQ(static_cast<float>(series[3].X[i]), t);
        EXPECT_EQ(series[3].Y[i], i * 2.0);
        t += 0.1f;
    }
}

TEST_F(ChartSeriesTest, SignalSeriesNeverReadPastTheBuffers) {
    // A sample count beyond the buffer is clipped to kTabBufferSize points.
    meas->SampleCount = 100000;
    meas->SamplePeriod = 0.001f;
    const auto series = MeasSignalSeries(*meas);
    EXPECT_EQ(series[1].Size(), static_cast<std::size_t>(kTabBufferSize));
}

TEST(ChartSeriesTitles, AxisTitlesInBothLanguages) {
    SetLanguageFlag(Lang::English);
    EXPECT_EQ(MeasSpectrumAxisTitle(kShowDisplacement), "Vibration displacement, um");
    EXPECT_EQ(MeasSpectrumAxisTitle(kShowVelocity), "Vibration velocity, mm/s");
    EXPECT_EQ(MeasSpectrumAxisTitle(kShowVoltage), "Voltage, mV");
    EXPECT_EQ(MeasSpectrumAxisTitle(kShowAcceleration), "Vibration acceleration, m/s2");
    EXPECT_EQ(DecrSpectrumAxisTitle(), "Power");
    SetLanguageFlag(Lang::Russian);
    EXPECT_EQ(MeasSpectrumAxisTitle(kShowVelocity), "Виброскорость, мм/с");
    EXPECT_EQ(DecrSignalAxisTitle(), "Сейсмосигнал");
    SetLanguageFlag(Lang::English);
}

// ---- Copy texts --------------------------------------------------------------

TEST(ChartDataText, SignalHeaderAndTabSeparatedRows) {
    SetLanguageFlag(Lang::English);
    SeriesPoints one{{0.0, 0.0005, 0.001}, {1.234, -2.5, 3.0}};
    SeriesPoints three{{0.0, 0.0005, 0.001}, {10.0, 20.004, -0.006}};
    // Columns are tab-separated and rows end in CRLF. The header is Time, then the channels in the
    // given order. Time has three decimals, so 0.0005 becomes 0.001, and values have two, so
    // -0.006 becomes -0.01.
    const std::string text = SignalDataText({{1, &one}, {3, &three}});
    EXPECT_EQ(text, "Time\tChannel 1\tChannel 3\r\n"
                    "0.000\t1.23\t10.00\r\n"
                    "0.001\t-2.50\t20.00\r\n"
                    "0.001\t3.00\t-0.01\r\n");
    SetLanguageFlag(Lang::Russian);
    // Only the Russian header is compared, as a prefix of the text.
    EXPECT_EQ(SignalDataText({{2, &one}}).substr(0, std::string("Время\tКанал 2\r\n").size()),
              "Время\tКанал 2\r\n");
    SetLanguageFlag(Lang::English);
}

TEST(ChartDataText, NothingWithoutPointsAndShortestSeriesBounds) {
    SeriesPoints empty;
    // No series, or a series without points, gives an empty text without a header.
    EXPECT_EQ(SignalDataText({}), "");
    EXPECT_EQ(SignalDataText({{1, &empty}}), "");
    SeriesPoints longer{{0, 1, 2}, {1, 2, 3}};
    SeriesPoints shorter{{0, 1}, {4, 5}};
    // Rows stop at the shortest series: a header and 2 rows make 3 line ends.
    const std::string text = SignalDataText({{1, &longer}, {2, &shorter}});
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3) << "header and two rows";
}

TEST(ChartDataText, SpectrumLinesWithoutHeader) {
    SeriesPoints lines{{0.0, 1.25, 2.5}, {0.0, 0.12345, 7.0}};
    // Both columns have three decimals and there is no header: 0.12345 becomes 0.123.
    EXPECT_EQ(SpectrumDataText(lines), "0.000\t0.000\r\n1.250\t0.123\r\n2.500\t7.000\r\n");
    EXPECT_EQ(SpectrumDataText({}), "");
}

// ---- Readouts ------------------------------------------------------------------

class ReadoutTextTest : public ChartSeriesTest {};

TEST_F(ReadoutTextTest, PartialRmsSpansTheLinesAroundTheCursor) {
    EXPECT_EQ(PartialRmsSpan(1).First, 0);
    EXPECT_EQ(PartialRmsSpan(1).Count, 11);
    EXPECT_EQ(PartialRmsSpan(31).First, 20);
    EXPECT_EQ(PartialRmsSpan(31).Count, 21);
}

TEST_F(ReadoutTextTest, PartialRmsUsesTheSelectedChannel) {
    meas->LineCount = 100;
    for (int i = 0; i < 100; ++i) {
        meas->SpectrV[1][i] = 0.1f * static_cast<float>(i);
        meas->SpectrS[1][i] = 0.01f * static_cast<float>(100 - i);
    }
    meas->SelectedChannel = 2;
    // Vrms uses the velocity spectrum of channel 2 over the span at point 31.
    const float v = RmsFromSpectrum(meas->SpectrV[1].data() + 20, 21);
    EXPECT_EQ(GetTextVrms(*meas, 31), "Vrms=" + FormatNumber(v, ValueFormat(4, v)) + "mm/s");
    const float s = RmsFromSpectrum(meas->SpectrS[1].data(), 11) * 1.4142135f;
    EXPECT_EQ(GetTextSam(*meas, 1), "Sam=" + FormatNumber(s, ValueFormat(4, s)) + "um");
    // With all channels selected, both readouts are empty.
    meas->SelectedChannel = 0;
    EXPECT_EQ(GetTextVrms(*meas, 31), "");
    EXPECT_EQ(GetTextSam(*meas, 31), "");
}

class ShownMessages : public UserPrompt {
public:
    // Records each text and answers with the default, so no dialog waits.
    PromptAnswer Ask(const PromptRequest& request) override {
        texts.push_back(request.text);
        return request.defaultAnswer;
    }
    std::vector<std::string> texts;
};

TEST(ReadoutGuard, AnExceptionIsReportedUnderTheOperationsOwnName) {
    ShownMessages prompt;
    // SetPrompt returns the previous prompt, which is restored at the end.
    UserPrompt* old = SetPrompt(&prompt);
    // A throwing readout gives the fallback passed in, and one message is shown with the name
    // placed in "MainWindow::…()".
    const std::string text = RunReadout("GetTextVrms", std::string("failed"), []() -> std::string {
        throw std::runtime_error("broken spectrum");
    });
    EXPECT_EQ(text, "failed");
    ASSERT_EQ(prompt.texts.size(), 1u);
    EXPECT_EQ(prompt.texts[0], "exception in MainWindow::GetTextVrms()");
    // A readout that does not throw gives its own result and shows nothing.
    EXPECT_EQ(RunReadout("GetTextSam", std::string(), [] { return std::string("Sam=1um"); }),
              "Sam=1um");
    EXPECT_EQ(prompt.texts.size(), 1u) << "nothing reported without an exception";
    SetPrompt(old);
}

TEST_F(ReadoutTextTest, NearestPointOfTheCursor) {
    SeriesPoints lines{{0.0, 1.25, 2.5, 3.75}, {0, 1, 2, 3}};
    // The midpoint between 0 and 1.25 is 0.625, so 0.6 goes to point 0 and 0.7 to point 1. Values
    // past the last X or below 0 give none, and a single-point series gives none even at its own
    // X.
    EXPECT_EQ(NearestSpectrumPoint(lines, 0.6), 0);
    EXPECT_EQ(NearestSpectrumPoint(lines, 0.7), 1);
    EXPECT_EQ(NearestSpectrumPoint(lines, 3.75), 3);
    EXPECT_FALSE(NearestSpectrumPoint(lines, 3.8));
    EXPECT_FALSE(NearestSpectrumPoint(lines, -0.1));
    EXPECT_FALSE(NearestSpectrumPoint(SeriesPoints{{0.0}, {0.0}}, 0.0));
}

TEST_F(ReadoutTextTest, CursorPanelsByQuantity) {
    meas->SelectedChannel = 2;
    meas->FreqFormat = "0.00";
    SeriesPoints lines{{0.0, 1.25, 2.5}, {0.0, 2.0, 0.5}};
    // 1.3 is nearest to 1.25, which is point 1, so the value is 2.0 with three decimals in mm/s.
    // The RMS panels match the readouts at that point.
    StatusPanels p = MeasCursorPanels(*meas, lines, 1.3, true);
    EXPECT_EQ(p[0], "F=1.25Hz");
    EXPECT_EQ(p[1], "V=2.000mm/s");
    EXPECT_EQ(p[2], GetTextVrms(*meas, 1));
    EXPECT_EQ(p[3], GetTextSam(*meas, 1));
    meas->ShownParam = kShowVoltage;
    // For voltage the RMS panels are left unset (empty optionals) instead of cleared.
    p = MeasCursorPanels(*meas, lines, 2.5, true);
    EXPECT_EQ(p[1], "U=0.5000mV");
    EXPECT_FALSE(p[2]);
    EXPECT_FALSE(p[3]);
    // Outside the plot every panel is set to an empty string, which is not the same as leaving it
    // unset.
    p = MeasCursorPanels(*meas, lines, 2.5, false);
    for (const auto& panel : p)
        EXPECT_EQ(panel, std::string()) << "outside the plot every panel is cleared";

    auto decr = std::make_unique<DecrTabState>();
    decr->FreqFormat = "0.0";
    // 2.4 is nearest to 2.5. With the "0.0" format the frequency is "2.5Hz", and the power has
    // four decimals.
    p = DecrCursorPanels(*decr, lines, 2.4, true);
    EXPECT_EQ(p[0], "F=2.5Hz");
    EXPECT_EQ(p[1], "P=0.5000");
    EXPECT_FALSE(p[2]) << "left as they are inside the range";
}

TEST(ReadoutTexts, StatusCaptionsAndHintsInBothLanguages) {
    // Panel 2 of Meas is the partial-RMS caption. Decr has a caption only for panel 1, so panel 2
    // gives an empty string.
    EXPECT_EQ(SpectrStatusCaption(ResultKind::Meas, 2, Lang::English), "Vrms ± 10 lines");
    EXPECT_EQ(SpectrStatusCaption(ResultKind::Meas, 2, Lang::Russian), "Vскз ±10 линий");
    EXPECT_EQ(SpectrStatusCaption(ResultKind::Decr, 1, Lang::English), "Normalized amplitude");
    EXPECT_EQ(SpectrStatusCaption(ResultKind::Decr, 1, Lang::Russian), "Норм. амплитуда");
    EXPECT_EQ(SpectrStatusCaption(ResultKind::Decr, 2, Lang::English), "");
    EXPECT_EQ(SpectrStatusHint(ResultKind::Meas, 0, Lang::Russian),
              "Частота линии под курсором, Гц");
    EXPECT_EQ(SpectrStatusHint(ResultKind::Decr, 3, Lang::English), "");
    // The partial-RMS panel's hint says RMS in both languages.
    EXPECT_EQ(SpectrStatusHint(ResultKind::Meas, 2, Lang::English),
              "Vibration velocity RMS in the range of ±10 lines from the cursor");
    EXPECT_EQ(SpectrStatusHint(ResultKind::Meas, 2, Lang::Russian),
              "СКЗ виброскорости в диапазоне ±10 линий от курсора");
    // Of these three pairs, only true with voltage turns the RMS panels off.
    EXPECT_TRUE(MeasRmsPanelsApply(false, kShowVoltage));
    EXPECT_FALSE(MeasRmsPanelsApply(true, kShowVoltage));
    EXPECT_TRUE(MeasRmsPanelsApply(true, kShowAcceleration));
}

TEST(ReadoutTexts, TableHints) {
    SetLanguageFlag(Lang::English);
    // The hint derives RMS from the amplitude: 2.0 / √2 = 1.414.
    EXPECT_EQ(MeasSpectrCellHint("2", "12.50", kShowVelocity, 2.0f),
              "Channel 2\nF=12.50\nVam=2.000\nVrms=1.414");
    EXPECT_EQ(DecrSpectrCellHint("4", "1.50", "0.5000"), "Channel 4\nF=1.50\nP=0.5000");
    // The first title and value are both empty and give no line. Each other pair is joined as
    // "title: value".
    EXPECT_EQ(InfoCellHint("1", {"", "Fmax, Hz", "Decr"}, {"", "1.234", "0.056 700"}),
              "Channel 1\nFmax, Hz: 1.234\nDecr: 0.056 700");
    SetLanguageFlag(Lang::Russian);
    EXPECT_EQ(DecrSpectrCellHint("4", "1.50", "0.5000"), "Канал 4\nF=1.50\nP=0.5000");
    EXPECT_EQ(MeasInfoRowTitles()[2], "Vrms, мм/с");
    SetLanguageFlag(Lang::English);
    EXPECT_EQ(DecrInfoRowTitles()[3], "T, sec");
}

} // namespace
} // namespace quorvel
