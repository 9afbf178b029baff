#pragma once
// The report preview of a protocol document: one page per protocol, with
// print and the six export formats.

#include "dsp/decr_protocol_values.h"

class QWidget;

namespace quorvel {

// Lays the document out and shows it modally over parent.
void ShowDecrProtocolPreview(const DecrProtocolDocument& document, QWidget* parent);

} // namespace quorvel
