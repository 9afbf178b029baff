// quorvel-cli summary on saved project files: JSON with exactly the keys of
// the values table, CSV on standard output and in a file, the rows and
// options, and one line with status 2 for every kind of bad input.

#include "../ui/result_tables_fixture.h"
#include "cli/cmd_summary.h"
#include "cli/json_writer.h"
#include "dsp/result_summary.h"
#include "dsp/result_summary_csv.h"
#include "dsp/tab_setup.h"
#include "store/zip_archive.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace quorvel {
namespace {

using testing::MakeResultHeader;

// Mirrors the CLI result, but it is filled in-process from string streams.
struct CommandRun {
    int status = -1;
    std::string out, err;
};

// Reads in binary so leading marker bytes and line ends are kept exactly as written.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class SummaryCommandTest : public testing::ResultTablesFixture {
protected:
    // Sets up two measurement rows, one of them a voltage row, and two decrement rows. Their
    // containers are written before the second decrement container is replaced, and the project is
    // saved last so the command reads the replaced container.
    void SetUp() override {
        ResultTablesFixture::SetUp();
        OpenEmptyProject();
        AddWithSignals(ResultKind::Meas, MakeResultHeader(ResultKind::Meas, 1, 1, 0b0011), 50.0f);
        ResultHeader voltage = MakeResultHeader(ResultKind::Meas, 2, 2);
        voltage.Quantity = kVoltage;
        AddWithSignals(ResultKind::Meas, voltage, 70.0f);
        AddWithSignals(ResultKind::Decr, MakeResultHeader(ResultKind::Decr, 1, 3), 1.0f, 0.3f);
        AddWithSignals(ResultKind::Decr, MakeResultHeader(ResultKind::Decr, 2, 4), 2.0f, 0.01f);
        // Decr row 2 keeps its container, but its signal is cut short.
        ResultHeader h;
        // Index 1 is the second decrement row, which the command calls row 2.
        ASSERT_EQ(HeaderRead(store, ResultKind::Decr, 1, h), 0);
        const std::string scratch = base + "scratch/";
        std::filesystem::create_directories(scratch);
        ASSERT_TRUE(WriteHeaderFile(scratch + "TmpHdr.bin", h));
        // The signal has only 100 samples while the header is copied unchanged from the row, which
        // produces the later error "Fewer samples than the header gives".
        std::vector<std::int16_t> samples(100, 5);
        ASSERT_TRUE(WriteSignalWav(scratch + "TmpSignal1.wav", 20480, samples.data(), 100));
        // The zip gets the row's own record file name, so it replaces that row's container.
        ASSERT_TRUE(WriteZip(wf() + GetRecordFileName(ResultKind::Decr, h) + ".zip",
                             {{scratch + "TmpHdr.bin", "TmpHdr.bin", ZipMethod::Deflate},
                              {scratch + "TmpSignal1.wav", "TmpSignal1.wav", ZipMethod::Deflate}}));
        project = base + "Test.qrvl";
        ASSERT_TRUE(SaveProject(store, project));
    }
    // Runs the command in this process with string streams for output and error, so the status is
    // the function's return value.
    CommandRun Call(std::vector<std::string> args) {
        std::ostringstream out, err;
        CommandRun r;
        r.status = RunProjectSummary(args, out, err);
        r.out = out.str();
        r.err = err.str();
        return r;
    }
    std::string project;
};

