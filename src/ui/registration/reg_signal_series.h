#pragma once
// One channel of a registration as a QCustomPlot plottable. On every replot
// it draws only what the visible range needs: per pixel column the vertical
// line from the minimum to the maximum of the samples falling there (from the
// registration's min/max summary), or the samples as a line when fewer than
// two fall on a column. Whatever part of the registration is loaded so far
// is drawn, so a fill in progress shows up as it goes.

#include "dsp/reg_signal_data.h"

#include <qcustomplot.h>

namespace quorvel {

class RegSignalSeries : public QCPAbstractPlottable {
public:
    RegSignalSeries(QCPAxis* keyAxis, QCPAxis* valueAxis, int channel);

    void SetData(RegSignalDataPtr data) { data_ = std::move(data); }
    const RegSignalDataPtr& Data() const { return data_; }
    int Channel() const { return channel_; }
    // Samples loaded so far on this channel.
    std::size_t PointCount() const { return data_ ? data_->Loaded(channel_) : 0; }

    double selectTest(const QPointF& pos, bool onlySelectable,
                      QVariant* details = nullptr) const override;
    QCPRange getKeyRange(bool& foundRange,
                         QCP::SignDomain inSignDomain = QCP::sdBoth) const override;
    QCPRange getValueRange(bool& foundRange, QCP::SignDomain inSignDomain = QCP::sdBoth,
                           const QCPRange& inKeyRange = QCPRange()) const override;

protected:
    void draw(QCPPainter* painter) override;
    void drawLegendIcon(QCPPainter* painter, const QRectF& rect) const override;

private:
    static void DrawLine(QCPPainter* painter, const QVector<QPointF>& line);

    RegSignalDataPtr data_;
    const int channel_;
};

} // namespace quorvel
