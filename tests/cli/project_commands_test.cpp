/*
 * Tests the project commands info, list, delete and sort. Most tests call the command functions
 * directly, with string streams in place of standard output and error; one test runs the
 * executable instead. The fixture builds project files through the store, and some tests then
 * damage the files or rewrite their zip entries by hand. Success must give status 0; refusals must
 * give status 2 and a single line built from MsgIn texts. The row comparisons and block sorting
 * behind sort are also tested on their own.
 */
#include "../store/project_fixture.h"
#include "cli/cmd_project.h"
#include "cli/cmd_project_rows.h"
#include "store/comments.h"
#include "store/text_codec.h"

#include <sstream>
#include <sys/wait.h>

namespace quorvel::testing {
namespace {

struct CommandRun {
    // Stays −1 unless the command returns.
    int status = -1;
    std::string out, err;
};

using Command = int (*)(const std::vector<std::string>&, std::ostream&, std::ostream&);

// Runs a command in-process with the given arguments and keeps its status and both outputs.
CommandRun Call(Command command, const std::vector<std::string>& args) {
    std::ostringstream out, err;
    CommandRun r;
    r.status = command(args, out, err);
    r.out = out.str();
    r.err = err.str();
    return r;
}

// Counts newline characters, so a last line without a newline is not counted.
int LineCount(const std::string& text) {
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// Builds project files through the store, in a working folder of its own.
class ProjectCommandsTest : public ProjectFixture {
protected:
    // Creates the project, adds the results in the given order through AddAndCount, and saves it.
    // Failures are reported as expectations, so the test keeps going and still gets the path back.
    std::string MakeProject(const std::string& name,
                            const std::vector<std::pair<ResultKind, ResultHeader>>& results) {
        const std::string path = store.LastProjectDir + name;
        EXPECT_TRUE(CreateProject(store, path));
        for (const auto& [kind, h] : results)
            AddAndCount(kind, h);
        EXPECT_TRUE(SaveProject(store, path));
        return path;
    }
    // Puts the English text in ObjectName[1] and a Russian text in ObjectName[0]. The Russian
    // listing in ListShowsTheTableCellsAndCommentsInJson looks for the Russian one.
    static ResultHeader Named(ResultHeader h, const char* english) {
        SetObjectNameText(h.ObjectName[1], english);
        SetObjectNameText(h.ObjectName[0], "Объект");
        return h;
    }
};

TEST_F(ProjectCommandsTest, InfoGivesCountsAsTextAndJson) {
    const std::string path =
        MakeProject("info.qrvl", {{ResultKind::Meas, MakeHeader(ResultKind::Meas, 2, 1)},
                                  {ResultKind::Decr, MakeHeader(ResultKind::Decr, 1, 2)},
                                  {ResultKind::Meas, MakeHeader(ResultKind::Meas, 1, 3)}});
    const CommandRun text = Call(RunProjectInfo, {path});
    EXPECT_EQ(text.status, 0) << text.err;
    // The text output is one "name: value" line per field, with counts given per kind.
    EXPECT_EQ(text.out, "Project: " + path + "\nMeas: 2\nDecr: 1\nReg: 0\nOpened cleanly: yes\n");
    const CommandRun json = Call(RunProjectInfo, {path, "--json"});
    EXPECT_EQ(json.out, "{\n  \"Project\": \"" + path +
                            "\",\n  \"MeasCount\": 2,\n  \"DecrCount\": 1,\n  \"RegCount\": 0,\n"
                            "  \"OpenedCleanly\": true\n}\n");
    EXPECT_TRUE(json.err.empty());
}

// Four files that cannot be opened: a missing one, a valid project with its last 30 bytes cut off
// (the zip end-of-central-directory record sits at the end of the file), a plain text file, and a
// directory with a project's name.
TEST_F(ProjectCommandsTest, MissingUnreadableAndDamagedFilesGiveOneLineAndStatus2) {
    const std::string good =
        MakeProject("good.qrvl", {{ResultKind::Meas, MakeHeader(ResultKind::Meas, 1, 1)}});
    std::string damaged = ReadBytes(good);
    damaged.resize(damaged.size() - 30);
    WriteBytes(store.LastProjectDir + "damaged.qrvl", damaged);
    WriteBytes(store.LastProjectDir + "text.qrvl", "not a zip at all");
    fs::create_directories(store.LastProjectDir + "folder.qrvl");
    struct Case {
        std::string file;
        std::string line;
    };
    // A missing file gets the not-found text alone; the others get the cannot-open text followed
    // by the quoted path.
    const std::vector<Case> cases = {
        {"absent.qrvl", MsgIn(msg::ProjectFileNotFound, Lang::English)},
        {"damaged.qrvl", MsgIn(msg::CannotOpenFile, Lang::English) + "\"" + store.LastProjectDir +
                             "damaged.qrvl\""},
        {"text.qrvl",
         MsgIn(msg::CannotOpenFile, Lang::English) + "\"" + store.LastProjectDir + "text.qrvl\""},
        {"folder.qrvl",
         MsgIn(msg::CannotOpenFile, Lang::English) + "\"" + store.LastProjectDir + "folder.qrvl\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = store.LastProjectDir + c.file;
        // Info and list, each with and without --json, must all refuse in the same way: one line,
        // status 2 and an empty standard output.
        for (Command command : {RunProjectInfo, RunProjectList}) {
            for (bool json : {false, true}) {
                const CommandRun r = Call(command, json ? std::vector<std::string>{path, "--json"}
                                                        : std::vector<std::string>{path});
                EXPECT_EQ(r.status, 2);
                EXPECT_EQ(r.err, c.line + "\n");
                EXPECT_EQ(r.out, "");
            }
        }
        const CommandRun del = Call(RunProjectDelete, {path, "--kind", "meas", "--rows", "1:1"});
        EXPECT_EQ(del.status, 2);
        EXPECT_EQ(LineCount(del.err), 1);
        const CommandRun sort = Call(RunProjectSort, {path, "--kind", "meas", "--column", "0"});
        EXPECT_EQ(sort.status, 2);
        EXPECT_EQ(LineCount(sort.err), 1);
    }
    // The refused commands must leave the damaged file byte for byte as it was.
    EXPECT_EQ(ReadBytes(store.LastProjectDir + "damaged.qrvl"), damaged);
    // Russian texts when asked for.
    const CommandRun ru =
        Call(RunProjectInfo, {store.LastProjectDir + "absent.qrvl", "--lang", "ru"});
    EXPECT_EQ(ru.err, MsgIn(msg::ProjectFileNotFound, Lang::Russian) + "\n");
}

// A file of 16 zero bytes opens as an empty project that counts as opened cleanly.
TEST_F(ProjectCommandsTest, APlaceholderIsAnEmptyProject) {
    const std::string path = store.LastProjectDir + "placeholder.qrvl";
    WriteBytes(path, std::string(16, '\0'));
    const CommandRun r = Call(RunProjectInfo, {path});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Project: " + path + "\nMeas: 0\nDecr: 0\nReg: 0\nOpened cleanly: yes\n");
}

// A project with one entry whose name leaves the folder must still open. The bad entry is skipped
// with a warning on standard error, and "Opened cleanly" becomes no.
TEST_F(ProjectCommandsTest, UnsafeEntriesAreSkippedWithAWarningAndTheRestOpens) {
    const std::string path =
        MakeProject("unsafe.qrvl", {{ResultKind::Meas, MakeHeader(ResultKind::Meas, 7, 1)}});
    // Rewrite the project with one more entry whose name climbs out of the folder.
    const std::string scratch = base.path + "unsafe/";
    fs::create_directories(scratch);
    const std::string name =
        GetRecordFileName(ResultKind::Meas, MakeHeader(ResultKind::Meas, 7, 1)) + ".zip";
    ASSERT_TRUE(ExtractZipEntry(path, name, scratch));
    ASSERT_TRUE(WriteZip(path, {{scratch + name, name, ZipMethod::Store},
                                {scratch + name, "evil.zip", ZipMethod::Store}}));
    std::string bytes = ReadBytes(path);
    // "evil.zip" and "../x.zip" have the same length, so replacing every occurrence keeps the
    // zip's offsets valid. This covers both the local header and the central directory copy. After
    // a replacement the next search starts at the rewritten text, which no longer matches.
    for (auto at = bytes.find("evil.zip"); at != std::string::npos; at = bytes.find("evil.zip", at))
        bytes.replace(at, 8, "../x.zip");
    WriteBytes(path, bytes);
    const std::string warning =
        MsgIn(msg::UnpackError, Lang::English) + "\"" + path + ": ../x.zip\"\n";

    // Only the sound entry is counted, and the command still succeeds.
    const CommandRun info = Call(RunProjectInfo, {path});
    EXPECT_EQ(info.status, 0);
    EXPECT_EQ(info.out, "Project: " + path + "\nMeas: 1\nDecr: 0\nReg: 0\nOpened cleanly: no\n");
    EXPECT_EQ(info.err, warning);

    const CommandRun list = Call(RunProjectList, {path, "--json", "--kind", "meas"});
    EXPECT_EQ(list.status, 0);
    EXPECT_NE(list.out.find("\"RecordFileName\": \"" + name.substr(0, name.size() - 4) + "\""),
              std::string::npos)
        << list.out;
    EXPECT_EQ(list.err, warning);

    // A change saves the project without the skipped entry.
    const CommandRun sort = Call(RunProjectSort, {path, "--kind", "meas", "--column", "0"});
    EXPECT_EQ(sort.status, 0) << sort.err;
    const std::vector<std::string> saved = SortedEntries(path);
    EXPECT_NE(std::find(saved.begin(), saved.end(), name), saved.end());
    EXPECT_EQ(std::find(saved.begin(), saved.end(), "../x.zip"), saved.end());
    const CommandRun again = Call(RunProjectInfo, {path});
    EXPECT_NE(again.out.find("Opened cleanly: yes"), std::string::npos);
    EXPECT_EQ(again.err, "");
    // Nothing was written beside the working folders or the project.
    for (const auto& entry : fs::recursive_directory_iterator(base.path))
        EXPECT_NE(entry.path().filename(), "x.zip") << entry.path();
}

// An entry that is not a zip is left out of the counts and named in the warning by its entry name.
TEST_F(ProjectCommandsTest, AContainerWithoutAReadableHeaderIsReportedByItsEntryName) {
    const std::string path =
        MakeProject("broken.qrvl", {{ResultKind::Meas, MakeHeader(ResultKind::Meas, 1, 1)}});
    const std::string scratch = base.path + "broken/";
    fs::create_directories(scratch);
    const std::string good =
        GetRecordFileName(ResultKind::Meas, MakeHeader(ResultKind::Meas, 1, 1)) + ".zip";
    const std::string broken =
        GetRecordFileName(ResultKind::Meas, MakeHeader(ResultKind::Meas, 2, 1)) + ".zip";
    ASSERT_TRUE(ExtractZipEntry(path, good, scratch));
    WriteBytes(scratch + broken, "not a zip");
    ASSERT_TRUE(WriteZip(path, {{scratch + good, good, ZipMethod::Store},
                                {scratch + broken, broken, ZipMethod::Store}}));

    const CommandRun info = Call(RunProjectInfo, {path});
    EXPECT_EQ(info.status, 0);
    EXPECT_EQ(info.out, "Project: " + path + "\nMeas: 1\nDecr: 0\nReg: 0\nOpened cleanly: no\n");
    EXPECT_EQ(info.err,
              MsgIn(msg::UnpackError, Lang::English) + "\"" + path + ": " + broken + "\"\n");
}

// A 2.6 KB project whose container's "TmpHdr.bin" claimed 3.75 GiB once drove
// `list` to 4.4 GB of memory: the claim is refused and the container named.
TEST_F(ProjectCommandsTest, AHeaderClaimingGigabytesIsRefusedNotRead) {
    const std::string path =
        MakeProject("claims.qrvl", {{ResultKind::Meas, MakeHeader(ResultKind::Meas, 1, 1)}});
    const std::string scratch = base.path + "claims/";
    fs::create_directories(scratch);
    const std::string good =
        GetRecordFileName(ResultKind::Meas, MakeHeader(ResultKind::Meas, 1, 1)) + ".zip";
    const std::string hostile =
        GetRecordFileName(ResultKind::Meas, MakeHeader(ResultKind::Meas, 2, 1)) + ".zip";
    ASSERT_TRUE(ExtractZipEntry(path, good, scratch));
    WriteHeaderFile(scratch + "TmpHdr.bin", MakeHeader(ResultKind::Meas, 2, 1));
    ASSERT_TRUE(
        WriteZip(scratch + hostile, {{scratch + "TmpHdr.bin", "TmpHdr.bin", ZipMethod::Store}}));
    std::string bytes = ReadBytes(scratch + hostile);
    // In the zip format, offset 22 of a local file header and offset 24 of a central directory
    // header hold the uncompressed size. Both are set here to the little-endian value 0xF0000000,
    // the 3.75 GiB claim. The search moves 4 bytes past each signature it finds.
    const auto claim = [&bytes](const std::string& signature, std::size_t offset) {
        for (auto at = bytes.find(signature); at != std::string::npos;
             at = bytes.find(signature, at + 4))
            bytes.replace(at + offset, 4, std::string("\x00\x00\x00\xF0", 4));
    };
    claim(std::string("PK\x03\x04", 4), 22);
    claim(std::string("PK\x01\x02", 4), 24);
    WriteBytes(scratch + hostile, bytes);
    ASSERT_TRUE(WriteZip(path, {{scratch + good, good, ZipMethod::Store},
                                {scratch + hostile, hostile, ZipMethod::Store}}));

    // The list must still succeed: the good container is listed, the claiming one is left out and
    // named in the warning.
    const CommandRun list = Call(RunProjectList, {path, "--json", "--kind", "meas"});
    EXPECT_EQ(list.status, 0);
    EXPECT_NE(list.out.find(good.substr(0, good.size() - 4)), std::string::npos) << list.out;
    EXPECT_EQ(list.out.find(hostile.substr(0, hostile.size() - 4)), std::string::npos) << list.out;
    EXPECT_EQ(list.err,
              MsgIn(msg::UnpackError, Lang::English) + "\"" + path + ": " + hostile + "\"\n");
}

// The JSON listing is checked exactly: the project comment with its quotes escaped, each row's
// 1-based number, the record file name, the cells CellTexts gives in English, and the row comment.
// The comment was written with \n and comes back with \r\n.
TEST_F(ProjectCommandsTest, ListShowsTheTableCellsAndCommentsInJson) {
    ResultHeader m = Named(MakeHeader(ResultKind::Meas, 42, 17, 14, 3, 9), "Bridge");
    const std::string path = store.LastProjectDir + "list.qrvl";
    ASSERT_TRUE(CreateProject(store, path));
    AddAndCount(ResultKind::Meas, m);
    AddAndCount(ResultKind::Reg, Named(MakeHeader(ResultKind::Reg, 0, 3), "Tower"));
    ASSERT_TRUE(WriteResultComment(store, ResultKind::Meas, 0, "two\nlines"));
    ASSERT_TRUE(WriteProjectComment(store, "about \"this\""));
    ASSERT_TRUE(SaveProject(store, path));

    const CommandRun r = Call(RunProjectList, {path, "--json", "--kind", "meas"});
    ASSERT_EQ(r.status, 0) << r.err;
    const RowCells cells = CellTexts(ResultKind::Meas, m, Lang::English);
    std::string expectedCells;
    for (const std::string& cell : cells)
        expectedCells += "\n        \"" + cell + "\",";
    // Drops the comma after the last cell.
    expectedCells.pop_back();
    EXPECT_EQ(r.out, "{\n  \"ProjectComment\": \"about \\\"this\\\"\",\n  \"Meas\": [\n    {\n"
                     "      \"Row\": 1,\n"
                     "      \"RecordFileName\": \"M00042_2023_05_17_14_03_09_800\",\n"
                     "      \"Cells\": [" +
                         expectedCells +
                         "\n      ],\n      \"Comment\": \"two\\r\\nlines\"\n    }\n  ]\n}\n");
    EXPECT_EQ(cells[0], "42");
    EXPECT_EQ(cells[1], "17.05.2023");
    EXPECT_EQ(cells[2], "14:03:09");
    EXPECT_EQ(cells[3], "Bridge");

    // --kind=meas must give the same output as --kind meas.
    EXPECT_EQ(Call(RunProjectList, {path, "--json", "--kind=meas"}).out, r.out);

    // Without --kind every kind is listed, an empty one as [].
    const CommandRun all = Call(RunProjectList, {path, "--json"});
    EXPECT_NE(all.out.find("\"Decr\": []"), std::string::npos);
    EXPECT_NE(all.out.find("\"Reg\": [\n    {"), std::string::npos);

    const CommandRun ru = Call(RunProjectList, {path, "--kind", "reg", "--lang", "ru"});
    ASSERT_EQ(ru.status, 0);
    EXPECT_NE(ru.out.find("Объект"), std::string::npos);
    EXPECT_NE(ru.out.find(MsgIn(msg::Duration, Lang::Russian)), std::string::npos);
}

// --rows 1:2 is inclusive and 1-based, so only the third result stays, next to the comments file.
TEST_F(ProjectCommandsTest, DeleteRemovesRowsAndSaves) {
    const std::string path =
        MakeProject("del.qrvl", {{ResultKind::Meas, MakeHeader(ResultKind::Meas, 1, 1)},
                                 {ResultKind::Meas, MakeHeader(ResultKind::Meas, 2, 2)},
                                 {ResultKind::Meas, MakeHeader(ResultKind::Meas, 3, 3)}});
    const std::string kept =
        GetRecordFileName(ResultKind::Meas, MakeHeader(ResultKind::Meas, 3, 3));
    const CommandRun r = Call(RunProjectDelete, {path, "--kind", "meas", "--rows", "1:2"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(SortedEntries(path), (std::vector<std::string>{kept + ".zip", kCommentsFileName}));
    const CommandRun info = Call(RunProjectInfo, {path, "--json"});
    EXPECT_NE(info.out.find("\"MeasCount\": 1,"), std::string::npos);

    // After the deletion one row is left, so 2:2 is out of range as well as 0:1. 1:x is not a
    // number and 2:1 is reversed.
    for (const char* rows : {"0:1", "2:2", "1:x", "2:1"}) {
        SCOPED_TRACE(rows);
        const CommandRun bad = Call(RunProjectDelete, {path, "--kind", "meas", "--rows", rows});
        EXPECT_EQ(bad.status, 2);
        EXPECT_EQ(LineCount(bad.err), 1);
    }
    EXPECT_EQ(Call(RunProjectDelete, {path, "--kind", "other", "--rows", "1"}).status, 2);
    EXPECT_EQ(Call(RunProjectDelete, {path, "--rows", "1"}).status, 2);
    // Nothing was deleted by the refused calls.
    EXPECT_NE(Call(RunProjectInfo, {path}).out.find("Meas: 1\n"), std::string::npos);
}

TEST_F(ProjectCommandsTest, SortReordersByTheTableComparisonsAndSaves) {
    const std::string path =
        MakeProject("sort.qrvl", {{ResultKind::Meas, MakeHeader(ResultKind::Meas, 10, 1)},
                                  {ResultKind::Meas, MakeHeader(ResultKind::Meas, 9, 2)},
                                  {ResultKind::Meas, MakeHeader(ResultKind::Meas, 100, 3)}});
    // Takes the second tab-separated field of every listing line that starts with a digit, which
    // is the result's number.
    auto numbers = [&] {
        std::vector<std::string> n;
        const CommandRun list = Call(RunProjectList, {path, "--kind", "meas"});
        std::istringstream lines(list.out);
        std::string line;
        while (std::getline(lines, line)) {
            if (!line.empty() && std::isdigit(static_cast<unsigned char>(line[0]))) {
                const auto a = line.find('\t');
                n.push_back(line.substr(a + 1, line.find('\t', a + 1) - a - 1));
            }
        }
        return n;
    };
    // Opening orders by name (number); sorted orders survive saving.
    ASSERT_EQ(
        Call(RunProjectSort, {path, "--kind", "meas", "--column", "1", "--descending"}).status, 0);
    EXPECT_EQ(numbers(), (std::vector<std::string>{"100", "9", "10"}));
    const CommandRun r = Call(RunProjectSort, {path, "--kind", "meas", "--column", "0"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Column 0 compares as integers, so 9 comes before 10 and 100.
    EXPECT_EQ(numbers(), (std::vector<std::string>{"9", "10", "100"}));
    // Column 6 is past the six cells, and "Size" is not a column title.
    EXPECT_EQ(Call(RunProjectSort, {path, "--kind", "meas", "--column", "6"}).status, 2);
    EXPECT_EQ(Call(RunProjectSort, {path, "--kind", "meas", "--column", "Size"}).status, 2);
    // Columns by title in either language, kinds in any case.
    ASSERT_EQ(
        Call(RunProjectSort, {path, "--kind", "Meas", "--column", "number", "--descending"}).status,
        0);
    EXPECT_EQ(numbers(), (std::vector<std::string>{"100", "10", "9"}));
    ASSERT_EQ(Call(RunProjectSort,
                   {path, "--kind", "MEAS", "--column", MsgIn(msg::Number, Lang::Russian)})
                  .status,
              0);
    EXPECT_EQ(numbers(), (std::vector<std::string>{"9", "10", "100"}));
}

// Sorting a placeholder finds nothing to move, reports that the rows are already in order, and
// still saves the project, so the file becomes a real zip holding the comments file.
TEST_F(ProjectCommandsTest, SortSavesEvenWhenTheOrderStays) {
    // The placeholder of a never-saved project holds no rows; the sort saves it
    // all the same, so it becomes a project file.
    const std::string path = store.LastProjectDir + "placeholder.qrvl";
    WriteBytes(path, std::string(16, '\0'));
    const CommandRun r = Call(RunProjectSort, {path, "--kind", "decr", "--column", "key"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("already in order"), std::string::npos);
    const auto entries = ListZipEntries(path);
    ASSERT_TRUE(entries.has_value());
    EXPECT_NE(std::find(entries->begin(), entries->end(), kCommentsFileName), entries->end());
}

TEST_F(ProjectCommandsTest, TheExecutableRunsTheCommands) {
    const std::string path =
        MakeProject("exe.qrvl", {{ResultKind::Reg, MakeHeader(ResultKind::Reg, 0, 4)}});
    const std::string outFile = base.path + "out.txt", errFile = base.path + "err.txt";
    // Runs the executable through the shell with both outputs sent to files. The exit code is
    // decoded with WEXITSTATUS, and −1 stands for a process that did not exit normally.
    auto run = [&](const std::string& args) {
        const std::string command = std::string("'") + QUORVEL_CLI_PATH + "' " + args + " >'" +
                                    outFile + "' 2>'" + errFile + "'";
        const int raw = std::system(command.c_str());
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    };
    EXPECT_EQ(run("info '" + path + "'"), 0);
    EXPECT_EQ(ReadBytes(outFile),
              "Project: " + path + "\nMeas: 0\nDecr: 0\nReg: 1\nOpened cleanly: yes\n");
    // A missing project gives the not-found line on standard error and nothing on standard output.
    EXPECT_EQ(run("list '" + base.path + "none.qrvl' --json"), 2);
    EXPECT_EQ(ReadBytes(errFile), MsgIn(msg::ProjectFileNotFound, Lang::English) + "\n");
    EXPECT_TRUE(ReadBytes(outFile).empty());
    EXPECT_EQ(run("sort '" + path + "' --kind reg --column 0"), 0);
    EXPECT_EQ(run("delete '" + path + "' --kind reg --rows 1:1"), 0);
    EXPECT_EQ(run("info '" + path + "' --json"), 0);
    EXPECT_NE(ReadBytes(outFile).find("\"RegCount\": 0,"), std::string::npos);
}

// CompareRows returns 1 when the current row sorts before the later one, 2 when it sorts after,
// and 0 when they are equal or a cell cannot be read as its column's type. Registrations keep the
// date in column 0 and compare durations as text, so "9.000 sec" comes after "10.000 sec". Text
// compares by code units, so "Б" comes after "Z". The composite key also puts "2" after "10".
TEST(RowComparisonTest, ComparisonsOfTheTables) {
    auto meas = [](std::string number, std::string date, std::string time, std::string duration) {
        return RowCells{number, date, time, "Obj", "1000", duration};
    };
    struct Case {
        const char* name;
        ResultKind kind;
        int column;
        RowCells current, later;
        int expected;
    };
    const std::vector<Case> cases = {
        {"integers, not text", ResultKind::Meas, 0, meas("10", "", "", ""), meas("9", "", "", ""),
         2},
        {"equal integers", ResultKind::Meas, 0, meas("9", "", "", ""), meas("9", "", "", ""), 0},
        {"not an integer", ResultKind::Meas, 0, meas("x", "", "", ""), meas("9", "", "", ""), 0},
        {"year before month", ResultKind::Meas, 1, meas("1", "31.12.2022", "10:00:00", ""),
         meas("1", "01.01.2023", "09:00:00", ""), 1},
        {"same date: time", ResultKind::Decr, 2, meas("1", "01.01.2023", "10:00:01", ""),
         meas("1", "01.01.2023", "10:00:00", ""), 2},
        {"real numbers", ResultKind::Meas, 5, meas("1", "", "", "9.5"), meas("1", "", "", "10.25"),
         1},
        {"not a number is equal", ResultKind::Meas, 5, meas("1", "", "", "abc"),
         meas("1", "", "", "1.0"), 0},
        {"composite key", ResultKind::Meas, kCompositeKeyColumn,
         meas("2", "01.01.2023", "10:00:00", ""), meas("10", "01.01.2023", "10:00:00", ""), 2},
        {"reg duration is text", ResultKind::Reg, 5, RowCells{"", "", "", "", "", "9.000 sec"},
         RowCells{"", "", "", "", "", "10.000 sec"}, 2},
        {"reg date in column 0", ResultKind::Reg, 0,
         RowCells{"01.02.2023", "00:00:00", "", "", "", ""},
         RowCells{"01.01.2023", "23:00:00", "", "", "", ""}, 2},
        {"text by code units", ResultKind::Reg, 2, RowCells{"", "", "Б", "", "", ""},
         RowCells{"", "", "Z", "", "", ""}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CompareRows(c.kind, c.column, c.current, c.later), c.expected);
    }
}

// Only rows 2 to 4 are sorted. Their values 3, 2 and 1 give the order 4, 3, 2, while rows 0, 1 and
// 5 keep their places.
TEST(RowComparisonTest, BlockSortLeavesOtherRowsAlone) {
    std::vector<RowCells> rows;
    for (const char* n : {"5", "4", "3", "2", "1", "0"})
        rows.push_back({n, "", "", "", "", ""});
    EXPECT_EQ(SortOrder(ResultKind::Meas, 0, false, rows, 2, 4),
              (std::vector<int>{0, 1, 4, 3, 2, 5}));
    // Descending on a descending table swaps nothing.
    EXPECT_EQ(SortOrder(ResultKind::Meas, 0, true, rows, 0, 5),
              (std::vector<int>{0, 1, 2, 3, 4, 5}));
}

} // namespace
} // namespace quorvel::testing