TEST_F(SummaryCommandTest, JsonHoldsExactlyTheKeysOfTheTable) {
    const CommandRun meas = Call({project, "--kind", "meas", "--format=json"});
    ASSERT_EQ(meas.status, 0) << meas.err;
    EXPECT_TRUE(meas.err.empty());
    SummaryRequest r;
    r.Kind = ResultKind::Meas;
    const ResultSummary s = ComputeResultSummary(store, r);
    // Channels[1] is channel 2 of row 1. The expected JSON is built with the same JsonFloat as the
    // command, so indentation and number text must match character for character.
    const ChannelValues& v = s.Rows[0].Channels[1];
    // Row 1 (channels 1 and 2), then the voltage row without vibration values.
    const std::string channel2 = "        {\n          \"Channel\": 2,\n          \"PeakFreq\": " +
                                 cli::JsonFloat(v.PeakFreq) +
                                 ",\n          \"Vrms\": " + cli::JsonFloat(v.Vrms) +
                                 ",\n          \"Sam\": " + cli::JsonFloat(v.Sam) + "\n        }";
    EXPECT_NE(meas.out.find(channel2), std::string::npos) << meas.out;
    // The voltage row has no vibration values, so they appear as null.
    EXPECT_NE(meas.out.find("\"Vrms\": null,\n          \"Sam\": null"), std::string::npos);
    // rfind with position 0 checks that the output starts with this prefix.
    EXPECT_EQ(meas.out.rfind("{\n  \"Kind\": \"Meas\",\n  \"Rows\": [\n    {\n      \"Row\": 1,\n"
                             "      \"RecordFileName\": \"" +
                                 s.Rows[0].RecordFileName +
                                 "\",\n      \"Cells\": [\n        \"1\",",
                             0),
              0u)
        << meas.out;
    EXPECT_EQ(meas.out.find("\"Error\""), std::string::npos);
    // Nine significant digits are enough for any float to read back unchanged. The float nearest
    // 0.1 prints as 0.100000001.
    EXPECT_EQ(cli::JsonFloat(0.1f), "0.100000001"); // 9 significant digits

    // The kind is matched regardless of case, and --format also works as two separate arguments.
    const CommandRun decr = Call({project, "--kind", "DECR", "--format", "json", "--rows", "2"});
    ASSERT_EQ(decr.status, 0) << decr.err;
    EXPECT_NE(decr.out.find("\"Row\": 2,"), std::string::npos);
    EXPECT_EQ(decr.out.find("\"Row\": 1,"), std::string::npos);
    // A row whose signal fails to load keeps its place, with an empty channel list and the error
    // text. Quotes inside the error are escaped.
    EXPECT_NE(decr.out.find("\"Channels\": [],\n      \"Error\": \"Fewer samples than the "
                            "header gives: \\\"TmpSignal1.wav\\\"\"\n    }"),
              std::string::npos)
        << decr.out;

    const CommandRun first = Call({project, "--kind", "decr", "--format", "json", "--rows", "1:1"});
    for (const char* key : {"\"Channel\": 1", "\"PeakFreq\": ", "\"Decrement\": ", "\"Period\": ",
                            "\"HalfPowerWidthLines\": ", "\"Resolved\": true",
                            "\"DecayDecrement\": 0.", "\"DecayCycles\": "})
        EXPECT_NE(first.out.find(key), std::string::npos) << key << "\n" << first.out;
}

TEST_F(SummaryCommandTest, CsvGoesToStandardOutputOrToAFileWithItsMark) {
    // With no --format the output is CSV.
    const CommandRun out = Call({project, "--kind", "decr", "--lang", "ru"});
    ASSERT_EQ(out.status, 0) << out.err;
    SummaryRequest r;
    r.Kind = ResultKind::Decr;
    r.Lang = Lang::Russian;
    // The expected text is computed under the Russian flag, and the flag is reset to English so
    // later code sees the default again.
    SetLanguageFlag(Lang::Russian);
    const std::string expected = SummaryCsvText(ComputeResultSummary(store, r), Lang::Russian);
    SetLanguageFlag(Lang::English);
    // The file carries three leading bytes, the mark of the test name, that standard output leaves
    // out. The rest is identical.
    EXPECT_EQ(out.out, expected.substr(3));
    EXPECT_EQ(out.out.rfind("Row;RecordFileName;Номер;Дата;", 0), 0u);

    const std::string file = base + "decr.csv";
    const CommandRun written = Call({project, "--kind", "decr", "--lang", "ru", "-o", file});
    ASSERT_EQ(written.status, 0) << written.err;
    EXPECT_TRUE(written.out.empty());
    EXPECT_EQ(ReadFile(file), expected);

    // A save failure counts as bad input with status 2 and one line naming the path.
    const CommandRun unwritable =
        Call({project, "--kind", "decr", "-o", base + "no/such/folder.csv"});
    EXPECT_EQ(unwritable.status, 2); // bad input, as for report and protocol
    EXPECT_EQ(unwritable.err, "Can't save file \"" + base + "no/such/folder.csv\"\n");
}

