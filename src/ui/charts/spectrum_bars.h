#pragma once
// Bars of a spectrum drawn per pixel column: each column of the plot shows
// the largest line that falls on it, at least one pixel wide. A spectrum of
// 12 800 lines on a chart some hundred pixels wide thus keeps every peak
// visible at full strength, where bars a fraction of a pixel wide would fade
// to hairlines. Where lines are wider than a pixel they keep their width.

#include <qcustomplot.h>

namespace quorvel {

class SpectrumBars : public QCPBars {
public:
    SpectrumBars(QCPAxis* keyAxis, QCPAxis* valueAxis);

    // Per column of the plotting area (left to right), the value it shows, or
    // NaN where no line falls: what draw() paints.
    std::vector<double> ColumnValues() const;

protected:
    void draw(QCPPainter* painter) override;
};

} // namespace quorvel
