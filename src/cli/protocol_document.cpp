#include "cli/protocol_document.h"

#include "report/decr_protocol_report.h"
#include "report/report_export.h"

#include <QGuiApplication>

#include <iostream>
#include <memory>

namespace quorvel::cli {

namespace {

// Qt's own notes (a missing runtime folder and the like) would break the
// rule of one line on standard error; the command reports its own errors.
void DropQtNotes(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtFatalMsg) std::cerr << text.toStdString() << "\n";
}

// The fonts need a GUI application object; the offscreen platform needs no
// display.
std::unique_ptr<QGuiApplication> EnsureGuiApplication() {
    if (QGuiApplication::instance()) return nullptr;
    qInstallMessageHandler(&DropQtNotes);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "quorvel-cli";
    static char* argv[] = {name, nullptr};
    return std::make_unique<QGuiApplication>(argc, argv);
}

} // namespace

bool ProtocolDocumentFormatKnown(const std::string& path, std::string& problem) {
    const QString file = QString::fromStdString(path);
    if (report::FormatForPath(file) != report::ExportFormat::Unknown) return true;
    const qsizetype dot = file.lastIndexOf('.');
    problem = "unknown format \"" + (dot >= 0 ? file.mid(dot) : QString()).toStdString() +
              "\" of the output (.pdf, .html, .txt, .bmp, .jpg or .gif)";
    return false;
}

bool WriteProtocolDocument(const ProtocolFields& fields,
                           const std::vector<ProtocolValues>& protocols, int lang,
                           const std::string& path, std::string& problem) {
    const auto app = EnsureGuiApplication();
    DecrProtocolDocument doc;
    doc.Fields = fields;
    doc.Lang = lang;
    doc.Count = static_cast<int>(protocols.size());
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
