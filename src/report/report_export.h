#pragma once
// Writes a prepared report to a file; the format follows the extension:
// .pdf, .bmp, .jpg/.jpeg, .gif, .html/.htm, .txt. Every writer first builds
// the whole document and then replaces the target in one step, so a failure
// leaves nothing half-written at the path.

#include "report/report_layout.h"

#include <QString>

namespace quorvel::report {

enum class ExportFormat { Unknown, Pdf, Bmp, Jpeg, Gif, Html, Text };

ExportFormat FormatForPath(const QString& path);
// The default file name suffix of a format, with its dot (".pdf").
QString DefaultSuffix(ExportFormat format);

// Writes the report in the path's format. On failure returns false and sets
// `error` to one line naming what went wrong.
bool ExportReport(const PreparedReport& report, const QString& path, QString* error);

bool WritePdf(const PreparedReport& report, const QString& path, QString* error);
// One image per page; with several pages page n goes to base + n + suffix
// ("report.bmp" → "report1.bmp", "report2.bmp", …).
bool WriteImages(const PreparedReport& report, const QString& path, ExportFormat format,
                 QString* error);
bool WriteHtml(const PreparedReport& report, const QString& path, QString* error);
bool WriteText(const PreparedReport& report, const QString& path, QString* error);

// The documents as bytes, for the writers above and for tests.
QByteArray HtmlDocument(const PreparedReport& report);
QString PlainText(const PreparedReport& report);
// Image files of the pages: one when the report has one page.
QStringList ImagePaths(const QString& path, int pageCount);

} // namespace quorvel::report
