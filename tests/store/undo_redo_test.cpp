/*
 * Exercises UndoHistory, the file-backed undo and redo stacks of the project store, against a
 * RecordingClient standing in for the window and with status and prompt sinks swapped in for the
 * globals. UndoSave stores each step as a snapshot file before a change; the newest undo snapshot
 * sits in slot 1, older ones move up, and at most 99 are kept. A snapshot holds a 108-byte header,
 * the project record, the comments file, the headers files and five UTF-16LE texts. Tests drive
 * real store operations, then check rows, containers, comments, the modified flag and the client's
 * calls.
 */
#include "store/undo_redo.h"

#include "core/messages.h"
#include "core/status_sink.h"
#include "core/user_prompt.h"
#include "store/comments.h"
#include "store/file_ops.h"
#include "store/results_archive.h"
#include "store/signal_file.h"
#include "store/snapshot_file.h"
#include "store/zip_archive.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

using namespace quorvel;
namespace fs = std::filesystem;

namespace {

// The window side of the history, recording what it was asked to do.
class RecordingClient : public UndoClient {
public:
    // These are the settings and view the history reads when it saves a step; tests set them to
    // what the window would show.
    UndoSettings settings;
    ViewState view;
    // Options and views the history asked to restore, in call order.
    std::vector<UndoOption> applied;
    std::vector<ViewState> restoredViews;
    // Fill requests as bit masks, such as kFillAllTables | kFillMemoComment.
    std::vector<unsigned> fills;
    int clears = 0;
    int titleRefreshes = 0;
    // The last enablement pushed through CommandsChanged.
    bool undoEnabled = false, redoEnabled = false;

    UndoSettings CurrentSettings() const override { return settings; }
    ViewState CurrentView() const override { return view; }
    // Copies only the field named by the option, so a test sees which options were restored and
    // that nothing else changed.
    void ApplyOption(UndoOption option, const UndoSettings& stored) override {
        applied.push_back(option);
        if (option == UndoOption::Language) settings.Language = stored.Language;
        if (option == UndoOption::Skin) settings.Skin = stored.Skin;
        if (option == UndoOption::Rim) settings.Rim = stored.Rim;
        if (option == UndoOption::ClockSynchro) settings.ClockSynchro = stored.ClockSynchro;
    }
    void ClearAllTables() override { ++clears; }
    void FillTables(unsigned requests) override { fills.push_back(requests); }
    void RestoreView(const ViewState& v) override { restoredViews.push_back(v); }
    void TitleChanged() override { ++titleRefreshes; }
    void CommandsChanged(bool undo, bool redo) override {
        undoEnabled = undo;
        redoEnabled = redo;
    }
};

class RecordingStatus : public StatusSink {
public:
    std::vector<std::string> lines;
    std::vector<std::string> errors;
    // How many restores the client had seen when each line came.
    const int* restoresSoFar = nullptr;
    // Runs parallel to lines: the restore count when each line came, or -1 when no counter is set.
    std::vector<int> restoresAtLine;
    void PrintStatusBarGeneral(const std::string& text) override {
        lines.push_back(text);
        restoresAtLine.push_back(restoresSoFar ? *restoresSoFar : -1);
    }
    void PrintErrorToStatusBar(const std::string& text) override { errors.push_back(text); }
};

class SilentPrompt : public UserPrompt {
public:
    std::vector<std::string> asked;
    // Never blocks: it records the question and takes its default answer.
    PromptAnswer Ask(const PromptRequest& request) override {
        asked.push_back(request.text);
        return request.defaultAnswer;
    }
};

// Second follows the number, so results with different numbers also differ in time; the header
// describes 16 samples at 2560 with one channel scaled by 0.5.
ResultHeader MeasHeader(std::uint16_t number) {
    ResultHeader h;
    h.Number = number;
    h.Second = static_cast<std::uint8_t>(number % 60);
    h.Minute = 3;
    h.Hour = 14;
    h.Day = 17;
    h.Month = 5;
    h.Year = 23;
    h.SampleCount = 16;
    h.SampleRate = 2560;
    h.LineCount = 800;
    h.ChannelMask = 1;
    h.ChannelScale[0] = 0.5f;
    return h;
}

std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Texts in order: status after undo, status after redo, undo hint, redo hint, as the undo and redo
// tests read them back.
const UndoTexts kReadTexts{"Reading from the instrument revoked",
                           "Reading from the instrument restored",
                           "Undo reading from the instrument", "Redo read from the instrument"};
const UndoTexts kDeleteTexts{"Delete rows canceled", "Delete lines restored", "Undo deleting rows",
                             "Redo delete rows"};
const UndoTexts kCloseTexts{"The closure of the project has been canceled",
                            "The closure of the project has been restored",
                            "Undo the closure of the project", "Redo the closure of the project"};

class History : public ::testing::Test {
protected:
    void SetUp() override {
        // Each folder is keyed by test name and process id, and leftovers of an earlier run are
        // removed before it is made.
        base_ = fs::temp_directory_path() /
                ("quorvel_undo_" +
                 std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                 "_" + std::to_string(::getpid())); // two builds' suites may run at once
        fs::remove_all(base_);
        fs::create_directories(base_);
        // Tests compare English hints and status text, so both the language flag and the client's
        // stored language are set.
        SetLanguageFlag(Lang::English);
        client_.settings.Language = LangIndex(Lang::English);
        // The previous sinks are kept for TearDown to put back; the prompt answers with defaults,
        // so no step waits on input.
        oldStatus_ = SetStatus(&status_);
        oldPrompt_ = SetPrompt(&prompt_);
        ASSERT_TRUE(CreateTempDir(store_.Folder, base_.string()));
        // The store reports to the history; OpeningAProjectStartsANewHistory relies on this link.
        store_.Observer = &history_;
        projectPath_ = (base_ / "project.qrvl").string();
    }
    void TearDown() override {
        SetStatus(oldStatus_);
        SetPrompt(oldPrompt_);
        RemoveWorkingFolder(store_.Folder);
        fs::remove_all(base_);
    }

