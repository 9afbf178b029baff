/*
 * Draws prepared texts and their frames with QPainter in report units. Each text is clipped to its
 * box, then its prepared lines are drawn one per fixed line height inside the box inset by the
 * text gaps, and then its frame is drawn on top, outside the clip. PaintPageScaled wraps PaintPage
 * in a saved scale, so one routine serves every device resolution.
 */
#include "report/page_painter.h"

#include "report/text_measure.h"

namespace quorvel::report {

namespace {

Qt::Alignment HorizontalFlag(HAlign a) {
    switch (a) {
    case HAlign::Center:
        return Qt::AlignHCenter;
    case HAlign::Right:
        return Qt::AlignRight;
    case HAlign::Left:
        break;
    }
    return Qt::AlignLeft;
}

void PaintFrame(QPainter& painter, const QRectF& r, const Frame& f) {
    auto side = [&](double width, QPointF a, QPointF b) {
        if (width <= 0) return;
        QPen pen(Qt::black);
        pen.setWidthF(width);
        // Square caps extend each side by half its width, so corners close and the shared edge of
        // two touching boxes is one line.
        pen.setCapStyle(Qt::SquareCap);
        painter.setPen(pen);
        painter.drawLine(a, b);
    };
    side(f.Left, r.topLeft(), r.bottomLeft());
    side(f.Top, r.topLeft(), r.topRight());
    side(f.Right, r.topRight(), r.bottomRight());
    side(f.Bottom, r.bottomLeft(), r.bottomRight());
}

void PaintText(QPainter& painter, const PreparedText& t, int totalPages, double deviceDpi) {
    const QStringList lines = t.DisplayLines(totalPages);
    const double lineHeight = LineHeight(t.Font);
    const QRectF inner = t.Rect.adjusted(kTextGapX, kTextGapY, -kTextGapX, -kTextGapY);
    // The text block is aligned within the inset box. For example, an inner height of 30 with two
    // 12-unit lines centred starts 3 units lower; a block taller than the box starts above its top
    // and is clipped.
    const double textHeight = lineHeight * lines.size();
    double y = inner.top();
    if (t.Vertical == VAlign::Center)
        y += (inner.height() - textHeight) / 2;
    else if (t.Vertical == VAlign::Bottom)
        y += inner.height() - textHeight;

    painter.save();
    // The clip and font are set inside save/restore so they do not leak into later texts, and the
    // frame is drawn after restore so its half-width outside the box is not clipped.
    painter.setClipRect(t.Rect, Qt::IntersectClip);
    painter.setFont(FontForDevice(t.Font, deviceDpi));
    painter.setPen(Qt::black);
    const Qt::Alignment flags = HorizontalFlag(t.Horizontal) | Qt::AlignVCenter;
    // Empty lines are not drawn but still advance the baseline, so blank lines keep their space.
    for (const QString& line : lines) {
        if (!line.isEmpty())
            painter.drawText(QRectF(inner.left(), y, inner.width(), lineHeight),
                             flags | Qt::TextSingleLine | Qt::TextDontClip, line);
        y += lineHeight;
    }
    painter.restore();
    if (t.Border.Any()) PaintFrame(painter, t.Rect, t.Border);
}

} // namespace

void PaintPage(QPainter& painter, const PreparedPage& page, int totalPages, double deviceDpi) {
    for (const PreparedText& t : page.Texts)
        PaintText(painter, t, totalPages, deviceDpi);
}

void PaintPageScaled(QPainter& painter, const PreparedPage& page, int totalPages, double scale,
                     double deviceDpi) {
    painter.save();
    painter.scale(scale, scale);
    PaintPage(painter, page, totalPages, deviceDpi);
    painter.restore();
}

} // namespace quorvel::report
