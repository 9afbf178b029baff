#include "ui/reports/decr_protocol_preview.h"

namespace quorvel {

void ShowDecrProtocolPreview(const DecrProtocolDocument&, QWidget*) {}

} // namespace quorvel
