#pragma once
// A chart of averaged spectra (one line per channel, in the registration
// chart's channel colours) or of a coherence, on a linear or logarithmic
// value axis; copying and printing as the other charts.

#include "ui/charts/chart_base.h"

#include <array>
#include <vector>

namespace quorvel {

class WelchChart : public ChartBase {
    Q_OBJECT
public:
    explicit WelchChart(QWidget* parent = nullptr);

    // Line values of channel (1..4) at frequencies k * step; empty values
    // hide the channel.
    void SetChannel(int channel, const std::vector<double>& values, double step);
    void ClearAll();
    // Logarithmic value axis (values <= 0 are left out there).
    void SetLogarithmic(bool on);
    bool Logarithmic() const { return log_; }
    // Fixed value range (the coherence: 0 ... 1); unset: fitted to the data.
    void SetFixedValueRange(double lo, double hi);
    QCPGraph* Graph(int channel) const { return graphs_[channel - 1]; }
    // The value of channel at frequency x (the nearest line); NaN when none.
    double ValueAt(int channel, double x) const;

protected:
    void FitValueAxis() override;

private:
    std::array<QCPGraph*, 4> graphs_{};
    std::array<std::vector<double>, 4> values_;
    double step_ = 0.0;
    bool log_ = false;
    bool fixed_ = false;
    double fixedLo_ = 0.0, fixedHi_ = 1.0;
};

} // namespace quorvel
