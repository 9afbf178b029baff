// The windowed program.

#include "device/usb_library_path.h"
#include "ui/window/language_window.h"
#include "ui/window/main_window.h"
#include "ui/window/program_shell.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvel"));

    // The first-start language question forwards its help key to the main
    // window's help; it is asked while the shell starts, once it exists.
    quorvel::ProgramShell shell(quorvel::DefaultShellPlaces(), [&shell] {
        return quorvel::AskFirstLanguage([&shell] { shell.Form().showHelp(); });
    });
    // "--usb-library PATH" names the libusb 0.1 library (the meter simulator,
    // for one); every other argument is part of a project path.
    const std::string usbLibrary = quorvel::ResolveUsbLibraryPath(argc, argv);
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    for (int i = 0; i < arguments.size();) {
        if (arguments[i] == QLatin1String(quorvel::kUsbLibraryOption)) {
            arguments.remove(i, std::min<qsizetype>(2, arguments.size() - i));
        } else if (arguments[i].startsWith(QLatin1String(quorvel::kUsbLibraryOption) + '=')) {
            arguments.remove(i);
        } else {
            ++i;
        }
    }
    // scripts/run sets this when it starts the program on the meter simulator.
    const bool simulated = qEnvironmentVariable("QUORVEL_SIMULATED") == QLatin1String("1");
    if (!shell.Start(arguments, simulated, usbLibrary)) return 1;
    return app.exec();
}
