/*
 * Tests the per-run working folder under a base temporary folder. The checks cover slot choice
 * among Quorvel_N, the sub-folders and fixed file paths, clearing stale folders by file age,
 * leaving alone the folder of a copy that still runs, the Retry/Cancel question when no slot can
 * be made, and the choice of the system temporary folder. The fixture installs a scripted prompt
 * in SetUp and puts the previous handler back in TearDown, so each test's questions and answers
 * stay inside that test.
 */
#include "project_fixture.h"
#include "store/working_folder.h"

#include <chrono>

namespace quorvel::testing {
namespace {

// Writes a one-byte file, then moves its modification time back by whole days of 24 hours; days 10
// puts it 240 hours before now, so cleanup sees the file as that old.
void MakeFileAged(const std::string& path, int days) {
    WriteBytes(path, "x");
    fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(24) * days);
}

class WorkingFolderTest : public ::testing::Test {
protected:
    void SetUp() override { previous = SetPrompt(&prompt); }
    void TearDown() override { SetPrompt(previous); }
    TempBase base;
    ScriptedPrompt prompt;
    UserPrompt* previous = nullptr;
};

TEST_F(WorkingFolderTest, CreatesFirstFreeSlotWithSubFoldersAndFixedPaths) {
    WorkingFolder folder;
    ASSERT_TRUE(CreateTempDir(folder, base.path));
    EXPECT_EQ(folder.Path(), base.path + "Quorvel_0/");
    for (const char* sub : {"Pack", "M", "D", "R", "Aside"}) {
        EXPECT_TRUE(fs::is_directory(folder.Path() + sub)) << sub;
    }
    EXPECT_EQ(folder.PackFolder(), folder.Path() + "Pack/");
    EXPECT_EQ(folder.UnpackFolder(ResultKind::Reg), folder.Path() + "R/");
    // Kinds outside the known ones give an empty path rather than a folder.
    EXPECT_EQ(folder.UnpackFolder(static_cast<ResultKind>(3)), "");
    EXPECT_EQ(folder.CommentsFile(), folder.Path() + "TmpComment.arch");
    EXPECT_EQ(folder.HeadersFile(ResultKind::Meas), folder.Path() + "TmpArchMeas.arch");
    EXPECT_EQ(folder.HeadersFile(ResultKind::Decr), folder.Path() + "TmpArchDecr.arch");
    EXPECT_EQ(folder.HeadersFile(ResultKind::Reg), folder.Path() + "TmpArchReg.arch");
    EXPECT_EQ(folder.HeadersFile(static_cast<ResultKind>(5)), "");

    // A second run in the same temporary folder gets its own slot.
    WorkingFolder second;
    ASSERT_TRUE(CreateTempDir(second, base.path));
    EXPECT_EQ(second.Path(), base.path + "Quorvel_1/");

    // Called again, the folder stays as it is.
    ASSERT_TRUE(CreateTempDir(folder, base.path));
    EXPECT_EQ(folder.Path(), base.path + "Quorvel_0/");

    // Removing clears IsSet and deletes only this run's slot; the other run's slot stays.
    RemoveWorkingFolder(folder);
    EXPECT_FALSE(folder.IsSet());
    EXPECT_FALSE(fs::exists(base.path + "Quorvel_0"));
    EXPECT_TRUE(fs::exists(base.path + "Quorvel_1"));
}

// Slot 0 holds only 10-day-old files and is cleared and reused, while the 1-day-old file keeps
// slot 1, so the age limit lies between those two ages.
TEST_F(WorkingFolderTest, StaleFoldersAreClearedByAgeAndTheFreedSlotIsReused) {
    fs::create_directories(base.path + "Quorvel_0/M");
    MakeFileAged(base.path + "Quorvel_0/a.zip", 10);
    MakeFileAged(base.path + "Quorvel_0/M/TmpSignal1.wav", 10);
    fs::create_directories(base.path + "Quorvel_1");
    MakeFileAged(base.path + "Quorvel_1/b.zip", 1);

    WorkingFolder folder;
    ASSERT_TRUE(CreateTempDir(folder, base.path));
    EXPECT_EQ(folder.Path(), base.path + "Quorvel_0/");
    EXPECT_FALSE(fs::exists(base.path + "Quorvel_0/a.zip"));
    EXPECT_TRUE(fs::exists(base.path + "Quorvel_1/b.zip"));
}

TEST_F(WorkingFolderTest, CleanUpNeverTouchesTheFolderOfARunningCopy) {
    WorkingFolder running;
    ASSERT_TRUE(CreateTempDir(running, base.path));
    MakeFileAged(running.Path() + "M00001_old.zip", 30);
    // While running holds its folder it counts as locked, so the next run skips slot 0 despite the
    // 30-day-old file in it.
    EXPECT_TRUE(IsWorkingFolderLocked(running.Path()));

    WorkingFolder next;
    ASSERT_TRUE(CreateTempDir(next, base.path));
    EXPECT_EQ(next.Path(), base.path + "Quorvel_1/");
    EXPECT_TRUE(fs::exists(running.Path() + "M00001_old.zip"));

    // Once that copy has ended, its old files are fair game.
    running.Reset();
    EXPECT_FALSE(IsWorkingFolderLocked(base.path + "Quorvel_0"));
    WorkingFolder third;
    ASSERT_TRUE(CreateTempDir(third, base.path));
    EXPECT_EQ(third.Path(), base.path + "Quorvel_0/");
    EXPECT_FALSE(fs::exists(third.Path() + "M00001_old.zip"));
}

TEST_F(WorkingFolderTest, DeleteDirAndFilesStopsAtTheFirstRecentFile) {
    const std::string folder = base.path + "d/";
    fs::create_directories(folder);
    MakeFileAged(folder + "recent", 2);
    // With a limit of 7 days the 2-day-old file stops the deletion, so the call fails and the file
    // stays. With 0 every file is old enough and the folder goes too, and a folder that is already
    // gone counts as success.
    EXPECT_FALSE(DeleteDirAndFiles(folder, 7));
    EXPECT_TRUE(fs::exists(folder + "recent"));

    EXPECT_TRUE(DeleteDirAndFiles(folder, 0));
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_TRUE(DeleteDirAndFiles(folder, 0)); // nothing there: nothing to do
}

TEST_F(WorkingFolderTest, UncreatableFolderAsksRetryCancelAndCancelLeavesItUnset) {
    // A file where the base folder should be makes every slot uncreatable.
    const std::string blocked = base.path + "file-not-folder";
    WriteBytes(blocked, "x");
    WorkingFolder folder;
    // Retry makes it ask a second time and Cancel gives up; asked records each question, so
    // exactly two are expected, both naming the first slot's path.
    prompt.answers = {PromptAnswer::Retry, PromptAnswer::Cancel};
    EXPECT_FALSE(CreateTempDir(folder, blocked));
    EXPECT_FALSE(folder.IsSet());
    ASSERT_EQ(prompt.asked.size(), 2u);
    EXPECT_EQ(prompt.asked[0].buttons, PromptButtons::RetryCancel);
    EXPECT_EQ(prompt.asked[0].defaultAnswer, PromptAnswer::Cancel);
    EXPECT_EQ(prompt.asked[0].text, Msg(msg::CannotCreateFolder) + "\"" + blocked + "/Quorvel_0\"");
}

// A TMPDIR naming an existing folder is followed, and a missing one falls back to /tmp/. The old
// value is restored or unset afterward because setenv changes the environment of the whole test
// process.
TEST(SystemTempFolderTest, FollowsTmpdirWhenItExists) {
    TempBase base;
    const char* old = std::getenv("TMPDIR");
    const std::string saved = old ? old : "";
    ::setenv("TMPDIR", base.path.c_str(), 1);
    EXPECT_EQ(SystemTempFolder(), base.path);
    ::setenv("TMPDIR", (base.path + "missing").c_str(), 1);
    EXPECT_EQ(SystemTempFolder(), "/tmp/");
    if (old)
        ::setenv("TMPDIR", saved.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
}

} // namespace
} // namespace quorvel::testing
