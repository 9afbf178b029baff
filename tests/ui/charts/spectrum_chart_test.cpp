// What a spectrum chart shows on the screen, by its pixels: a peak among
// thousands of lines stays a full-height bar in full colour, the black peak
// bar stays visible, and lines wider than a pixel keep their gaps. The same
// chart draws the Meas and Decr spectra, the registration window's spectrum
// and so the source of a synthesis.

#include "ui/charts/channel_palette.h"
#include "ui/charts/spectrum_chart.h"

#include <QApplication>
#include <QImage>
#include <gtest/gtest.h>

#include <vector>

namespace quorvel {
namespace {

// A spectrum of `lines` lines at `step` Hz, zero but for the given lines.
SpectrumSeries Spectrum(int lines, double step, const std::vector<std::pair<int, double>>& peaks) {
    SpectrumSeries s;
    s.Lines.X.push_back(0.0);
    s.Lines.Y.push_back(0.0);
    float x = static_cast<float>(step);
    for (int i = 0; i < lines; ++i) {
        s.Lines.X.push_back(x);
        s.Lines.Y.push_back(0.0);
        x += static_cast<float>(step);
    }
    for (const auto& [line, value] : peaks) {
        s.Lines.Y[static_cast<std::size_t>(line) + 1] = value;
        if (value > s.PeakY) {
            s.PeakY = value;
            s.PeakX = s.Lines.X[static_cast<std::size_t>(line) + 1];
        }
    }
    return s;
}

struct Picture {
    QImage image;
    QRect plot;
};

// Draws the spectrum at full view on a chart of the given size and grabs it.
Picture Show(SpectrumChart& chart, const SpectrumSeries& s, double step, int lines,
             QSize size = {560, 340}) {
    chart.resize(size);
    chart.show();
    chart.Draw(s, static_cast<float>(step));
    chart.SetRange({0, lines * step});
    chart.replot(QCustomPlot::rpImmediateRefresh);
    QApplication::processEvents();
    return {chart.grab().toImage(), chart.axisRect()->rect()};
}

// The longest vertical run of `colour` in the plot's column x.
int RunInColumn(const Picture& p, int x, const QColor& colour) {
    int best = 0, run = 0;
    for (int y = p.plot.top(); y <= p.plot.bottom(); ++y) {
        run = p.image.pixelColor(x, y) == colour ? run + 1 : 0;
        best = std::max(best, run);
    }
    return best;
}

// Over the plot's columns near x (± 2 pixels), the longest run of colour.
int RunNear(const Picture& p, int x, const QColor& colour) {
    int best = 0;
    for (int c = x - 2; c <= x + 2; ++c)
        best = std::max(best, RunInColumn(p, c, colour));
    return best;
}

TEST(SpectrumChartPixels, OnePeakAmongTwelveThousandEightHundredLinesStaysVisible) {
    // 100 Hz band, 12 800 lines: 0.0078 Hz per line, some 25 lines per pixel.
    const int lines = 12800;
    const double step = 100.0 / lines;
    SpectrumChart chart;
    const SpectrumSeries s = Spectrum(lines, step, {{9500, 14.0}, {3000, 10.0}});
    const Picture p = Show(chart, s, step, lines);
    const int peakX = static_cast<int>(chart.xAxis->coordToPixel(s.PeakX) + 0.5);
    const int otherX = static_cast<int>(chart.xAxis->coordToPixel(s.Lines.X[3001]) + 0.5);
    const double full = chart.yAxis->coordToPixel(0) - chart.yAxis->coordToPixel(14.0);
    const double ten = chart.yAxis->coordToPixel(0) - chart.yAxis->coordToPixel(10.0);
    EXPECT_GE(RunNear(p, peakX, Qt::black), full - 2) << "the black peak bar at full height";
    EXPECT_GE(RunNear(p, otherX, ChannelPalette::Spectrum()), ten - 2)
        << "a 10 mm/s line among 12 800 drawn in full colour";
}

TEST(SpectrumChartPixels, EveryColumnShowsTheLargestLineFallingOnIt) {
    // 1 600 lines on some 500 columns: a small line beside a large one in the
    // same column must not hide it.
    const int lines = 1600;
    const double step = 100.0 / lines;
    SpectrumChart chart;
    const SpectrumSeries s = Spectrum(lines, step, {{801, 2.0}, {800, 12.0}, {1200, 17.0}});
    const Picture p = Show(chart, s, step, lines);
    const int x = static_cast<int>(chart.xAxis->coordToPixel(s.Lines.X[801]) + 0.5);
    const double twelve = chart.yAxis->coordToPixel(0) - chart.yAxis->coordToPixel(12.0);
    EXPECT_GE(RunNear(p, x, ChannelPalette::Spectrum()), twelve - 2);
    const int peakX = static_cast<int>(chart.xAxis->coordToPixel(s.PeakX) + 0.5);
    EXPECT_GT(RunNear(p, peakX, Qt::black), 0);
}

TEST(SpectrumChartPixels, LinesWiderThanAPixelKeepTheirWidthAndGaps) {
    // 50 lines on some 500 columns: each bar 0.7 of its ten-pixel line step.
    const int lines = 50;
    const double step = 2.0;
    SpectrumChart chart;
    const SpectrumSeries s = Spectrum(lines, step, {{20, 5.0}, {21, 5.0}, {30, 8.0}});
    const Picture p = Show(chart, s, step, lines);
    const int y = static_cast<int>(chart.yAxis->coordToPixel(2.5));
    const double a = chart.xAxis->coordToPixel(s.Lines.X[21]);
    const double b = chart.xAxis->coordToPixel(s.Lines.X[22]);
    int coloured = 0;
    for (int x = static_cast<int>(a) - 2; x <= static_cast<int>(b) + 2; ++x)
        coloured += p.image.pixelColor(x, y) == ChannelPalette::Spectrum() ? 1 : 0;
    const double barWidth = 0.7 * (b - a);
    EXPECT_NEAR(coloured, 2 * barWidth, 3) << "two bars of 0.7 of the step";
    EXPECT_NE(p.image.pixelColor(static_cast<int>((a + b) / 2 + 0.5), y),
              ChannelPalette::Spectrum())
        << "the gap between two neighbouring lines stays";
}

} // namespace
} // namespace quorvel

