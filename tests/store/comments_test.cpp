/*
 * Tests the comment store: a project note and per-result comments kept in one INI-style comments
 * file in the project folder. Each test gets its own temporary folder and writes binary result
 * headers with EncodeResultHeader while setting the matching record count, since a result comment
 * is keyed by a record file name derived from the header at a row. A recording observer snapshots
 * the file whenever an undo step is requested, which lets the tests check that the step comes
 * before the write. Texts are given in UTF-8 and stored in CP1251, with each line break written as
 * a \x01 byte.
 */
#include "store/comments.h"

#include "core/messages.h"
#include "store/text_codec.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

using namespace quorvel;
namespace fs = std::filesystem;

namespace {

// Only number and second vary; the fixed fields appear in record file names, e.g. number 43 and
// second 10 give M00043_2023_05_17_14_03_10_800 for a Meas result, where the trailing 800 is
// LineCount.
ResultHeader MakeHeader(std::uint16_t number, std::uint8_t second) {
    ResultHeader h;
    h.Number = number;
    h.Second = second;
    h.Minute = 3;
    h.Hour = 14;
    h.Day = 17;
    h.Month = 5;
    h.Year = 23;
    h.LineCount = 800;
    h.SampleCount = 2048;
    return h;
}

// Notes the comments file as it was whenever an undo step was asked for.
class RecordingObserver : public ProjectObserver {
public:
    explicit RecordingObserver(const ProjectStore& store) : store_(store) {}
    // The file is read inside the callback, so fileAtStep records what was on disk at the moment
    // the step was requested.
    void UndoSave(const UndoTexts& texts) override {
        steps.push_back(texts);
        fileAtStep.push_back(ReadProjectComment(store_));
    }
    std::vector<UndoTexts> steps;
    std::vector<std::string> fileAtStep;

private:
    // Held by reference; the fixture declares store_ before observer_, so the store is constructed
    // first.
    const ProjectStore& store_;
};

class Comments : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder name includes the test name so that each test uses its own directory;
        // anything left over from an earlier run is removed first.
        dir_ = fs::temp_directory_path() /
               ("quorvel_comments_" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        store_.Folder.Adopt(dir_.string(), -1);
        store_.ProjectPath = (dir_ / "p.qrvl").string();
        store_.Observer = &observer_;
        // Undo texts depend on the language flag, so every test starts in English.
        SetLanguageFlag(Lang::English);
    }
    void TearDown() override {
        store_.Folder.Reset();
        fs::remove_all(dir_);
    }

