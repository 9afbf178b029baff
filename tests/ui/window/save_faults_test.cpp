// Saving a project when the disk cannot take it: the disk fills during the
// save (a file-size limit makes every write past it fail), the project's
// folder becomes read-only or disappears. The previous project file stays
// intact and opens, the window says so and stays modified, and the working
// folder keeps the results for a save elsewhere.

#include "app/settings_file.h"
#include "store/comments.h"
#include "ui/window/main_window.h"
#include "ui/window/project_dialogs.h"
#include "ui/window/status_line.h"
#include "ui/window/window_status_sink.h"
#include "ui/window/window_undo_client.h"

#include "qstring_printer.h"
#include "result_tables_fixture.h"

#include <QAction>

#include <csignal>
#include <deque>
#include <fstream>
#include <iterator>
#include <sys/resource.h>
#include <unistd.h>

namespace quorvel::testing {
namespace {

class AnswerDialogs : public ProjectDialogs {
public:
    std::optional<std::string> SavePath(const std::string&, const std::string&) override {
        return Next();
    }
    std::optional<std::string> OpenPath(const std::string&, const std::string&) override {
        return Next();
    }
    std::deque<std::optional<std::string>> answers;

private:
    std::optional<std::string> Next() {
        if (answers.empty()) return std::nullopt;
        auto a = answers.front();
        answers.pop_front();
        return a;
    }
};

std::vector<char> FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Every write that would make a file of this process larger than bytes fails
// with EFBIG (the signal that would end the process is ignored) until the
// object goes.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &old_);
        rlimit limited = old_;
        limited.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }

private:
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
};

class SaveFaultsTest : public ResultTablesFixture {
protected:
    void SetUp() override {
        ResultTablesFixture::SetUp();
        fs::create_directories(base + "Projects");
        sitePath = base + "Projects/site.qrvl";
        settings = std::make_unique<SettingsFile>(base + "Quorvel.ini");
        form = std::make_unique<MainWindow>();
        windowStatus = std::make_unique<WindowStatusSink>(form.get());
        SetStatus(windowStatus.get());
        form->SetProjectContext(&store, settings.get(), &dialogs);
        form->setEnglish(false);

        // A saved project of two results, then one more result not yet saved.
        ASSERT_TRUE(CreateProject(store, sitePath));
        AddWithSignals(ResultKind::Meas, MakeResultHeader(ResultKind::Meas, 1, 10, 0x0F));
        AddWithSignals(ResultKind::Decr, MakeResultHeader(ResultKind::Decr, 2, 11, 0x03));
        ASSERT_TRUE(SaveProject(store, sitePath));
        saved = FileBytes(sitePath);
        AddWithSignals(ResultKind::Meas, MakeResultHeader(ResultKind::Meas, 3, 12, 0x0F));
        form->NewApplicationTitle();
        ASSERT_EQ(store.Record.Modified, 1);
        modifiedTitle = form->windowTitle();
        ASSERT_TRUE(modifiedTitle.endsWith(" *")) << modifiedTitle.toStdString();
        prompt.asked.clear();
    }
    void TearDown() override {
        SetStatus(&status);
        form.reset();
        windowStatus.reset();
        ResultTablesFixture::TearDown();
    }

    QString StatusText() const { return form->StatusBarLine()->FieldText(0); }

    // The window reported that path could not be saved, on its status line
    // and in a message, and still shows the project as modified.
    void ExpectSaveFailureShown(const std::string& path) {
        const std::string text = Msg(msg::CannotSaveFile) + "\"" + path + "\"";
        EXPECT_EQ(StatusText().toStdString(), text);
        ASSERT_FALSE(prompt.asked.empty());
        EXPECT_EQ(prompt.asked.back(), text);
        EXPECT_EQ(store.Record.Modified, 1);
        EXPECT_EQ(form->windowTitle(), modifiedTitle);
    }

    // The previous project file is byte for byte the one saved before and
    // opens with its two results.
    void ExpectPreviousFileIntact() {
        EXPECT_EQ(FileBytes(sitePath), saved);
        ProjectStore check;
        ASSERT_TRUE(CreateTempDir(check.Folder, base));
        ASSERT_TRUE(OpenProject(check, sitePath));
        EXPECT_TRUE(check.OpenedCleanly);
        EXPECT_EQ(check.Record.MeasCount, 1u);
        EXPECT_EQ(check.Record.DecrCount, 1u);
        RemoveWorkingFolder(check.Folder);
    }