    std::string Wf() const { return store_.Folder.Path(); }
    // Path of a snapshot in the named stack, "Undo" or "Redo", at the given slot.
    std::string Snapshot(const char* stack, int slot) const {
        return history_.SnapshotPath(stack, slot);
    }
    bool HasSnapshot(const char* stack, int slot) const {
        return fs::exists(Snapshot(stack, slot));
    }

    // A reading that adds Meas results, as the reading command does it.
    void ReadMeas(std::initializer_list<std::uint16_t> numbers) {
        // The step is saved before any change, so its snapshot holds the state to return to.
        history_.UndoSave(kReadTexts);
        for (std::uint16_t n : numbers) {
            const ResultHeader h = MeasHeader(n);
            // Each result takes its header and signal from the working folder's files, so both are
            // rewritten before AddResultMeas.
            ASSERT_TRUE(WriteHeaderFile(store_.Folder.HeaderFile(), h));
            const std::int16_t samples[16] = {1, 2, 3, static_cast<std::int16_t>(n)};
            ASSERT_TRUE(WriteSignalWav(Wf() + "TmpSignal1.wav", 2560, samples, 16));
            ASSERT_TRUE(AddResultMeas(store_, h));
            // The count is kept in step here, and ExpectRowsMatchContainers checks it against the
            // rows.
            store_.Record.MeasCount++;
        }
        // Marks the project modified once for the whole reading.
        SetModified(store_);
    }
    std::string Container(std::uint16_t number) const {
        // A container is named by GetRecordFileName plus .zip.
        return GetRecordFileName(ResultKind::Meas, MeasHeader(number)) + ".zip";
    }
    std::vector<std::uint16_t> MeasRows() const {
        std::vector<std::uint16_t> rows;
        ResultHeader h;
        // HeaderRead returns 0 while a row exists, so the loop stops at the first missing index.
        for (int i = 0; HeaderRead(store_, ResultKind::Meas, i, h) == 0; ++i)
            rows.push_back(h.Number);
        return rows;
    }
    // Every row's container is in the working folder and no other container is.
    void ExpectRowsMatchContainers(bool countToo = true) const {
        std::vector<std::string> expected;
        for (std::uint16_t n : MeasRows())
            expected.push_back(Container(n));
        std::vector<std::string> present;
        for (const std::string& name : ListFilesInFolder(Wf()))
            if (name.size() > 4 && name.substr(name.size() - 4) == ".zip") present.push_back(name);
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(present, expected);
        // countToo is off after a closure, where the record is not compared.
        if (countToo) {
            EXPECT_EQ(store_.Record.MeasCount, MeasRows().size());
        }
    }

    fs::path base_;
    std::string projectPath_;
    ProjectStore store_;
    RecordingClient client_;
    // Declared after store_ and client_, which it is built from, so both are constructed first.
    UndoHistory history_{store_, client_};
    RecordingStatus status_;
    SilentPrompt prompt_;
    StatusSink* oldStatus_ = nullptr;
    UserPrompt* oldPrompt_ = nullptr;
};

} // namespace

