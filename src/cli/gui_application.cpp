#include "cli/gui_application.h"

#include <iostream>

namespace quorvel::cli {

namespace {

// Qt's own notes (a missing runtime folder and the like) would break the
// rule of one line on standard error; the command reports its own errors.
void DropQtNotes(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtFatalMsg) std::cerr << text.toStdString() << "\n";
}

} // namespace

std::unique_ptr<QGuiApplication> EnsureGuiApplication() {
    if (QGuiApplication::instance()) return nullptr;
    qInstallMessageHandler(&DropQtNotes);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "quorvel-cli";
    static char* argv[] = {name, nullptr};
    return std::make_unique<QGuiApplication>(argc, argv);
}

} // namespace quorvel::cli
