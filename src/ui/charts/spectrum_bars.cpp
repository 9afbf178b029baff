/*
 * Replaces the QCPBars drawing when the key axis is horizontal. ColumnValues maps each bar's key
 * extent to pixel columns of the axis rectangle and keeps the largest value in each column. draw
 * then fills from the base value up to that value, merging neighbouring equal columns into one
 * rectangle. Missing axes or a vertical key axis fall back to the QCPBars drawing. Antialiasing is
 * switched off both at construction and while painting, so every column is filled in whole pixels.
 */
#include "ui/charts/spectrum_bars.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quorvel {

SpectrumBars::SpectrumBars(QCPAxis* keyAxis, QCPAxis* valueAxis) : QCPBars(keyAxis, valueAxis) {
    setAntialiased(false);
    setAntialiasedFill(false);
}

std::vector<double> SpectrumBars::ColumnValues() const {
    const QCPAxis* key = mKeyAxis.data();
    if (!key || mDataContainer->isEmpty()) return {};
    const QRect area = key->axisRect()->rect();
    const int columns = area.width();
    if (columns <= 0) return {};
    std::vector<double> top(static_cast<std::size_t>(columns),
                            std::numeric_limits<double>::quiet_NaN());
    const double half = width() / 2;
    const QCPRange range = key->range();
    // The search is widened by half a bar on each side, so a bar whose centre lies just outside
    // the visible range still marks the columns its edge reaches.
    auto it = mDataContainer->findBegin(range.lower - std::abs(half), false);
    const auto end = mDataContainer->findEnd(range.upper + std::abs(half), false);
    for (; it != end; ++it) {
        double a = key->coordToPixel(it->key - half);
        double b = key->coordToPixel(it->key + half);
        if (a > b) std::swap(a, b);
        // Column p covers the pixels [p, p + 1); a bar narrower than a column
        // takes the column its centre lies in.
        int first = static_cast<int>(std::floor(a + 0.5));
        // Example: with a = 10.2 and b = 12.7, first = 10 and last = 12. A narrow bar with a =
        // 10.2 and b = 10.4 gives last = 9 < first, so both become floor(10.3) = 10.
        int last = static_cast<int>(std::ceil(b - 0.5)) - 1;
        if (last < first) first = last = static_cast<int>(std::floor((a + b) / 2));
        // Clipping keeps only the columns inside the plotting area; a bar lying wholly outside
        // ends up with last < first and marks nothing.
        first = std::max(first, area.left());
        last = std::min(last, area.left() + columns - 1);
        for (int p = first; p <= last; ++p) {
            double& v = top[static_cast<std::size_t>(p - area.left())];
            // The largest value wins, so a peak is never hidden by smaller lines that share its
            // column.
            if (std::isnan(v) || it->value > v) v = it->value;
        }
    }
    return top;
}

void SpectrumBars::draw(QCPPainter* painter) {
    const QCPAxis* key = mKeyAxis.data();
    const QCPAxis* value = mValueAxis.data();
    if (!key || !value || key->orientation() != Qt::Horizontal) {
        QCPBars::draw(painter);
        return;
    }
    const std::vector<double> top = ColumnValues();
    // With no data, or an area with no width, nothing is drawn.
    if (top.empty()) return;
    const int left = key->axisRect()->rect().left();
    const double base = value->coordToPixel(baseValue());
    painter->setRenderHint(QPainter::Antialiasing, false);
    // Runs of columns of one value are filled as one rectangle.
    std::size_t c = 0;
    while (c < top.size()) {
        if (std::isnan(top[c])) {
            ++c;
            continue;
        }
        std::size_t run = c + 1;
        // One wide bar spread over several columns gives each of them the identical value, so
        // exact equality merges them.
        while (run < top.size() && top[run] == top[c])
            ++run;
        const double y = value->coordToPixel(top[c]);
        // Ordering y and base keeps the height positive for values below the base. A value that
        // rounds onto the base gives y1 == y0, and nothing is filled.
        const int y0 = static_cast<int>(std::lround(std::min(y, base)));
        const int y1 = static_cast<int>(std::lround(std::max(y, base)));
        if (y1 > y0)
            painter->fillRect(
                QRect(left + static_cast<int>(c), y0, static_cast<int>(run - c), y1 - y0), mBrush);
        c = run;
    }
}

} // namespace quorvel
