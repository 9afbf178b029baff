/*
 * Table tests for the window title and the version text: the caption adds the project file's name
 * to the program name, dropping only a final lower-case ".qrvl" and adding " *" when modified, and
 * without a project shows the version in parentheses instead. VersionText turns a "Mon dd yyyy"
 * date into each language's date format.
 */
#include "ui/window/window_title.h"

#include "core/messages.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

TEST(WindowTitleTest, WithProject) {
    struct Case {
        std::string path;
        bool modified;
        std::string caption;
        std::string name;
    };
    // Only the last ".qrvl" is removed ("a.qrvl.qrvl" gives "a.qrvl"), a ".qrvl" in a folder name
    // is ignored, and ".QRVL" stays, so the match is case-sensitive.
    const Case cases[] = {
        {"/home/u/Projects/site.qrvl", false, "QUORVEL - site", "site"},
        {"/home/u/Projects/site.qrvl", true, "QUORVEL - site *", "site"},
        {"/p/a.qrvl.qrvl", false, "QUORVEL - a.qrvl", "a.qrvl"},
        {"/p.qrvl/x", false, "QUORVEL - x", "x"},
        {"/p/My Site.QRVL", false, "QUORVEL - My Site.QRVL", "My Site.QRVL"},
    };
    for (const Case& c : cases) {
        const WindowTitle t = MakeWindowTitle(c.path, c.modified, "1.0 from 2026/05/20");
        EXPECT_EQ(t.caption, c.caption) << c.path;
        EXPECT_EQ(t.projectName, c.name) << c.path;
    }
}

TEST(WindowTitleTest, WithoutProjectShowsVersion) {
    EXPECT_EQ(MakeWindowTitle("", false, "1.0 from 2026/05/20").caption,
              "QUORVEL (1.0 from 2026/05/20)");
    // Without a project the modified mark comes before the parenthesised version.
    EXPECT_EQ(MakeWindowTitle("", true, "1.0").caption, "QUORVEL * (1.0)");
    EXPECT_EQ(MakeWindowTitle("", false, "1.0").projectName, "");
}

TEST(VersionTextTest, BothLanguagesAndOddDates) {
    struct Case {
        const char* version;
        const char* date;
        Lang lang;
        const char* expected;
    };
    // A padded day like "Dec  2" becomes 02, an unknown month name falls back to 01, a date with
    // no day field gives the bare version, and an empty version gives an empty text whatever the
    // date.
    const Case cases[] = {
        {"0.1.0", "May 20 2026", Lang::English, "0.1.0 from 2026/05/20"},
        {"0.1.0", "May 20 2026", Lang::Russian, "0.1.0 от 20.05.2026"},
        {"2.3", "Dec  2 2026", Lang::English, "2.3 from 2026/12/02"},
        {"2.3", "Oct 31 2025", Lang::Russian, "2.3 от 31.10.2025"},
        {"2.3", "Xyz 15 2026", Lang::English, "2.3 from 2026/01/15"},
        {"2.3", "May 2026", Lang::English, "2.3"},
        {"", "May 20 2026", Lang::English, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VersionText(c.version, c.date, c.lang), c.expected) << c.date;
}

} // namespace
} // namespace quorvel
