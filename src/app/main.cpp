// The windowed program.

#include "ui/language_window.h"
#include "ui/program_shell.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvel"));

    quorvel::ProgramShell shell(quorvel::DefaultShellPlaces(),
                                [] { return quorvel::AskFirstLanguage(); });
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    // scripts/run sets this when it starts the program on the meter simulator.
    const bool simulated = qEnvironmentVariable("QUORVEL_SIMULATED") == QLatin1String("1");
    if (!shell.Start(arguments, simulated)) return 1;
    return app.exec();
}
