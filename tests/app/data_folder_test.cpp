/*
 * Tests how the per-user data folder is chosen and created, how an old settings file beside the
 * program is moved into it, and the helpers that build folder and file paths. CheckAndCreateMyDoc
 * takes the program, documents and home folders and creates Kelvatra/Quorvel/ with a Projects
 * subfolder under documents. It falls back to home when creating that fails and the user gives up,
 * or when the documents path is empty. Questions to the user go through the prompt installed by
 * SetPrompt; the fixture installs a ScriptedPrompt and puts the previous prompt back in TearDown.
 */
#include "app/data_folder.h"

#include "core/messages.h"
#include "core/user_prompt.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace quorvel {
namespace {

namespace fs = std::filesystem;
using testing::ReadText;
using testing::TempFolder;
using testing::WriteText;

// Answers questions from a script and records them.
class ScriptedPrompt : public UserPrompt {
public:
    explicit ScriptedPrompt(std::vector<PromptAnswer> answers) : answers_(std::move(answers)) {}
    // Every request is recorded first, then answered from the script in order; once the script
    // runs out the request's own default answer is returned, so an empty script answers each
    // question with its default.
    PromptAnswer Ask(const PromptRequest& request) override {
        asked.push_back(request);
        if (next_ < answers_.size()) return answers_[next_++];
        return request.defaultAnswer;
    }
    std::vector<PromptRequest> asked;

private:
    std::vector<PromptAnswer> answers_;
    std::size_t next_ = 0;
};

class DataFolderTest : public ::testing::Test {
protected:
    // Restores whatever SetPrompt returned in UsePrompt, so the test's local ScriptedPrompt is not
    // left installed after it is destroyed; a test that never calls UsePrompt installs nullptr
    // here.
    void TearDown() override { SetPrompt(previous_); }
    void UsePrompt(ScriptedPrompt& p) { previous_ = SetPrompt(&p); }

    TempFolder dir_;

private:
    UserPrompt* previous_ = nullptr;
};

TEST_F(DataFolderTest, CreatesTheFolderUnderDocumentsWithProjects) {
    ScriptedPrompt prompt({});
    UsePrompt(prompt);
    const std::string data =
        CheckAndCreateMyDoc({dir_.Path("program/"), dir_.Path("Documents"), dir_.Path("home")});
    EXPECT_EQ(data, dir_.Path("Documents/Kelvatra/Quorvel/"));
    EXPECT_TRUE(fs::is_directory(data + "Projects"));
    EXPECT_FALSE(fs::exists(dir_.Path("home")));
    EXPECT_TRUE(prompt.asked.empty());
}

TEST_F(DataFolderTest, FallsBackToHomeWhenDocumentsCannotBeMade) {
    // A plain file where the Documents folder would be makes it impossible.
    WriteText(dir_.Path("Documents"), "not a folder");
    ScriptedPrompt prompt({PromptAnswer::Retry, PromptAnswer::Cancel});
    UsePrompt(prompt);
    // The prompt text is compared in English below, so the language is fixed before the call.
    SetLanguageFlag(Lang::English);
    const std::string data =
        CheckAndCreateMyDoc({dir_.Path("program/"), dir_.Path("Documents"), dir_.Path("home")});
    EXPECT_EQ(data, dir_.Path("home/Kelvatra/Quorvel/"));
    EXPECT_TRUE(fs::is_directory(data + "Projects"));
    ASSERT_EQ(prompt.asked.size(), 2u); // Retry tried again, Cancel gave up
    EXPECT_EQ(prompt.asked[0].text,
              "Can't create folder " + dir_.Path("Documents/Kelvatra/Quorvel/"));
    EXPECT_EQ(prompt.asked[0].buttons, PromptButtons::RetryCancel);
    EXPECT_EQ(prompt.asked[0].defaultAnswer, PromptAnswer::Cancel);
}

TEST_F(DataFolderTest, NoDocumentsFolderGoesStraightToHome) {
    ScriptedPrompt prompt({});
    UsePrompt(prompt);
    EXPECT_EQ(CheckAndCreateMyDoc({dir_.Path("program/"), "", dir_.Path("home")}),
              dir_.Path("home/Kelvatra/Quorvel/"));
}

TEST_F(DataFolderTest, SettingsFileBesideTheProgramMovesOrGoes) {
    struct Case {
        bool inData;
        const char* expectedData;
    };
    // Without a settings file in the data folder the program's copy moves there; with one, the
    // data folder's copy is kept and the program's copy is still removed.
    for (const Case c : {Case{false, "old"}, Case{true, "current"}}) {
        SCOPED_TRACE(c.inData);
        // Each case gets its own folder so the first case's files cannot affect the second.
        TempFolder dir;
        const std::string program = dir.Path("program/");
        const std::string data = DataFolderUnder(dir.Path("Documents"));
        fs::create_directories(program);
        fs::create_directories(data);
        WriteText(program + "Quorvel.ini", "old");
        if (c.inData) WriteText(data + "Quorvel.ini", "current");
        MoveOldSettingsFile(program, data);
        EXPECT_FALSE(fs::exists(program + "Quorvel.ini"));
        EXPECT_EQ(ReadText(SettingsFilePath(data)), c.expectedData);
    }
}

TEST_F(DataFolderTest, SettingsFileStaysWhenThereIsNoDataFolder) {
    const std::string program = dir_.Path("program/");
    fs::create_directories(program);
    WriteText(program + "Quorvel.ini", "old");
    MoveOldSettingsFile(program, dir_.Path("missing/"));
    EXPECT_EQ(ReadText(program + "Quorvel.ini"), "old");
}

TEST(FolderPathTest, PathsEndInASlashAndNameTheirFiles) {
    EXPECT_EQ(WithTrailingSlash("/opt/quorvel"), "/opt/quorvel/");
    EXPECT_EQ(WithTrailingSlash("/opt/quorvel/"), "/opt/quorvel/");
    EXPECT_EQ(HelpFilePath("/opt/quorvel", Lang::English), "/opt/quorvel/Help/Quorvel_Eng.chm");
    EXPECT_EQ(HelpFilePath("/opt/quorvel/", Lang::Russian), "/opt/quorvel/Help/Quorvel_Rus.chm");
    EXPECT_EQ(DataFolderUnder("/home/u/Documents"), "/home/u/Documents/Kelvatra/Quorvel/");
    EXPECT_EQ(LogFilePath("/d/"), "/d/LogUSB.log");
    EXPECT_EQ(SettingsFilePath("/d/"), "/d/Quorvel.ini");
    EXPECT_EQ(ProjectsFolder("/d/"), "/d/Projects/");

    // These two read the real environment, so only the shape of their results is checked.
    const std::string program = ProgramFolder();
    ASSERT_FALSE(program.empty());
    EXPECT_EQ(program.back(), '/');
    EXPECT_TRUE(fs::is_directory(program));
    EXPECT_FALSE(UserDocumentsFolder().empty());
}

} // namespace
} // namespace quorvel
