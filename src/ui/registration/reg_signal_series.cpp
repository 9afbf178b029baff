/*
 * Draws one channel of a registration as a QCustomPlot plottable that reads straight from the
 * shared sample data. The key range runs from time 0 to the last sample. The value range is the
 * minimum and maximum over the samples inside a given key range. draw chooses between two methods:
 * when a pixel column holds enough samples it draws their per-column envelope; otherwise it draws
 * a polyline through each visible sample. selectTest returns -1, so series cannot be selected.
 */
#include "ui/registration/reg_signal_series.h"

#include "dsp/reg_envelope.h"

namespace quorvel {

RegSignalSeries::RegSignalSeries(QCPAxis* keyAxis, QCPAxis* valueAxis, int channel)
    : QCPAbstractPlottable(keyAxis, valueAxis), channel_(channel) {}

double RegSignalSeries::selectTest(const QPointF&, bool, QVariant*) const {
    return -1; // the chart offers no selection of series
}

QCPRange RegSignalSeries::getKeyRange(bool& foundRange, QCP::SignDomain) const {
    const std::size_t n = PointCount();
    foundRange = n > 0;
    // A series with no points gives no key range.
    if (!foundRange) return {};
    return {0.0, data_->TimeOf(n - 1)};
}

QCPRange RegSignalSeries::getValueRange(bool& foundRange, QCP::SignDomain,
                                        const QCPRange& inKeyRange) const {
    foundRange = false;
    if (!data_) return {};
    std::size_t first = 0, last = PointCount();
    const double period = data_->SamplePeriod();
    // An empty inKeyRange means all samples. Otherwise the range becomes sample indices, with last
    // exclusive. Example: period 0.5 s and [1.2, 3.0] give first 3 and last 7, which are the
    // samples at 1.5 to 3.0 s.
    if (inKeyRange != QCPRange() && period > 0) {
        first = static_cast<std::size_t>(std::max(0.0, std::ceil(inKeyRange.lower / period)));
        last = std::min(last, static_cast<std::size_t>(
                                  std::max(0.0, std::floor(inKeyRange.upper / period) + 1)));
    }
    const SampleRange r = data_->MinMax(channel_, first, last);
    foundRange = !r.Empty;
    return foundRange ? QCPRange(r.Min, r.Max) : QCPRange();
}

void RegSignalSeries::draw(QCPPainter* painter) {
    QCPAxis* key = keyAxis();
    QCPAxis* value = valueAxis();
    if (!data_ || !key || !value || PointCount() == 0) return;
    const QRect rect = key->axisRect()->rect();
    const int left = rect.left();
    const int columns = rect.width();
    // Column c holds the times that round to pixel left + c.
    const double lower = key->pixelToCoord(left - 0.5);
    const double upper = key->pixelToCoord(left + columns - 0.5);
    painter->setPen(mPen);
    painter->setBrush(Qt::NoBrush);
    applyDefaultAntialiasingHint(painter);

    // Dense data is reduced to one minimum and maximum per column, instead of one line point per
    // sample.
    if (SamplesPerColumn(data_->SamplePeriod(), lower, upper, columns) >=
        kEnvelopeMinSamplesPerColumn) {
        const std::vector<SampleRange> env =
            ColumnEnvelope(*data_, channel_, lower, upper, columns);
        // One line through every column, upwards in one and downwards in the
        // next, so that two columns join between their nearer ends; it is
        // rasterised as the line through every sample would be.
        QVector<QPointF> line;
        line.reserve(2 * columns);
        bool up = true;
        for (int c = 0; c < columns; ++c) {
            if (env[c].Empty) {
                // A column with no samples ends the current line, which leaves a gap in the
                // drawing.
                DrawLine(painter, line);
                line.clear();
                continue;
            }
            const double x = left + c;
            const double yMin = value->coordToPixel(env[c].Min);
            const double yMax = value->coordToPixel(env[c].Max);
            line << QPointF(x, up ? yMin : yMax);
            // A flat column adds a single point rather than two equal ones.
            if (env[c].Max != env[c].Min) line << QPointF(x, up ? yMax : yMin);
            up = !up;
        }
        DrawLine(painter, line);
        return;
    }
    // Sparse data is drawn with one line point per visible sample, at its own pixel position.
    const SampleSpan span = VisibleSamples(*data_, channel_, lower, upper);
    const std::span<const float> samples = data_->Samples(channel_);
    QVector<QPointF> line;
    line.reserve(static_cast<int>(span.Last - span.First));
    for (std::size_t i = span.First; i < span.Last; ++i)
        line << QPointF(key->coordToPixel(data_->TimeOf(i)), value->coordToPixel(samples[i]));
    DrawLine(painter, line);
}

void RegSignalSeries::DrawLine(QCPPainter* painter, const QVector<QPointF>& line) {
    // A line of one point is drawn as a dot; an empty line draws nothing.
    if (line.size() == 1)
        painter->drawPoint(line.front());
    else if (line.size() > 1)
        painter->drawPolyline(line.constData(), line.size());
}

void RegSignalSeries::drawLegendIcon(QCPPainter* painter, const QRectF& rect) const {
    painter->setPen(mPen);
    painter->drawLine(QLineF(rect.left(), rect.center().y(), rect.right(), rect.center().y()));
}

} // namespace quorvel
