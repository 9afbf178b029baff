#pragma once
// Draws a spectrogram summary with QPainter: the cells (time across,
// frequency up, a colour per decibel level), the axes with their titles and
// a colour scale with its legend. The registration window's pane and the
// command line's PNG both draw with these routines, so they show the same.

#include "dsp/spectrogram.h"

#include <QImage>
#include <QPainter>
#include <QRect>
#include <QString>

#include <cstdint>
#include <limits>
#include <vector>

namespace quorvel::report {

struct SpectrogramView {
    double t0 = 0.0, t1 = 1.0; // seconds, left and right edge
    double f0 = 0.0, f1 = 1.0; // hertz, bottom and top edge
    // Colour scale: levels from top - range (darkest) to top (brightest), in
    // dB. NaN top: the highest level shown, rounded up to 10 dB.
    double dbTop = std::numeric_limits<double>::quiet_NaN();
    double dbRange = 80.0;
};

struct SpectrogramTexts {
    QString caption;                     // above the picture (may be empty)
    QString timeTitle = "Time, s";       // bottom axis
    QString freqTitle = "Frequency, Hz"; // left axis
    QString levelTitle = "Level, dB";    // colour scale
};

// Colour of a position 0 (lowest) ... 1 (highest) on the scale.
QRgb SpectrogramColour(double fraction);

// The top of the colour scale a view gets (its dbTop, or the automatic one
// from the levels shown).
double SpectrogramScaleTop(const SpectrogramSummary& summary, const SpectrogramView& view,
                           const std::vector<std::int16_t>& levels);

// The cells of the view as an image of size w x h (cells without data
// transparent), and the scale top used.
QImage SpectrogramCells(const SpectrogramSummary& summary, const SpectrogramView& view, int w,
                        int h, double* scaleTop = nullptr);

// The plot area of a full picture drawn into rect (what the cursor maps).
QRect SpectrogramPlotArea(const QRect& rect, const QFontMetrics& metrics);

// A colour bar of the scale [top - range, top] with dB labels and title,
// drawn into rect.
void PaintSpectrogramLegend(QPainter& painter, const QRect& rect, double top, double range,
                            const QString& title);

// The whole picture into rect: caption, cells, axes with ticks and titles,
// colour scale with legend; white background.
void PaintSpectrogram(QPainter& painter, const QRect& rect, const SpectrogramSummary& summary,
                      const SpectrogramView& view, const SpectrogramTexts& texts);

// The whole picture as an image of the given size.
QImage SpectrogramPicture(const SpectrogramSummary& summary, const SpectrogramView& view,
                          const SpectrogramTexts& texts, QSize size);

// Tick values for an axis from lo to hi with about `count` ticks at a
// 1-2-5 step.
std::vector<double> NiceTicks(double lo, double hi, int count);

} // namespace quorvel::report
