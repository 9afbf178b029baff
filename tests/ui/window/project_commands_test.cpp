// The File menu's project commands on a real project store in a temporary
// folder, with scripted dialogs and questions.

#include "app/settings_file.h"
#include "app/window_settings.h"
#include "core/messages.h"
#include "core/user_prompt.h"
#include "store/project.h"
#include "store/undo_redo.h"
#include "store/working_folder.h"
#include "ui/window/main_window.h"
#include "ui/window/project_dialogs.h"
#include "ui/window/window_undo_client.h"

#include "qstring_printer.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <fstream>
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <random>

namespace quorvel {
namespace {

namespace fs = std::filesystem;

// Stands in for the file dialogs: each SavePath or OpenPath call ignores its folder and file name
// and takes the next queued answer, so a test queues answers in the order the commands will ask.
// An empty queue yields nullopt, the same answer a cancelled dialog gives.
class ScriptedDialogs : public ProjectDialogs {
public:
    std::optional<std::string> SavePath(const std::string&, const std::string&) override {
        return Next();
    }
    std::optional<std::string> OpenPath(const std::string&, const std::string&) override {
        return Next();
    }
    // Save and open calls share this one queue, front first; a nullopt entry scripts a cancel.
    std::deque<std::optional<std::string>> answers;

private:
    std::optional<std::string> Next() {
        if (answers.empty()) return std::nullopt;
        auto a = answers.front();
        answers.pop_front();
        return a;
    }
};

// Stands in for the global question box: every question's text is recorded in asked, and answers
// come from the queue front. Once the queue is empty the request's own default answer is returned,
// so unscripted questions never wait for a user.
class ScriptedPrompt : public UserPrompt {
public:
    PromptAnswer Ask(const PromptRequest& request) override {
        asked.push_back(request.text);
        if (answers.empty()) return request.defaultAnswer;
        const PromptAnswer a = answers.front();
        answers.pop_front();
        return a;
    }
    std::deque<PromptAnswer> answers;
    std::vector<std::string> asked;
};

class ProjectCommandsTest : public ::testing::Test {
protected:
    // Each test gets a fresh randomly named folder under the system temp folder, holding Projects,
    // tmp and the settings file. The prompt is installed before the window is built, and the undo
    // history is wired to the store and the window before the project context is handed over.
    void SetUp() override {
        SetLanguageFlag(Lang::English);
        root = fs::temp_directory_path() /
               ("quorvel-ui-project-" + std::to_string(std::random_device{}()));
        fs::create_directories(root / "Projects");
        fs::create_directories(root / "tmp");
        settings = std::make_unique<SettingsFile>((root / "Quorvel.ini").string());
        // The store's working folder lives under tmp, so TearDown's remove_all also covers
        // anything RemoveWorkingFolder leaves behind.
        ASSERT_TRUE(CreateTempDir(store.Folder, (root / "tmp").string()));
        // The trailing "/" makes this equal ProjectPath(""), which the first test expects to find
        // saved as LastProjectDir.
        store.LastProjectDir = (root / "Projects").string() + "/";
        // SetPrompt hands back the previous prompt, which TearDown puts back.
        oldPrompt = SetPrompt(&prompt);
        form = std::make_unique<MainWindow>();
        client = std::make_unique<WindowUndoClient>(*form);
        history = std::make_unique<UndoHistory>(store, *client);
        // The store reports its changes to the history through Observer; the history reaches the
        // window through the undo client.
        store.Observer = history.get();
        form->SetUndoHistory(history.get());
        form->SetProjectContext(&store, settings.get(), &dialogs);
        form->setEnglish(false);
    }
    // The window goes first, while the store, history and prompt it points at still exist. The
    // observer is cleared before the working folder is removed, and the language flag is set back
    // to Russian for later tests. Errors from remove_all are collected in ec and ignored.
    void TearDown() override {
        form.reset();
        store.Observer = nullptr;
        RemoveWorkingFolder(store.Folder);
        SetPrompt(oldPrompt);
        SetLanguageFlag(Lang::Russian);
        std::error_code ec;
        fs::remove_all(root, ec);
    }

    // Appending "" yields the Projects folder with a trailing separator, the same text as
    // LastProjectDir.
    std::string ProjectPath(const char* name) const { return (root / "Projects" / name).string(); }
    // Commands report their results in field 0 of the status line.
    QString Status() const { return form->StatusBarLine()->FieldText(0); }