// An existing folder named as the output: the temporary file is written, the
// rename onto the folder fails, and that failure is what the user hears (the
// window's values-table export writes through the same function).
TEST_F(SummaryCommandTest, AFolderAsOutputIsAFailedSave) {
    const std::string folder = base + "a folder";
    std::filesystem::create_directories(folder);
    for (const char* format : {"csv", "json"}) {
        const CommandRun run = Call({project, "--kind", "meas", "--format", format, "-o", folder});
        EXPECT_EQ(run.status, 2) << format;
        EXPECT_EQ(run.err, "Can't save file \"" + folder + "\"\n") << format;
        EXPECT_TRUE(run.out.empty()) << format;
        EXPECT_TRUE(std::filesystem::is_directory(folder)) << format;
        // The failed rename leaves the folder untouched and empty, with no temporary file beside
        // it.
        EXPECT_TRUE(std::filesystem::is_empty(folder)) << format;
        EXPECT_FALSE(std::filesystem::exists(folder + ".part")) << format;
    }
}

TEST_F(SummaryCommandTest, QuantityAndRangeReachTheValues) {
    // Returns the field at index 10 of the second line, the first data row, split at semicolons.
    // It returns an empty string if the line is shorter.
    auto peakOfRow1 = [&](std::vector<std::string> extra) {
        std::vector<std::string> args = {project, "--kind", "meas", "--rows", "1:1"};
        args.insert(args.end(), extra.begin(), extra.end());
        const CommandRun run = Call(args);
        EXPECT_EQ(run.status, 0) << run.err;
        // Second line, the PeakFreq field (index 10).
        std::istringstream lines(run.out);
        std::string line;
        std::getline(lines, line);
        std::getline(lines, line);
        std::vector<std::string> fields;
        std::stringstream f(line);
        for (std::string x; std::getline(f, x, ';');)
            fields.push_back(x);
        return fields.size() > 10 ? fields[10] : std::string();
    };
    SummaryRequest r;
    r.Kind = ResultKind::Meas;
    r.LastRow = 1;
    r.UnitItem = kUnitItemS;
    // These fields mirror --quantity s and --range 60:500, with the row limited to 1 as in --rows
    // 1:1.
    r.Range = {true, 60, 500};
    const ResultSummary s = ComputeResultSummary(store, r);
    EXPECT_EQ(peakOfRow1({"--quantity", "s", "--range", "60:500"}),
              SummaryFloatText(s.Rows[0].Channels[0].PeakFreq));
    // Channel 1 peaks at 50 Hz; from 60 Hz up it cannot.
    EXPECT_NEAR(std::stof(peakOfRow1({})), 50.0f, 0.7f);
    // 59 rather than 60 leaves room for the line nearest the lower bound to sit just below it.
    EXPECT_GT(std::stof(peakOfRow1({"--range", "60:500"})), 59.0f);
}

TEST_F(SummaryCommandTest, BadInputIsOneLineAndStatus2) {
    // The list covers a missing or repeated project, kind reg, and row ranges that start at 0, run
    // backwards, pass the two rows or are not numbers. It also has an unknown quantity, format,
    // language or option, a reversed or single-value range, -o without a path, and a missing
    // project file.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {project},
        {project, "--kind", "reg"},
        {project, "--kind", "meas", "--rows", "0:1"},
        {project, "--kind", "meas", "--rows", "2:1"},
        {project, "--kind", "meas", "--rows", "1:3"},
        {project, "--kind", "meas", "--rows", "x"},
        {project, "--kind", "meas", "--quantity", "Q"},
        {project, "--kind", "meas", "--range", "50:10"},
        {project, "--kind", "meas", "--range", "50"},
        {project, "--kind", "meas", "--format", "xml"},
        {project, "--kind", "meas", "--lang", "de"},
        {project, "--kind", "meas", "--verbose"},
        {project, "--kind", "meas", "-o"},
        {project, project, "--kind", "meas"},
        {base + "absent.qrvl", "--kind", "meas"},
    };
    for (const auto& args : cases) {
        std::string joined;
        for (const auto& a : args)
            joined += a + " ";
        const CommandRun run = Call(args);
        EXPECT_EQ(run.status, 2) << joined;
        EXPECT_TRUE(run.out.empty()) << joined;
        // Exactly one newline means the whole error is a single line.
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << joined << run.err;
    }
    EXPECT_EQ(Call({project, "--kind", "meas", "--rows", "1:3"}).err,
              "rows 1:3 are not within 1:2\n");
    EXPECT_EQ(Call({base + "absent.qrvl", "--kind", "meas"}).err,
              "The project file was not found\n");
}

} // namespace
} // namespace quorvel
