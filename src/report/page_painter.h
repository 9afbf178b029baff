#pragma once
// Draws a prepared page with QPainter. The one drawing routine behind the
// preview, the printer, the PDF writer and the image writers.

#include "report/report_layout.h"

#include <QPainter>

namespace quorvel::report {

// Draws the page with the painter's world transform mapping report units to
// the device; `deviceDpi` is the logical resolution of the painter's device
// (fonts are sized for it). White paper is not filled.
void PaintPage(QPainter& painter, const PreparedPage& page, int totalPages, double deviceDpi);

// Draws the page scaled to `scale` device pixels per report unit on a device
// of deviceDpi, with the paper's top left corner at the painter's origin.
void PaintPageScaled(QPainter& painter, const PreparedPage& page, int totalPages, double scale,
                     double deviceDpi);

} // namespace quorvel::report
