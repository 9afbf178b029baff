#include "ui/charts/chart_page_margins.h"

#include "ui/charts/chart_base.h"

#include <QPrinter>

#include <algorithm>

namespace quorvel {

QPageLayout ChartPageLayout(const QPageLayout& layout, const QMarginsF& wantedMm) {
    QPageLayout result = layout;
    result.setMode(QPageLayout::StandardMode);
    result.setUnits(QPageLayout::Millimeter);
    const QMarginsF least = result.minimumMargins();
    const QMarginsF margins(
        std::max(wantedMm.left(), least.left()), std::max(wantedMm.top(), least.top()),
        std::max(wantedMm.right(), least.right()), std::max(wantedMm.bottom(), least.bottom()));
    // Margins that leave no room to draw are refused: the minimum ones stay.
    if (!result.setMargins(margins)) result.setMargins(least);
    return result;
}

void SetChartPageMargins(QPrinter& printer, const PrintSettings& print) {
    const QPageLayout layout = printer.pageLayout();
    const QSizeF pageMm = layout.fullRect(QPageLayout::Millimeter).size();
    const QPageLayout wanted = ChartPageLayout(layout, PrintMarginsMm(print, pageMm));
    printer.setPageMargins(wanted.margins(), QPageLayout::Millimeter);
}

QRect ChartPrintRect(const QPrinter& printer) {
    const QPageLayout layout = printer.pageLayout();
    const int dpi = printer.resolution();
    // A painter on the printer starts at the top left of its paint rectangle.
    const QPoint origin = layout.paintRectPixels(dpi).topLeft();
    const QPageLayout drawn = ChartPageLayout(layout, layout.margins(QPageLayout::Millimeter));
    return drawn.paintRectPixels(dpi).translated(-origin);
}

} // namespace quorvel
