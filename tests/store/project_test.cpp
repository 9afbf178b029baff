#include "project_fixture.h"
#include "store/profile_ini.h"

namespace quorvel::testing {
namespace {

class CountingObserver : public ProjectObserver {
public:
    void UndoSave(const UndoTexts& texts) override { undoTexts.push_back(texts); }
    void ProjectSaved() override { ++saved; }
    void HistoryCleared() override { ++cleared; }
    void WritePendingComments() override { ++pending; }
    void TitleChanged() override { ++titles; }
    void FillTables(unsigned requests) override { fills |= requests; }
    std::vector<UndoTexts> undoTexts;
    int saved = 0, cleared = 0, pending = 0, titles = 0;
    unsigned fills = 0;
};

class ProjectTest : public ProjectFixture {
protected:
    void SetUp() override {
        ProjectFixture::SetUp();
        store.Observer = &observer;
    }
    std::string ProjectFile(const std::string& name) const { return store.LastProjectDir + name; }

    // A project file as another writer of the format would produce it.
    std::string WriteProjectFile(const std::string& name,
                                 const std::vector<std::pair<ResultKind, ResultHeader>>& results,
                                 const std::string& comments,
                                 const std::vector<std::string>& extra = {}) {
        const std::string folder = base.path + "build-" + name + "/";
        fs::create_directories(folder);
        std::vector<ZipSource> sources;
        for (const auto& [kind, h] : results) {
            WriteContainer(folder, kind, h, folder + "scratch/");
            const std::string entry = GetRecordFileName(kind, h) + ".zip";
            sources.push_back({folder + entry, entry, ZipMethod::Deflate});
        }
        for (const std::string& e : extra) {
            WriteBytes(folder + e, "foreign");
            sources.push_back({folder + e, e, ZipMethod::Deflate});
        }
        WriteBytes(folder + kCommentsFileName, comments);
        sources.push_back({folder + kCommentsFileName, kCommentsFileName, ZipMethod::Deflate});
        const std::string path = ProjectFile(name);
        EXPECT_TRUE(WriteZip(path, sources));
        return path;
    }

