/*
 * Covers the recent-project list: filling it from stored slots, moving or dropping entries as
 * paths are added, and removing or clearing them. Covers the save-path helper, which asks the
 * dialog again when the chosen name lacks the project extension. Also covers converting a
 * pipe-separated file filter into the form Qt dialogs use.
 */
#include "ui/window/project_dialogs.h"
#include "ui/window/recent_projects.h"

#include "qstring_printer.h"

#include <gtest/gtest.h>

#include <deque>

namespace quorvel {
namespace {

// Fills the leading slots in order; the remaining slots keep their default empty strings, which
// the list treats as no entry.
RecentItems Items(std::initializer_list<const char*> paths) {
    RecentItems items{};
    int i = 0;
    for (const char* p : paths)
        items[i++] = p;
    return items;
}

// Empty slots are dropped and the rest move up in order; a list with no entries cannot be cleared.
TEST(RecentProjectListTest, FillCompactsStoredGaps) {
    RecentProjectList list;
    list.Fill(Items({"", "/a.qrvl", "", "/b.qrvl"}));
    EXPECT_EQ(list.Items(), Items({"/a.qrvl", "/b.qrvl"}));
    EXPECT_TRUE(list.CanClear());
    list.Fill(Items({}));
    EXPECT_FALSE(list.CanClear());
}

// With eight slots, adding an entry already in the list moves it to the top, and a ninth new path
// drops the last one. Paths compare case-sensitively, and an empty path adds nothing.
TEST(RecentProjectListTest, AddMovesAndDropsByTheRules) {
    struct Case {
        const char* what;
        RecentItems before;
        const char* added;
        RecentItems after;
    };
    const Case cases[] = {
        {"third moves to the top", Items({"1", "2", "3", "4", "5", "6", "7", "8"}), "3",
         Items({"3", "1", "2", "4", "5", "6", "7", "8"})},
        {"a ninth drops the eighth", Items({"1", "2", "3", "4", "5", "6", "7", "8"}), "9",
         Items({"9", "1", "2", "3", "4", "5", "6", "7"})},
        {"letter case makes another entry", Items({"/P/a.qrvl"}), "/p/a.qrvl",
         Items({"/p/a.qrvl", "/P/a.qrvl"})},
        {"already first stays", Items({"1", "2"}), "1", Items({"1", "2"})},
        {"into an empty list", Items({}), "/x.qrvl", Items({"/x.qrvl"})},
        {"an empty path is no entry", Items({"1"}), "", Items({"1"})},
    };
    for (const Case& c : cases) {
        RecentProjectList list;
        list.Fill(c.before);
        list.Add(c.added);
        EXPECT_EQ(list.Items(), c.after) << c.what;
    }
}

// Removing an entry shifts every later one up by a slot; removing a path not in the list changes
// nothing.
TEST(RecentProjectListTest, RemoveMovesTheRestUp) {
    RecentProjectList list;
    list.Fill(Items({"1", "2", "3", "4", "5", "6", "7", "8"}));
    list.Remove("2");
    EXPECT_EQ(list.Items(), Items({"1", "3", "4", "5", "6", "7", "8"}));
    list.Remove("not there");
    EXPECT_EQ(list.Items(), Items({"1", "3", "4", "5", "6", "7", "8"}));
    list.Remove("1");
    list.Remove("3");
    EXPECT_EQ(list.Items()[0], "4");
    list.Clear();
    EXPECT_EQ(list.Items(), Items({}));
    EXPECT_FALSE(list.CanClear());
}

class ScriptedDialogs : public ProjectDialogs {
public:
    std::optional<std::string> SavePath(const std::string& folder,
                                        const std::string& fileName) override {
        // Each call is recorded as "folder|fileName", so tests can check what the dialog was
        // offered.
        asked.push_back(folder + "|" + fileName);
        return Next();
    }
    std::optional<std::string> OpenPath(const std::string& folder,
                                        const std::string& fileName) override {
        asked.push_back(folder + "|" + fileName);
        return Next();
    }
    std::deque<std::optional<std::string>> answers;
    std::vector<std::string> asked;

private:
    std::optional<std::string> Next() {
        if (answers.empty()) return std::nullopt;
        auto a = answers.front();
        answers.pop_front();
        return a;
    }
};

// The first ask offers the extension alone as the file name. "/p/site" lacks it, so the dialog is
// asked again, offering "/p/site.qrvl". An upper-case extension is accepted at once. A cancel at
// any ask gives nullopt.
TEST(ProjectSaveDialogTest, ExtensionRuleAsksAgainWithQrvlAppended) {
    ScriptedDialogs d;
    d.answers = {"/p/site", "/p/site.qrvl"};
    EXPECT_EQ(AskProjectSavePath(d, "/p/", ".qrvl"), "/p/site.qrvl");
    EXPECT_EQ(d.asked, (std::vector<std::string>{"/p/|.qrvl", "/p/|/p/site.qrvl"}));

    ScriptedDialogs upper;
    upper.answers = {"/p/SITE.QRVL"};
    EXPECT_EQ(AskProjectSavePath(upper, "/p/", ".qrvl"), "/p/SITE.QRVL");

    ScriptedDialogs twice;
    twice.answers = {"/p/a.txt", "/p/b", std::nullopt};
    EXPECT_EQ(AskProjectSavePath(twice, "/p/", ".qrvl"), std::nullopt);
    EXPECT_EQ(twice.asked.back(), "/p/|/p/b.qrvl");
}

// Each "description|pattern" pair keeps only its description, and the descriptions are joined with
// ";;".
TEST(ProjectSaveDialogTest, FilterInQtForm) {
    EXPECT_EQ(QtFileFilter("Projects files (*.qrvl)|*.qrvl|All files (*.*)|*.*"),
              "Projects files (*.qrvl);;All files (*.*)");
}

} // namespace
} // namespace quorvel
