/*
 * Draws the two interface-language flags as 18 by 12 pixmaps with QPainter and wraps the chosen
 * one in an icon.
 */
#include "ui/window/flag_icons.h"

#include "core/messages.h"

#include <QPainter>
#include <QPixmap>

namespace quorvel {
namespace {

constexpr int kW = 18;
constexpr int kH = 12;

QPixmap RussianFlag() {
    QPixmap pm(kW, kH);
    QPainter p(&pm);
    p.fillRect(0, 0, kW, kH / 3, Qt::white);
    p.fillRect(0, kH / 3, kW, kH / 3, QColor(0, 57, 166));
    // The last stripe takes whatever height is left, so the three stripes cover every row even
    // when kH is not a multiple of three; with kH 12 each stripe is 4 rows.
    p.fillRect(0, 2 * kH / 3, kW, kH - 2 * kH / 3, QColor(213, 43, 30));
    return pm;
}

// A simplified Union Jack: blue field, white-edged red crosses.
QPixmap EnglishFlag() {
    QPixmap pm(kW, kH);
    pm.fill(QColor(1, 33, 105));
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 3));
    // The 3-pixel white diagonals go down first and the 1-pixel red ones over them, which leaves a
    // white edge on each side of the red.
    p.drawLine(0, 0, kW, kH);
    p.drawLine(0, kH, kW, 0);
    p.setPen(QPen(QColor(200, 16, 46), 1));
    p.drawLine(0, 0, kW, kH);
    p.drawLine(0, kH, kW, 0);
    // White bars 4 pixels wide centred on the middle (columns 7 to 10 of 18), then red bars 2
    // pixels wide inside them (columns 8 and 9).
    p.fillRect(kW / 2 - 2, 0, 4, kH, Qt::white);
    p.fillRect(0, kH / 2 - 2, kW, 4, Qt::white);
    p.fillRect(kW / 2 - 1, 0, 2, kH, QColor(200, 16, 46));
    p.fillRect(0, kH / 2 - 1, kW, 2, QColor(200, 16, 46));
    return pm;
}

} // namespace

QIcon LanguageFlagIcon(Lang language) {
    // Every language other than Russian gets the British flag.
    return QIcon(language == Lang::Russian ? RussianFlag() : EnglishFlag());
}

} // namespace quorvel
