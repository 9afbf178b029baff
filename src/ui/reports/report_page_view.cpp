/*
 * Draws a borrowed PreparedPage at the current zoom. SetPage and SetZoom fix the widget's size to
 * the page size times the zoom. paintEvent fills white, scales the painter, paints the mark
 * beneath the page and then the page itself.
 */
#include "ui/reports/report_page_view.h"

#include "report/page_painter.h"

#include <QPainter>

namespace quorvel {

ReportPageView::ReportPageView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ReportPageView"));
}

void ReportPageView::SetPage(const report::PreparedPage* page, int totalPages) {
    page_ = page;
    totalPages_ = totalPages;
    // Reapplies the zoom so the widget's size follows the new page.
    SetZoom(zoom_);
}

void ReportPageView::SetZoom(double zoom) {
    zoom_ = zoom;
    const QSizeF size = page_ ? page_->SizeUnits * zoom_ : QSizeF();
    setFixedSize(size.toSize());
    update();
}

void ReportPageView::SetMark(const QRectF& rect) {
    mark_ = rect;
    update();
}

void ReportPageView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    if (!page_) return;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.scale(zoom_, zoom_);
    if (!mark_.isEmpty()) painter.fillRect(mark_, QColor(255, 230, 120));
    report::PaintPage(painter, *page_, totalPages_, logicalDpiY());
}

} // namespace quorvel
