/*
 * Exercises SettingsFile, an INI-style store: lookups that ignore case, integer and boolean
 * parsing with fallbacks, writes that reach the disk at once, key deletion, hand-edited input, and
 * a file that cannot be written. Tests that need no disk use a SettingsFile made without a path;
 * the others check results by reopening the file.
 */
#include "app/settings_file.h"

#include "temp_folder.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using testing::ReadText;
using testing::TempFolder;
using testing::WriteText;

TEST(SettingsFileTest, KeysAndSectionsMatchWithoutCase) {
    TempFolder dir;
    WriteText(dir.Path("s.ini"),
              "[Screenshot]\nAutocopy=No\nAUTOSAVE=Yes\n[formmain]\nwidth=640\n");
    SettingsFile file(dir.Path("s.ini"));
    EXPECT_EQ(file.ReadString("Screenshot", "AutoCopy", "Y"), "No");
    EXPECT_EQ(file.ReadString("screenshot", "AutoSave", "N"), "Yes");
    EXPECT_EQ(file.ReadInteger("FormMain", "Width", 500), 640);
    // Writing a key under another spelling replaces it instead of adding one.
    file.WriteString("SCREENSHOT", "AutoCopy", "Yes");
    const std::string text = ReadText(dir.Path("s.ini"));
    // The key keeps its first spelling, Autocopy; the new spelling appears nowhere in the file.
    EXPECT_NE(text.find("Autocopy=Yes"), std::string::npos) << text;
    EXPECT_EQ(text.find("AutoCopy"), std::string::npos) << text;
}

TEST(SettingsFileTest, IntegersAndBooleans) {
    struct Case {
        const char* stored;
        int expected;
    };
    // Spaces around the number and a leading plus are accepted; empty text, trailing letters, a
    // value beyond int range and hex all give the default 99.
    const Case cases[] = {
        {"42", 42},  {" -7 ", -7},        {"+3", 3},    {"", 99},
        {"12x", 99}, {"99999999999", 99}, {"0x10", 99}, {"abc", 99},
    };
    SettingsFile file;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        file.WriteString("S", "K", c.stored);
        EXPECT_EQ(file.ReadInteger("S", "K", 99), c.expected);
    }
    EXPECT_EQ(file.ReadInteger("S", "Missing", 5), 5);

    file.WriteString("S", "B", "2");
    // ReadBool accepts numbers, so 2 counts as true, and WriteBool stores false as "0".
    EXPECT_TRUE(file.ReadBool("S", "B", false));
    file.WriteBool("S", "B", false);
    EXPECT_EQ(file.ReadString("S", "B"), "0");
    EXPECT_FALSE(file.ReadBool("S", "B", true));
    file.WriteString("S", "B", "yes"); // unreadable: the default
    EXPECT_TRUE(file.ReadBool("S", "B", true));
    EXPECT_FALSE(file.ReadBool("S", "B", false));
}

TEST(SettingsFileTest, EveryWriteReachesTheDiskAndSurvivesReopening) {
    TempFolder dir;
    const std::string path = dir.Path("Quorvel.ini");
    SettingsFile file(path);
    // Non-ASCII path bytes and the padding spaces are expected back unchanged, unlike the spaces
    // trimmed from the hand-edited file below.
    EXPECT_TRUE(file.WriteString("Projects", "ProjectFile1", "/home/ана/Проекты/объект 1.qrvl"));
    EXPECT_TRUE(file.WriteString("Config", "LastReadPath", "  padded  "));
    EXPECT_TRUE(file.WriteInteger("FormMain", "Top", -12));

    SettingsFile reopened(path);
    EXPECT_EQ(reopened.ReadString("Projects", "ProjectFile1"), "/home/ана/Проекты/объект 1.qrvl");
    EXPECT_EQ(reopened.ReadString("Config", "LastReadPath"), "  padded  ");
    EXPECT_EQ(reopened.ReadInteger("FormMain", "Top", 0), -12);
    // A value containing a newline is refused with false.
    EXPECT_FALSE(file.WriteString("Config", "Bad", "two\nlines"));
}

TEST(SettingsFileTest, DeletedKeysAreGoneFromTheDisk) {
    TempFolder dir;
    const std::string path = dir.Path("Quorvel.ini");
    SettingsFile file(path);
    file.WriteString("frmDecrProtocol", "Post1", "Engineer");
    file.WriteString("frmDecrProtocol", "Post2", "Chief");
    EXPECT_TRUE(file.DeleteKey("FRMDECRPROTOCOL", "post1"));
    // Deleting a key that was never written still reports success.
    EXPECT_TRUE(file.DeleteKey("frmDecrProtocol", "Post7")); // never there
    SettingsFile reopened(path);
    EXPECT_FALSE(reopened.Contains("frmDecrProtocol", "Post1"));
    EXPECT_EQ(reopened.ReadString("frmDecrProtocol", "Post2"), "Chief");
}

TEST(SettingsFileTest, HandEditedFileWithByteOrderMarkAndBlanks) {
    TempFolder dir;
    // A UTF-8 byte order mark, CRLF line ends, a blank line and spaces around key and value.
    WriteText(dir.Path("s.ini"),
              "\xEF\xBB\xBF[Config]\r\n  LangId = Rus \r\n\r\n[Debug]\r\nLogUSB=Yes\r\n");
    SettingsFile file(dir.Path("s.ini"));
    EXPECT_EQ(file.ReadString("Config", "LangId"), "Rus");
    EXPECT_EQ(file.ReadString("Debug", "LogUSB"), "Yes");
}

TEST(SettingsFileTest, UnwritableFileKeepsValuesInMemory) {
    TempFolder dir;
    // The parent folder is never created, so saving fails, yet the value stays readable from
    // memory.
    SettingsFile file(dir.Path("missing-folder/Quorvel.ini"));
    EXPECT_FALSE(file.WriteString("Config", "LangId", "Eng"));
    EXPECT_EQ(file.ReadString("Config", "LangId"), "Eng");
}

} // namespace
} // namespace quorvel
