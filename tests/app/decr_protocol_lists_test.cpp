// The protocol window's remembered lists: reading them at opening, the save
// and erase buttons, and what closing writes back to the settings file.

#include "app/decr_protocol_lists.h"

#include "app/settings_file.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using Texts = std::vector<std::string>;
// Positions in ProtocolCombos of the boxes these tests touch; kInitials1 + 1 is the next initials
// box.
constexpr int kPost1 = 4, kPost2 = 5, kInitials1 = 6, kCustomer = 3, kObjectAddr = 0;

// Builds a box showing item index, or the text typed when index is -1, meaning text not picked
// from the list; a non-negative index must lie inside items.
ProtocolCombo Box(Texts items, int index) {
    ProtocolCombo b;
    b.Items = std::move(items);
    b.Index = index;
    b.Text = index >= 0 ? b.Items[static_cast<std::size_t>(index)] : "typed";
    return b;
}

// Every key of the section, in file order, as "Key=Value".
Texts SectionKeys(const SettingsFile& file) {
    // Walks the file text one character at a time and treats the end of text as a final newline,
    // so a last line without one is still collected. A trailing carriage return is dropped, and
    // only a header spelt exactly like the protocol section turns collection on.
    Texts keys;
    bool inside = false;
    std::string text = file.Text(), line;
    for (std::size_t at = 0; at <= text.size(); ++at) {
        if (at == text.size() || text[at] == '\n') {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (!line.empty() && line[0] == '[')
                inside = line == std::string("[") + kProtocolListsSection + "]";
            else if (inside && !line.empty())
                keys.push_back(line);
            line.clear();
        } else {
            line.push_back(text[at]);
        }
    }
    return keys;
}

// The test expects SaveProtocolLine to append the shown text only when the list does not hold it
// yet.
TEST(ProtocolLists, SavingTheSameTextTwiceKeepsOneCopy) {
    ProtocolCombo box;
    box.Text = "Lenina 1";
    SaveProtocolLine(box);
    SaveProtocolLine(box);
    EXPECT_EQ(box.Items, Texts{"Lenina 1"});
    box.Text = "Mira 2";
    SaveProtocolLine(box);
    EXPECT_EQ(box.Items, (Texts{"Lenina 1", "Mira 2"}));
}

TEST(ProtocolLists, EraseChoosesTheNextEntryAndEmptiesTheLastOne) {
    struct Case {
        Texts items;
        int index;
        Texts after;
        int chosen;
        std::string text;
    };
    const Case cases[] = {
        {{"a", "b", "c"}, 1, {"a", "c"}, 1, "c"},       // the entry that moved up
        {{"a", "b", "c"}, 2, {"a", "b"}, 1, "b"},       // the last: the one before it
        {{"a", "b", "c"}, 0, {"b", "c"}, 0, "b"},       // the first: the new first
        {{"a", "b", "c"}, -1, {"a", "b", "c"}, 0, "a"}, // a typed text is cleared
        {{"a"}, 0, {}, -1, ""},                         // the last remaining entry
        {{}, -1, {}, -1, ""},
    };
    for (const Case& c : cases) {
        ProtocolCombo box =
            c.items.empty() ? ProtocolCombo{{}, -1, "typed"} : Box(c.items, c.index);
        EraseProtocolLine(box);
        EXPECT_EQ(box.Items, c.after) << "index " << c.index;
        EXPECT_EQ(box.Index, c.chosen) << "index " << c.index;
        EXPECT_EQ(box.Text, c.text) << "index " << c.index;
    }
}

// Reading is expected to give both post boxes one list, with the second post box left at the
// placeholder. Numbered keys are expected to be packed in order, so Initials3 after a missing
// Initials2 becomes item 1, which the second initials box shows.
TEST(ProtocolLists, OpeningFillsBothPostBoxesFromOneList) {
    SettingsFile file;
    file.WriteString(kProtocolListsSection, "Post1", "Engineer");
    file.WriteString(kProtocolListsSection, "Initials1", "A.B.");
    file.WriteString(kProtocolListsSection, "Initials3", "C.D."); // a gap is skipped
    file.WriteString(kProtocolListsSection, "Customer11", "past the list size");
    ProtocolCombos boxes;
    ReadProtocolLists(file, boxes);
    EXPECT_EQ(boxes[kPost1].Text, "Engineer");
    EXPECT_EQ(boxes[kPost2].Text, "...");
    EXPECT_EQ(boxes[kPost2].Items, Texts{"Engineer"});
    EXPECT_EQ(boxes[kInitials1].Text, "A.B.");
    EXPECT_EQ(boxes[kInitials1 + 1].Text, "C.D.");
    EXPECT_EQ(boxes[kInitials1 + 1].Index, 1);
    EXPECT_EQ(boxes[kCustomer].Text, "...");
    EXPECT_TRUE(boxes[kCustomer].Items.empty());
}