// TextOffset(0) is 108 + 16 + 37 + 312 + 104 = 577, and FileSize adds 2 bytes per unit for 1 + 2 +
// 3 + 4 + 50 = 60 units, 697 in all.
TEST(SnapshotHeaderCodec, RoundTripsEveryField) {
    SnapshotHeader h;
    h.Size = {16, 37, 312, 104, 0};
    h.Length = {1, 2, 3, 4, 50};
    h.Selection = {TableSelection{1, 2, 3, 4}, TableSelection{-1, 5, 6, 7},
                   TableSelection{8, 9, 10, 11}};
    h.ActiveTab = kTabDecr;
    h.Settings = {1, true, false, true, true, 7, true};
    h.Modified = 1;
    const SnapshotHeaderBytes bytes = EncodeSnapshotHeader(h);
    EXPECT_EQ(DecodeSnapshotHeader(bytes.data()), h);
    EXPECT_EQ(h.TextOffset(0), 108u + 16 + 37 + 312 + 104);
    EXPECT_EQ(h.FileSize(), 108u + 16 + 37 + 312 + 104 + 2 * 60);
}

TEST_F(History, SnapshotFileLayoutIsByteExact) {
    ASSERT_TRUE(CreateProject(store_, projectPath_));
    ReadMeas({1, 2, 3});
    ASSERT_TRUE(WriteProjectComment(store_, "x"));
    client_.view.Selection = {TableSelection{1, 2, 5, 3}, TableSelection{0, 1, 5, 1},
                              TableSelection{0, 0, 0, 0}};
    client_.view.ActiveTab = kTabMeas;
    client_.settings = {LangIndex(Lang::English), true, false, true, false, 3, true};

    // Four texts of six units, one unit, none and two units; the history adds the fifth, the
    // project path.
    history_.UndoSave("Отмена", "b", "", "dd");
    const std::string s = FileBytes(Snapshot("Undo", 1));
    const auto u8 = [&](std::size_t at) { return static_cast<unsigned char>(s.at(at)); };
    // Reads four bytes little-endian; the top byte is widened first, so the shift into bit 31
    // stays unsigned.
    const auto u32 = [&](std::size_t at) {
        return u8(at) | u8(at + 1) << 8 | u8(at + 2) << 16 |
               static_cast<std::uint32_t>(u8(at + 3)) << 24;
    };
    const std::string comments = "[Note]\r\nComment=x\r\n";
    const std::string path16 = Utf8ToUtf16Le(projectPath_);

    // Sizes, then text lengths in code units.
    EXPECT_EQ(u32(0), 16u);
    EXPECT_EQ(u32(4), comments.size());
    // 312 = 3 headers of 104 bytes, one per reading.
    EXPECT_EQ(u32(8), 312u);
    // The two remaining sizes are zero, since only Meas rows were read.
    EXPECT_EQ(u32(12), 0u);
    EXPECT_EQ(u32(16), 0u);
    EXPECT_EQ(u32(20), 6u);
    EXPECT_EQ(u32(24), 1u);
    EXPECT_EQ(u32(28), 0u);
    EXPECT_EQ(u32(32), 2u);
    // The path is stored in UTF-16 units, so its length is half its byte count.
    EXPECT_EQ(u32(36), path16.size() / 2);
    // Selections, tab, settings bytes.
    EXPECT_EQ((std::vector<std::uint32_t>{u32(40), u32(44), u32(48), u32(52)}),
              (std::vector<std::uint32_t>{1, 2, 5, 3}));
    EXPECT_EQ(u32(60), 1u);
    EXPECT_EQ(u32(88), 1u); // Meas tab
    EXPECT_EQ(u32(92), 1u); // English
    EXPECT_EQ(u8(96), 1);   // clock
    EXPECT_EQ(u8(97), 1);   // modified by the reading
    EXPECT_EQ((std::vector<int>{u8(98), u8(99), u8(100), u8(101)}), (std::vector<int>{0, 1, 0, 0}));
    EXPECT_EQ(u8(102) | u8(103) << 8, 3);
    EXPECT_EQ(u8(104), 1);
    EXPECT_EQ((std::vector<int>{u8(105), u8(106), u8(107)}), (std::vector<int>{0, 0, 0}));
    // Record, comments, headers files, texts.
    const ProjectRecordBytes record = EncodeProjectRecord(store_.Record);
    // Parts follow the header in size order: the 16-byte record at 108, the comments at 124, then
    // the headers file.
    EXPECT_EQ(s.substr(108, 16), std::string(record.begin(), record.end()));
    EXPECT_EQ(s.substr(124, comments.size()), comments);
    const std::size_t headersAt = 124 + comments.size();
    EXPECT_EQ(s.substr(headersAt, 312), FileBytes(store_.Folder.HeadersFile(ResultKind::Meas)));
    const std::size_t textsAt = headersAt + 312;
    // Texts start after all parts. The first text's six UTF-16LE units fill 12 bytes, "b" takes 2,
    // the empty text none and "dd" 4.
    EXPECT_EQ(s.substr(textsAt, 12),
              std::string("\x1E\x04\x42\x04\x3C\x04\x35\x04\x3D\x04\x30\x04", 12));
    EXPECT_EQ(s.substr(textsAt + 12, 2), std::string("b\0", 2));
    EXPECT_EQ(s.substr(textsAt + 14, 4), std::string("d\0d\0", 4));
    EXPECT_EQ(s.substr(textsAt + 18), path16);

    // ReadSnapshotText takes a text index: 0 is the first given text and 4 the project path.
    EXPECT_EQ(ReadSnapshotText(Snapshot("Undo", 1), 0), "Отмена");
    EXPECT_EQ(ReadSnapshotText(Snapshot("Undo", 1), 4), projectPath_);
}

