#pragma once
// The signal chart of the Meas or Decr tab (ChartMeasSignal /
// ChartDecrSignal): one line series per channel, of which the selected
// channel's (or all four with "All") is shown; optional one-pixel point
// markers; copying the shown series as text.

#include "ui/charts/chart_base.h"
#include "ui/charts/chart_series.h"

#include <array>

namespace quorvel {

class SignalChart : public ChartBase {
    Q_OBJECT
public:
    explicit SignalChart(QWidget* parent = nullptr);

    // Fills the four series (absent channels empty), sets the bottom axis to
    // 0 … duration and shows the selected channel (0: all).
    void Draw(const std::array<SeriesPoints, kChannelCount>& series, double duration,
              int selectedChannel);
    // Empties every series.
    void ClearSeries();
    // Shows channel 1..4 alone, or all with 0.
    void ShowChannel(int selectedChannel);
    bool IsChannelShown(int channel) const; // 1..4

    void SetPointMarkers(bool on);
    bool PointMarkers() const { return points_; }

    const SeriesPoints& Series(int channel) const { return series_[channel - 1]; }
    QCPGraph* Graph(int channel) const { return graphs_[channel - 1]; }

    // "Copy chart data": the shown series that hold points; empty when none.
    std::string DataText() const;
    // Puts DataText() on the clipboard; false when there was nothing.
    bool CopyData();

protected:
    void FitValueAxis() override;

private:
    // Smooth lines while the visible samples are sparse (zoomed in); a dense
    // record is drawn with plain lines, as sharp there and a fraction of the
    // cost of smoothing thousands of short segments.
    void ChooseAntialiasing();
    std::array<QCPGraph*, kChannelCount> graphs_{};
    std::array<SeriesPoints, kChannelCount> series_{};
    bool points_ = false;
};

} // namespace quorvel
