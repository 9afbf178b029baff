#pragma once
// The chart of a synthesis window (Chart1): the synthesised signal as one
// line series (Series1) with optional one-pixel point markers, the time
// axis navigated like the signal charts, and its points as text.

#include "dsp/synthesis.h"
#include "ui/charts/chart_base.h"

#include <string>

namespace quorvel {

class SynthesisChart : public ChartBase {
    Q_OBJECT
public:
    explicit SynthesisChart(QWidget* parent = nullptr);

    // Shows the signal over its whole time span.
    void Draw(const SynthesisSignal& signal);
    QCPGraph* Series1() const { return series_; }
    std::size_t PointCount() const { return time_.size(); }

    void SetPointMarkers(bool on);
    bool PointMarkers() const { return points_; }

    // The bottom-axis title, TAB, the left-axis title, CR LF; then per point
    // the time "0.000", TAB, the value "0.00", CR LF.
    std::string DataText() const;

protected:
    void FitValueAxis() override;

private:
    QCPGraph* series_ = nullptr;
    std::vector<float> time_;
    std::vector<float> value_;
    bool points_ = false;
};

} // namespace quorvel
