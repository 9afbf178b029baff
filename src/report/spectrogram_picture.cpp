/*
 * Paints a spectrogram summary onto a painter or into an image: a plot of coloured level cells,
 * time and frequency axes with rounded tick labels, and a colour legend with dB ticks.
 * PaintSpectrogram reserves margins around the plot from the font metrics. It then gets the cell
 * image from SpectrogramCells, which also reports the dB top of the colour scale, and hands that
 * top to the legend so that cells and legend share one mapping. SpectrogramPicture sets a font
 * sized to the image height and paints on a white image.
 */
#include "report/spectrogram_picture.h"

#include <QFontMetrics>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace quorvel::report {

namespace {

// A dark-to-bright scale through violet, red and orange: monotonic in
// lightness, so a level reads the same in grey print.
constexpr std::array<std::array<int, 3>, 6> kAnchors = {{
    {0, 0, 4},
    {66, 10, 104},
    {147, 38, 103},
    {221, 81, 58},
    {252, 165, 10},
    {252, 255, 164},
}};

// Counts the decimals needed to make step whole when multiplied by 10 repeatedly, up to 6. Step
// 0.25 becomes 2.5 and then 25, so 2 decimals; step 5 needs 0.
QString Number(double v, double step) {
    int decimals = 0;
    for (double s = step; decimals < 6 && std::abs(s - std::round(s)) > 1e-9 * std::max(1.0, s);
         s *= 10)
        ++decimals;
    return QString::number(v, 'f', decimals);
}

} // namespace

// Clamps to 0..1 and spreads the range over the five segments between six anchors, interpolating
// each channel linearly. 0.5 gives f 2.5, so it lies halfway between anchors 2 and 3. 1.0 gives f
// 5; i is capped at 4 and t becomes 1, which lands exactly on the last anchor.
QRgb SpectrogramColour(double fraction) {
    const double f = std::clamp(fraction, 0.0, 1.0) * (kAnchors.size() - 1);
    const int i = std::min(static_cast<int>(f), static_cast<int>(kAnchors.size()) - 2);
    const double t = f - i;
    int c[3];
    for (int j = 0; j < 3; ++j)
        c[j] = static_cast<int>(
            std::lround(kAnchors[i][j] + (kAnchors[i + 1][j] - kAnchors[i][j]) * t));
    return qRgb(c[0], c[1], c[2]);
}

// Picks 1, 2, 5 or 10 times the power of ten at or below (hi − lo) / count. For −60..0 with count
// 8, raw is 7.5 and the step is 10, giving −60, −50, …, 0. The result is empty when hi ≤ lo, when
// either is NaN, or when count < 1.
std::vector<double> NiceTicks(double lo, double hi, int count) {
    std::vector<double> ticks;
    if (!(hi > lo) || count < 1) return ticks;
    const double raw = (hi - lo) / count;
    const double mag = std::pow(10.0, std::floor(std::log10(raw)));
    double step = mag;
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (m * mag >= raw) {
            step = m * mag;
            break;
        }
    // The 1e-9 slack keeps end values lost to rounding. Values within it of zero are written as 0,
    // so a label never reads "-0".
    for (double v = std::ceil(lo / step - 1e-9) * step; v <= hi + step * 1e-9; v += step)
        ticks.push_back(std::abs(v) < step * 1e-9 ? 0.0 : v);
    return ticks;
}

// A finite view.dbTop fixes the scale. Otherwise the loudest level present is rounded up to 10 dB
// (−43.2 → −40). When no cell holds a level, summary.TopDb() is rounded up instead.
double SpectrogramScaleTop(const SpectrogramSummary& summary, const SpectrogramView& view,
                           const std::vector<std::int16_t>& levels) {
    if (std::isfinite(view.dbTop)) return view.dbTop;
    int top = -1;
    for (std::int16_t v : levels)
        top = std::max<int>(top, v);
    if (top < 0) return std::ceil(summary.TopDb() / 10.0) * 10.0;
    return std::ceil(summary.LevelDb(top) / 10.0) * 10.0;
}

