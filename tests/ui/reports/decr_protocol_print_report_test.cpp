// Print Report on the Decr tab of the running program opens the protocol
// window for the selected Decr rows, with the Decr tab's range box.

#include "../../dsp/decr_protocol_fixture.h"

#include "ui/reports/decr_protocol_window.h"
#include "ui/tables/result_grid.h"
#include "ui/tables/result_tables_controller.h"
#include "ui/window/main_window.h"
#include "ui/window/program_shell.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QTabWidget>
#include <QTimer>
#include <gtest/gtest.h>

#include <filesystem>

namespace quorvel {
namespace {

namespace fs = std::filesystem;

TEST(DecrProtocolPrintReport, TheDecrTabOpensTheProtocolOfTheSelectedRows) {
    testing::DecrProject project;
    for (int day = 1; day <= 4; ++day) {
        testing::DecrResultSpec s;
        s.day = day;
        project.Add(s);
    }
    const std::string path = project.Save();
    const fs::path root = project.base + "shell/";
    for (const char* sub : {"prog", "docs", "home", "tmp"})
        fs::create_directories(root / sub);
    ShellPlaces places{(root / "prog").string() + "/", (root / "docs").string() + "/",
                       (root / "home").string() + "/", (root / "tmp").string() + "/"};
    int seen = 0;
    bool armed = false;
    std::string first, second, other;
    // Whatever modal window opens is looked at and closed, so nothing waits.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) return;
        if (auto* window = qobject_cast<DecrProtocolWindow*>(modal)) {
            const DecrProtocolDocument doc = window->Document();
            seen = doc.Count;
            if (doc.Count == 2) {
                first = doc.Values(0).MeasDateTime;
                second = doc.Values(1).MeasDateTime;
            }
            window->reject();
        } else if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            // The counts window of the opened project, and anything else.
            if (armed) other = modal->metaObject()->className();
            dialog->reject();
        }
    });
    poll.start(20);
    ProgramShell shell(
        places, [] { return std::optional<Lang>(Lang::English); }, false);
    ASSERT_TRUE(shell.Start({QString::fromStdString(path)}, false));
    ASSERT_EQ(shell.Store().Record.DecrCount, 4u);
    shell.Form().PageControl()->setCurrentIndex(2);
    shell.Tables().FillStringGrid(ResultKind::Decr);
    ResultGrid* grid = shell.Tables().Grid(ResultKind::Decr);
    grid->SetSelection(TableSelection{0, 2, 5, 3});

    armed = true;
    shell.Form().Actions().printReport->trigger();
    poll.stop();
    EXPECT_EQ(other, "");
    EXPECT_EQ(seen, 2);
    EXPECT_EQ(first, "02.05.2023, 14:03:09");
    EXPECT_EQ(second, "03.05.2023, 14:03:09");
}

} // namespace
} // namespace quorvel