TEST_F(History, SnapshotWithoutProjectHoldsOnlyHeaderAndTexts) {
    history_.UndoSave("a", "b", "c", "d");
    // Without a project every size is zero, and only the four one-unit texts follow the header:
    // 108 + 4 * 2 = 116; the path text is empty.
    const auto h = ReadSnapshotHeader(Snapshot("Undo", 1));
    ASSERT_TRUE(h);
    EXPECT_EQ(h->Size, (std::array<std::uint32_t, 5>{0, 0, 0, 0, 0}));
    EXPECT_EQ(h->Length, (std::array<std::uint32_t, 5>{1, 1, 1, 1, 0}));
    EXPECT_EQ(FileSizeOf(Snapshot("Undo", 1)), 108u + 8);
}

TEST_F(History, OneChangeUndoneAndRedone) {
    ASSERT_TRUE(CreateProject(store_, projectPath_));
    ReadMeas({1});
    // Before anything has been undone, the redo hint falls back to plain "Redo".
    EXPECT_EQ(history_.GetRedoHint(), "Redo");
    history_.UndoSave({"U0", "R1", "Undo it", "Redo it"});
    ReadMeas({2}); // a second step: "read" texts on Undo01
    EXPECT_TRUE(client_.undoEnabled);
    EXPECT_FALSE(client_.redoEnabled);
    EXPECT_EQ(history_.GetUndoHint(), "Undo reading from the instrument");

    ASSERT_TRUE(history_.Undo());
    EXPECT_EQ(MeasRows(), (std::vector<std::uint16_t>{1}));
    EXPECT_EQ(status_.lines.back(), "Reading from the instrument revoked");
    // Redo00: the restored state with the step's texts; Redo01: the state
    // after the change, without texts.
    EXPECT_EQ(ReadSnapshotText(Snapshot("Redo", 0), 3), "Redo read from the instrument");
    // One header of 104 bytes before the change, two after it.
    EXPECT_EQ(ReadSnapshotHeader(Snapshot("Redo", 0))->Size[2], 104u);
    EXPECT_EQ(ReadSnapshotHeader(Snapshot("Redo", 1))->Size[2], 208u);
    EXPECT_EQ(ReadSnapshotText(Snapshot("Redo", 1), 0), "");
    EXPECT_EQ(history_.GetRedoHint(), "Redo read from the instrument");
    // The undo hint now comes from the next snapshot down, the step saved with custom texts.
    EXPECT_EQ(history_.GetUndoHint(), "Undo it");
    EXPECT_TRUE(client_.redoEnabled);
    EXPECT_EQ(client_.clears, 1);
    // Restoring clears all tables once, then refills them and the comment memo.
    EXPECT_EQ(client_.fills.back(), kFillAllTables | kFillMemoComment);

    ASSERT_TRUE(history_.Redo());
    EXPECT_EQ(MeasRows(), (std::vector<std::uint16_t>{1, 2}));
    EXPECT_EQ(status_.lines.back(), "Reading from the instrument restored");
    EXPECT_FALSE(client_.redoEnabled);
    EXPECT_TRUE(client_.undoEnabled);
    EXPECT_EQ(history_.GetUndoHint(), "Undo reading from the instrument");
    EXPECT_EQ(history_.GetRedoHint(), "Redo"); // Redo00 is the current state, no texts
    ExpectRowsMatchContainers();
}

TEST_F(History, TheStepsTextIsShownBeforeTheStateIsRestored) {
    ASSERT_TRUE(CreateProject(store_, projectPath_));
    ReadMeas({1});
    ReadMeas({2});
    // Counting clears shows when each status line came relative to the restore.
    status_.restoresSoFar = &client_.clears;
    ASSERT_TRUE(history_.Undo());
    ASSERT_EQ(status_.lines.back(), "Reading from the instrument revoked");
    // No clear had happened when the undo line came, so the text precedes the restore; the redo
    // line likewise sees only the undo's clear.
    EXPECT_EQ(status_.restoresAtLine.back(), 0);
    EXPECT_EQ(client_.clears, 1);
    ASSERT_TRUE(history_.Redo());
    ASSERT_EQ(status_.lines.back(), "Reading from the instrument restored");
    EXPECT_EQ(status_.restoresAtLine.back(), 1);
    EXPECT_EQ(client_.clears, 2);
}

