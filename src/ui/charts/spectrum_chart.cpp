/*
 * Shows one spectrum on shared axes in three ways: per-column bars for the lines, a one-bar series
 * at the peak, and a line graph through the same points. The last series is kept, so the value
 * axis and the copied text are built from it. Draw loads all three plottables and then reapplies
 * the current style. Changing the style only changes which plottables are visible, then refits the
 * value axis and asks for a replot; the data stays loaded.
 */
#include "ui/charts/spectrum_chart.h"

#include "ui/charts/channel_palette.h"
#include "ui/charts/spectrum_bars.h"

#include <QApplication>
#include <QClipboard>

namespace quorvel {

namespace {

// Example: with a 0.5 Hz step, each bar is 0.35 wide, leaving a 30 % gap between neighbouring
// lines.
constexpr double kBarShare = 0.7; // of the line spacing

QVector<double> ToVector(const std::vector<double>& v) {
    return QVector<double>(v.begin(), v.end());
}

} // namespace

SpectrumChart::SpectrumChart(QWidget* parent) : ChartBase(ChartType::Spectrum, parent) {
    // Drawn per pixel column, so that no line fades however many there are;
    // the peak bar comes last and stays on top.
    bars_ = new SpectrumBars(xAxis, yAxis);
    bars_->setName(QStringLiteral("Spectr"));
    bars_->setPen(Qt::NoPen);
    bars_->setBrush(ChannelPalette::Spectrum());
    peak_ = new SpectrumBars(xAxis, yAxis);
    peak_->setName(QStringLiteral("SpectrMax"));
    peak_->setPen(Qt::NoPen);
    peak_->setBrush(ChannelPalette::SpectrumPeak());
    line_ = addGraph();
    line_->setName(QStringLiteral("LineSpectr"));
    line_->setPen(QPen(ChannelPalette::Spectrum()));
    SetStyle(kSpectrHistogram);
}

void SpectrumChart::Draw(const SpectrumSeries& series, float freqStep) {
    series_ = series;
    const QVector<double> x = ToVector(series_.Lines.X);
    const QVector<double> y = ToVector(series_.Lines.Y);
    // A step of 0 or less falls back to a width of 0.7 key units.
    const double width = freqStep > 0 ? kBarShare * freqStep : kBarShare;
    bars_->setWidth(width);
    peak_->setWidth(width);
    bars_->setData(x, y, true);
    line_->setData(x, y, true);
    // The peak series holds the single point (PeakX, PeakY).
    peak_->setData(QVector<double>{series_.PeakX}, QVector<double>{series_.PeakY}, true);
    // Reapplying the style refits the value axis to the new peak and requests the replot.
    SetStyle(style_);
}

void SpectrumChart::ClearSeries() {
    series_ = {};
    bars_->data()->clear();
    peak_->data()->clear();
    line_->data()->clear();
    RequestReplot();
}

void SpectrumChart::SetStyle(int style) {
    // Values other than line or mixed fall back to histogram; 5, for example, becomes 0.
    style_ = (style == kSpectrLine || style == kSpectrMixed) ? style : kSpectrHistogram;
    const bool bars = style_ != kSpectrLine;
    const bool line = style_ != kSpectrHistogram;
    bars_->setVisible(bars);
    peak_->setVisible(bars);
    line_->setVisible(line);
    FitValueAxis();
    RequestReplot();
}

void SpectrumChart::FitValueAxis() {
    // The value axis always starts at 0 and reaches the highest line.
    const double top = series_.Lines.Size() ? series_.PeakY : 0.0;
    yAxis->setRange(0, top > 0 ? top * 1.03 : 1.0);
}

std::string SpectrumChart::DataText() const {
    return SpectrumDataText(series_.Lines);
}

bool SpectrumChart::CopyData() {
    const std::string text = DataText();
    // When there is no text, the clipboard is left untouched.
    if (text.empty()) return false;
    QApplication::clipboard()->setText(QString::fromStdString(text));
    return true;
}

} // namespace quorvel