// Row y of levels fills image row y. A negative entry leaves its pixel transparent, so whatever is
// painted underneath shows through. For w or h ≤ 0 a 1×1 transparent image is returned and
// *scaleTop is left untouched.
QImage SpectrogramCells(const SpectrogramSummary& summary, const SpectrogramView& view, int w,
                        int h, double* scaleTop) {
    QImage image(std::max(w, 1), std::max(h, 1), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    if (w <= 0 || h <= 0) return image;
    const auto levels = summary.Render(view.t0, view.t1, view.f0, view.f1, w, h);
    const double top = SpectrogramScaleTop(summary, view, levels);
    if (scaleTop) *scaleTop = top;
    // One colour per level.
    std::array<QRgb, SpectrogramSummary::kLevels> colours;
    // A level's fraction is its place in the dbRange below top: with top −40 and dbRange 60, −70
    // dB gives 0.5. Levels outside that span clamp to the end colours.
    for (int l = 0; l < SpectrogramSummary::kLevels; ++l)
        colours[l] = SpectrogramColour((summary.LevelDb(l) - (top - view.dbRange)) / view.dbRange);
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        const std::int16_t* src = levels.data() + static_cast<std::size_t>(y) * w;
        for (int x = 0; x < w; ++x)
            if (src[x] >= 0) line[x] = colours[src[x]];
    }
    return image;
}

// Left room holds a label as wide as "00000.0" plus the rotated frequency title. Right room holds
// the legend bar, its labels and its title. The top two lines hold the caption, and the bottom
// holds the time labels and title.
QRect SpectrogramPlotArea(const QRect& rect, const QFontMetrics& fm) {
    const int line = fm.height();
    const int left = fm.horizontalAdvance("00000.0") + 2 * line + 8;
    const int right = fm.horizontalAdvance("-000") + 3 * line + 30;
    const int top = 2 * line;
    const int bottom = 3 * line + 8;
    return rect.adjusted(left, top, -right, -bottom);
}

void PaintSpectrogramLegend(QPainter& painter, const QRect& rect, double top, double range,
                            const QString& title) {
    const QFontMetrics fm = painter.fontMetrics();
    const int barWidth = std::max(12, fm.height());
    const QRect bar(rect.left(), rect.top(), barWidth, rect.height());
    // Row y takes the colour for 1 − (y + 0.5)/height, so the top shows top dB and the bottom
    // shows top − range, as in SpectrogramCells.
    for (int y = 0; y < bar.height(); ++y) {
        const double f = 1.0 - (y + 0.5) / bar.height();
        painter.setPen(QColor(SpectrogramColour(f)));
        painter.drawLine(bar.left(), bar.top() + y, bar.right(), bar.top() + y);
    }
    painter.setPen(Qt::black);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(bar.adjusted(0, 0, -1, -1));
    const double lo = top - range;
    const auto ticks = NiceTicks(lo, top, 8);
    // Decimals follow the tick spacing; 10 is used when fewer than two ticks come back.
    const double step = ticks.size() > 1 ? ticks[1] - ticks[0] : 10.0;
    for (double v : ticks) {
        // Linear in dB: with top −40, range 60 and a 300-pixel bar, −70 dB sits 150 pixels above
        // the bottom.
        const int y = bar.bottom() - static_cast<int>(std::lround((v - lo) / range * bar.height()));
        painter.drawLine(bar.right(), y, bar.right() + 4, y);
        painter.drawText(QPoint(bar.right() + 6, y + fm.ascent() / 2 - 1), Number(v, step));
    }
    // Title, read bottom to top beside the labels.
    painter.save();
    // The title clears the labels by the width of "-000" plus one line. Shifting down by half the
    // title's width before rotating −90° centres the upward-reading text.
    const int x = bar.right() + 8 + fm.horizontalAdvance("-000") + fm.height();
    painter.translate(x, rect.center().y() + fm.horizontalAdvance(title) / 2);
    painter.rotate(-90);
    painter.drawText(QPoint(0, 0), title);
    painter.restore();
}

