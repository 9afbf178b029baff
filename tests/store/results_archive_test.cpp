/*
 * Exercises the results archive on a project that the fixture creates anew for each test. The
 * areas covered are: the indexed duplicate check, kept in step with a plain record scan; adding
 * results, which packs staged files into a zip container and appends the header to the kind's
 * headers file; reading headers by index; deleting ranges; reordering; and rebuilding a headers
 * file from containers. Failures to open a file go through the fixture's scripted prompt, whose
 * queued answers decide between retry and cancel. Status lines and prompts are recorded so tests
 * can check what the user would have seen.
 */
#include "project_fixture.h"
#include "store/profile_ini.h"

#include <random>

namespace quorvel::testing {
namespace {

// The record-by-record scan the index must agree with.
int ScanCheck(const std::string& headersPath, ResultKind kind,
              const std::array<std::uint8_t, 6>& stamp, std::uint16_t number) {
    // Returns 0 when a record with the same stamp (bytes 2-7) matches and 1 when none does or the
    // file cannot be opened. Invalid kinds give 0, the same answer CheckNewResult must give. Meas
    // must also match the number, Decr only when the number is not 0xFFFF, and Reg never.
    if (!IsValidKind(kind)) return 0;
    std::FILE* f = std::fopen(headersPath.c_str(), "rb");
    if (!f) return 1;
    std::uint8_t r[104];
    int result = 1;
    // Only whole 104-byte records are compared, and a shorter tail ends the loop.
    while (std::fread(r, 1, 104, f) == 104) {
        if (!std::equal(stamp.begin(), stamp.end(), r + 2)) continue;
        // The number is the first two bytes, low byte first.
        const std::uint16_t n = static_cast<std::uint16_t>(r[0] | r[1] << 8);
        if (kind == ResultKind::Meas && n != number) continue;
        if (kind == ResultKind::Decr && number != 0xFFFF && n != number) continue;
        result = 0;
        break;
    }
    std::fclose(f);
    return result;
}

class ResultsArchiveTest : public ProjectFixture {
protected:
    void SetUp() override {
        ProjectFixture::SetUp();
        // Each test starts from a freshly created project. An assertion failing here stops the
        // test before its body runs.
        ASSERT_TRUE(CreateProject(store, store.LastProjectDir + "p.qrvl"));
    }
};

TEST_F(ResultsArchiveTest, IdentityRulesPerKind) {
    // After the kind, MakeHeader takes number, day, hour, minute and second, as the record names
    // checked elsewhere show. All three results share the stamp day 1, 10:20:30.
    AddAndCount(ResultKind::Meas, MakeHeader(ResultKind::Meas, 5, 1, 10, 20, 30));
    AddAndCount(ResultKind::Decr, MakeHeader(ResultKind::Decr, 6, 1, 10, 20, 30));
    AddAndCount(ResultKind::Reg, MakeHeader(ResultKind::Reg, 0, 1, 10, 20, 30));
    const auto stamp = MakeHeader(ResultKind::Meas, 0, 1, 10, 20, 30).TimeStamp();
    // Differs from stamp only by one second.
    const auto other = MakeHeader(ResultKind::Meas, 0, 1, 10, 20, 31).TimeStamp();
    struct Case {
        ResultKind kind;
        std::array<std::uint8_t, 6> stamp;
        std::uint16_t number;
        int expected;
    };
    // 0 means a matching result already exists and 1 means new. 0xFFFF is a wildcard for Decr
    // only, Reg ignores the number entirely, and invalid kinds answer 0.
    const Case cases[] = {
        {ResultKind::Meas, stamp, 5, 0},
        {ResultKind::Meas, stamp, 6, 1},
        {ResultKind::Meas, stamp, 0xFFFF, 1},
        {ResultKind::Meas, other, 5, 1},
        {ResultKind::Decr, stamp, 0xFFFF, 0},
        {ResultKind::Decr, stamp, 6, 0},
        {ResultKind::Decr, stamp, 7, 1},
        {ResultKind::Decr, other, 0xFFFF, 1},
        {ResultKind::Reg, stamp, 0, 0},
        {ResultKind::Reg, stamp, 1234, 0},
        {ResultKind::Reg, other, 0, 1},
        {static_cast<ResultKind>(3), stamp, 5, 0},
        {static_cast<ResultKind>(-1), stamp, 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "kind " << KindIndex(c.kind) << " number " << c.number);
        EXPECT_EQ(CheckNewResult(store, c.kind, c.stamp, c.number), c.expected);
    }
}

TEST_F(ResultsArchiveTest, MissingHeadersFileReportsEveryResultAsNew) {
    fs::remove(store.Folder.HeadersFile(ResultKind::Meas));
    EXPECT_EQ(
        CheckNewResult(store, ResultKind::Meas, MakeHeader(ResultKind::Meas, 1, 1).TimeStamp(), 1),
        1);
}

TEST_F(ResultsArchiveTest, IndexAgreesWithTheScanThroughEveryChange) {
    // A fixed seed gives the same 40 results on every run. Numbers 0-3, days 1-3 and minutes 0-2
    // at hour 10 leave many results sharing a stamp, and compareAll walks exactly that grid.
    std::mt19937 random(42);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    for (int i = 0; i < 40; ++i) {
        const ResultKind kind = kResultKinds[pick(3)];
        AddAndCount(kind, MakeHeader(kind, pick(4), 1 + pick(3), 10, pick(3), 0));
    }
    auto compareAll = [&] {
        for (ResultKind kind : kResultKinds) {
            for (int day = 1; day <= 3; ++day) {
                for (int minute = 0; minute < 3; ++minute) {
                    // 0xFFFF exercises the Decr wildcard, and 0 to 3 cover every number that was
                    // added.
                    for (std::uint16_t number : {0, 1, 2, 3, 0xFFFF}) {
                        const auto stamp = MakeHeader(kind, 0, day, 10, minute, 0).TimeStamp();
                        ASSERT_EQ(CheckNewResult(store, kind, stamp, number),
                                  ScanCheck(store.Folder.HeadersFile(kind), kind, stamp, number))
                            << KindName(kind) << " " << day << " " << minute << " " << number;
                    }
                }
            }
        }
    };
    compareAll();
    // Ranges are inclusive, so this removes the first two Meas records.
    ASSERT_EQ(DeleteResults(store, ResultKind::Meas, 0, 1), 0);
    compareAll();
    const int n = static_cast<int>(store.Record.DecrCount);
    std::vector<int> order(static_cast<std::size_t>(n));
    // order[i] is the old index of the record that ends up at row i, so this reverses the Decr
    // records: with four of them, order is {3, 2, 1, 0}.
    for (int i = 0; i < n; ++i)
        order[static_cast<std::size_t>(i)] = n - 1 - i;
    ASSERT_EQ(ReorderResults(store, store.Folder.HeadersFile(ResultKind::Decr), order, n), 0);
    compareAll();
    // A file rewritten behind the index's back (as a restore does) is noticed.
    WriteBytes(store.Folder.HeadersFile(ResultKind::Reg), "");
    compareAll();
    // Adding after the outside rewrite checks that the index also takes in records added on top of
    // it.
    AddAndCount(ResultKind::Reg, MakeHeader(ResultKind::Reg, 0, 2, 10, 1, 0));
    compareAll();
}

TEST_F(ResultsArchiveTest, AddingPacksTheFilesAndAppendsTheHeader) {
    const ResultHeader h = MakeHeader(ResultKind::Meas, 42, 17, 14, 3, 9);
    // Spectrum files are packed into a Meas container next to the staged header and signal.
    StageResultFiles(wf(), h);
    WriteBytes(wf() + "TmpSpectrum2.bin", "spectrum");
    ASSERT_TRUE(AddResultMeas(store, h));
    const std::string container = wf() + "M00042_2023_05_17_14_03_09_800.zip";
    EXPECT_EQ(SortedEntries(container),
              (std::vector<std::string>{"TmpHdr.bin", "TmpSignal1.wav", "TmpSpectrum2.bin"}));
    // Packing moves the staged files into the container and leaves the pack folder empty.
    EXPECT_FALSE(fs::exists(wf() + "TmpHdr.bin"));
    EXPECT_FALSE(fs::exists(wf() + "TmpSignal1.wav"));
    EXPECT_TRUE(ListFilesInFolder(store.Folder.PackFolder()).empty());
    ResultHeader back;
    // HeaderRead returns 0 on success. The appended header is record 0 and reads back equal.
    ASSERT_EQ(HeaderRead(store, ResultKind::Meas, 0, back), 0);
    EXPECT_EQ(back, h);

    // Reg results carry no spectrum files.
    const ResultHeader r = MakeHeader(ResultKind::Reg, 0, 18);
    StageResultFiles(wf(), r);
    WriteBytes(wf() + "TmpSpectrum1.bin", "left over");
    // The leftover spectrum file stays out of the Reg container.
    ASSERT_TRUE(AddResultReg(store, r));
    EXPECT_EQ(SortedEntries(wf() + GetRecordFileName(ResultKind::Reg, r) + ".zip"),
              (std::vector<std::string>{"TmpHdr.bin", "TmpSignal1.wav"}));
}

TEST_F(ResultsArchiveTest, ThreeResultsMakeA312ByteHeadersFile) {
    for (int i = 1; i <= 3; ++i)
        AddAndCount(ResultKind::Meas, MakeHeader(ResultKind::Meas, i, i));
    EXPECT_EQ(FileSizeOf(store.Folder.HeadersFile(ResultKind::Meas)), 312u);
    ResultHeader h;
    EXPECT_EQ(HeaderRead(store, ResultKind::Meas, 2, h), 0);
    EXPECT_EQ(h.Number, 3);
    // Valid indexes run from 0 to count - 1. Anything else, and a kind outside the three, returns
    // 1.
    EXPECT_EQ(HeaderRead(store, ResultKind::Meas, 3, h), 1); // index equal to the count
    EXPECT_EQ(HeaderRead(store, ResultKind::Meas, -1, h), 1);
    EXPECT_EQ(HeaderRead(store, static_cast<ResultKind>(4), 0, h), 1);
    // A row's comment name is its record file name, and an index past the end gives an empty one.
    EXPECT_EQ(GetCommentName(store, ResultKind::Meas, 0),
              GetRecordFileName(ResultKind::Meas, MakeHeader(ResultKind::Meas, 1, 1)));
    EXPECT_EQ(GetCommentName(store, ResultKind::Meas, 3), "");
}

TEST_F(ResultsArchiveTest, AMissingHeaderFileAppendsNothing) {
    // Nothing is staged, so adding fails and the headers file gains no record.
    EXPECT_FALSE(AddResultMeas(store, MakeHeader(ResultKind::Meas, 1, 1)));
    EXPECT_EQ(FileSizeOf(store.Folder.HeadersFile(ResultKind::Meas)), 0u);
}

TEST_F(ResultsArchiveTest, DeletingTheFirstOfFive) {
    for (int i = 1; i <= 5; ++i)
        AddAndCount(ResultKind::Meas, MakeHeader(ResultKind::Meas, i, i));
    const std::vector<std::string> names = RowNames(ResultKind::Meas);
    for (const std::string& name : names) {
        // Comments live in the CommentMeas section, keyed by record name.
        ASSERT_TRUE(
            WriteProfileString(store.Folder.CommentsFile(), "CommentMeas", name, "c " + name));
    }
    // Cleared first so the check below shows that deleting sets it.
    store.Record.Modified = 0;
    ASSERT_EQ(DeleteResults(store, ResultKind::Meas, 0, 0), 0);
    EXPECT_EQ(store.Record.MeasCount, 4u);
    EXPECT_EQ(store.Record.Modified, 1);
    // Afterwards the file holds four records and the remaining rows keep their order. The deleted
    // container sits in the aside folder, and only its comment is gone. No ".new" file is left and
    // no prompt was shown.
    EXPECT_EQ(FileSizeOf(store.Folder.HeadersFile(ResultKind::Meas)), 4 * 104u);
    EXPECT_EQ(RowNames(ResultKind::Meas), std::vector<std::string>(names.begin() + 1, names.end()));
    EXPECT_FALSE(fs::exists(wf() + names[0] + ".zip"));
    EXPECT_TRUE(fs::exists(store.Folder.AsideFolder() + names[0] + ".zip"));
    EXPECT_EQ(ReadProfileString(store.Folder.CommentsFile(), "CommentMeas", names[0], "none"),
              "none");
    EXPECT_EQ(ReadProfileString(store.Folder.CommentsFile(), "CommentMeas", names[1]),
              "c " + names[1]);
    EXPECT_FALSE(fs::exists(store.Folder.HeadersFile(ResultKind::Meas) + ".new"));
    EXPECT_TRUE(prompt.asked.empty());
}

TEST_F(ResultsArchiveTest, DeletingTheWholeRangeLeavesAnEmptyFile) {
    for (int i = 1; i <= 3; ++i)
        AddAndCount(ResultKind::Decr, MakeHeader(ResultKind::Decr, i, i));
    // 0 to 2 covers all three records. The headers file stays in place, empty, instead of being
    // removed.
    ASSERT_EQ(DeleteResults(store, ResultKind::Decr, 0, 2), 0);
    EXPECT_EQ(store.Record.DecrCount, 0u);
    EXPECT_TRUE(fs::exists(store.Folder.HeadersFile(ResultKind::Decr)));
    EXPECT_EQ(FileSizeOf(store.Folder.HeadersFile(ResultKind::Decr)), 0u);
}

TEST_F(ResultsArchiveTest, DeletingRejectsBadRangesAndClosedProjects) {
    for (int i = 1; i <= 2; ++i)
        AddAndCount(ResultKind::Meas, MakeHeader(ResultKind::Meas, i, i));
    // Each of these returns 1 and changes nothing: a last index equal to the count, a first index
    // above the last, an invalid kind, and a closed project.
    EXPECT_EQ(DeleteResults(store, ResultKind::Meas, 1, 2), 1);
    EXPECT_EQ(DeleteResults(store, ResultKind::Meas, 1, 0), 1);
    EXPECT_EQ(DeleteResults(store, static_cast<ResultKind>(3), 0, 0), 1);
    EXPECT_EQ(store.Record.MeasCount, 2u);
    CloseProject(store);
    EXPECT_EQ(DeleteResults(store, ResultKind::Meas, 0, 0), 1);
}

TEST_F(ResultsArchiveTest, ACancelledDeletionChangesNothing) {
    for (int i = 1; i <= 3; ++i)
        AddAndCount(ResultKind::Meas, MakeHeader(ResultKind::Meas, i, i));
    const std::vector<std::string> names = RowNames(ResultKind::Meas);
    ASSERT_TRUE(WriteProfileString(store.Folder.CommentsFile(), "CommentMeas", names[1], "keep"));
    const std::string headers = ReadBytes(store.Folder.HeadersFile(ResultKind::Meas));
    const std::string comments = ReadBytes(store.Folder.CommentsFile());
    const std::string newPath = store.Folder.HeadersFile(ResultKind::Meas) + ".new";
    // A directory at the ".new" path makes the replacement headers file impossible to create.
    fs::create_directories(newPath + "/blocker"); // the new file cannot be created

    // Answers are used in order: Retry tries again and fails, then Cancel stops. The result 2
    // marks a deletion cancelled at this step, and headers, comments, count and containers all
    // stay as they were.
    prompt.answers = {PromptAnswer::Retry, PromptAnswer::Cancel};
    EXPECT_EQ(DeleteResults(store, ResultKind::Meas, 1, 1), 2);
    ASSERT_EQ(prompt.asked.size(), 2u);
    EXPECT_EQ(prompt.asked[0].text, Msg(msg::CannotOpenFile) + "\"" + newPath + "\"");
    EXPECT_EQ(prompt.asked[0].buttons, PromptButtons::RetryCancel);
    EXPECT_EQ(prompt.asked[0].defaultAnswer, PromptAnswer::Cancel);
    EXPECT_EQ(ReadBytes(store.Folder.HeadersFile(ResultKind::Meas)), headers);
    EXPECT_EQ(ReadBytes(store.Folder.CommentsFile()), comments);
    EXPECT_EQ(store.Record.MeasCount, 3u);
    for (const std::string& name : names)
        EXPECT_TRUE(fs::exists(wf() + name + ".zip"));
}

TEST_F(ResultsArchiveTest, AnUnreadableHeadersFileIsOfferedAgainAndCancelGives1) {
    for (int i = 1; i <= 2; ++i)
        AddAndCount(ResultKind::Reg, MakeHeader(ResultKind::Reg, 0, i));
    const std::string headersPath = store.Folder.HeadersFile(ResultKind::Reg);
    const std::string headers = ReadBytes(headersPath);
    const std::string moved = headersPath + ".saved";
    // The real file is moved away and a directory put in its place, so opening it fails.
    fs::rename(headersPath, moved);
    fs::create_directories(headersPath + "/blocker"); // a folder cannot be read as the file
    const std::size_t sizeWhileBlocked = 2;           // the count stays at two records
    prompt.answers = {PromptAnswer::Cancel};
    // Cancelling when the headers file itself cannot be read returns 1, unlike the 2 of the ".new"
    // case.
    EXPECT_EQ(DeleteResults(store, ResultKind::Reg, 0, 0), 1);
    ASSERT_EQ(prompt.asked.size(), 1u);
    EXPECT_EQ(prompt.asked[0].text, Msg(msg::CannotOpenFile) + "\"" + headersPath + "\"");
    EXPECT_EQ(store.Record.RegCount, sizeWhileBlocked);
    fs::remove_all(headersPath);
    // Restoring the saved file shows that it and the first container came through untouched.
    fs::rename(moved, headersPath);
    EXPECT_EQ(ReadBytes(headersPath), headers);
    EXPECT_TRUE(fs::exists(wf() + RowNames(ResultKind::Reg)[0] + ".zip"));
}

TEST_F(ResultsArchiveTest, ReorderingMovesRecordsAndLeavesContainers) {
    for (int i = 1; i <= 3; ++i)
        AddAndCount(ResultKind::Meas, MakeHeader(ResultKind::Meas, i, i));
    const std::vector<std::string> abc = RowNames(ResultKind::Meas);
    store.Record.Modified = 0;
    // {2, 0, 1} puts old record 2 first, then 0, then 1. Only header records move while containers
    // stay. Modified is set and no ".tmp" file remains.
    ASSERT_EQ(ReorderResults(store, store.Folder.HeadersFile(ResultKind::Meas), {2, 0, 1}, 3), 0);
    EXPECT_EQ(RowNames(ResultKind::Meas), (std::vector<std::string>{abc[2], abc[0], abc[1]}));
    EXPECT_EQ(store.Record.Modified, 1);
    for (const std::string& name : abc)
        EXPECT_TRUE(fs::exists(wf() + name + ".zip"));
    EXPECT_FALSE(fs::exists(store.Folder.HeadersFile(ResultKind::Meas) + ".tmp"));
}

TEST_F(ResultsArchiveTest, ReorderingRefusesAnythingButAPermutation) {
    for (int i = 1; i <= 3; ++i)
        AddAndCount(ResultKind::Meas, MakeHeader(ResultKind::Meas, i, i));
    const std::string headers = ReadBytes(store.Folder.HeadersFile(ResultKind::Meas));
    const std::string path = store.Folder.HeadersFile(ResultKind::Meas);
    // Refused: a repeated index, an index equal to the count, and a count that differs from the
    // three records in the file. The file stays the same byte for byte.
    EXPECT_EQ(ReorderResults(store, path, {0, 0, 1}, 3), 1);
    EXPECT_EQ(ReorderResults(store, path, {0, 1, 3}, 3), 1);
    EXPECT_EQ(ReorderResults(store, path, {1, 0}, 2), 1);
    EXPECT_EQ(ReadBytes(path), headers);
    // Cleared so that only the prompt for the missing file is counted.
    prompt.asked.clear();
    const std::string absent = store.Folder.Path() + "absent.arch";
    EXPECT_EQ(ReorderResults(store, absent, {}, 0), 1);
    ASSERT_EQ(prompt.asked.size(), 1u);
    EXPECT_EQ(prompt.asked[0].text, Msg(msg::CannotOpenFile) + "\"" + absent + "\"");
}

TEST_F(ResultsArchiveTest, HeadersComeFromContainersWithAnyNumberOfEntries) {
    const ResultHeader h = MakeHeader(ResultKind::Meas, 9, 9);
    const std::string scratch = base.path + "s/";
    fs::create_directories(scratch);
    ASSERT_TRUE(WriteHeaderFile(scratch + kHeaderFileName, h));
    const std::string single = base.path + "single.zip";
    ASSERT_TRUE(
        WriteZip(single, {{scratch + kHeaderFileName, kHeaderFileName, ZipMethod::Deflate}}));
    const std::string headersPath = base.path + "rebuilt.arch";
    // A container holding only the header entry is enough, and the rebuilt file then holds exactly
    // that header's bytes.
    AddHdrToHdrsFile(store, single, headersPath);
    EXPECT_EQ(ReadBytes(headersPath), ReadBytes(scratch + kHeaderFileName));

    // A container without a header: nothing appended, msg::UnpackError on the status line.
    WriteBytes(scratch + "x.wav", "x");
    const std::string bare = base.path + "bare.zip";
    ASSERT_TRUE(WriteZip(bare, {{scratch + "x.wav", "x.wav", ZipMethod::Deflate}}));
    AddHdrToHdrsFile(store, bare, headersPath);
    EXPECT_EQ(FileSizeOf(headersPath), 104u);
    ASSERT_FALSE(status.lines.empty());
    EXPECT_EQ(status.lines.back(), Msg(msg::UnpackError) + "\"" + bare + "\"");
    // No extracted header is left behind in the working folder.
    EXPECT_FALSE(fs::exists(wf() + kHeaderFileName));
}

} // namespace
} // namespace quorvel::testing