    fs::path root;
    std::unique_ptr<SettingsFile> settings;
    ProjectStore store;
    ScriptedDialogs dialogs;
    ScriptedPrompt prompt;
    UserPrompt* oldPrompt = nullptr;
    std::unique_ptr<MainWindow> form;
    std::unique_ptr<WindowUndoClient> client;
    std::unique_ptr<UndoHistory> history;
};

// The first dialog answer "site" has no extension, so the save dialog is asked again and the
// second answer, "site.qrvl", becomes the project.
TEST_F(ProjectCommandsTest, NewSaveCloseReopenDelete) {
    const std::string site = ProjectPath("site.qrvl");
    dialogs.answers = {ProjectPath("site"), site};
    form->Actions().newProject->trigger();
    EXPECT_EQ(store.ProjectPath, site);
    EXPECT_EQ(form->windowTitle(), "QUORVEL - site");
    EXPECT_EQ(Status(), "New project created \"site\"");
    // The new project heads the window's recent list and the stored list, and only the first
    // recent menu item is shown.
    EXPECT_EQ(form->RecentList().Items()[0], site);
    EXPECT_EQ(ReadRecentProjects(*settings)[0], site);
    EXPECT_EQ(settings->ReadString("Projects", "LastProjectDir"), ProjectPath(""));
    EXPECT_TRUE(form->Actions().recentProjects[0]->isVisible());
    EXPECT_FALSE(form->Actions().recentProjects[1]->isVisible());

    form->Actions().saveProject->trigger();
    EXPECT_EQ(Status(), "Project saved");
    EXPECT_TRUE(fs::exists(site));

    form->Actions().closeProject->trigger();
    EXPECT_EQ(Status(), "Project closed");
    EXPECT_TRUE(store.ProjectPath.empty());
    // With no project the title loses " - name" and starts with "QUORVEL (".
    EXPECT_TRUE(form->windowTitle().startsWith("QUORVEL ("));

    // Undo of the close brings the project back; redo closes it again.
    ASSERT_TRUE(form->Actions().undo->isEnabled());
    EXPECT_EQ(form->Actions().undo->toolTip(), "Undo the closure of the project");
    form->Actions().undo->trigger();
    EXPECT_EQ(store.ProjectPath, site);
    EXPECT_TRUE(form->windowTitle().startsWith("QUORVEL - site"));
    ASSERT_TRUE(form->Actions().redo->isEnabled());
    form->Actions().redo->trigger();
    EXPECT_TRUE(store.ProjectPath.empty());

    // Redo left no project open, so the first recent entry opens "site" again; it was saved empty,
    // hence "(0 records)".
    form->Actions().recentProjects[0]->trigger();
    EXPECT_EQ(store.ProjectPath, site);
    EXPECT_EQ(Status(), "Opened project \"site\" (0 records)");

    // The first delete is refused with No, so the file stays and only the question text is
    // checked.
    prompt.answers = {PromptAnswer::No};
    form->Actions().deleteProject->trigger();
    EXPECT_TRUE(fs::exists(site)) << "No keeps the project";
    ASSERT_FALSE(prompt.asked.empty());
    EXPECT_EQ(prompt.asked.back(), "Delete project permanently?\nAre you sure?");

    // Yes deletes the file and removes it from the recent list. With the list now empty, the menu
    // item is hidden and "clear recent" is disabled.
    prompt.answers = {PromptAnswer::Yes};
    form->Actions().deleteProject->trigger();
    EXPECT_FALSE(fs::exists(site));
    EXPECT_EQ(Status(), "Project \"site\" deleted");
    EXPECT_FALSE(form->RecentList().CanClear());
    EXPECT_FALSE(form->Actions().recentProjects[0]->isVisible());
    EXPECT_FALSE(form->Actions().clearRecentProjects->isEnabled());
}

// "first.qrvl" already ends in the extension, so the new project needs one answer. Save As needs
// two, because "second" lacks it. Afterwards the status names both projects and the recent list
// reads second, first.
TEST_F(ProjectCommandsTest, SaveAsReportsBothNamesAndListsTheNewPath) {
    dialogs.answers = {ProjectPath("first.qrvl")};
    form->onNewProject();
    dialogs.answers = {ProjectPath("second"), ProjectPath("second.qrvl")};
    form->Actions().saveProjectAs->trigger();
    EXPECT_EQ(Status(), "Project \"first\" saved as \"second\"");
    EXPECT_EQ(store.ProjectPath, ProjectPath("second.qrvl"));
    EXPECT_TRUE(fs::exists(ProjectPath("second.qrvl")));
    EXPECT_EQ(form->RecentList().Items()[0], ProjectPath("second.qrvl"));
    EXPECT_EQ(form->RecentList().Items()[1], ProjectPath("first.qrvl"));
}

// A sentinel is written to the status line first, so any report from the three commands would
// show. None may ask a question either.
TEST_F(ProjectCommandsTest, CommandsWithoutProjectDoNothing) {
    form->StatusBarLine()->SetFieldText(0, "before");
    form->onSaveProject();
    form->onSaveProjectAs();
    form->onDeleteProject();
    EXPECT_EQ(Status(), "before");
    EXPECT_TRUE(prompt.asked.empty());
}

// The folder name contains a blank, so splitting the path at ' ' gives two arguments. The window
// must join them back into one path to open the file. Saving and closing first make the file exist
// with no project open.
TEST_F(ProjectCommandsTest, CommandLinePathSplitAtBlanksIsJoined) {
    fs::create_directories(root / "My Projects");
    const std::string path = (root / "My Projects" / "a.qrvl").string();
    dialogs.answers = {path};
    form->onNewProject();
    form->onSaveProject();
    form->onCloseProject();
    ASSERT_TRUE(store.ProjectPath.empty());

    const QString joined = QString::fromStdString(path);
    form->CommandString(joined.split(' '));
    EXPECT_EQ(store.ProjectPath, path);
    EXPECT_EQ(form->windowTitle(), "QUORVEL - a");
}

TEST_F(ProjectCommandsTest, ClearingTheListAndAMissingRecentFile) {
    dialogs.answers = {ProjectPath("gone.qrvl")};
    form->onNewProject();
    form->onCloseProject();
    // Never saved: the recent entry names a file that is not there; the
    // open dialog is offered, and cancelling it opens nothing.
    fs::remove(ProjectPath("gone.qrvl"));
    dialogs.answers = {std::nullopt};
    // The recent index counts from 1 here: 1 names the first entry, "gone.qrvl", whose file was
    // removed, so the scripted cancel of the open dialog leaves nothing open.
    form->openRecentProject(1);
    EXPECT_TRUE(store.ProjectPath.empty());

    form->Actions().clearRecentProjects->trigger();
    EXPECT_EQ(Status(), "List of open projects cleared");
    // After clearing, the first stored slot reads as an empty string.
    EXPECT_EQ(ReadRecentProjects(*settings)[0], "");
    EXPECT_FALSE(form->Actions().recentProjects[0]->isVisible());
}

// The hook counts clearAllTables calls. "gone" is created, closed and deleted, then "kept" is
// created, so the recent list reads kept, gone. openRecentProject(2) therefore targets
// recentProjects[1], which is "gone". Cancelling the search must not clear the tables, and "kept"
// must stay open.
TEST_F(ProjectCommandsTest, CancellingTheSearchForAMissingRecentFileKeepsTheOpenProject) {
    int clears = 0;
    MainWindowHooks hooks;
    hooks.clearAllTables = [&clears] { ++clears; };
    form->SetHooks(hooks);
    dialogs.answers = {ProjectPath("gone.qrvl")};
    form->onNewProject();
    form->onCloseProject();
    fs::remove(ProjectPath("gone.qrvl"));
    dialogs.answers = {ProjectPath("kept.qrvl")};
    form->onNewProject();
    ASSERT_EQ(store.ProjectPath, ProjectPath("kept.qrvl"));
    ASSERT_EQ(form->Actions().recentProjects[1]->data().toString().toStdString(),
              ProjectPath("gone.qrvl"));
    const int clearsBefore = clears;

    dialogs.answers = {std::nullopt};
    form->openRecentProject(2);
    EXPECT_EQ(clears, clearsBefore) << "the tables and comments of the open project stay";
    EXPECT_EQ(store.ProjectPath, ProjectPath("kept.qrvl"));
    EXPECT_TRUE(store.IsOpen());
}

// Drops the files on the window as a file manager would.
void Drop(MainWindow& form, const QStringList& paths) {
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& p : paths)
        urls << QUrl::fromLocalFile(p);
    data.setUrls(urls);
    // Both events are sent at the window's centre; the enter event must be accepted before the
    // drop is sent.
    const QPoint centre = form.rect().center();
    QDragEnterEvent enter(centre, Qt::CopyAction, &data, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&form, &enter);
    ASSERT_TRUE(enter.isAccepted()) << "the window takes files";
    QDropEvent drop(QPointF(centre), Qt::CopyAction, &data, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&form, &drop);
    // Pumps the event queue so that work posted by the drop handler runs before the test checks
    // the result.
    QApplication::processEvents();
}

// "site" is saved to disk. "other" is then created and marked modified, so a drop must first ask
// whether to save. Cancel keeps "other"; No discards its changes and opens "site".
TEST_F(ProjectCommandsTest, AProjectFileDroppedOnTheWindowOpensOthersAreRefused) {
    // A saved project "site" and an open, modified project "other".
    const std::string site = ProjectPath("site.qrvl");
    dialogs.answers = {site};
    form->onNewProject();
    form->Actions().saveProject->trigger();
    ASSERT_TRUE(fs::exists(site));
    dialogs.answers = {ProjectPath("other.qrvl")};
    form->onNewProject();
    SetModified(store);

    // The same question as File → Open; Cancel keeps the open project.
    prompt.answers = {PromptAnswer::Cancel};
    Drop(*form, {QString::fromStdString(site)});
    ASSERT_EQ(prompt.asked.size(), 1u);
    EXPECT_EQ(prompt.asked[0], "Data has changed\nDo you want to save changes?");
    EXPECT_EQ(store.ProjectPath, ProjectPath("other.qrvl"));

    prompt.answers = {PromptAnswer::No};
    Drop(*form, {QString::fromStdString(site)});
    EXPECT_EQ(store.ProjectPath, site);
    EXPECT_EQ(form->windowTitle(), "QUORVEL - site");
    EXPECT_EQ(form->RecentList().Items()[0], site);

    // Two files, or a file of another kind: refused, the project stays.
    const std::string text = (root / "notes.txt").string();
    std::ofstream(text) << "notes";
    // Refused drops: two files, even the same project twice, and a file without the project
    // extension, in both languages. Each must give exactly one message and leave "site" open.
    const struct {
        QStringList paths;
        Lang language;
        const char* message;
    } refused[] = {
        {{QString::fromStdString(site), QString::fromStdString(site)},
         Lang::English,
         "Drop one project file (*.qrvl) on the window. Other files are not opened."},
        {{QString::fromStdString(text)},
         Lang::English,
         "Drop one project file (*.qrvl) on the window. Other files are not opened."},
        {{QString::fromStdString(text)},
         Lang::Russian,
         "Перетащите в окно один файл проекта (*.qrvl). Другие файлы не открываются."},
    };
    for (const auto& c : refused) {
        // The language flag picks the language of the refusal message; asked is cleared so each
        // case counts only its own question.
        SetLanguageFlag(c.language);
        prompt.asked.clear();
        Drop(*form, c.paths);
        ASSERT_EQ(prompt.asked.size(), 1u);
        EXPECT_EQ(prompt.asked[0], c.message);
        EXPECT_EQ(store.ProjectPath, site);
    }
    SetLanguageFlag(Lang::English);
}

// Marking the store modified adds " *" to the title, so closing asks to save. Cancel makes close()
// return false without running the closing hook; No lets the window close and runs it.
TEST_F(ProjectCommandsTest, CloseWithModifiedProjectAsksAndCancelKeepsTheWindow) {
    dialogs.answers = {ProjectPath("m.qrvl")};
    form->onNewProject();
    SetModified(store);
    EXPECT_EQ(form->windowTitle(), "QUORVEL - m *");
    bool closed = false;
    MainWindowHooks hooks;
    hooks.closing = [&] { closed = true; };
    form->SetHooks(hooks);

    prompt.answers = {PromptAnswer::Cancel};
    EXPECT_FALSE(form->close());
    EXPECT_FALSE(closed);
    EXPECT_EQ(store.ProjectPath, ProjectPath("m.qrvl"));

    prompt.answers = {PromptAnswer::No};
    EXPECT_TRUE(form->close());
    EXPECT_TRUE(closed);
}

} // namespace
} // namespace quorvel
