// PDF through QPdfWriter: texts stay text with their fonts embedded, so the
// document can be searched and copied from in both languages.

#include "report/page_painter.h"
#include "report/report_export.h"

#include <QPageLayout>
#include <QPdfWriter>
#include <QSaveFile>

namespace quorvel::report {

namespace {
// Report units map to this resolution through scale = 1200 / kUnitsPerInch, and fonts are sized
// for 1200 dpi.
constexpr int kPdfResolution = 1200;
}

bool WritePdf(const PreparedReport& report, const QString& path, QString* error) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error) *error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    {
        // The writer lives in an inner scope so it finishes writing into the file before commit
        // replaces the target.
        QPdfWriter writer(&file);
        writer.setResolution(kPdfResolution);
        writer.setCreator(QStringLiteral("QUORVEL"));
        writer.setTitle(report.Name);
        auto layoutFor = [](const PreparedPage& page) {
            return QPageLayout(QPageSize(page.SizeMm, QPageSize::Millimeter), QPageLayout::Portrait,
                               QMarginsF(0, 0, 0, 0));
        };
        const int total = report.TotalPages();
        // The first page's size must be set before painter.begin, which opens that page; later
        // pages set theirs just before newPage.
        if (total > 0) writer.setPageLayout(layoutFor(report.Pages.front()));
        QPainter painter;
        if (!painter.begin(&writer)) {
            if (error) *error = QStringLiteral("cannot write %1").arg(path);
            // Cancelling leaves the existing target untouched.
            file.cancelWriting();
            return false;
        }
        const double scale = kPdfResolution / kUnitsPerInch;
        for (int i = 0; i < total; ++i) {
            if (i > 0) {
                writer.setPageLayout(layoutFor(report.Pages[i]));
                writer.newPage();
            }
            PaintPageScaled(painter, report.Pages[i], total, scale, kPdfResolution);
        }
        painter.end();
    }
    // The target is replaced only here, after every page has been painted.
    if (!file.commit()) {
        if (error) *error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

} // namespace quorvel::report
