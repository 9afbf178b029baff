#pragma once
// The spectrum chart of the Meas or Decr tab (ChartMeasSpectr /
// ChartDecrSpectr): the lines as bars and as a line, a black bar at the
// peak, drawn by the chosen style (histogram, line or both); the value axis
// always starts at 0; copying the lines as text.

#include "ui/charts/chart_base.h"
#include "ui/charts/chart_series.h"

namespace quorvel {

// Spectrum chart styles as the "Types of spectrum graphs" menu sets them.
enum SpectrStyle : int { kSpectrHistogram = 0, kSpectrLine = 1, kSpectrMixed = 2 };

class SpectrumChart : public ChartBase {
    Q_OBJECT
public:
    explicit SpectrumChart(QWidget* parent = nullptr);

    // Fills the series; the bottom axis is left as it is (the caller sets the
    // zoom after a new result).
    void Draw(const SpectrumSeries& series, float freqStep);
    void ClearSeries();
    // Shows the series of a style: bars and peak bar for histogram or mixed,
    // the line for line or mixed.
    void SetStyle(int style);
    int Style() const { return style_; }

    const SpectrumSeries& Series() const { return series_; }
    QCPBars* Bars() const { return bars_; }
    QCPBars* PeakBar() const { return peak_; }
    QCPGraph* Line() const { return line_; }

    // "Copy chart data": every line including the leading (0, 0); empty when
    // the chart holds none.
    std::string DataText() const;
    bool CopyData();

protected:
    void FitValueAxis() override;

private:
    QCPBars* bars_ = nullptr;
    QCPBars* peak_ = nullptr;
    QCPGraph* line_ = nullptr;
    SpectrumSeries series_;
    int style_ = kSpectrHistogram;
};

} // namespace quorvel
