/*
 * Draws a synthesised signal as one line graph on a ChartBase. It keeps its own float copy of the
 * time and value arrays, so the point count and the tab-separated text read the signal last drawn
 * rather than the graph.
 */
#include "ui/synthesis/synthesis_chart.h"

#include "dsp/number_format.h"
#include "ui/charts/channel_palette.h"

namespace quorvel {

namespace {

constexpr const char* kCrLf = "\r\n";

} // namespace

SynthesisChart::SynthesisChart(QWidget* parent) : ChartBase(ChartType::Signal, parent) {
    setObjectName(QStringLiteral("Chart1"));
    series_ = addGraph();
    series_->setName(QStringLiteral("Series1"));
    series_->setPen(QPen(ChannelPalette::Channel(1)));
    series_->setLineStyle(QCPGraph::lsLine);
    SetPointMarkers(false);
}

void SynthesisChart::Draw(const SynthesisSignal& signal) {
    time_ = signal.Time;
    value_ = signal.Value;
    QVector<double> x(time_.begin(), time_.end());
    QVector<double> y(value_.begin(), value_.end());
    series_->setData(x, y, true);
    // The last time sample is taken as the full span. An empty signal gives 0, and the axis then
    // falls back to 0..1 so its range is never zero wide.
    const double full = time_.empty() ? 0.0 : static_cast<double>(time_.back());
    SetFullExtent(full);
    xAxis->setRange(0, full > 0 ? full : 1.0);
    FitValueAxis();
    replot();
}

void SynthesisChart::SetPointMarkers(bool on) {
    points_ = on;
    QCPScatterStyle style(on ? QCPScatterStyle::ssSquare : QCPScatterStyle::ssNone, 1);
    style.setPen(Qt::NoPen);
    style.setBrush(ChannelPalette::Channel(1));
    series_->setScatterStyle(style);
    replot();
}

void SynthesisChart::FitValueAxis() {
    bool ok = false;
    const QCPRange r = series_->getValueRange(ok);
    if (!ok) return;
    // Pads 3% on each side: values from -2 to 2 (size 4) get a margin of 0.12, while a flat signal
    // gets 1 so its range is not empty.
    const double margin = r.size() > 0 ? r.size() * 0.03 : 1.0;
    yAxis->setRange(r.lower - margin, r.upper + margin);
}

std::string SynthesisChart::DataText() const {
    std::string text = BottomTitle().toStdString() + "\t" + LeftTitle().toStdString() + kCrLf;
    // Reserves about 16 characters per point for the two numbers, the tab and the line end.
    text.reserve(text.size() + time_.size() * 16);
    for (std::size_t k = 0; k < time_.size(); ++k) {
        text += FormatNumber(time_[k], "0.000");
        text += '\t';
        text += FormatNumber(value_[k], "0.00");
        text += kCrLf;
    }
    return text;
}

} // namespace quorvel