TEST_F(History, NewChangeAfterUndoEmptiesRedo) {
    ASSERT_TRUE(CreateProject(store_, projectPath_));
    ReadMeas({1});
    ReadMeas({2});
    ASSERT_TRUE(history_.Undo());
    ASSERT_TRUE(HasSnapshot("Redo", 1));
    // A new step after an undo drops every redo snapshot, so redo turns off and Redo fails.
    ReadMeas({3});
    for (int slot = 0; slot <= 2; ++slot)
        EXPECT_FALSE(HasSnapshot("Redo", slot));
    EXPECT_FALSE(client_.redoEnabled);
    EXPECT_FALSE(history_.Redo());
    EXPECT_EQ(MeasRows(), (std::vector<std::uint16_t>{1, 3}));
}

TEST_F(History, KeepsNinetyNineSteps) {
    ASSERT_TRUE(CreateProject(store_, projectPath_));
    for (int i = 1; i <= 100; ++i) {
        // One hundred steps, each saved before writing comment cN.
        history_.UndoSave(CommentUndoTexts(std::nullopt));
        ASSERT_TRUE(WriteProjectComment(store_, "c" + std::to_string(i)));
    }
    // Only 99 undo slots are kept; older states, among them the one before c1, fall off.
    EXPECT_TRUE(HasSnapshot("Undo", 99));
    EXPECT_FALSE(HasSnapshot("Undo", 100));
    for (int k = 1; k <= 99; ++k) {
        ASSERT_TRUE(history_.Undo()) << k;
        // After k undos the comment is c(100 - k); the 99th undo reaches c1 and turns the undo
        // command off.
        ASSERT_EQ(ReadProjectComment(store_), "c" + std::to_string(100 - k));
        EXPECT_EQ(client_.undoEnabled, k < 99);
    }
    EXPECT_FALSE(history_.Undo()); // the state before the first change fell off
    EXPECT_EQ(ReadProjectComment(store_), "c1");
    for (int k = 1; k <= 99; ++k)
        ASSERT_TRUE(history_.Redo()) << k;
    EXPECT_EQ(ReadProjectComment(store_), "c100");
    EXPECT_FALSE(client_.redoEnabled);
    EXPECT_FALSE(history_.Redo());
}

TEST_F(History, ModifiedFollowsTheSavedState) {
    ASSERT_TRUE(CreateProject(store_, projectPath_));
    // Twelve readings, then a save makes the current state the clean one.
    for (std::uint16_t n = 1; n <= 12; ++n)
        ReadMeas({n});
    ASSERT_TRUE(SaveProject(store_, projectPath_));
    EXPECT_EQ(store_.Record.Modified, 0);

    // Every step away from the saved state is modified, the far ones too.
    for (int k = 1; k <= 12; ++k) {
        ASSERT_TRUE(history_.Undo());
        // Each restored state other than the saved one reads as modified.
        EXPECT_EQ(store_.Record.Modified, 1) << k;
    }
    for (int k = 1; k < 12; ++k) {
        ASSERT_TRUE(history_.Redo());
        EXPECT_EQ(store_.Record.Modified, 1) << k;
    }
    ASSERT_TRUE(history_.Redo()); // back at the saved state
    EXPECT_EQ(store_.Record.Modified, 0);
    EXPECT_EQ(MeasRows().size(), 12u);

    // Saved after an undo: Redo00 is the saved state.
    ASSERT_TRUE(history_.Undo());
    ASSERT_TRUE(SaveProject(store_, projectPath_));
    ASSERT_TRUE(history_.Redo());
    // Leaving the saved state by redo marks the project modified, and undoing back to it clears
    // the flag.
    EXPECT_EQ(store_.Record.Modified, 1);
    ASSERT_TRUE(history_.Undo());
    EXPECT_EQ(store_.Record.Modified, 0);
}

TEST_F(History, UndoingCreationWithoutProjectReturnsToNoProject) {
    ASSERT_TRUE(CreateProject(store_, projectPath_));
    ReadMeas({1});
    ASSERT_TRUE(history_.Undo()); // the reading
    // Creation was itself a step, so undoing it leaves no project: empty path, default record, no
    // comments or headers files and nothing left to undo.
    ASSERT_TRUE(history_.Undo()); // the creation
    EXPECT_EQ(store_.ProjectPath, "");
    EXPECT_EQ(store_.Record, ProjectRecord{});
    EXPECT_FALSE(fs::exists(store_.Folder.CommentsFile()));
    for (ResultKind kind : kResultKinds)
        EXPECT_FALSE(fs::exists(store_.Folder.HeadersFile(kind)));
    EXPECT_FALSE(client_.undoEnabled);
    EXPECT_EQ(history_.GetUndoHint(), "Undo the last action");
    ExpectRowsMatchContainers();

    ASSERT_TRUE(history_.Redo());
    EXPECT_EQ(store_.ProjectPath, projectPath_);
    EXPECT_EQ(store_.Record.Modified, 1); // a project came back
}

