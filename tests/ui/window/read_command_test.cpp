// The Read command of the window on the simulated meter: a new project is
// made when none is open, the worker reads into it while the window keeps
// running, the reading is one undo step and "Save project as..." follows.

#include "app/settings_file.h"
#include "core/events.h"
#include "core/messages.h"
#include "core/user_prompt.h"
#include "device/usb_thread.h"
#include "store/project.h"
#include "store/undo_redo.h"
#include "store/working_folder.h"
#include "ui/tools/info_dialog.h"
#include "ui/window/main_window.h"
#include "ui/window/project_dialogs.h"
#include "ui/window/read_command.h"
#include "ui/window/status_line.h"
#include "ui/window/window_undo_client.h"
#include "ui/window/worker_bridge.h"

#include "qstring_printer.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <random>
#include <thread>

namespace quorvel {
namespace {

namespace fs = std::filesystem;

// Counts save dialogs and gives every one the same answer; the open dialog always cancels.
class OneAnswerDialogs : public ProjectDialogs {
public:
    std::optional<std::string> SavePath(const std::string&, const std::string&) override {
        ++asked;
        return answer;
    }
    std::optional<std::string> OpenPath(const std::string&, const std::string&) override {
        return std::nullopt;
    }
    std::optional<std::string> answer;
    int asked = 0;
};

class ReadCommandTest : public ::testing::Test {
protected:
    // The simulator tool first writes a meter image (2 measurements, 1 decr, 1 reg of 1000 points)
    // that the worker finds through QUORVEL_SIM_DIR. The window, store and history are wired as in
    // the project tests. The worker starts with no delays, is asked to check the connection, and
    // the loop pumps window events for up to 10 seconds until the device reports connected.
    void SetUp() override {
        SetLanguageFlag(Lang::English);
        SetDeviceConnected(false);
        root = fs::temp_directory_path() /
               ("quorvel-ui-read-" + std::to_string(std::random_device{}()));
        fs::create_directories(root / "Projects");
        fs::create_directories(root / "tmp");
        const std::string generate = std::string(QUORVEL_METER_SIM_TOOL) + " generate " +
                                     (root / "meter").string() +
                                     " --meas 2 --decr 1 --reg 1 --reg-points 1000 > /dev/null";
        // std::system returns 0 only if the generating command succeeded; its output goes to
        // /dev/null.
        ASSERT_EQ(std::system(generate.c_str()), 0);
        ::setenv("QUORVEL_SIM_DIR", (root / "meter").c_str(), 1);

        settings = std::make_unique<SettingsFile>((root / "Quorvel.ini").string());
        ASSERT_TRUE(CreateTempDir(store.Folder, (root / "tmp").string()));
        store.LastProjectDir = (root / "Projects").string() + "/";
        form = std::make_unique<MainWindow>();
        client = std::make_unique<WindowUndoClient>(*form);
        history = std::make_unique<UndoHistory>(store, *client);
        store.Observer = history.get();
        form->SetUndoHistory(history.get());
        form->SetProjectContext(&store, settings.get(), &dialogs);
        form->setEnglish(false);

        bridge = std::make_unique<WindowWorkerObserver>(form.get());
        USBThreadOptions options;
        options.LibraryPath = QUORVEL_METER_SIM_LIBRARY;
        options.StartDelayMs = 0;
        options.PresencePollMs = 0;
        worker = std::make_unique<USBThread>(events, store, *bridge, options);
        worker->Start();
        events->Get(EventId::CheckDeviceConnect)->Set();
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!DeviceConnected() && std::chrono::steady_clock::now() < end) {
            // The worker reports through the window, so its events must keep running while this
            // loop waits.
            QApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_TRUE(DeviceConnected());
    }
    void TearDown() override {
        // The worker may be blocked in a call to the window: keep the window's
        // events running while it ends.
        bridge->Detach();
        events->Get(EventId::USBTerminate)->Set();
        worker->RequestTermination();
        // The wait keeps processing window events, so a worker blocked on the window can still
        // finish.
        EXPECT_TRUE(worker->WaitFor(10000, [] { QApplication::processEvents(); }));
        // The worker is destroyed before the window and the store it uses.
        worker.reset();
        form.reset();
        store.Observer = nullptr;
        RemoveWorkingFolder(store.Folder);
        ::unsetenv("QUORVEL_SIM_DIR");
        SetDeviceConnected(false);
        std::error_code ec;
        fs::remove_all(root, ec);
    }

    // saveAs goes through the window's Save As and so through the scripted dialogs; showInfo false
    // keeps the info dialog from opening.
    ReadCommandContext Context() {
        ReadCommandContext c;
        c.form = form.get();
        c.store = &store;
        c.history = history.get();
        c.events = events;
        c.saveAs = [this] { form->onSaveProjectAs(); };
        c.showInfo = false;
        return c;
    }

