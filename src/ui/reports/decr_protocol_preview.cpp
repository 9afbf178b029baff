#include "ui/reports/decr_protocol_preview.h"

#include "report/decr_protocol_report.h"
#include "report/page_painter.h"

#include <QPageSize>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace quorvel {

void ShowDecrProtocolPreview(const DecrProtocolDocument& document, const std::string& baseName,
                             QWidget* parent) {
    report::DecrProtocolReport protocol(document);
    protocol.Model().Name = QString::fromStdString(baseName);
    const report::PreparedReport prepared = report::PrepareReport(protocol.Model());

    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setFullPage(true); // the layout carries its own margins
    printer.setDocName(QString::fromStdString(baseName));
    QPrintPreviewDialog dialog(&printer, parent);
    QObject::connect(
        &dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&prepared](QPrinter* device) {
            QPainter painter(device);
            const double dpi = device->resolution();
            const int total = prepared.TotalPages();
            for (int p = 0; p < total; ++p) {
                if (p > 0) device->newPage();
                report::PaintPageScaled(painter, prepared.Pages[static_cast<std::size_t>(p)], total,
                                        dpi / report::kUnitsPerInch, dpi);
            }
        });
    dialog.exec();
}

} // namespace quorvel
