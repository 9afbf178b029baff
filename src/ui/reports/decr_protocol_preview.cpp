#include "ui/reports/decr_protocol_preview.h"

#include "report/decr_protocol_report.h"
#include "ui/reports/report_preview.h"

namespace quorvel {

void ShowDecrProtocolPreview(const DecrProtocolDocument& document, const std::string& baseName,
                             QWidget* parent) {
    // The preview lays the pages out as it shows them, and each protocol's
    // values are computed when its page is reached: the first page appears
    // before the rest are computed.
    report::DecrProtocolReport protocol(document);
    const QString name = QString::fromStdString(baseName);
    protocol.Model().Name = name;
    ReportPreview preview(protocol.Model(), name, parent);
    preview.exec();
}

} // namespace quorvel
