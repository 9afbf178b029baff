/*
 * Builds one line graph per channel at construction and keeps a copy of each channel's series
 * beside its graph, so that the shown data can later be copied as text. Draw replaces every
 * series, sets the bottom axis and then shows the selected channel. Showing a channel refits the
 * value axis over the visible graphs only. Before each replot, the antialiasing of each visible
 * graph is chosen from how many of its samples fall in the visible x range.
 */
#include "ui/charts/signal_chart.h"

#include "ui/charts/channel_palette.h"

#include <QApplication>
#include <QClipboard>

namespace quorvel {

namespace {

// setData on a QCustomPlot graph takes QVector arguments, so each series is copied into one.
QVector<double> ToVector(const std::vector<double>& v) {
    return QVector<double>(v.begin(), v.end());
}

} // namespace

SignalChart::SignalChart(QWidget* parent) : ChartBase(ChartType::Signal, parent) {
    for (int k = 0; k < kChannelCount; ++k) {
        QCPGraph* g = addGraph();
        g->setName(QStringLiteral("Signal%1").arg(k + 1));
        g->setPen(QPen(ChannelPalette::Channel(k + 1)));
        g->setLineStyle(QCPGraph::lsLine);
        graphs_[k] = g;
    }
    // Tied to beforeReplot, so the choice follows every zoom or pan without callers having to ask
    // for it.
    connect(this, &QCustomPlot::beforeReplot, this, &SignalChart::ChooseAntialiasing);
    // Gives every graph the no-marker scatter style from the start, so the graphs agree with what
    // points_ reports.
    SetPointMarkers(false);
}

void SignalChart::Draw(const std::array<SeriesPoints, kChannelCount>& series, double duration,
                       int selectedChannel) {
    series_ = series;
    for (int k = 0; k < kChannelCount; ++k)
        graphs_[k]->setData(ToVector(series_[k].X), ToVector(series_[k].Y), true);
    SetFullExtent(duration);
    // A result without length keeps a usable axis.
    xAxis->setRange(0, duration > 0 ? duration : 1.0);
    ShowChannel(selectedChannel);
}

void SignalChart::ChooseAntialiasing() {
    const QCPRange range = xAxis->range();
    const int width = axisRect()->width();
    for (QCPGraph* g : graphs_) {
        if (!g->visible()) continue;
        const auto* data = g->data().data();
        // Example: with a plot 800 px wide, 300 visible samples gives 600 < 800, so the graph is
        // smoothed; 500 samples gives 1000, so it is drawn plain.
        const auto shown = data->findEnd(range.upper) - data->findBegin(range.lower);
        g->setAntialiased(2 * shown < width); // two pixels or more per sample
    }
}

void SignalChart::ClearSeries() {
    for (int k = 0; k < kChannelCount; ++k) {
        series_[k] = {};
        graphs_[k]->data()->clear();
    }
    RequestReplot();
}

void SignalChart::ShowChannel(int selectedChannel) {
    for (int k = 0; k < kChannelCount; ++k)
        graphs_[k]->setVisible(selectedChannel == 0 || selectedChannel == k + 1);
    FitValueAxis();
    RequestReplot();
}

bool SignalChart::IsChannelShown(int channel) const {
    // Numbers outside 1..4 return false instead of indexing out of the array.
    return channel >= 1 && channel <= kChannelCount && graphs_[channel - 1]->visible();
}

void SignalChart::SetPointMarkers(bool on) {
    points_ = on;
    for (int k = 0; k < kChannelCount; ++k) {
        // Size 1 makes one-pixel squares, filled in the channel colour and drawn without an
        // outline.
        QCPScatterStyle style(on ? QCPScatterStyle::ssSquare : QCPScatterStyle::ssNone, 1);
        style.setPen(Qt::NoPen);
        style.setBrush(ChannelPalette::Channel(k + 1));
        graphs_[k]->setScatterStyle(style);
    }
    RequestReplot();
}

void SignalChart::FitValueAxis() {
    bool found = false;
    QCPRange all;
    for (QCPGraph* g : graphs_) {
        // Hidden or empty graphs add nothing to the range, so "All" fits all four channels and a
        // single channel fits only itself.
        if (!g->visible() || g->data()->isEmpty()) continue;
        bool ok = false;
        const QCPRange r = g->getValueRange(ok);
        if (!ok) continue;
        if (!found)
            all = r;
        else
            all.expand(r);
        found = true;
    }
    // When no visible graph holds data, the axis keeps its previous range.
    if (!found) return;
    // Example: a range of -2 … 2 has size 4, so the margin is 0.12 and the axis becomes -2.12 …
    // 2.12. A flat signal (size 0) gets ±1 so that the axis is not zero-high.
    const double margin = all.size() > 0 ? all.size() * 0.03 : 1.0;
    yAxis->setRange(all.lower - margin, all.upper + margin);
}

std::string SignalChart::DataText() const {
    std::vector<ChannelSeriesRef> shown;
    for (int k = 0; k < kChannelCount; ++k)
        if (graphs_[k]->visible()) shown.push_back({k + 1, &series_[k]});
    return SignalDataText(shown);
}

bool SignalChart::CopyData() {
    const std::string text = DataText();
    if (text.empty()) return false;
    QApplication::clipboard()->setText(QString::fromStdString(text));
    return true;
}

} // namespace quorvel
