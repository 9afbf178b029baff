#pragma once
// The margins a chart is printed with: each side keeps the margin the user
// asked for unless the printer cannot print that close to the paper's edge,
// in which case the printer's minimum margin is used on that side.

#include "app/window_settings.h"

#include <QMarginsF>
#include <QPageLayout>
#include <QRect>

class QPrinter;

namespace quorvel {

// The layout with each margin raised to at least its minimum (millimetres
// asked for; the result is in millimetres and in the standard mode, so the
// paint rectangle lies inside the printable area).
QPageLayout ChartPageLayout(const QPageLayout& layout, const QMarginsF& wantedMm);

// Sets the printer's margins from the stored print margins (percent of the
// page), each side at least the printer's minimum. Setting all four at once
// would be refused as a whole when one of them is below the minimum, and the
// other sides' margins would be lost with it.
void SetChartPageMargins(QPrinter& printer, const PrintSettings& print);

// Where a chart is drawn, in the coordinates of a painter opened on the
// printer: inside the printer's margins, each at least its minimum margin,
// also when the printer is set to the full page.
QRect ChartPrintRect(const QPrinter& printer);

} // namespace quorvel