TEST_F(History, UndoingCreationBringsThePreviousProjectBack) {
    ASSERT_TRUE(CreateProject(store_, projectPath_));
    // Rows 7 and 8 and the comment on row 1 belong to the first project, which creating the second
    // must keep for the undo.
    ReadMeas({7, 8});
    ASSERT_TRUE(WriteResultComment(store_, ResultKind::Meas, 1, "old"));
    const std::string second = (base_ / "second.qrvl").string();
    ASSERT_TRUE(CreateProject(store_, second));
    EXPECT_TRUE(MeasRows().empty());
    ExpectRowsMatchContainers();
    ReadMeas({1});
    ASSERT_TRUE(SaveProject(store_, second));
    auto entries = ListZipEntries(second);
    ASSERT_TRUE(entries);
    std::sort(entries->begin(), entries->end());
    // The saved archive holds only the second project's container and its comments file.
    EXPECT_EQ(*entries, (std::vector<std::string>{Container(1), "TmpComment.arch"}));

    ASSERT_TRUE(history_.Undo()); // the reading
    ASSERT_TRUE(history_.Undo()); // the creation
    // Undoing the second creation restores the first project's path, rows and comment.
    EXPECT_EQ(store_.ProjectPath, projectPath_);
    EXPECT_EQ(MeasRows(), (std::vector<std::uint16_t>{7, 8}));
    EXPECT_EQ(GetCommentMeas(store_, 1), "old");
    ExpectRowsMatchContainers();
}

TEST_F(History, UndoingAnAddKeepsRowsAndContainersTogether) {
    ASSERT_TRUE(CreateProject(store_, projectPath_));
    ReadMeas({1});
    // Two results in one step, so a single undo removes both rows and their containers together.
    ReadMeas({2, 3});
    ExpectRowsMatchContainers();

    ASSERT_TRUE(history_.Undo());
    EXPECT_EQ(MeasRows(), (std::vector<std::uint16_t>{1}));
    ExpectRowsMatchContainers();
    // A save now holds exactly the listed container.
    ASSERT_TRUE(SaveProject(store_, projectPath_));
    auto entries = ListZipEntries(projectPath_);
    ASSERT_TRUE(entries);
    std::sort(entries->begin(), entries->end());
    EXPECT_EQ(*entries, (std::vector<std::string>{Container(1), "TmpComment.arch"}));

    ASSERT_TRUE(history_.Redo());
    EXPECT_EQ(MeasRows(), (std::vector<std::uint16_t>{1, 2, 3}));
    ExpectRowsMatchContainers();
    for (std::uint16_t n : {1, 2, 3}) {
        // After redo each container is back with its own header inside, checked by number.
        const auto hdr = ReadZipEntry(Wf() + Container(n), "TmpHdr.bin");
        ASSERT_TRUE(hdr) << n;
        EXPECT_EQ(DecodeResultHeader(*hdr)->Number, n);
    }
}

TEST_F(History, UndoingADeleteBringsRowsBackWithResultsAndComments) {
    ASSERT_TRUE(CreateProject(store_, projectPath_));
    ReadMeas({1, 2, 3});
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(
            WriteResultComment(store_, ResultKind::Meas, i, "комментарий " + std::to_string(i)));

    history_.UndoSave(kDeleteTexts);
    // Deletes rows 0 to 1 inclusive, numbers 1 and 2, leaving 3.
    ASSERT_EQ(DeleteResults(store_, ResultKind::Meas, 0, 1), kDeleteDone);
    EXPECT_EQ(MeasRows(), (std::vector<std::uint16_t>{3}));
    ExpectRowsMatchContainers();

    ASSERT_TRUE(history_.Undo());
    EXPECT_EQ(status_.lines.back(), "Delete rows canceled");
    EXPECT_EQ(MeasRows(), (std::vector<std::uint16_t>{1, 2, 3}));
    // The headers file is back to three records: 3 * 104 = 312 bytes.
    EXPECT_EQ(FileSizeOf(store_.Folder.HeadersFile(ResultKind::Meas)), 312u);
    ExpectRowsMatchContainers();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(GetCommentMeas(store_, i), "комментарий " + std::to_string(i));

    ASSERT_TRUE(history_.Redo());
    EXPECT_EQ(MeasRows(), (std::vector<std::uint16_t>{3}));
    ExpectRowsMatchContainers();
    // Comments move with their rows: after the delete, row 0 is number 3, which carries the
    // comment written at index 2.
    EXPECT_EQ(GetCommentMeas(store_, 0), "комментарий 2");
}