    CountingObserver observer;
};

TEST(ProjectRecordTest, SixteenLittleEndianBytes) {
    ProjectRecord r;
    r.MeasCount = 0x01020304;
    r.DecrCount = 5;
    r.RegCount = 0x0A0B;
    r.Modified = 1;
    const ProjectRecordBytes bytes = EncodeProjectRecord(r);
    const ProjectRecordBytes expected = {4, 3, 2, 1, 5, 0, 0, 0, 0x0B, 0x0A, 0, 0, 1, 0, 0, 0};
    EXPECT_EQ(bytes, expected);
    EXPECT_EQ(DecodeProjectRecord(bytes.data()), r);
    EXPECT_EQ(r.Count(ResultKind::Reg), 0x0A0Bu);
    EXPECT_EQ(r.Count(static_cast<ResultKind>(3)), 0u);
}

TEST_F(ProjectTest, NewProjectNameTakesTheFirstFreeNumber) {
    EXPECT_EQ(GetNewProjName(store), ProjectFile("NewProject0.qrvl"));
    WriteBytes(ProjectFile("NewProject0.qrvl"), "");
    WriteBytes(ProjectFile("NewProject1.qrvl"), "");
    EXPECT_EQ(GetNewProjName(store), ProjectFile("NewProject2.qrvl"));
}

TEST_F(ProjectTest, CreateWritesThePlaceholderAndEmptyFiles) {
    const std::string path = ProjectFile("a.qrvl");
    ASSERT_TRUE(CreateProject(store, path));
    EXPECT_EQ(ReadBytes(path), std::string(16, '\0'));
    EXPECT_EQ(store.ProjectPath, path);
    EXPECT_EQ(store.Record, ProjectRecord{});
    for (ResultKind kind : kResultKinds) {
        EXPECT_TRUE(fs::exists(store.Folder.HeadersFile(kind)));
        EXPECT_EQ(FileSizeOf(store.Folder.HeadersFile(kind)), 0u);
    }
    EXPECT_TRUE(fs::exists(store.Folder.CommentsFile()));
    ASSERT_EQ(observer.undoTexts.size(), 1u);
    EXPECT_EQ(observer.undoTexts[0].Undone, "File creation canceled");
    EXPECT_EQ(observer.undoTexts[0].RedoHint, "Redo file creation");
    EXPECT_TRUE(prompt.asked.empty()); // an empty file is overwritten without asking
}

TEST_F(ProjectTest, CreateOverAFileAsksAndNoKeepsIt) {
    const std::string path = ProjectFile("b.qrvl");
    WriteBytes(path, "precious");
    prompt.answers = {PromptAnswer::No};
    EXPECT_FALSE(CreateProject(store, path));
    EXPECT_EQ(ReadBytes(path), "precious");
    ASSERT_EQ(prompt.asked.size(), 1u);
    EXPECT_EQ(prompt.asked[0].text, "File exists. Overwrite?");
    EXPECT_EQ(prompt.asked[0].buttons, PromptButtons::YesNo);
    EXPECT_EQ(prompt.asked[0].defaultAnswer, PromptAnswer::No);
    prompt.answers = {PromptAnswer::Yes};
    EXPECT_TRUE(CreateProject(store, path));
    EXPECT_EQ(FileSizeOf(path), 16u);
}

TEST_F(ProjectTest, OpeningRebuildsRowsInNameOrderWithCounts) {
    const std::string path =
        WriteProjectFile("order.qrvl",
                         {{ResultKind::Meas, MakeHeader(ResultKind::Meas, 2, 1)},
                          {ResultKind::Decr, MakeHeader(ResultKind::Decr, 1, 2)},
                          {ResultKind::Meas, MakeHeader(ResultKind::Meas, 1, 3)}},
                         "[Note]\r\nComment=project note\r\n", {"X_unknown.zip"});
    ASSERT_TRUE(OpenProject(store, path));
    EXPECT_TRUE(store.OpenedCleanly);
    EXPECT_EQ(store.ProjectPath, path);
    EXPECT_EQ(store.Record.MeasCount, 2u);
    EXPECT_EQ(store.Record.DecrCount, 1u);
    EXPECT_EQ(store.Record.RegCount, 0u);
    EXPECT_EQ(store.Record.Modified, 0);
    ASSERT_EQ(RowNames(ResultKind::Meas).size(), 2u);
    EXPECT_EQ(RowNames(ResultKind::Meas)[0].substr(0, 6), "M00001");
    EXPECT_EQ(RowNames(ResultKind::Meas)[1].substr(0, 6), "M00002");
    EXPECT_EQ(FileSizeOf(store.Folder.HeadersFile(ResultKind::Meas)), 2 * kResultHeaderSize);
    EXPECT_EQ(FileSizeOf(store.Folder.HeadersFile(ResultKind::Reg)), 0u);
    EXPECT_EQ(store.Counts.Checked, (std::array<std::uint32_t, 3>{2, 1, 0}));
    EXPECT_EQ(store.Counts.Added, (std::array<std::uint32_t, 3>{2, 1, 0}));
    EXPECT_EQ(store.Counts.Matched, (std::array<std::uint32_t, 3>{0, 0, 0}));
    // The X-prefixed container is kept but counted nowhere.
    EXPECT_TRUE(fs::exists(wf() + "X_unknown.zip"));
    EXPECT_EQ(ReadProfileString(store.Folder.CommentsFile(), "Note", "Comment"), "project note");
    EXPECT_TRUE(ListFilesInFolder(store.Folder.PackFolder()).empty());
    EXPECT_EQ(observer.cleared, 1);
    EXPECT_EQ(observer.fills, kFillMemoComment | kFillAllTables);
    // Saved again, the file keeps what it carried, the foreign entry too.
    const std::string copy = ProjectFile("order-copy.qrvl");
    ASSERT_TRUE(SaveProject(store, copy));
    EXPECT_EQ(SortedEntries(copy), SortedEntries(path));
}

TEST_F(ProjectTest, UnsafeEntriesOfAProjectFileAreSkippedAndReported) {
    const std::string folder = base.path + "hostile/";
    fs::create_directories(folder);
    const ResultHeader h = MakeHeader(ResultKind::Meas, 1, 1);
    WriteContainer(folder, ResultKind::Meas, h, folder + "s/");
    const std::string name = GetRecordFileName(ResultKind::Meas, h) + ".zip";
    const std::string path = ProjectFile("hostile.qrvl");
    {
        // WriteZip refuses unsafe names, so the entry is renamed in place.
        ASSERT_TRUE(WriteZip(path, {{folder + name, name, ZipMethod::Store},
                                    {folder + name, "evil.zip", ZipMethod::Store}}));
        std::string bytes = ReadBytes(path);
        for (std::size_t at = bytes.find("evil.zip"); at != std::string::npos;
             at = bytes.find("evil.zip", at)) {
            bytes.replace(at, 8, "../x.zip");
        }
        WriteBytes(path, bytes);
    }
    ASSERT_TRUE(OpenProject(store, path));
    EXPECT_FALSE(store.OpenedCleanly);
    EXPECT_EQ(store.Record.MeasCount, 1u);
    EXPECT_FALSE(fs::exists(store.Folder.Path() + "../x.zip"));
    EXPECT_FALSE(fs::exists(store.Folder.PackFolder() + "../x.zip"));
    ASSERT_FALSE(status.lines.empty());
    EXPECT_EQ(status.lines.back(), Msg(msg::UnpackError) + "\"" + path + ": ../x.zip\"");
}

TEST_F(ProjectTest, PlaceholderOpensAsAnEmptyProjectAfterMessage78) {
    const std::string path = ProjectFile("new.qrvl");
    WriteBytes(path, std::string(16, '\0'));
    ASSERT_TRUE(OpenProject(store, path));
    ASSERT_EQ(prompt.asked.size(), 1u);
    EXPECT_EQ(prompt.asked[0].text, Msg(msg::CannotOpenFile) + "\"" + path + "\"");
    EXPECT_EQ(store.ProjectPath, path);
    EXPECT_EQ(store.Record, ProjectRecord{});
    EXPECT_FALSE(store.OpenedCleanly);
    EXPECT_EQ(ReadBytes(path), std::string(16, '\0')); // untouched until saved
}

TEST_F(ProjectTest, MissingFileShowsMessage83AndKeepsTheOpenProject) {
    ASSERT_TRUE(CreateProject(store, ProjectFile("kept.qrvl")));
    EXPECT_FALSE(OpenProject(store, ProjectFile("absent.qrvl")));
    ASSERT_EQ(prompt.asked.size(), 1u);
    EXPECT_EQ(prompt.asked[0].text, Msg(msg::ProjectFileNotFound));
    EXPECT_EQ(store.ProjectPath, ProjectFile("kept.qrvl"));
}

TEST_F(ProjectTest, DamagedFileOpensEmptyAndIsNotChanged) {
    const std::string good = WriteProjectFile(
        "damaged.qrvl", {{ResultKind::Meas, MakeHeader(ResultKind::Meas, 1, 1)}}, "");
    std::string bytes = ReadBytes(good);
    bytes.resize(bytes.size() / 2); // cut off the central directory
    WriteBytes(good, bytes);
    ASSERT_TRUE(OpenProject(store, good));
    EXPECT_FALSE(store.OpenedCleanly);
    EXPECT_EQ(store.Record.MeasCount, 0u);
    EXPECT_EQ(ReadBytes(good), bytes);
}

TEST_F(ProjectTest, SaveAndReopenIsLossless) {
    const std::string path = ProjectFile("round.qrvl");
    ASSERT_TRUE(CreateProject(store, path));
    AddAndCount(ResultKind::Meas, MakeHeader(ResultKind::Meas, 7, 4));
    AddAndCount(ResultKind::Meas, MakeHeader(ResultKind::Meas, 3, 5));
    AddAndCount(ResultKind::Reg, MakeHeader(ResultKind::Reg, 0, 6));
    ASSERT_TRUE(WriteProfileString(store.Folder.CommentsFile(), "CommentMeas",
                                   RowNames(ResultKind::Meas)[0], "first"));
    ASSERT_TRUE(WriteProfileString(store.Folder.CommentsFile(), "Note", "Comment", "whole"));
    const std::string headersBefore = ReadBytes(store.Folder.HeadersFile(ResultKind::Meas));
    const std::string commentsBefore = ReadBytes(store.Folder.CommentsFile());
    ASSERT_TRUE(SaveProject(store, path));
    EXPECT_EQ(store.Record.Modified, 0);
    EXPECT_EQ(observer.saved, 1);
    // Three containers, the comments and, since number 7 comes before number
    // 3, the Meas headers file that keeps that order.
    EXPECT_EQ(SortedEntries(path).size(), 5u);

    ProjectStore other;
    ASSERT_TRUE(CreateTempDir(other.Folder, base.path));
    ASSERT_TRUE(OpenProject(other, path));
    EXPECT_EQ(other.Record.MeasCount, 2u);
    EXPECT_EQ(other.Record.RegCount, 1u);
    EXPECT_EQ(ReadBytes(other.Folder.HeadersFile(ResultKind::Meas)), headersBefore);
    EXPECT_EQ(ReadBytes(other.Folder.CommentsFile()), commentsBefore);
    for (const std::string& name : SortedEntries(path)) {
        EXPECT_EQ(ReadBytes(other.Folder.Path() + name), ReadBytes(wf() + name)) << name;
    }
    RemoveWorkingFolder(other.Folder);
}

TEST_F(ProjectTest, ACarriedHeadersFileThatDisagreesWithTheContainersIsRebuilt) {
    const ResultHeader a = MakeHeader(ResultKind::Meas, 1, 1),
                       b = MakeHeader(ResultKind::Meas, 2, 2),
                       ghost = MakeHeader(ResultKind::Meas, 3, 3);
    const std::string scratch = base.path + "carried/";
    fs::create_directories(scratch);
    const std::string headers = scratch + "TmpArchMeas.arch";
    std::string bytes;
    for (const ResultHeader* h : {&b, &ghost, &a}) {
        const ResultHeaderBytes r = EncodeResultHeader(*h);
        bytes.append(reinterpret_cast<const char*>(r.data()), r.size());
    }
    WriteBytes(headers, bytes);
    WriteContainer(scratch, ResultKind::Meas, a, scratch + "s/");
    WriteContainer(scratch, ResultKind::Meas, b, scratch + "s/");
    const std::string nameA = GetRecordFileName(ResultKind::Meas, a) + ".zip",
                      nameB = GetRecordFileName(ResultKind::Meas, b) + ".zip";
    const std::string path = ProjectFile("carried.qrvl");
    ASSERT_TRUE(WriteZip(path, {{scratch + nameA, nameA, ZipMethod::Store},
                                {scratch + nameB, nameB, ZipMethod::Store},
                                {headers, "TmpArchMeas.arch", ZipMethod::Deflate}}));
    ASSERT_TRUE(OpenProject(store, path));
    // The ghost row has no container: the rows come from the containers.
    EXPECT_EQ(store.Record.MeasCount, 2u);
    EXPECT_EQ(RowNames(ResultKind::Meas),
              (std::vector<std::string>{GetRecordFileName(ResultKind::Meas, a),
                                        GetRecordFileName(ResultKind::Meas, b)}));

    // Without the ghost the carried order (b before a) stands.
    bytes.erase(104, 104);
    WriteBytes(headers, bytes);
    ASSERT_TRUE(WriteZip(path, {{scratch + nameA, nameA, ZipMethod::Store},
                                {scratch + nameB, nameB, ZipMethod::Store},
                                {headers, "TmpArchMeas.arch", ZipMethod::Deflate}}));
    ASSERT_TRUE(OpenProject(store, path));
    EXPECT_EQ(RowNames(ResultKind::Meas),
              (std::vector<std::string>{GetRecordFileName(ResultKind::Meas, b),
                                        GetRecordFileName(ResultKind::Meas, a)}));
}

TEST_F(ProjectTest, SavingWithoutResultsWritesOnlyTheCommentsFile) {
    const std::string path = ProjectFile("empty.qrvl");
    ASSERT_TRUE(CreateProject(store, path));
    ASSERT_TRUE(WriteProfileString(store.Folder.CommentsFile(), "Note", "Comment", "only me"));
    ASSERT_TRUE(SaveProject(store, path));
    EXPECT_EQ(ListZipEntries(path), std::vector<std::string>{kCommentsFileName});
    // The project comment survives a reopening.
    ASSERT_TRUE(OpenProject(store, path));
    EXPECT_EQ(ReadProfileString(store.Folder.CommentsFile(), "Note", "Comment"), "only me");
}

TEST_F(ProjectTest, AFailedSaveKeepsTheOldFileAndTheModifiedMark) {
    const std::string path = ProjectFile("safe.qrvl");
    ASSERT_TRUE(CreateProject(store, path));
    AddAndCount(ResultKind::Meas, MakeHeader(ResultKind::Meas, 1, 1));
    ASSERT_TRUE(SaveProject(store, path));
    const std::string saved = ReadBytes(path);
    AddAndCount(ResultKind::Meas, MakeHeader(ResultKind::Meas, 2, 1));
    // The new archive cannot be put in place: its temporary name is blocked.
    fs::create_directories(path + ".part/blocker");
    prompt.asked.clear();
    EXPECT_FALSE(SaveProject(store, path));
    EXPECT_EQ(store.Record.Modified, 1);
    EXPECT_EQ(observer.saved, 1);
    ASSERT_EQ(prompt.asked.size(), 1u);
    EXPECT_EQ(prompt.asked[0].text, Msg(msg::CannotSaveFile) + "\"" + path + "\"");
    ASSERT_FALSE(status.lines.empty());
    EXPECT_EQ(status.lines.back(), Msg(msg::CannotSaveFile) + "\"" + path + "\"");
    EXPECT_EQ(ReadBytes(path), saved);

    ProjectStore other;
    ASSERT_TRUE(CreateTempDir(other.Folder, base.path));
    ASSERT_TRUE(OpenProject(other, path));
    EXPECT_TRUE(other.OpenedCleanly);
    EXPECT_EQ(other.Record.MeasCount, 1u);
    RemoveWorkingFolder(other.Folder);
}

TEST_F(ProjectTest, ANewProjectNeverCarriesTheContainersOfThePreviousOne) {
    ASSERT_TRUE(CreateProject(store, ProjectFile("first.qrvl")));
    AddAndCount(ResultKind::Meas, MakeHeader(ResultKind::Meas, 1, 1));
    const std::string oldContainer = RowNames(ResultKind::Meas)[0] + ".zip";
    ASSERT_TRUE(CreateProject(store, ProjectFile("second.qrvl")));
    AddAndCount(ResultKind::Decr, MakeHeader(ResultKind::Decr, 9, 2));
    ASSERT_TRUE(SaveProject(store, ProjectFile("second.qrvl")));
    EXPECT_EQ(
        SortedEntries(ProjectFile("second.qrvl")),
        (std::vector<std::string>{RowNames(ResultKind::Decr)[0] + ".zip", kCommentsFileName}));
    // The earlier container waits aside for an undo of the creation.
    EXPECT_TRUE(fs::exists(store.Folder.AsideFolder() + oldContainer));
}

TEST_F(ProjectTest, CheckModifyProjectAnswers) {
    struct Case {
        const char* name;
        bool open;
        std::uint8_t modified;
        std::vector<PromptAnswer> answers;
        bool blockSave;
        int expected;
        std::size_t questions;
    };
    const std::vector<Case> cases = {
        {"no project", false, 1, {}, false, 7, 0},
        {"unmodified", true, 0, {}, false, 7, 0},
        {"cancel", true, 1, {PromptAnswer::Cancel}, false, 2, 1},
        {"no", true, 1, {PromptAnswer::No}, false, 7, 1},
        {"yes", true, 1, {PromptAnswer::Yes}, false, 6, 1},
        {"yes but saving fails", true, 1, {PromptAnswer::Yes}, true, 2, 2},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = ProjectFile("ask" + std::to_string(n++) + ".qrvl");
        ASSERT_TRUE(CreateProject(store, path));
        if (!c.open) CloseProject(store);
        store.Record.Modified = c.modified;
        if (c.blockSave) fs::create_directories(path + ".part/blocker");
        prompt.asked.clear();
        prompt.answers.assign(c.answers.begin(), c.answers.end());
        EXPECT_EQ(CheckModifyProject(store), c.expected);
        ASSERT_EQ(prompt.asked.size(), c.questions);
        if (c.questions > 0) {
            EXPECT_EQ(prompt.asked[0].text, "Data has changed\nDo you want to save changes?");
            EXPECT_EQ(prompt.asked[0].buttons, PromptButtons::YesNoCancel);
        }
        if (c.expected == 6) {
            EXPECT_EQ(store.Record.Modified, 0);
        }
    }
}

TEST_F(ProjectTest, CloseKeepsSignalsAndHistoryAndSetsContainersAside) {
    ASSERT_TRUE(CreateProject(store, ProjectFile("close.qrvl")));
    AddAndCount(ResultKind::Meas, MakeHeader(ResultKind::Meas, 1, 1));
    const std::string container = RowNames(ResultKind::Meas)[0] + ".zip";
    WriteBytes(wf() + "TmpSignal1.wav", "interrupted reading");
    WriteBytes(wf() + "TmpHdr.bin", std::string(104, '\0'));
    WriteBytes(wf() + "Undo01", "snapshot");
    WriteBytes(wf() + "notes.ARCH", "other case");
    EXPECT_TRUE(CloseProject(store));
    EXPECT_FALSE(store.IsOpen());
    EXPECT_EQ(store.Record.Modified, 0);
    EXPECT_EQ(store.Record.MeasCount, 1u); // counts stay as they were
    EXPECT_EQ(ListFilesInFolder(wf()),
              (std::vector<std::string>{"TmpSignal1.wav", "Undo01", "notes.ARCH"}));
    EXPECT_TRUE(fs::exists(store.Folder.AsideFolder() + container));
}

TEST_F(ProjectTest, DeleteProjectRemovesTheFileAndTheWorkingFiles) {
    const std::string path = ProjectFile("gone.qrvl");
    ASSERT_TRUE(CreateProject(store, path));
    AddAndCount(ResultKind::Meas, MakeHeader(ResultKind::Meas, 1, 1));
    WriteBytes(wf() + "Undo01", "snapshot");
    DeleteProject(store);
    EXPECT_FALSE(fs::exists(path));
    EXPECT_FALSE(store.IsOpen());
    EXPECT_TRUE(ListFilesInFolder(wf()).empty());
    EXPECT_EQ(observer.cleared, 1);
}

TEST_F(ProjectTest, SetModifiedRefreshesTheTitleOnlyOnChange) {
    ASSERT_TRUE(CreateProject(store, ProjectFile("m.qrvl")));
    const int titles = observer.titles;
    SetModified(store);
    SetModified(store);
    EXPECT_EQ(store.Record.Modified, 1);
    EXPECT_EQ(observer.titles, titles + 1);
}

TEST_F(ProjectTest, ReconcileBringsBackListedContainersAndSetsAsideTheRest) {
    const std::string path = ProjectFile("r.qrvl");
    ASSERT_TRUE(CreateProject(store, path));
    AddAndCount(ResultKind::Meas, MakeHeader(ResultKind::Meas, 1, 1));
    AddAndCount(ResultKind::Meas, MakeHeader(ResultKind::Meas, 2, 1));
    const std::vector<std::string> names = RowNames(ResultKind::Meas);
    const std::string headers = ReadBytes(store.Folder.HeadersFile(ResultKind::Meas));
    ASSERT_EQ(DeleteResults(store, ResultKind::Meas, 0, 0), 0);
    EXPECT_FALSE(fs::exists(wf() + names[0] + ".zip"));

    // What an undo does: the headers file comes back, then the containers.
    WriteBytes(store.Folder.HeadersFile(ResultKind::Meas), headers);
    store.Record.MeasCount = 2;
    ReconcileContainers(store);
    EXPECT_TRUE(fs::exists(wf() + names[0] + ".zip"));
    ASSERT_TRUE(SaveProject(store, path));
    EXPECT_EQ(SortedEntries(path).size(), 3u);

    // And a redo of the deletion.
    WriteBytes(store.Folder.HeadersFile(ResultKind::Meas), headers.substr(104));
    ReconcileContainers(store);
    EXPECT_FALSE(fs::exists(wf() + names[0] + ".zip"));
    EXPECT_TRUE(fs::exists(store.Folder.AsideFolder() + names[0] + ".zip"));
    EXPECT_EQ(
        CheckNewResult(store, ResultKind::Meas, MakeHeader(ResultKind::Meas, 1, 1).TimeStamp(), 1),
        1);
    DropAsideContainers(store);
    EXPECT_TRUE(ListFilesInFolder(store.Folder.AsideFolder()).empty());
}

} // namespace
} // namespace quorvel::testing