namespace quorvel {
namespace {

// A chart too low for its left title shows the unit, or the title's start
// with an ellipsis, never letters cut off at both ends; taller, it shows
// the whole title again. Print and copy ask for the whole title.
TEST(ChartLeftTitle, FitsTheHeightOfThePlot) {
    SpectrumChart chart;
    chart.show(); // a hidden widget gets its new size only when shown
    const QString title = QStringLiteral("Vibration velocity, mm/s");
    chart.SetLeftTitle(title);
    const auto shownAt = [&chart](int height) {
        chart.resize(500, height);
        chart.replot();
        return chart.yAxis->label();
    };
    EXPECT_EQ(shownAt(400), title);
    const QFontMetrics metrics(chart.yAxis->labelFont());
    const int full = metrics.horizontalAdvance(title);
    // Shorter than the title but tall enough for the unit.
    int low = 400;
    while (low > 40 && chart.axisRect()->height() >= full) {
        low -= 10;
        shownAt(low);
    }
    ASSERT_LT(chart.axisRect()->height(), full);
    if (chart.axisRect()->height() >= metrics.horizontalAdvance("mm/s")) {
        EXPECT_EQ(chart.yAxis->label(), "mm/s");
    }
    EXPECT_EQ(chart.LeftTitle(), title);
    EXPECT_EQ(shownAt(400), title);
    // A title without a unit is cut with an ellipsis.
    chart.SetLeftTitle(QStringLiteral("Normalized power of the vibration signal"));
    const QString cut = shownAt(low);
    EXPECT_TRUE(cut.endsWith(QChar(0x2026))) << cut.toStdString();
    EXPECT_LE(metrics.horizontalAdvance(cut), chart.axisRect()->height());
}

} // namespace
} // namespace quorvel