TEST_F(History, UndoingAClosureReopensRowsWithResults) {
    ASSERT_TRUE(CreateProject(store_, projectPath_));
    ReadMeas({4, 5});
    history_.UndoSave(kCloseTexts);
    ASSERT_TRUE(CloseProject(store_));
    ExpectRowsMatchContainers(false); // nothing listed, nothing left

    ASSERT_TRUE(history_.Undo());
    EXPECT_EQ(store_.ProjectPath, projectPath_);
    // A reopened project counts as modified.
    EXPECT_EQ(store_.Record.Modified, 1);
    EXPECT_EQ(MeasRows(), (std::vector<std::uint16_t>{4, 5}));
    ExpectRowsMatchContainers();
}

TEST_F(History, DroppingTheHistoryDropsContainersKeptAside) {
    ASSERT_TRUE(CreateProject(store_, projectPath_));
    ReadMeas({1, 2});
    history_.UndoSave(kDeleteTexts);
    // The deleted container is moved to the aside folder, where undo can find it.
    ASSERT_EQ(DeleteResults(store_, ResultKind::Meas, 0, 0), kDeleteDone);
    EXPECT_FALSE(ListFilesInFolder(store_.Folder.AsideFolder()).empty());
    // Dropping the history also empties the aside folder and turns both commands off.
    history_.DeleteUndoRedo();
    EXPECT_TRUE(ListFilesInFolder(store_.Folder.AsideFolder()).empty());
    EXPECT_FALSE(HasSnapshot("Undo", 1));
    EXPECT_FALSE(client_.undoEnabled);
    EXPECT_FALSE(client_.redoEnabled);
    ExpectRowsMatchContainers();
}

TEST_F(History, FailedCommentsCopyDropsTheHistory) {
    ASSERT_TRUE(CreateProject(store_, projectPath_));
    ReadMeas({1});
    // The creation sits in slot 2 and the reading in slot 1.
    ASSERT_TRUE(HasSnapshot("Undo", 2));
    // A comments file that cannot be read.
    fs::remove(store_.Folder.CommentsFile());
    // A directory in place of the comments file makes copying it into the snapshot fail.
    fs::create_directory(store_.Folder.CommentsFile());

    // The failure drops the whole history, not just the new step, and prints exactly one error.
    history_.UndoSave(CommentUndoTexts(std::nullopt));
    for (int slot = 1; slot <= 3; ++slot)
        EXPECT_FALSE(HasSnapshot("Undo", slot));
    EXPECT_FALSE(client_.undoEnabled);
    EXPECT_FALSE(history_.Undo());
    ASSERT_EQ(status_.errors.size(), 1u);
    EXPECT_EQ(history_.GetUndoHint(), "Undo the last action");
}

TEST_F(History, OpeningAProjectStartsANewHistory) {
    ASSERT_TRUE(CreateProject(store_, projectPath_));
    ReadMeas({1, 2});
    ASSERT_TRUE(SaveProject(store_, projectPath_));
    history_.UndoSave(kDeleteTexts);
    ASSERT_EQ(DeleteResults(store_, ResultKind::Meas, 0, 0), kDeleteDone);
    ASSERT_TRUE(client_.undoEnabled);

    // Opening drops the history and the aside folder, and the rows come from the saved file, the
    // deleted row included.
    ASSERT_TRUE(OpenProject(store_, projectPath_));
    EXPECT_FALSE(client_.undoEnabled);
    EXPECT_FALSE(client_.redoEnabled);
    EXPECT_FALSE(HasSnapshot("Undo", 1));
    EXPECT_FALSE(history_.Undo());
    EXPECT_TRUE(ListFilesInFolder(store_.Folder.AsideFolder()).empty());
    EXPECT_EQ(MeasRows(), (std::vector<std::uint16_t>{1, 2}));
    ExpectRowsMatchContainers();
}

TEST_F(History, DamagedSnapshotChangesNothing) {
    ASSERT_TRUE(CreateProject(store_, projectPath_));
    ReadMeas({1});
    ReadMeas({2});
    // Cutting three bytes off the snapshot makes it unreadable, so Undo fails.
    fs::resize_file(Snapshot("Undo", 1), FileSizeOf(Snapshot("Undo", 1)) - 3);
    const std::string before = FileBytes(store_.Folder.HeadersFile(ResultKind::Meas));
    EXPECT_FALSE(history_.Undo());
    // The failed undo leaves the headers file, the count and the snapshot as they were.
    EXPECT_EQ(FileBytes(store_.Folder.HeadersFile(ResultKind::Meas)), before);
    EXPECT_EQ(store_.Record.MeasCount, 2u);
    EXPECT_TRUE(HasSnapshot("Undo", 1)); // the history stays where it was
}

