#pragma once
// Fonts and text measurement in report units (96 per inch). A report's
// "Arial" is drawn with Liberation Sans, which has the same metrics.

#include "report/report_model.h"

#include <QFont>
#include <QStringList>

namespace quorvel::report {

// The family actually used for a family named in a report.
QString ResolveFamily(const QString& family);

// A font whose size is given for a device of `deviceDpi` dots per inch, for a
// painter whose world transform maps report units to device pixels.
QFont FontForDevice(const FontSpec& spec, double deviceDpi);

// Inner gap between a text object's frame and its text, in units.
constexpr double kTextGapX = 2.0;
constexpr double kTextGapY = 1.0;

// The lines a text shows in a box of `width` units: split at line feeds and,
// with word wrap, at word boundaries to fit.
QStringList BreakLines(const QString& text, const FontSpec& font, double width, bool wordWrap);
// Height in units of one line of the font.
double LineHeight(const FontSpec& font);
// Height a box needs for `lineCount` lines, gaps included.
double TextHeight(const FontSpec& font, int lineCount);

} // namespace quorvel::report