    // The working folder still holds all three results: a save elsewhere
    // writes them.
    void ExpectSaveElsewhereKeepsEverything() {
        const std::string elsewhere = base + "elsewhere.qrvl";
        dialogs.answers = {elsewhere};
        form->Actions().saveProjectAs->trigger();
        ASSERT_TRUE(fs::exists(elsewhere));
        EXPECT_EQ(store.ProjectPath, elsewhere);
        EXPECT_EQ(store.Record.Modified, 0);
        ProjectStore check;
        ASSERT_TRUE(CreateTempDir(check.Folder, base));
        ASSERT_TRUE(OpenProject(check, elsewhere));
        EXPECT_EQ(check.Record.MeasCount, 2u);
        EXPECT_EQ(check.Record.DecrCount, 1u);
        RemoveWorkingFolder(check.Folder);
    }

    std::string sitePath;
    std::vector<char> saved;
    QString modifiedTitle;
    std::unique_ptr<SettingsFile> settings;
    AnswerDialogs dialogs;
    std::unique_ptr<MainWindow> form;
    std::unique_ptr<WindowStatusSink> windowStatus;
};

TEST_F(SaveFaultsTest, DiskFillsDuringSave) {
    // The project file grows past what the disk can take.
    ASSERT_GT(saved.size(), 1024u);
    {
        FileSizeLimit limit(1024);
        form->Actions().saveProject->trigger();
    }
    ExpectSaveFailureShown(sitePath);
    ExpectPreviousFileIntact();
    // Nothing half-written is left beside the project.
    for (const auto& entry : fs::directory_iterator(base + "Projects"))
        EXPECT_EQ(entry.path().filename(), "site.qrvl");
    ExpectSaveElsewhereKeepsEverything();
}

TEST_F(SaveFaultsTest, DiskFillsDuringSaveAsKeepsTheProjectOnItsFile) {
    const std::string other = base + "Projects/other.qrvl";
    dialogs.answers = {other};
    {
        FileSizeLimit limit(1024);
        form->Actions().saveProjectAs->trigger();
    }
    ExpectSaveFailureShown(other);
    EXPECT_FALSE(fs::exists(other));
    // The project stays on the file it came from; the failed name is not
    // offered as a recent project.
    EXPECT_EQ(store.ProjectPath, sitePath);
    for (const std::string& recent : form->RecentList().Items())
        EXPECT_NE(recent, other);
    ExpectPreviousFileIntact();
    ExpectSaveElsewhereKeepsEverything();
}

// Read-only for this process: without write permission, or, for a user
// that writes anyway (root), with the folder made immutable.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(std::string folder) : folder_(std::move(folder)) {
        fs::permissions(folder_, fs::perms::owner_read | fs::perms::owner_exec);
        if (::access(folder_.c_str(), W_OK) != 0) {
            readOnly_ = true;
            return;
        }
        immutable_ = std::system(("chattr +i '" + folder_ + "' 2>/dev/null").c_str()) == 0;
        readOnly_ = immutable_;
    }
    ~ReadOnlyFolder() { Release(); }
    void Release() {
        if (immutable_) std::system(("chattr -i '" + folder_ + "'").c_str());
        immutable_ = false;
        fs::permissions(folder_, fs::perms::owner_all);
    }
    bool ReadOnly() const { return readOnly_; }

private:
    std::string folder_;
    bool readOnly_ = false;
    bool immutable_ = false;
};

TEST_F(SaveFaultsTest, ProjectFolderBecomesReadOnly) {
    const std::string folder = base + "Projects";
    ReadOnlyFolder readOnly(folder);
    if (!readOnly.ReadOnly()) GTEST_SKIP() << "no way to make a folder read-only for this user";
    form->Actions().saveProject->trigger();
    ExpectSaveFailureShown(sitePath);

    prompt.asked.clear();
    const std::string other = folder + "/other.qrvl";
    dialogs.answers = {other};
    form->Actions().saveProjectAs->trigger();
    ExpectSaveFailureShown(other);
    EXPECT_EQ(store.ProjectPath, sitePath);

    readOnly.Release();
    ExpectPreviousFileIntact();
    ExpectSaveElsewhereKeepsEverything();
}

TEST_F(SaveFaultsTest, ProjectFolderDisappears) {
    fs::remove_all(base + "Projects");
    form->Actions().saveProject->trigger();
    ExpectSaveFailureShown(sitePath);
    EXPECT_FALSE(fs::exists(base + "Projects"));

    prompt.asked.clear();
    const std::string other = base + "Projects/other.qrvl";
    dialogs.answers = {other};
    form->Actions().saveProjectAs->trigger();
    ExpectSaveFailureShown(other);
    EXPECT_EQ(store.ProjectPath, sitePath);

    ExpectSaveElsewhereKeepsEverything();
}

} // namespace
} // namespace quorvel::testing
