/*
 * Draws averaged spectra of up to four channels on one chart, one coloured graph per channel.
 * SetChannel keeps each channel's values and a single frequency step shared by all channels, then
 * rebuilds that graph. In logarithmic mode, values that are not positive are left out of the graph
 * but kept in the stored values. SetLogarithmic rebuilds every graph from the stored values and
 * refits the value axis. FitValueAxis scales to the visible lines unless SetFixedValueRange has
 * fixed it.
 */
#include "ui/analysis/welch_chart.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quorvel {

namespace {

// The registration chart's channel colours.
const QColor kChannelColours[4] = {QColor(68, 102, 163), QColor(243, 156, 53), QColor(241, 76, 20),
                                   QColor(78, 151, 168)};

} // namespace

WelchChart::WelchChart(QWidget* parent) : ChartBase(ChartType::Spectrum, parent) {
    for (int k = 0; k < 4; ++k) {
        graphs_[k] = addGraph();
        graphs_[k]->setName(QStringLiteral("Channel%1").arg(k + 1));
        graphs_[k]->setPen(QPen(kChannelColours[k], 1.5));
    }
}

void WelchChart::SetChannel(int channel, const std::vector<double>& values, double step) {
    // Channels outside 1..4 are ignored.
    if (channel < 1 || channel > 4) return;
    values_[channel - 1] = values;
    // One step serves every channel; the last call sets it.
    step_ = step;
    QVector<double> x, y;
    x.reserve(static_cast<int>(values.size()));
    y.reserve(static_cast<int>(values.size()));
    for (std::size_t k = 0; k < values.size(); ++k) {
        // A logarithmic axis cannot show zero or negative values, so those points are skipped.
        if (log_ && !(values[k] > 0.0)) continue;
        x.push_back(k * step);
        y.push_back(values[k]);
    }
    graphs_[channel - 1]->setData(x, y, true);
    // An empty channel is hidden, and FitValueAxis then skips it.
    graphs_[channel - 1]->setVisible(!values.empty());
}

void WelchChart::ClearAll() {
    for (int k = 1; k <= 4; ++k)
        SetChannel(k, {}, step_);
    RequestReplot();
}

void WelchChart::SetLogarithmic(bool on) {
    log_ = on;
    yAxis->setScaleType(on ? QCPAxis::stLogarithmic : QCPAxis::stLinear);
    if (on)
        yAxis->setTicker(QSharedPointer<QCPAxisTickerLog>(new QCPAxisTickerLog));
    else
        yAxis->setTicker(QSharedPointer<QCPAxisTicker>(new QCPAxisTicker));
    for (int k = 1; k <= 4; ++k) {
        // A copy, since SetChannel overwrites values_[k - 1] from the vector it is given.
        const std::vector<double> v = values_[k - 1];
        SetChannel(k, v, step_);
    }
    FitValueAxis();
    RequestReplot();
}

void WelchChart::SetFixedValueRange(double lo, double hi) {
    // From here on FitValueAxis keeps this range; nothing here clears the flag.
    fixed_ = true;
    fixedLo_ = lo;
    fixedHi_ = hi;
    yAxis->setRange(lo, hi);
}

double WelchChart::ValueAt(int channel, double x) const {
    if (channel < 1 || channel > 4 || !(step_ > 0.0))
        return std::numeric_limits<double>::quiet_NaN();
    const auto& v = values_[channel - 1];
    // The nearest line: e.g. step 0.5 and x = 1.3 give k = round(2.6) = 3.
    const long k = std::lround(x / step_);
    if (k < 0 || k >= static_cast<long>(v.size())) return std::numeric_limits<double>::quiet_NaN();
    return v[static_cast<std::size_t>(k)];
}

void WelchChart::FitValueAxis() {
    if (fixed_) {
        yAxis->setRange(fixedLo_, fixedHi_);
        return;
    }
    const QCPRange xr = xAxis->range();
    double hi = 0.0, lo = std::numeric_limits<double>::infinity();
    for (int k = 0; k < 4; ++k) {
        if (!graphs_[k]->visible() || !(step_ > 0.0)) continue;
        const auto& v = values_[k];
        // Line indices covering the visible frequency range, clamped to the channel's values.
        const long a = std::max(0L, static_cast<long>(std::floor(xr.lower / step_)));
        const long b = std::min(static_cast<long>(v.size()) - 1,
                                static_cast<long>(std::ceil(xr.upper / step_)));
        for (long i = a; i <= b; ++i) {
            hi = std::max(hi, v[i]);
            if (v[i] > 0.0) lo = std::min(lo, v[i]);
        }
    }
    // Without any positive value the axis gets a default range.
    if (!(hi > 0.0)) {
        yAxis->setRange(log_ ? 1e-12 : 0.0, 1.0);
        return;
    }
    if (log_)
        yAxis->setRange(std::max(lo, hi * 1e-10) / 2, hi * 2);
    else
        yAxis->setRange(0.0, hi * 1.05);
}

} // namespace quorvel