// The file is backed by a path, so reopening it checks what reached the disk: a typed text in the
// second post box is expected to join the post list as Post2.
TEST(ProtocolLists, ANewTextInTheSecondPostBoxBecomesPost2) {
    testing::TempFolder dir;
    SettingsFile file(dir.Path("Quorvel.ini"));
    file.WriteString(kProtocolListsSection, "Post1", "Engineer");
    ProtocolCombos boxes;
    ReadProtocolLists(file, boxes);
    boxes[kPost2].Text = "Chief engineer";
    boxes[kPost2].Index = -1;
    WriteProtocolLists(file, boxes);
    SettingsFile reopened(dir.Path("Quorvel.ini"));
    EXPECT_EQ(SectionKeys(reopened), (Texts{"Post1=Engineer", "Post2=Chief engineer"}));
}

// A box at the placeholder "..." contributes nothing, so the section stays empty, other sections
// are untouched, and reading back gives the placeholder again.
TEST(ProtocolLists, ClosingWithEveryBoxAtThePlaceholderWritesNoKeys) {
    SettingsFile file;
    file.WriteString("Other", "Kept", "1");
    ProtocolCombos boxes;
    ReadProtocolLists(file, boxes);
    for (const ProtocolCombo& b : boxes)
        ASSERT_EQ(b.Text, "...");
    WriteProtocolLists(file, boxes);
    EXPECT_TRUE(SectionKeys(file).empty()) << file.Text();
    EXPECT_EQ(file.ReadString("Other", "Kept"), "1");
    ReadProtocolLists(file, boxes);
    EXPECT_EQ(boxes[kObjectAddr].Text, "...");
}

// The expected keys show the order: the first box's shown text, then the second box's even when it
// repeats the first (Initials1 and Initials2 both C.D.), then the remaining list items without
// repeats. The placeholder is not written, a shown text is not written twice, and at most 50 keys
// are kept, so of 55 addresses Street 50 to Street 54 are dropped.
TEST(ProtocolLists, ClosingRewritesEachListShownTextFirst) {
    SettingsFile file;
    file.WriteString(kProtocolListsSection, "Initials15", "stale"); // deleted up to 20
    file.WriteString(kProtocolListsSection, "Post7", "stale");
    ProtocolCombos boxes;
    ReadProtocolLists(file, boxes);
    boxes[kPost1] = Box({"Engineer", "Chief", "Head"}, 2);
    boxes[kPost2] = Box({"Engineer", "Chief", "Head", "Deputy"}, 0);
    boxes[kInitials1] = Box({"A.B.", "C.D."}, 1);
    boxes[kInitials1 + 1] = Box({"A.B.", "C.D."}, 1); // the same person signs twice
    boxes[kCustomer] = Box({"...", "", "City hall"}, 2);
    Texts many;
    for (int i = 1; i <= 55; ++i)
        many.push_back("Street " + std::to_string(i));
    boxes[kObjectAddr] = Box(many, 54);
    WriteProtocolLists(file, boxes);

    const Texts keys = SectionKeys(file);
    // has looks for an exact "Key=Value" line, so a key holding another value counts as absent.
    const auto has = [&](const std::string& k) {
        return std::find(keys.begin(), keys.end(), k) != keys.end();
    };
    EXPECT_TRUE(has("Post1=Head"));
    EXPECT_TRUE(has("Post2=Engineer"));
    EXPECT_TRUE(has("Post3=Chief"));
    EXPECT_TRUE(has("Post4=Deputy"));
    EXPECT_FALSE(has("Post5=Engineer"));
    EXPECT_FALSE(has("Post7=stale"));
    EXPECT_TRUE(has("Initials1=C.D."));
    EXPECT_TRUE(has("Initials2=C.D."));
    EXPECT_TRUE(has("Initials3=A.B."));
    EXPECT_FALSE(has("Initials15=stale"));
    EXPECT_TRUE(has("Customer1=City hall"));
    EXPECT_FALSE(has("Customer2=City hall"));
    EXPECT_FALSE(has("Customer2=..."));
    EXPECT_TRUE(has("ObjectAddr1=Street 55"));
    EXPECT_TRUE(has("ObjectAddr2=Street 1"));
    EXPECT_TRUE(has("ObjectAddr50=Street 49"));
    EXPECT_FALSE(has("ObjectAddr51=Street 50"));
}

} // namespace
} // namespace quorvel