    // Truncates the headers file for kind, writes the encoded headers in the given order and sets
    // the record count to match; row lookups go through these headers.
    void WriteHeaders(ResultKind kind, const std::vector<ResultHeader>& headers) {
        std::ofstream out(store_.Folder.HeadersFile(kind), std::ios::binary | std::ios::trunc);
        for (const ResultHeader& h : headers) {
            const auto bytes = EncodeResultHeader(h);
            out.write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        }
        store_.Record.SetCount(kind, static_cast<std::uint32_t>(headers.size()));
    }
    std::string CommentsBytes() const {
        std::ifstream in(store_.Folder.CommentsFile(), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    void WriteCommentsBytes(const std::string& bytes) const {
        std::ofstream out(store_.Folder.CommentsFile(), std::ios::binary | std::ios::trunc);
        out << bytes;
    }

    fs::path dir_;
    ProjectStore store_;
    RecordingObserver observer_{store_};
};

} // namespace

TEST_F(Comments, MultiLineCyrillicProjectCommentIsOneCp1251Line) {
    const std::string text = "Мост через реку\r\nпролёт №2\r\n\r\nконец";
    ASSERT_TRUE(WriteProjectComment(store_, text));
    // Each CR LF becomes one \x01 byte, so the empty line produces two in a row and the whole note
    // stays on a single Comment line.
    const std::string expected = "[Note]\r\nComment=" + Utf8ToCp1251("Мост через реку") + "\x01" +
                                 Utf8ToCp1251("пролёт №2") + "\x01\x01" + Utf8ToCp1251("конец") +
                                 "\r\n";
    EXPECT_EQ(CommentsBytes(), expected);
    EXPECT_EQ(ReadProjectComment(store_), text);

    // Line feeds without carriage returns come back as CR LF.
    ASSERT_TRUE(WriteProjectComment(store_, "a\nb"));
    EXPECT_EQ(ReadProjectComment(store_), "a\r\nb");
    EXPECT_EQ(CommentsBytes(), "[Note]\r\nComment=a\x01"
                               "b\r\n");
}

TEST_F(Comments, ResultCommentsAreKeyedByRecordFileName) {
    const ResultHeader m0 = MakeHeader(42, 9), m1 = MakeHeader(43, 10);
    ResultHeader d0 = MakeHeader(7, 11);
    d0.LineCount = 1000;
    WriteHeaders(ResultKind::Meas, {m0, m1});
    WriteHeaders(ResultKind::Decr, {d0});

    // Row 1 of Meas is m1, so its key uses number 43 and second 10; the Decr key uses prefix D and
    // d0's LineCount of 1000.
    ASSERT_TRUE(WriteResultComment(store_, ResultKind::Meas, 1, "второй"));
    ASSERT_TRUE(WriteResultComment(store_, ResultKind::Decr, 0, "decr"));
    // Sections appear in the order in which they were first written.
    EXPECT_EQ(CommentsBytes(),
              "[CommentMeas]\r\nM00043_2023_05_17_14_03_10_800=" + Utf8ToCp1251("второй") +
                  "\r\n[CommentDecr]\r\nD00007_2023_05_17_14_03_11_1000=decr\r\n");
    EXPECT_EQ(GetCommentMeas(store_, 0), "");
    EXPECT_EQ(GetCommentMeas(store_, 1), "второй");
    EXPECT_EQ(GetCommentDecr(store_, 0), "decr");
    EXPECT_EQ(GetCommentReg(store_, 0), "");  // no Reg results at all
    EXPECT_EQ(GetCommentMeas(store_, 2), ""); // beyond the last row
    EXPECT_EQ(GetCommentOf(store_, ResultKind::Meas, m1), "второй");
    // An out-of-range kind gives an empty comment rather than an error.
    EXPECT_EQ(GetCommentOf(store_, static_cast<ResultKind>(5), m1), "");
}

TEST_F(Comments, SectionsAndKeysMatchWhateverTheirCase) {
    const ResultHeader m0 = MakeHeader(42, 9);
    WriteHeaders(ResultKind::Meas, {m0});
    // Section, key and record file name are spelled in a different case from what the writer
    // produces, yet they still match.
    WriteCommentsBytes("[NOTE]\r\ncomment=project\r\n[commentmeas]\r\n"
                       "m00042_2023_05_17_14_03_09_800=lower case\r\n");
    EXPECT_EQ(ReadProjectComment(store_), "project");
    EXPECT_EQ(GetCommentMeas(store_, 0), "lower case");

    // Rewriting keeps the file's own spelling of the key and section.
    ASSERT_TRUE(WriteResultComment(store_, ResultKind::Meas, 0, "changed"));
    EXPECT_EQ(CommentsBytes(), "[NOTE]\r\ncomment=project\r\n[commentmeas]\r\n"
                               "m00042_2023_05_17_14_03_09_800=changed\r\n");
}

TEST_F(Comments, AllCommentsOfAKindInRowOrder) {
    const ResultHeader m0 = MakeHeader(42, 9), m1 = MakeHeader(43, 10), m2 = MakeHeader(44, 11);
    WriteHeaders(ResultKind::Meas, {m2, m0, m1}); // display order differs from name order
    // Two keys fold to m0's name; the first one wins, so "shadowed" is never returned. The quotes
    // around c are removed but its inner spaces are kept.
    WriteCommentsBytes("[CommentMeas]\r\nm00042_2023_05_17_14_03_09_800=a\x01"
                       "b\r\n"
                       "M00044_2023_05_17_14_03_11_800=\"  c  \"\r\n"
                       "M00042_2023_05_17_14_03_09_800=shadowed\r\n");
    const std::vector<std::string> all = GetAllResultComments(store_, ResultKind::Meas);
    // Results follow header order m2, m0, m1: m1 has no key and gives an empty string, and \x01
    // decodes back to CR LF.
    EXPECT_EQ(all, (std::vector<std::string>{"  c  ", "a\r\nb", ""}));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(all[i], GetCommentMeas(store_, i)) << i;
    EXPECT_TRUE(GetAllResultComments(store_, ResultKind::Decr).empty());
    // Kinds without headers, including an invalid kind, give an empty vector rather than one empty
    // string per row.
    EXPECT_TRUE(GetAllResultComments(store_, static_cast<ResultKind>(3)).empty());
}

TEST_F(Comments, EmptyCommentDeletesItsKey) {
    const ResultHeader m0 = MakeHeader(42, 9), m1 = MakeHeader(43, 10);
    WriteHeaders(ResultKind::Meas, {m0, m1});
    ASSERT_TRUE(WriteResultComment(store_, ResultKind::Meas, 0, "first"));
    ASSERT_TRUE(WriteResultComment(store_, ResultKind::Meas, 1, "second"));
    ASSERT_TRUE(WriteProjectComment(store_, "p"));

    const std::string clears[] = {"", "\r", "\r\r"}; // all encode to nothing
    for (const std::string& empty : clears) {
        // The key is restored before each clear, so every empty form is shown to delete an
        // existing key.
        ASSERT_TRUE(WriteResultComment(store_, ResultKind::Meas, 1, "second"));
        ASSERT_TRUE(WriteResultComment(store_, ResultKind::Meas, 1, empty));
        EXPECT_EQ(CommentsBytes(), "[CommentMeas]\r\nM00042_2023_05_17_14_03_09_800=first\r\n"
                                   "[Note]\r\nComment=p\r\n");
    }
    ASSERT_TRUE(WriteProjectComment(store_, ""));
    // Clearing the project comment keeps the [Note] header even though it now has no keys.
    EXPECT_EQ(CommentsBytes(), "[CommentMeas]\r\nM00042_2023_05_17_14_03_09_800=first\r\n"
                               "[Note]\r\n");
    // DeleteResultComment takes the record file name directly instead of a row.
    ASSERT_TRUE(
        DeleteResultComment(store_, ResultKind::Meas, GetRecordFileName(ResultKind::Meas, m0)));
    EXPECT_EQ(GetCommentMeas(store_, 0), "");
}

TEST_F(Comments, TextsWithSurroundingSpacesOrQuotesComeBackExactly) {
    const std::string texts[] = {"  indented", "\"quoted\"", "trailing  \r\n  ", "'x'"};
    for (const std::string& text : texts) {
        ASSERT_TRUE(WriteProjectComment(store_, text));
        // The expected value goes through the codec itself, so this checks what the profile layer
        // adds: surrounding spaces and quotes must not be trimmed or stripped on the way through
        // the file.
        EXPECT_EQ(ReadProjectComment(store_), DecodeCommentText(EncodeCommentText(text)));
    }
}

TEST_F(Comments, EditRecordsUndoStepBeforeWriting) {
    WriteHeaders(ResultKind::Meas, {MakeHeader(1, 1)});
    ASSERT_TRUE(WriteProjectComment(store_, "before"));

    // A nullopt kind edits the project comment.
    ASSERT_TRUE(CommitCommentEdit(store_, std::nullopt, 0, "after"));
    ASSERT_EQ(observer_.steps.size(), 1u);
    EXPECT_EQ(observer_.fileAtStep[0], "before"); // the step saw the old file
    EXPECT_EQ(observer_.steps[0].Undone, "The comment change has been canceled");
    EXPECT_EQ(ReadProjectComment(store_), "after");

    ASSERT_TRUE(CommitCommentEdit(store_, ResultKind::Meas, 0, "row comment"));
    ASSERT_EQ(observer_.steps.size(), 2u);
    EXPECT_EQ(observer_.steps[1].Redone, "The comment change has been restored (Meas)");
    EXPECT_EQ(GetCommentMeas(store_, 0), "row comment");

    // A row with no result: nothing written, no step.
    EXPECT_FALSE(CommitCommentEdit(store_, ResultKind::Reg, 0, "nowhere"));
    // Row 1 lies past the only Meas header.
    EXPECT_FALSE(CommitCommentEdit(store_, ResultKind::Meas, 1, "nowhere"));
    EXPECT_EQ(observer_.steps.size(), 2u);
}

// Not part of the fixture, so it sets the language flag itself and ends in English. Texts for a
// kind carry it in parentheses, and nullopt adds no suffix.
TEST(CommentUndoTexts, BothLanguagesWithKindSuffix) {
    SetLanguageFlag(Lang::Russian);
    const UndoTexts ru = CommentUndoTexts(ResultKind::Decr);
    EXPECT_EQ(ru.Undone, "Изменение комментария отменено (Decr)");
    EXPECT_EQ(ru.Redone, "Изменение комментария восстановлено (Decr)");
    EXPECT_EQ(ru.UndoHint, "Отмена изменения комментария (Decr)");
    EXPECT_EQ(ru.RedoHint, "Восстановление изменения комментария (Decr)");
    SetLanguageFlag(Lang::English);
    const UndoTexts en = CommentUndoTexts(std::nullopt);
    EXPECT_EQ(en.Undone, "The comment change has been canceled");
    EXPECT_EQ(en.UndoHint, "Undo the comment change");
    EXPECT_EQ(CommentUndoTexts(ResultKind::Reg).RedoHint, "Redo the comment change (Reg)");
}
