/*
 * Maps a file extension to an export format and hands the prepared report to the matching writer;
 * the three image formats share one writer that also takes the format. Matching is
 * case-insensitive and looks only at the text after the last dot.
 */
#include "report/report_export.h"

#include <QFileInfo>

namespace quorvel::report {

ExportFormat FormatForPath(const QString& path) {
    // For example, "a.tar.PDF" gives "pdf", while a name with no dot gives an empty suffix and
    // therefore Unknown.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("pdf")) return ExportFormat::Pdf;
    if (suffix == QLatin1String("bmp")) return ExportFormat::Bmp;
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg"))
        return ExportFormat::Jpeg;
    if (suffix == QLatin1String("gif")) return ExportFormat::Gif;
    if (suffix == QLatin1String("html") || suffix == QLatin1String("htm"))
        return ExportFormat::Html;
    if (suffix == QLatin1String("txt")) return ExportFormat::Text;
    return ExportFormat::Unknown;
}

QString DefaultSuffix(ExportFormat format) {
    switch (format) {
    case ExportFormat::Pdf:
        return QStringLiteral(".pdf");
    case ExportFormat::Bmp:
        return QStringLiteral(".bmp");
    case ExportFormat::Jpeg:
        return QStringLiteral(".jpg");
    case ExportFormat::Gif:
        return QStringLiteral(".gif");
    case ExportFormat::Html:
        return QStringLiteral(".html");
    case ExportFormat::Text:
        return QStringLiteral(".txt");
    // Unknown has no suffix and gets an empty string.
    case ExportFormat::Unknown:
        break;
    }
    return {};
}

bool ExportReport(const PreparedReport& report, const QString& path, QString* error) {
    const ExportFormat format = FormatForPath(path);
    switch (format) {
    case ExportFormat::Pdf:
        return WritePdf(report, path, error);
    case ExportFormat::Bmp:
    case ExportFormat::Jpeg:
    case ExportFormat::Gif:
        return WriteImages(report, path, format, error);
    case ExportFormat::Html:
        return WriteHtml(report, path, error);
    case ExportFormat::Text:
        return WriteText(report, path, error);
    case ExportFormat::Unknown:
        break;
    }
    // The message quotes the suffix as given, which may be empty, and lists the supported ones.
    if (error)
        *error = QStringLiteral(
                     "unknown output format \"%1\" (use .pdf, .html, .txt, .bmp, .jpg or .gif)")
                     .arg(QFileInfo(path).suffix());
    return false;
}

} // namespace quorvel::report
