// The windowed program: the main window with its prompt and status line
// installed as the core's way to reach the user.

#include "core/status_sink.h"
#include "core/user_prompt.h"
#include "ui/main_window.h"
#include "ui/message_box_prompt.h"
#include "ui/window_status_sink.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvel"));

    quorvel::TForm1 form;
    quorvel::MessageBoxPrompt prompt(&form);
    quorvel::WindowStatusSink sink(&form);
    quorvel::SetPrompt(&prompt);
    quorvel::SetStatus(&sink);

    // scripts/run sets this when it starts the program on the meter simulator.
    form.SetSimulatedMeter(qEnvironmentVariable("QUORVEL_SIMULATED") == QLatin1String("1"));
    form.MenuFill();
    form.show();

    const int code = app.exec();
    quorvel::SetStatus(nullptr);
    quorvel::SetPrompt(nullptr);
    return code;
}
