/*
 * Draws one line of text in a sunken panel and repaints only the contents rectangle when the text
 * changes. The size hints depend only on the font and the frame width, so no text ever asks for a
 * new layout. A font change is the one event that requests new geometry.
 */
#include "ui/charts/panel_label.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>

namespace quorvel {

namespace {

// QLabel's indent of a framed text: half the width of an "x".
int Indent(const QFontMetrics& fm) {
    return fm.horizontalAdvance(QLatin1Char('x')) / 2;
}

} // namespace

PanelLabel::PanelLabel(QWidget* parent) : QFrame(parent) {
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Sunken);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void PanelLabel::setText(const QString& text) {
    // An unchanged text returns here, so repeated identical updates cause no repaint at all.
    if (text == text_) return;
    text_ = text;
    update(contentsRect());
}

QSize PanelLabel::sizeHint() const {
    const QFontMetrics fm = fontMetrics();
    const int frame = 2 * frameWidth();
    // The width is twelve "x" widths plus both frame sides. For example, an advance of 7 and a
    // frame width of 1 give 86 by the font height plus 2.
    return {fm.horizontalAdvance(QLatin1Char('x')) * 12 + frame, fm.height() + frame};
}

QSize PanelLabel::minimumSizeHint() const {
    const QFontMetrics fm = fontMetrics();
    const int frame = 2 * frameWidth();
    return {frame + 2 * Indent(fm), fm.height() + frame};
}

void PanelLabel::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    if (text_.isEmpty()) return;
    QPainter painter(this);
    QRect r = contentsRect();
    if (frameWidth() > 0) r.adjust(Indent(fontMetrics()), 0, 0, 0);
    painter.setClipRect(contentsRect());
    style()->drawItemText(&painter, r, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          palette(), isEnabled(), text_, foregroundRole());
}

void PanelLabel::changeEvent(QEvent* event) {
    // A new font changes the one-line height the layout reserves.
    if (event->type() == QEvent::FontChange) updateGeometry();
    QFrame::changeEvent(event);
}

} // namespace quorvel
