// The main window's Print Report action: nothing without a project, the
// protocol hook on the Decr tab, the preview and the status text on the
// Meas, comment and Reg tabs.

#include "../qstring_printer.h"
#include "app/settings_file.h"
#include "core/messages.h"
#include "core/user_prompt.h"
#include "store/project.h"
#include "store/working_folder.h"
#include "ui/reports/report_preview.h"
#include "ui/window/main_window.h"
#include "ui/window/project_dialogs.h"

#include <QAction>
#include <QApplication>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTimer>
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

namespace quorvel {
namespace {

namespace fs = std::filesystem;

// Both path requests return nullopt, so any save or open dialog the window asks for behaves as
// cancelled and never waits for a user.
class NoDialogs : public ProjectDialogs {
public:
    std::optional<std::string> SavePath(const std::string&, const std::string&) override {
        return std::nullopt;
    }
    std::optional<std::string> OpenPath(const std::string&, const std::string&) override {
        return std::nullopt;
    }
};

// Each test gets its own temporary root, settings file, working folder and a main window wired to
// them.
class PrintReportActionTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetLanguageFlag(Lang::English);
        // The random suffix keeps separate runs from sharing or deleting each other's folders.
        root = fs::temp_directory_path() /
               ("quorvel-ui-report-" + std::to_string(std::random_device{}()));
        fs::create_directories(root / "tmp");
        settings = std::make_unique<SettingsFile>((root / "Quorvel.ini").string());
        ASSERT_TRUE(CreateTempDir(store.Folder, (root / "tmp").string()));
        store.LastProjectDir = root.string() + "/";
        form = std::make_unique<MainWindow>();
        // The window keeps pointers to store, settings and dialogs, all fixture members that
        // outlive it.
        form->SetProjectContext(&store, settings.get(), &dialogs);
        form->setEnglish(false);
        MainWindowHooks hooks;
        // The Decr protocol hook only counts calls, so the test sees whether the action took that
        // path without any protocol window opening.
        hooks.openDecrProtocol = [this] { ++protocolOpened; };
        form->SetHooks(hooks);
    }
    void TearDown() override {
        // The window is destroyed before the working folder and root are removed, so nothing it
        // holds still refers to deleted files.
        form.reset();
        RemoveWorkingFolder(store.Folder);
        std::error_code ec;
        fs::remove_all(root, ec);
    }

    // Triggers Print Report; a preview that opens is looked at and closed.
    void Trigger() {
        // The timer can only fire while an event loop runs: inside whatever loop the action runs
        // for the preview, or in the processEvents call after it.
        previews = 0;
        QTimer watch;
        watch.setInterval(10);
        QObject::connect(&watch, &QTimer::timeout, [this] {
            auto* p = form->findChild<ReportPreview*>();
            if (!p || !p->isVisible()) return;
            ++previews;
            // FinishLayout completes the page count first, because DisplayText of a page counter
            // depends on the total pages, giving "1 / 1" for a one-page report.
            p->FinishLayout();
            shownTexts.clear();
            for (const report::PreparedText& t : p->Pages().Pages[0].Texts)
                shownTexts << t.DisplayText(p->Pages().TotalPages());
            // Rejecting closes the preview, so the action returns and the timer stops firing for
            // it.
            p->reject();
        });
        watch.start();
        form->Actions().printReport->trigger();
        QApplication::processEvents();
        watch.stop();
    }
    QString Status() const { return form->StatusBarLine()->FieldText(0); }

    fs::path root;
    std::unique_ptr<SettingsFile> settings;
    ProjectStore store;
    NoDialogs dialogs;
    std::unique_ptr<MainWindow> form;
    int protocolOpened = 0;
    int previews = 0;
    QStringList shownTexts;
};

// The action stays enabled without a project; triggering it then must neither open a preview nor
// call the protocol hook.
TEST_F(PrintReportActionTest, DoesNothingWithoutAProject) {
    EXPECT_TRUE(form->Actions().printReport->isEnabled());
    Trigger();
    EXPECT_EQ(previews, 0);
    EXPECT_EQ(protocolOpened, 0);
}

TEST_F(PrintReportActionTest, EachTabPrintsItsOwnReport) {
    // The project takes its name from the file, so the status text below says "site 4".
    ASSERT_TRUE(CreateProject(store, (root / "site 4.qrvl").string()));
    // Index 2 is the Decr tab: it calls the protocol hook and opens no preview.
    form->PageControl()->setCurrentIndex(2);
    Trigger();
    EXPECT_EQ(protocolOpened, 1);
    EXPECT_EQ(previews, 0);

    struct Case {
        int tab;
        QString title, tabName;
    } cases[] = {
        {1, "QUORVEL. Vibration measurements", "Vibro measurements"},
        {0, "QUORVEL. Vibration measurements", "Vibro measurements"},
        {3, "QUORVEL. Vibration Recorder", "Recording"},
    };
    // The comment text is set once; every case then expects the second text of page 0 to end with
    // it on its own line.
    if (auto* memo = qobject_cast<QPlainTextEdit*>(form->Named("MemoComment")))
        memo->setPlainText("Span 3 north");
    for (const Case& c : cases) {
        form->PageControl()->setCurrentIndex(c.tab);
        Trigger();
        // Trigger resets previews, so each tab must open exactly one preview.
        EXPECT_EQ(previews, 1) << c.tab;
        ASSERT_FALSE(shownTexts.isEmpty());
        EXPECT_EQ(shownTexts[0], c.title);
        EXPECT_TRUE(shownTexts[1].endsWith("\nSpan 3 north")) << shownTexts[1].toStdString();
        EXPECT_EQ(shownTexts.back(), "1 / 1");
        EXPECT_EQ(Status(),
                  "Generated a report on the project \"site 4\". Tab \"" + c.tabName + "\"");
    }
    // Still 1: the Meas, comment and Reg tabs never call the protocol hook.
    EXPECT_EQ(protocolOpened, 1);
}

} // namespace
} // namespace quorvel
