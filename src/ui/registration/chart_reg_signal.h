#pragma once
// The registration chart of the Reg tab (ChartRegSignal): the four channels
// of the selected registration, drawn from its shared samples by
// RegSignalSeries, of which the selected channel's (or all four with "All")
// is shown. Navigation as on the other signal charts; the default zoom shows
// 2048 samples from the current position.

#include "dsp/reg_signal_data.h"
#include "ui/charts/chart_base.h"

#include <array>

namespace quorvel {

class RegSignalSeries;

inline constexpr int kRegDefaultWindowSamples = 2048;

class ChartRegSignal : public ChartBase {
    Q_OBJECT
public:
    explicit ChartRegSignal(QWidget* parent = nullptr);

    // Draws data on the four series (null: nothing); the full extent becomes
    // the registration's length.
    void SetData(RegSignalDataPtr data);
    const RegSignalDataPtr& Data() const { return data_; }
    void ClearSeries();
    // Shows channel 1..4 alone, or all with 0.
    void ShowChannel(int selectedChannel);
    bool IsChannelShown(int channel) const; // 1..4
    RegSignalSeries* Series(int channel) const { return series_[channel - 1]; }
    // Seconds per sample; 0 without data.
    double SamplePeriod() const;
    // After more samples were loaded: value axis and picture again.
    void Refresh() { ReplotAfterNavigation(); }
    // Ctrl+Down: 2048 samples from the current minimum.
    void DefaultZoom(bool ctrl) override;

protected:
    void FitValueAxis() override;

private:
    std::array<RegSignalSeries*, 4> series_{};
    RegSignalDataPtr data_;
};

} // namespace quorvel