TEST_F(History, RestoresOptionsAndView) {
    // With no project, the step stores only settings and view.
    client_.view = {{TableSelection{0, 3, 5, 4}, TableSelection{}, TableSelection{0, 1, 5, 1}},
                    kTabReg};
    client_.settings.Skin = 2;
    history_.UndoSave("Skin", "Skin", "Undo skin", "Redo skin");
    client_.settings.Skin = 5;
    client_.settings.Rim = true; // changed without a step of its own
    client_.view = {};

    ASSERT_TRUE(history_.Undo());
    // Only the changed options are applied, Skin then Rim; Language and ClockSynchro match and are
    // skipped, and the view is restored once.
    EXPECT_EQ(client_.applied, (std::vector<UndoOption>{UndoOption::Skin, UndoOption::Rim}));
    EXPECT_EQ(client_.settings.Skin, 2);
    EXPECT_FALSE(client_.settings.Rim);
    ASSERT_EQ(client_.restoredViews.size(), 1u);
    EXPECT_EQ(client_.restoredViews[0].ActiveTab, kTabReg);
    EXPECT_EQ(client_.restoredViews[0].Selection[0], (TableSelection{0, 3, 5, 4}));
    EXPECT_EQ(client_.restoredViews[0].Selection[2], (TableSelection{0, 1, 5, 1}));
}

TEST_F(History, HintsInBothLanguages) {
    EXPECT_EQ(history_.GetUndoHint(), "Undo the last action");
    EXPECT_EQ(history_.GetRedoHint(), "Redo");
    // Default hints follow the language flag at call time.
    SetLanguageFlag(Lang::Russian);
    EXPECT_EQ(history_.GetUndoHint(), "Отменить последнее действие");
    EXPECT_EQ(history_.GetRedoHint(), "Повторить");
    history_.UndoSave("Сортировка отменена", "Сортировка восстановлена", "Отмена сортировки",
                      "Восстановление сортировки");
    EXPECT_EQ(history_.GetUndoHint(), "Отмена сортировки");
    ASSERT_TRUE(history_.Undo());
    EXPECT_EQ(history_.GetRedoHint(), "Восстановление сортировки");
    EXPECT_EQ(history_.GetUndoHint(), "Отменить последнее действие");

    ProjectStore noFolder;
    // A history over a store with no folder still gives the default hint.
    UndoHistory unset(noFolder, client_);
    EXPECT_EQ(unset.GetUndoHint(), "Отменить последнее действие");
}

TEST_F(History, MarkingTouchesOnlyTheModifiedByte) {
    ASSERT_TRUE(CreateProject(store_, projectPath_));
    history_.UndoSave("a", "b", "c", "d");
    const std::string before = FileBytes(Snapshot("Undo", 1));
    // Byte 120 lies 12 bytes into the record at 108; a freshly created project holds 0 there.
    ASSERT_EQ(before.at(120), 0);
    // Set1UndoRedoAsChanged is static and works on a path; it writes 1 to that byte and changes
    // nothing else.
    UndoHistory::Set1UndoRedoAsChanged(Snapshot("Undo", 1));
    std::string after = FileBytes(Snapshot("Undo", 1));
    EXPECT_EQ(after.at(120), 1);
    after[120] = 0;
    EXPECT_EQ(after, before);

    // A snapshot without a project record is left alone.
    CloseProject(store_);
    history_.UndoSave("a", "b", "c", "d");
    const std::string noRecord = FileBytes(Snapshot("Undo", 1));
    UndoHistory::Set1UndoRedoAsChanged(Snapshot("Undo", 1));
    EXPECT_EQ(FileBytes(Snapshot("Undo", 1)), noRecord);
}

// The active tab a snapshot stores is a tab code, not a kind: the three
// result tabs map to their kinds and back, and the comment tab or a code a
// damaged file may hold shows no kind.
TEST(SnapshotTab, ResultTabsMapToTheirKindsAndOtherCodesToNone) {
    EXPECT_EQ(TabOfKind(ResultKind::Meas), kTabMeas);
    EXPECT_EQ(TabOfKind(ResultKind::Decr), kTabDecr);
    EXPECT_EQ(TabOfKind(ResultKind::Reg), kTabReg);
    for (ResultKind kind : kResultKinds)
        EXPECT_EQ(KindOfTab(TabOfKind(kind)), kind);
    for (std::int32_t stray : {std::int32_t{kTabOther}, -1, 4, 1000})
        EXPECT_EQ(KindOfTab(stray), std::nullopt) << stray;
}
