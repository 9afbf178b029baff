#pragma once
// The preview of a protocol document: one page per protocol in the report
// preview, with print, export, zoom, find and page navigation.

#include "dsp/decr_protocol_values.h"

#include <string>

class QWidget;

namespace quorvel {

// Lays the document out and shows it modally over parent; baseName (the
// project's name) names the printed document.
void ShowDecrProtocolPreview(const DecrProtocolDocument& document, const std::string& baseName,
                             QWidget* parent);

} // namespace quorvel
