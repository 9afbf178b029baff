/*
 * Tests the INI profile layer: the file-level WriteProfileString, ReadProfileString and
 * DeleteProfileKey, and the in-memory ProfileIni with Parse, Get, Set, Serialize and its listing
 * calls. Names match regardless of case through ProfileNameFold. On reading, values are trimmed
 * and lose one matching pair of quotes, and Set quotes any value that reading would otherwise
 * change. Writes keep the file's other lines, spelling and order and rewrite only the target line.
 */
#include "store/profile_ini.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

using namespace quorvel;
namespace fs = std::filesystem;

namespace {

class ProfileFile : public ::testing::Test {
protected:
    void SetUp() override {
        // The random seed and the test name both go into the folder name, keeping the folders of
        // separate runs and tests apart.
        dir_ = fs::temp_directory_path() /
               ("quorvel_profile_" +
                std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        path_ = (dir_ / "test.ini").string();
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string Content() const {
        std::ifstream in(path_, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    void WriteRaw(const std::string& bytes) const {
        std::ofstream out(path_, std::ios::binary);
        out << bytes;
    }

    fs::path dir_;
    std::string path_;
};

} // namespace

TEST_F(ProfileFile, BuildsSectionsInOrderWithCrLf) {
    EXPECT_TRUE(WriteProfileString(path_, "App1", "key1", "string1"));
    EXPECT_TRUE(WriteProfileString(path_, "App1", "key2", "string2"));
    EXPECT_TRUE(WriteProfileString(path_, "App2", "key4", "string4"));
    // key3 joins App1 after key2 even though App2 was written in between.
    EXPECT_TRUE(WriteProfileString(path_, "App1", "key3", "string3"));
    EXPECT_EQ(Content(), "[App1]\r\nkey1=string1\r\nkey2=string2\r\nkey3=string3\r\n"
                         "[App2]\r\nkey4=string4\r\n");

    // A deleted key takes its line with it; the section header stays.
    EXPECT_TRUE(DeleteProfileKey(path_, "App1", "key2"));
    EXPECT_TRUE(DeleteProfileKey(path_, "App2", "key4"));
    EXPECT_EQ(Content(), "[App1]\r\nkey1=string1\r\nkey3=string3\r\n[App2]\r\n");
}

TEST_F(ProfileFile, ReplacesValueInPlaceAndKeepsForeignLines) {
    // A foreign comment line, spaces around the key and value, and a blank line before the next
    // section must all survive a rewrite.
    WriteRaw("; written elsewhere\r\n[Note]\r\n  Comment = old  \r\nOther=1\r\n\r\n[X]\r\na=b\r\n");
    // Section and key match across case; the rewritten line keeps the file's spelling Comment but
    // loses the surrounding spaces.
    EXPECT_TRUE(WriteProfileString(path_, "NOTE", "comment", "new"));
    EXPECT_EQ(Content(),
              "; written elsewhere\r\n[Note]\r\nComment=new\r\nOther=1\r\n\r\n[X]\r\na=b\r\n");
    // A new key goes after the section's last line, before the blank line.
    EXPECT_TRUE(WriteProfileString(path_, "note", "Third", "3"));
    EXPECT_EQ(Content(), "; written elsewhere\r\n[Note]\r\nComment=new\r\nOther=1\r\nThird=3\r\n"
                         "\r\n[X]\r\na=b\r\n");
}

TEST_F(ProfileFile, UnchangedWriteLeavesFileAlone) {
    WriteRaw("[S]\r\nk=v\r\n");
    const auto before = fs::last_write_time(path_);
    // Writing the value already stored does not touch the file, so its modification time stays the
    // same.
    EXPECT_TRUE(WriteProfileString(path_, "S", "k", "v"));
    EXPECT_EQ(fs::last_write_time(path_), before);
    EXPECT_EQ(Content(), "[S]\r\nk=v\r\n");
}

TEST_F(ProfileFile, MissingFileReadsEmptyAndDeleteCreatesNothing) {
    EXPECT_EQ(ReadProfileString(path_, "S", "k", "dflt"), "dflt");
    // Deleting from a missing file succeeds and creates neither the file nor a .tmp file beside
    // it.
    EXPECT_TRUE(DeleteProfileKey(path_, "S", "k"));
    EXPECT_FALSE(fs::exists(path_));
    EXPECT_FALSE(fs::exists(path_ + ".tmp"));
}

TEST(ProfileIniParse, ReadingRules) {
    struct Case {
        const char* file;
        const char* section;
        const char* key;
        std::optional<std::string> expected;
    };
    // The last case writes the section and key with different high bytes from the lookup names, so
    // it relies on ProfileNameFold folding those bytes.
    const Case cases[] = {
        {"[s]\r\nname=val\r\n", "s", "name", "val"},
        {"[s]\r\nname=val\r\n", "S", "NAME", "val"},                   // case of names ignored
        {"  [ s ]  \r\n\t name \t=\t val \t\r\n", "s", "name", "val"}, // whitespace trimmed
        {"[s]\r\nname=\"val\"\r\n", "s", "name", "val"},               // double quotes removed
        {"[s]\r\nname='val'\r\n", "s", "name", "val"},                 // single quotes removed
        {"[s]\r\nname=\"val'\r\n", "s", "name", "\"val'"},             // unmatched quotes kept
        {"[s]\r\nname=\"\r\n", "s", "name", "\""},                     // a lone quote kept
        {"[s]\r\nname=a=b\r\n", "s", "name", "a=b"},                   // first '=' splits
        {"[s]\r\nname=\r\n", "s", "name", ""},
        {"[s]\r\nname\r\n", "s", "name", ""},                     // key without '='
        {"[s]\nname=lf\n", "s", "name", "lf"},                    // LF line ends
        {"[s]\rname=cr\r", "s", "name", "cr"},                    // lone CR line ends
        {"[s]\r\nname=last", "s", "name", "last"},                // no final line end
        {"[s]\r\nname=v\r\n[t]\r\n", "t", "name", std::nullopt},  // other section
        {"name=v\r\n[s]\r\n", "s", "name", std::nullopt},         // before any section
        {"[s]\r\nname=1\r\n[s]\r\nname=2\r\n", "s", "name", "1"}, // first section wins
        {"[s\r\nname=v\r\n", "s", "name", std::nullopt},          // no ']': not a section
        {"[\xC7\xC4\xC0\xCD\xC8\xC5]\r\n\xA8=1\r\n", "\xE7\xE4\xE0\xED\xE8\xE5", "\xB8", "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Get returns nullopt when the key is absent, which is distinct from an empty value.
        EXPECT_EQ(ProfileIni::Parse(c.file).Get(c.section, c.key), c.expected);
    }
}

TEST(ProfileIniParse, ValuesThatTheReaderWouldAlterAreQuoted) {
    // Each value must come back unchanged through Serialize and Parse; together they cover leading
    // and trailing whitespace, quotes at either end, a lone quote, inner quotes, and control or
    // high bytes.
    const std::string values[] = {" lead",
                                  "trail ",
                                  "\"quoted\"",
                                  "'single'",
                                  "\"",
                                  "\t",
                                  "\xA0nbsp",
                                  "plain \"inner\" text",
                                  "a\x01"
                                  "b"};
    for (const std::string& v : values) {
        SCOPED_TRACE(v);
        ProfileIni ini;
        ASSERT_TRUE(ini.Set("S", "k", v));
        EXPECT_EQ(ProfileIni::Parse(ini.Serialize()).Get("S", "k"), v);
    }
    ProfileIni ini;
    // Only values that need it are quoted: " x " gets quotes and plain does not.
    ini.Set("S", "a", " x ");
    ini.Set("S", "b", "plain");
    EXPECT_EQ(ini.Serialize(), "[S]\r\na=\" x \"\r\nb=plain\r\n");
}

TEST(ProfileIniParse, RejectsNamesAndValuesItCannotStore) {
    ProfileIni ini;
    // Each rejected call leaves the store empty: empty names, names containing '=' or ']' or
    // starting with '[', and values with line breaks are all refused.
    EXPECT_FALSE(ini.Set("", "k", "v"));
    EXPECT_FALSE(ini.Set("S", "", "v"));
    EXPECT_FALSE(ini.Set("S", "k=x", "v"));
    EXPECT_FALSE(ini.Set("S]", "k", "v"));
    EXPECT_FALSE(ini.Set("S", "k", "two\r\nlines"));
    EXPECT_FALSE(ini.Set("S", "k", "two\nlines"));
    EXPECT_FALSE(ini.Set("S", "[k", "v"));
    EXPECT_TRUE(ini.Empty());
}

TEST(ProfileIniParse, ListsKeysAndSections) {
    const ProfileIni ini = ProfileIni::Parse("[A]\r\nx=1\r\nnovalue\r\ny=2\r\n[B]\r\n");
    // Keys leaves out novalue, the line without '=', and finds section A from the lower-case name.
    EXPECT_EQ(ini.Keys("a"), (std::vector<std::string>{"x", "y"}));
    // Section B is listed although it has no keys.
    EXPECT_EQ(ini.Sections(), (std::vector<std::string>{"A", "B"}));
    EXPECT_TRUE(ini.Keys("missing").empty());

    const ProfileIni dup = ProfileIni::Parse("[A]\r\nKey='v'\r\nkey=second\r\n\xC0=1\r\n");
    const auto entries = dup.Entries("a");
    // Key and key fold to the same name, so there are only two entries.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries.at(ProfileNameFold("KEY")), "v"); // first wins, quotes removed
    EXPECT_EQ(entries.at(ProfileNameFold("\xE0")), "1");
    // The fold lowers ASCII letters and also maps these high bytes.
    EXPECT_EQ(ProfileNameFold("AbC\xC0\xA8"), "abc\xE0\xB8");
}