void PaintSpectrogram(QPainter& painter, const QRect& rect, const SpectrogramSummary& summary,
                      const SpectrogramView& view, const SpectrogramTexts& texts) {
    // Saves and restores the painter, so the caller's pen, brush and transform are unchanged
    // afterwards.
    painter.save();
    painter.fillRect(rect, Qt::white);
    const QFontMetrics fm = painter.fontMetrics();
    const QRect plot = SpectrogramPlotArea(rect, fm);
    double top = 0.0;
    const QImage cells = SpectrogramCells(summary, view, plot.width(), plot.height(), &top);
    // The grey fill shows through the transparent pixels of cells that hold no level.
    painter.fillRect(plot, QColor(230, 230, 230));
    painter.drawImage(plot.topLeft(), cells);
    painter.setPen(Qt::black);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(plot.adjusted(0, 0, -1, -1));

    if (!texts.caption.isEmpty())
        painter.drawText(QRect(rect.left(), rect.top(), rect.width(), 2 * fm.height()),
                         Qt::AlignCenter, texts.caption);

    // Time axis.
    const auto tTicks = NiceTicks(view.t0, view.t1, std::max(2, plot.width() / 120));
    const double tStep = tTicks.size() > 1 ? tTicks[1] - tTicks[0] : 1.0;
    for (double t : tTicks) {
        const int x =
            plot.left() +
            static_cast<int>(std::lround((t - view.t0) / (view.t1 - view.t0) * plot.width()));
        painter.drawLine(x, plot.bottom(), x, plot.bottom() + 5);
        const QString label = Number(t, tStep);
        painter.drawText(
            QPoint(x - fm.horizontalAdvance(label) / 2, plot.bottom() + 6 + fm.ascent()), label);
    }
    painter.drawText(
        QRect(plot.left(), plot.bottom() + 6 + fm.height(), plot.width(), 2 * fm.height()),
        Qt::AlignCenter, texts.timeTitle);

    // Frequency axis.
    const auto fTicks = NiceTicks(view.f0, view.f1, std::max(2, plot.height() / 60));
    const double fStep = fTicks.size() > 1 ? fTicks[1] - fTicks[0] : 1.0;
    for (double f : fTicks) {
        const int y =
            plot.bottom() -
            static_cast<int>(std::lround((f - view.f0) / (view.f1 - view.f0) * plot.height()));
        painter.drawLine(plot.left() - 5, y, plot.left(), y);
        const QString label = Number(f, fStep);
        painter.drawText(
            QPoint(plot.left() - 8 - fm.horizontalAdvance(label), y + fm.ascent() / 2 - 1), label);
    }
    painter.save();
    painter.translate(rect.left() + fm.height(),
                      plot.center().y() + fm.horizontalAdvance(texts.freqTitle) / 2);
    painter.rotate(-90);
    painter.drawText(QPoint(0, 0), texts.freqTitle);
    painter.restore();

    // The legend takes the room 16 pixels right of the plot, with the plot's height, so its bar
    // rows line up with the plot's rows.
    const QRect legend(plot.right() + 16, plot.top(), rect.right() - plot.right() - 16,
                       plot.height());
    PaintSpectrogramLegend(painter, legend, top, view.dbRange, texts.levelTitle);
    painter.restore();
}

QImage SpectrogramPicture(const SpectrogramSummary& summary, const SpectrogramView& view,
                          const SpectrogramTexts& texts, QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font = painter.font();
    // Text is height/45 pixels, at least 12: a 900-pixel-tall image gets 20, and every margin
    // scales with it through the font metrics.
    font.setPixelSize(std::max(12, size.height() / 45));
    painter.setFont(font);
    PaintSpectrogram(painter, image.rect(), summary, view, texts);
    painter.end();
    return image;
}

} // namespace quorvel::report
