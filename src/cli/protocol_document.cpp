/*
 * Writes decrement protocols as a laid-out document through the report engine, choosing the file
 * format from the extension of the output path.
 */
#include "cli/protocol_document.h"

#include "report/decr_protocol_report.h"
#include "report/report_export.h"

#include "cli/gui_application.h"

#include <iostream>
#include <memory>

namespace quorvel::cli {

namespace {} // namespace

// A path such as out.docx gives a problem text naming ".docx"; a path with no dot names an empty
// extension.
bool ProtocolDocumentFormatKnown(const std::string& path, std::string& problem) {
    const QString file = QString::fromStdString(path);
    if (report::FormatForPath(file) != report::ExportFormat::Unknown) return true;
    const qsizetype dot = file.lastIndexOf('.');
    problem = "unknown format \"" + (dot >= 0 ? file.mid(dot) : QString()).toStdString() +
              "\" of the output (.pdf, .html, .txt, .bmp, .jpg or .gif)";
    return false;
}

bool WriteProtocolDocument(const ProtocolFields& fields,
                           const std::vector<ProtocolValues>& protocols, Lang lang,
                           const std::string& path, std::string& problem) {
    // Kept until return, because the layout and export below need an application object for fonts.
    // When one already exists, app is null and the existing object serves.
    const auto app = EnsureGuiApplication();
    DecrProtocolDocument doc;
    doc.Fields = fields;
    doc.Lang = lang;
    doc.Count = static_cast<int>(protocols.size());
    // Captures protocols by reference, which works because preparation and export both finish
    // within this call.
    doc.Values = [&protocols](int record) { return protocols[static_cast<std::size_t>(record)]; };
    report::DecrProtocolReport protocol(std::move(doc));
    protocol.Model().Name = QStringLiteral("protocol");
    const report::PreparedReport prepared = report::PrepareReport(protocol.Model());
    QString error;
    if (report::ExportReport(prepared, QString::fromStdString(path), &error)) return true;
    problem = error.toStdString();
    return false;
}

} // namespace quorvel::cli
