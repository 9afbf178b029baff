/*
 * Draws the selected registration on the Reg tab as four RegSignalSeries, one per channel, which
 * all read the one RegSignalDataPtr handed to SetData. ShowChannel decides which series are
 * visible. Both IsChannelShown and FitValueAxis then work only on the visible series. Every change
 * ends in ReplotAfterNavigation.
 */
#include "ui/registration/chart_reg_signal.h"

#include "ui/charts/channel_palette.h"
#include "ui/registration/reg_signal_series.h"

namespace quorvel {

ChartRegSignal::ChartRegSignal(QWidget* parent) : ChartBase(ChartType::Signal, parent) {
    for (int k = 0; k < 4; ++k) {
        auto* s = new RegSignalSeries(xAxis, yAxis, k + 1);
        s->setName(QStringLiteral("SeriesRegSignal%1").arg(k + 1));
        s->setPen(QPen(ChannelPalette::Channel(k + 1)));
        series_[k] = s;
    }
}

void ChartRegSignal::SetData(RegSignalDataPtr data) {
    data_ = std::move(data);
    for (RegSignalSeries* s : series_)
        s->SetData(data_);
    // The time axis spans TotalPoints times SamplePeriod; for example, 10000 points at 0.001 s
    // give 10 s. Null data gives an extent of 0.
    SetFullExtent(data_ ? static_cast<double>(data_->TotalPoints()) * data_->SamplePeriod() : 0.0);
    ReplotAfterNavigation();
}

void ChartRegSignal::ClearSeries() {
    SetData(nullptr);
}

void ChartRegSignal::ShowChannel(int selectedChannel) {
    for (int k = 0; k < 4; ++k)
        series_[k]->setVisible(selectedChannel == 0 || selectedChannel == k + 1);
    ReplotAfterNavigation();
}

bool ChartRegSignal::IsChannelShown(int channel) const {
    return channel >= 1 && channel <= 4 && series_[channel - 1]->visible();
}

double ChartRegSignal::SamplePeriod() const {
    return data_ ? data_->SamplePeriod() : 0.0;
}

void ChartRegSignal::DefaultZoom(bool ctrl) {
    if (!ctrl || !data_) return;
    // This acts only with Ctrl held and data loaded. The window width is 2048 sample periods; at 1
    // ms per sample that is 2.048 s.
    Navigate(RegDefaultRange(Range(), FullExtent(), kRegDefaultWindowSamples * SamplePeriod()));
}

void ChartRegSignal::FitValueAxis() {
    // Over everything loaded of the shown channels, as the other signal
    // charts do over their whole series; the summary makes it cheap.
    bool found = false;
    QCPRange all;
    for (RegSignalSeries* s : series_) {
        if (!s->visible()) continue;
        bool ok = false;
        const QCPRange r = s->getValueRange(ok);
        if (!ok) continue;
        if (!found)
            all = r;
        else
            all.expand(r);
        found = true;
    }
    if (!found) return;
    // The margin is 3% of the span, so -2..2 gets 0.12 on each side. A flat signal (span 0) gets a
    // margin of 1 so the axis never has zero height.
    const double margin = all.size() > 0 ? all.size() * 0.03 : 1.0;
    yAxis->setRange(all.lower - margin, all.upper + margin);
}

} // namespace quorvel
