// The whole program on the simulated meter: start-up finds the meter, the
// Read action reads every new result into a new project, the counts window
// and "Save project as..." follow, and closing stops the device worker.

#include "core/events.h"
#include "core/messages.h"
#include "store/project.h"
#include "store/results_archive.h"
#include "ui/tools/info_dialog.h"
#include "ui/window/main_window.h"
#include "ui/window/program_shell.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QTimer>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <thread>

namespace quorvel {
namespace {

namespace fs = std::filesystem;

// Processes Qt events in 2 ms steps until the predicate holds or the time runs out (15 s by
// default). The result is the predicate checked once more, so a condition met on the last step
// still counts.
template <class Pred> bool PumpUntil(Pred pred, int seconds = 15) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!pred() && std::chrono::steady_clock::now() < end) {
        QApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return pred();
}

TEST(ProgramShellRead, ReadsTheSimulatedMeterIntoANewProjectAndSavesIt) {
    // The connected flag is process-wide; clearing it makes the wait below depend on this start
    // only.
    SetDeviceConnected(false);
    const fs::path root = fs::temp_directory_path() /
                          ("quorvel-ui-shell-read-" + std::to_string(std::random_device{}()));
    for (const char* sub : {"prog", "docs", "home", "tmp"})
        fs::create_directories(root / sub);
    // The simulator tool writes a meter holding 3 Meas, 1 Decr and 1 Reg result, the Reg one with
    // 500 points; its output is discarded.
    const std::string generate = std::string(QUORVEL_METER_SIM_TOOL) + " generate " +
                                 (root / "meter").string() +
                                 " --meas 3 --decr 1 --reg 1 --reg-points 500 > /dev/null";
    // std::system returns 0 when the command succeeded, so a missing or failing tool stops the
    // test here.
    ASSERT_EQ(std::system(generate.c_str()), 0);
    ::setenv("QUORVEL_SIM_DIR", (root / "meter").c_str(), 1);
    const std::string target = (root / "docs" / "site.qrvl").string();

    {
        // Each place ends in a slash, in the order program, documents, home, temporary.
        ShellPlaces places{(root / "prog").string() + "/", (root / "docs").string() + "/",
                           (root / "home").string() + "/", (root / "tmp").string() + "/"};
        // The chooser always answers English, so the checked captions and counts are the English
        // ones.
        ProgramShell shell(
            places, [] { return std::optional<Lang>(Lang::English); }, false);
        ASSERT_TRUE(shell.Start({}, true, QUORVEL_METER_SIM_LIBRARY));
        ASSERT_TRUE(PumpUntil([] { return DeviceConnected(); }));

        // Answer the modal windows that follow the reading.
        bool sawCounts = false, sawSaveAs = false;
        // The read is expected to run the counts window and the save dialog modally inside
        // trigger(). This timer fires within their event loops every 20 ms and answers whichever
        // modal window is active.
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* info = qobject_cast<InfoDialog*>(modal)) {
                // Row 1 of the Meas counter must read 3, the number of results generated.
                sawCounts = info->CounterLabel(ResultKind::Meas, 1)->text() == "3";
                info->accept();
            } else if (auto* dialog = qobject_cast<QFileDialog*>(modal); dialog && !sawSaveAs) {
                sawSaveAs = true;
                if (auto* name = dialog->findChild<QLineEdit*>("fileNameEdit"))
                    name->setText(QString::fromStdString(target));
                QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
            }
        });
        answer.start(20);

        shell.Form().Actions().readMeter->trigger();
        answer.stop();
        EXPECT_TRUE(sawCounts);
        EXPECT_TRUE(sawSaveAs);
        EXPECT_EQ(shell.Store().Record.MeasCount, 3u);
        EXPECT_EQ(shell.Store().Record.DecrCount, 1u);
        EXPECT_EQ(shell.Store().Record.RegCount, 1u);
        EXPECT_EQ(shell.Store().ProjectPath, target);
        EXPECT_TRUE(fs::exists(target));
        // The worker still exists until the shell is destroyed at the end of the block.
        EXPECT_TRUE(shell.Worker() != nullptr);

        // The tables show the results in archive order (cells are read from
        // the last one down, so the newest cell comes first).
        auto* meas = qobject_cast<QTableWidget*>(shell.Form().Named("sgMeas"));
        auto* reg = qobject_cast<QTableWidget*>(shell.Form().Named("sgReg"));
        ASSERT_TRUE(meas && reg);
        // Filling the tables can lag behind the read, so the test pumps events until the row
        // counts match.
        ASSERT_TRUE(PumpUntil([&] { return meas->rowCount() == 3 && reg->rowCount() == 1; }));
        ResultHeader first, last;
        ASSERT_EQ(HeaderRead(shell.Store(), ResultKind::Meas, 0, first), 0);
        ASSERT_EQ(HeaderRead(shell.Store(), ResultKind::Meas, 2, last), 0);
        // Archive index 0 carries the larger number, and the table's row 0 shows it.
        EXPECT_GT(first.Number, last.Number);
        EXPECT_EQ(meas->item(0, 0)->text(), QString::number(first.Number));
        EXPECT_EQ(meas->item(2, 0)->text(), QString::number(last.Number));
    } // closing the shell stops the worker; a hang here fails by time-out

    ::unsetenv("QUORVEL_SIM_DIR");
    // Reset again so later tests in the process start disconnected.
    SetDeviceConnected(false);
    std::error_code ec;
    fs::remove_all(root, ec);
}

} // namespace
} // namespace quorvel