    fs::path root;
    std::unique_ptr<SettingsFile> settings;
    ProjectStore store;
    OneAnswerDialogs dialogs;
    std::unique_ptr<MainWindow> form;
    std::unique_ptr<WindowUndoClient> client;
    std::unique_ptr<UndoHistory> history;
    std::shared_ptr<EventSet> events = EventSet::Create();
    std::unique_ptr<WindowWorkerObserver> bridge;
    std::unique_ptr<USBThread> worker;
};

// With no project open, the reading goes into a new project, and Save As asks exactly once for the
// target path. The counts 2, 1 and 1 match the generate arguments in SetUp.
TEST_F(ReadCommandTest, ReadsIntoANewProjectThenOffersSaveAs) {
    const std::string target = (root / "Projects" / "bridge.qrvl").string();
    dialogs.answer = target;
    ReadCommandContext c = Context();
    ASSERT_EQ(ReadFromMeter(c), ReadOutcome::Done);

    EXPECT_EQ(store.Record.MeasCount, 2u);
    EXPECT_EQ(store.Record.DecrCount, 1u);
    EXPECT_EQ(store.Record.RegCount, 1u);
    EXPECT_EQ(dialogs.asked, 1);
    EXPECT_EQ(store.ProjectPath, target);
    EXPECT_TRUE(fs::exists(target));
    EXPECT_EQ(form->StatusBarLine()->FieldText(0).isEmpty(), false);
    // The busy flag is free again: a second reading may start.
    EXPECT_TRUE(events->TryTakeBusy(true));
    events->ReleaseBusy();
}

// The project exists before the reading, so no Save As is asked. One undo takes all counts back to
// 0, and one redo restores all of them.
TEST_F(ReadCommandTest, TheWholeReadingIsOneUndoStep) {
    ReadCommandContext c = Context();
    ASSERT_TRUE(CreateProject(store, (root / "Projects" / "p.qrvl").string()));
    ASSERT_EQ(ReadFromMeter(c), ReadOutcome::Done);
    ASSERT_EQ(store.Record.MeasCount, 2u);
    EXPECT_EQ(dialogs.asked, 0); // the project existed: no Save as
    // Marked modified on the worker's thread, shown in the window's title.
    EXPECT_TRUE(form->windowTitle().endsWith(" *")) << form->windowTitle().toStdString();
    form->onUndo();
    EXPECT_EQ(store.Record.MeasCount, 0u);
    EXPECT_EQ(store.Record.RegCount, 0u);
    form->onRedo();
    EXPECT_EQ(store.Record.MeasCount, 2u);
    EXPECT_EQ(store.Record.RegCount, 1u);
}

TEST_F(ReadCommandTest, NothingHappensWhileAnotherCommandHoldsTheMeter) {
    // The test holds the busy flag itself, so the reading returns NotAvailable without creating a
    // project.
    ASSERT_TRUE(events->TryTakeBusy(true));
    ReadCommandContext c = Context();
    EXPECT_EQ(ReadFromMeter(c), ReadOutcome::NotAvailable);
    EXPECT_FALSE(store.IsOpen());
    events->ReleaseBusy();
}

// CounterLabel(kind, column) reads index kind of the array chosen by column: 0 Checked, 1 Added, 2
// Matched. For example Decr, 2 gives Matched[1] = 3, and Reg, 1 gives Added[2] = 1.
TEST(InfoWindow, ShowsTheCountsOfTheReading) {
    SetLanguageFlag(Lang::English);
    ReadCounts counts;
    counts.Checked = {5, 3, 2};
    counts.Added = {2, 0, 1};
    counts.Matched = {3, 3, 1};
    InfoDialog info(counts);
    EXPECT_EQ(info.CounterLabel(ResultKind::Meas, 0)->text(), "5");
    EXPECT_EQ(info.CounterLabel(ResultKind::Meas, 1)->text(), "2");
    EXPECT_EQ(info.CounterLabel(ResultKind::Decr, 2)->text(), "3");
    EXPECT_EQ(info.CounterLabel(ResultKind::Reg, 1)->text(), "1");
}

// The program folder points where no help file exists. F1 can reach the dialog only once it is the
// active window, and the dialog, whose parent is the main window, reports the missing file there.
TEST(InfoWindow, HelpKeyOpensTheProgramsHelp) {
    SetLanguageFlag(Lang::English);
    MainWindow form;
    form.SetProgramFolder(QDir::tempPath() + "/quorvel-no-such-program-folder");
    InfoDialog info(ReadCounts{}, &form);
    info.show();
    QApplication::setActiveWindow(&info);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&info));
    QTest::keyClick(&info, Qt::Key_F1);
    // No help file there: the main window's status line says so.
    EXPECT_TRUE(form.StatusBarLine()->FieldText(0).startsWith("Help file not found: "));
}

} // namespace
} // namespace quorvel
