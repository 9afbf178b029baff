// The values table of a project: half-power widths and the Resolved flag of
// damped oscillations, rows that cannot be computed, rows in table order
// whatever the threads, abort, and the CSV file read back by its header line.

#include "dsp/result_summary.h"
#include "dsp/result_summary_csv.h"
#include "store/comments.h"
#include "store/zip_archive.h"

#include "../ui/result_tables_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>

namespace quorvel {
namespace {

namespace fs = std::filesystem;

// Replaces the whole file with the given bytes. This is used to put a damaged or non-zip container
// in place of a good one.
void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Returns the whole file as raw bytes. A file that cannot be opened gives an empty string.
std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

using testing::MakeResultHeader;

class ResultSummaryTest : public testing::ResultTablesFixture {
protected:
    // Summarises every row of one result kind, with every request field other than kind and
    // language left at its default.
    ResultSummary Summary(ResultKind kind, Lang lang = Lang::English) {
        SummaryRequest r;
        r.Kind = kind;
        r.Lang = lang;
        return ComputeResultSummary(store, r);
    }
    // Returns the path of the zip holding the signals of table row `row`, counted from 1. The
    // header is read at index row − 1, and its record file name plus ".zip" is appended to wf().
    std::string Container(ResultKind kind, int row) const {
        ResultHeader h;
        EXPECT_EQ(HeaderRead(store, kind, row - 1, h), 0);
        return wf() + GetRecordFileName(kind, h) + ".zip";
    }
};

// A free oscillation exp(-d t) sin(2 pi f t) has a power spectrum whose
// half-power width is d / pi hertz; at 0.01 Hz a line that is d / (pi 0.01)
// lines, widened by about one line by the 100 s record.
TEST_F(ResultSummaryTest, HalfPowerWidthOfDampedOscillationsSetsResolved) {
    OpenEmptyProject();
    // The two numbers are the frequency f and the damping d of the added signal. At 0.01 Hz lines,
    // d = 0.5 gives 0.5 / (π·0.01) ≈ 15.9 lines. d = 0.09 gives about 2.9 lines plus the one-line
    // widening, hence just under 4.
    AddWithSignals(ResultKind::Decr, MakeResultHeader(ResultKind::Decr, 1, 1), 2.0f,
                   0.5f); // about 16 lines wide
    AddWithSignals(ResultKind::Decr, MakeResultHeader(ResultKind::Decr, 2, 2), 2.0f,
                   0.003f); // narrower than the lines
    AddWithSignals(ResultKind::Decr, MakeResultHeader(ResultKind::Decr, 3, 3), 2.0f,
                   0.09f); // just under 4 lines
    const ResultSummary s = Summary(ResultKind::Decr);
    ASSERT_EQ(s.Rows.size(), 3u);
    struct Expect {
        float minWidth, maxWidth;
        bool resolved;
    };
    // Width bounds in lines and the expected Resolved flag for each row. Only the roughly 16-line
    // peak counts as resolved; widths up to 3.99 lines do not.
    const Expect expect[] = {{14.0f, 19.0f, true}, {0.5f, 2.5f, false}, {2.5f, 3.99f, false}};
    for (int i = 0; i < 3; ++i) {
        const SummaryRow& row = s.Rows[static_cast<std::size_t>(i)];
        ASSERT_TRUE(row.Error.empty()) << row.Error;
        ASSERT_EQ(row.Channels.size(), 1u);
        const ChannelValues& v = row.Channels[0];
        EXPECT_GE(v.HalfPowerWidthLines, expect[i].minWidth) << "row " << row.Row;
        EXPECT_LE(v.HalfPowerWidthLines, expect[i].maxWidth) << "row " << row.Row;
        EXPECT_EQ(v.Resolved, expect[i].resolved) << "row " << row.Row;
        // The peak must be found at 2 Hz to within one 0.01 Hz line.
        EXPECT_NEAR(v.PeakFreq, 2.0f, 0.01f);
        // The decrement is taken from exactly this width.
        EXPECT_NEAR(v.Decrement, M_PI * 0.01 * v.HalfPowerWidthLines / v.PeakFreq,
                    1e-5 * v.Decrement);
    }
    // The decay in time gives the true decrement d / f, resolved or not;
    // the peaks run from the largest to 10 % of it (ln 10 / delta cycles) or
    // to the end of the 100 s record.
    const float trueDecrement[] = {0.5f / 2, 0.003f / 2, 0.09f / 2};
    // Expected cycles are ln 10 / (d / f): for d = 0.5 that is 2.303 / 0.25 ≈ 9.2 cycles. For d =
    // 0.003 it is ≈ 1535 cycles, more than the 100 s record holds at 2 Hz, so the cap of 199
    // applies.
    for (int i = 0; i < 3; ++i) {
        const ChannelValues& v = s.Rows[static_cast<std::size_t>(i)].Channels[0];
        EXPECT_NEAR(v.DecayDecrement, trueDecrement[i], 0.03 * trueDecrement[i]) << i;
        EXPECT_NEAR(v.DecayCycles, std::min(std::log(10.0f) / trueDecrement[i], 199.0f),
                    0.1 * v.DecayCycles + 1)
            << i;
    }
    // The wide peak: d / (pi df) = 15.9 lines.
    EXPECT_NEAR(s.Rows[0].Channels[0].HalfPowerWidthLines, 0.5 / (M_PI * 0.01), 1.5);
}

// Adds six two-channel results (mask 0b0011) and damages rows 2 to 6, each in its own way. Every
// row must stay in its place with its own reason.
TEST_F(ResultSummaryTest, RowsThatCannotBeComputedKeepTheirPlaceWithAReason) {
    OpenEmptyProject();
    for (int n = 1; n <= 6; ++n)
        AddWithSignals(ResultKind::Decr, MakeResultHeader(ResultKind::Decr, n, n, 0b0011), 1.0f,
                       0.1f);
    // 2: container gone; 3: not a zip; 4: an entry whose data is damaged;
    // 5: channel 2 missing; 6: channel 1 shorter than the header says.
    fs::remove(Container(ResultKind::Decr, 2));
    // A container that exists but is not a zip at all.
    WriteBytes(Container(ResultKind::Decr, 3), "no zip here");
    {
        std::string bytes = ReadBytes(Container(ResultKind::Decr, 4));
        // Flip bytes inside the first entry's (TmpHdr.bin) compressed data,
        // past its 30-byte local header and name: the tab could not
        // extract this container either.
        for (std::size_t i = 60; i < 70; ++i)
            bytes[i] = static_cast<char>(bytes[i] ^ 0x5A);
        WriteBytes(Container(ResultKind::Decr, 4), bytes);
    }
    const std::string scratch = base + "scratch/";
    fs::create_directories(scratch);
    ResultHeader h5, h6;
    ASSERT_EQ(HeaderRead(store, ResultKind::Decr, 4, h5), 0);
    ASSERT_EQ(HeaderRead(store, ResultKind::Decr, 5, h6), 0);
    // Every sample is 100 at 20480 Hz. The short file holds only the first 1000 of the 2048
    // samples.
    std::vector<std::int16_t> samples(2048, 100);
    ASSERT_TRUE(WriteSignalWav(scratch + "TmpSignal1.wav", 20480, samples.data(), 2048));
    ASSERT_TRUE(WriteSignalWav(scratch + "short.wav", 20480, samples.data(), 1000));
    // Row 5's container gets only channel 1's entry, so its second channel is missing.
    ASSERT_TRUE(WriteZip(Container(ResultKind::Decr, 5),
                         {{scratch + "TmpSignal1.wav", "TmpSignal1.wav", ZipMethod::Deflate}}));
    // Row 6's container has channel 1 taken from the 1000-sample file and channel 2 complete.
    ASSERT_TRUE(WriteZip(Container(ResultKind::Decr, 6),
                         {{scratch + "short.wav", "TmpSignal1.wav", ZipMethod::Deflate},
                          {scratch + "TmpSignal1.wav", "TmpSignal2.wav", ZipMethod::Deflate}}));

    const ResultSummary s = Summary(ResultKind::Decr);
    ASSERT_EQ(s.Rows.size(), 6u);
    EXPECT_TRUE(s.Rows[0].Error.empty()) << s.Rows[0].Error;
    EXPECT_EQ(s.Rows[0].Channels.size(), 2u);
    // The file names are rebuilt from the same headers the rows were added with, since their
    // containers can no longer be read.
    const std::string name2 =
        GetRecordFileName(ResultKind::Decr, MakeResultHeader(ResultKind::Decr, 2, 2, 0b0011)) +
        ".zip";
    const std::string name3 =
        GetRecordFileName(ResultKind::Decr, MakeResultHeader(ResultKind::Decr, 3, 3, 0b0011)) +
        ".zip";
    // Reasons for rows 2 to 6 in order. Container faults quote the zip's name, and faults inside
    // it quote the entry's name.
    const std::vector<std::string> reasons = {
        "The result file is missing: \"" + name2 + "\"",
        "File is not readable or damaged: \"" + name3 + "\"",
        "File is not readable or damaged: \"TmpHdr.bin\"",
        "The result file holds no \"TmpSignal2.wav\"",
        "Fewer samples than the header gives: \"TmpSignal1.wav\"",
    };
    // Starts at index 1 because row 1 is computed normally and was checked above.
    for (std::size_t i = 1; i < 6; ++i) {
        const SummaryRow& row = s.Rows[i];
        EXPECT_EQ(row.Row, static_cast<int>(i) + 1);
        EXPECT_EQ(row.Error, reasons[i - 1]) << "row " << row.Row;
        EXPECT_TRUE(row.Channels.empty());
        // The row still says which result it is.
        EXPECT_EQ(row.Cells[0], std::to_string(i + 1));
        EXPECT_FALSE(row.RecordFileName.empty());
    }
    // The same reasons in Russian.
    const ResultSummary ru = Summary(ResultKind::Decr, Lang::Russian);
    EXPECT_EQ(ru.Rows[1].Error, "Нет файла результата \"" + name2 + "\"");
}

TEST_F(ResultSummaryTest, HeaderTheTabCannotTransformGivesAReason) {
    OpenEmptyProject();
    ResultHeader h = MakeResultHeader(ResultKind::Meas, 7, 1);
    // The second row, with default header values, must still compute even though the first row
    // cannot.
    h.LineCount = 1000; // 2560 points: no transform size
    AddWithSignals(ResultKind::Meas, h);
    AddWithSignals(ResultKind::Meas, MakeResultHeader(ResultKind::Meas, 8, 2));
    const ResultSummary s = Summary(ResultKind::Meas);
    ASSERT_EQ(s.Rows.size(), 2u);
    EXPECT_EQ(s.Rows[0].Error, "The result cannot be shown: spectrum line count 1000");
    EXPECT_TRUE(s.Rows[1].Error.empty());
    ASSERT_EQ(s.Rows[1].Channels.size(), 1u);
    // The default signal of the second row is expected to peak at 100 Hz.
    EXPECT_NEAR(s.Rows[1].Channels[0].PeakFreq, 100.0f, 0.5f);
}

// Adds twelve measurements with channels 1 and 3 (mask 0b0101). Rows 3 to 11 inclusive give nine
// rows in the summary.
TEST_F(ResultSummaryTest, RowsStayInTableOrderWhateverTheThreadsAndCanBeStopped) {
    OpenEmptyProject();
    for (int n = 1; n <= 12; ++n)
        AddWithSignals(ResultKind::Meas, MakeResultHeader(ResultKind::Meas, n, n % 28 + 1, 0b0101),
                       20.0f * static_cast<float>(n));
    SummaryRequest one;
    one.Kind = ResultKind::Meas;
    one.Threads = 1;
    one.FirstRow = 3;
    one.LastRow = 11;
    // The same request run on four threads must give the same rows, in the same table order, with
    // equal values.
    SummaryRequest four = one;
    four.Threads = 4;
    const ResultSummary a = ComputeResultSummary(store, one);
    const ResultSummary b = ComputeResultSummary(store, four);
    ASSERT_EQ(a.Rows.size(), 9u);
    ASSERT_EQ(b.Rows.size(), 9u);
    for (std::size_t i = 0; i < a.Rows.size(); ++i) {
        EXPECT_EQ(a.Rows[i].Row, static_cast<int>(i) + 3);
        EXPECT_EQ(b.Rows[i].Row, a.Rows[i].Row);
        EXPECT_EQ(b.Rows[i].Cells[0], std::to_string(i + 3));
        ASSERT_EQ(a.Rows[i].Channels.size(), 2u);
        ASSERT_EQ(b.Rows[i].Channels.size(), 2u);
        for (std::size_t c = 0; c < 2; ++c) {
            // Exact equality: a row's values must not depend on which thread computed them.
            EXPECT_EQ(b.Rows[i].Channels[c].PeakFreq, a.Rows[i].Channels[c].PeakFreq);
            EXPECT_EQ(b.Rows[i].Channels[c].Vrms, a.Rows[i].Channels[c].Vrms);
        }
        // Channel 1 carries 20 n Hz.
        EXPECT_NEAR(a.Rows[i].Channels[0].PeakFreq, 20.0f * static_cast<float>(i + 3), 0.7f);
    }

    // The progress callback runs once per finished row, with done counting from 1, and its return
    // value says whether to go on. It returns false at done = 2, so the computation stops after
    // two calls and the summary is marked Aborted.
    int calls = 0;
    const ResultSummary stopped = ComputeResultSummary(store, one, [&](int done, int total) {
        ++calls;
        EXPECT_EQ(total, 9);
        return done < 2;
    });
    EXPECT_TRUE(stopped.Aborted);
    EXPECT_EQ(calls, 2);
}

// A minimal reader of the file format the header line announces: UTF-8 with
// a byte-order mark, semicolons, double-quoted fields, CR LF records.
std::vector<std::vector<std::string>> ReadCsv(const std::string& text) {
    // Starts with one record holding one empty field. The field being filled is always the last
    // field of the last record.
    std::vector<std::vector<std::string>> records(1, std::vector<std::string>(1));
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        std::string& field = records.back().back();
        if (quoted) {
            // Inside quotes, a doubled quote is one literal quote and a single quote closes the
            // quoting. So "a""b" reads as a"b.
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ';') {
            records.back().emplace_back();
        } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            ++i;
            records.emplace_back(1);
        } else {
            field += c;
        }
    }
    // The final CR LF leaves an empty last record, which is dropped here.
    if (records.back().size() == 1 && records.back()[0].empty()) records.pop_back();
    return records;
}

// Row 1 has two channels; row 2's container is removed, so that row carries an error.
TEST_F(ResultSummaryTest, CsvOpensAsItsHeaderLineSays) {
    OpenEmptyProject();
    AddWithSignals(ResultKind::Decr, MakeResultHeader(ResultKind::Decr, 1, 1, 0b0011), 2.0f, 0.5f);
    AddWithSignals(ResultKind::Decr, MakeResultHeader(ResultKind::Decr, 2, 2), 3.0f, 0.5f);
    // The comment contains a semicolon, quotes and CR LF, so the writer must quote it for it to
    // read back unchanged.
    ASSERT_TRUE(
        WriteResultComment(store, ResultKind::Decr, 0, "north; \"top\" beam\r\nsecond line"));
    fs::remove(Container(ResultKind::Decr, 2));
    const ResultSummary s = Summary(ResultKind::Decr, Lang::Russian);
    const std::string path = base + "values.csv";
    ASSERT_TRUE(WriteSummaryCsv(path, s, Lang::Russian));
    const std::string text = ReadBytes(path);
    // The file starts with the UTF-8 byte-order mark EF BB BF.
    ASSERT_EQ(text.substr(0, 3), "\xEF\xBB\xBF");
    const auto records = ReadCsv(text.substr(3));
    ASSERT_EQ(records.size(), 4u); // header, row 1 twice (two channels), row 2 once
    const std::vector<std::string>& titles = records[0];
    EXPECT_EQ(titles, SummaryCsvTitles(ResultKind::Decr, Lang::Russian));
    std::vector<std::map<std::string, std::string>> lines;
    // Maps each data line by column title, so columns are checked by name rather than by position.
    for (std::size_t r = 1; r < records.size(); ++r) {
        ASSERT_EQ(records[r].size(), titles.size()) << "line " << r;
        std::map<std::string, std::string> m;
        for (std::size_t c = 0; c < titles.size(); ++c)
            m[titles[c]] = records[r][c];
        lines.push_back(m);
    }
    EXPECT_EQ(lines[0]["Row"], "1");
    EXPECT_EQ(lines[0]["Объект"], "Мост");
    EXPECT_EQ(lines[0]["Дата"], "01.05.2023");
    EXPECT_EQ(lines[0][MsgIn(msg::Comment, Lang::Russian)], "north; \"top\" beam\r\nsecond line");
    EXPECT_EQ(lines[0]["Channel"], "1");
    EXPECT_EQ(lines[1]["Channel"], "2");
    for (int k = 0; k < 2; ++k) {
        const ChannelValues& v = s.Rows[0].Channels[static_cast<std::size_t>(k)];
        auto& line = lines[static_cast<std::size_t>(k)];
        // Every value reads back as the very float computed.
        EXPECT_EQ(std::stof(line["PeakFreq, Гц"]), v.PeakFreq);
        EXPECT_EQ(std::stof(line["Decrement"]), v.Decrement);
        EXPECT_EQ(std::stof(line["Period, сек"]), v.Period);
        EXPECT_EQ(std::stof(line["HalfPowerWidthLines"]), v.HalfPowerWidthLines);
        EXPECT_EQ(line["Resolved"], v.Resolved ? "true" : "false");
        ASSERT_TRUE(v.HasDecayDecrement());
        EXPECT_EQ(std::stof(line["DecayDecrement"]), v.DecayDecrement);
        EXPECT_EQ(line["DecayCycles"], std::to_string(v.DecayCycles));
        EXPECT_EQ(line["Error"], "");
        // The decimal separator is a point even in the Russian file.
        EXPECT_NE(line["Decrement"].find('.'), std::string::npos);
    }
    EXPECT_EQ(lines[2]["Row"], "2");
    // A failed row gives one line with an empty channel and empty values. Its Error column holds
    // the row's reason.
    EXPECT_EQ(lines[2]["Channel"], "");
    EXPECT_EQ(lines[2]["Decrement"], "");
    EXPECT_EQ(lines[2]["Error"], s.Rows[1].Error);
    EXPECT_FALSE(s.Rows[1].Error.empty());
}

// Nine significant digits let every float read back exactly, so 0.1f prints as 0.100000001. Whole
// values print without a point (2.0f gives "2"), very small values use exponent form, and
// non-finite values print as nan and -inf.
TEST(SummaryFloatText, NineSignificantDigitsWithADecimalPoint) {
    const struct {
        float value;
        const char* text;
    } cases[] = {{0.1f, "0.100000001"},       {1234.5f, "1234.5"}, {2.0f, "2"},
                 {1.0e-7f, "1.00000001e-07"}, {NAN, "nan"},        {-INFINITY, "-inf"}};
    for (const auto& c : cases)
        EXPECT_EQ(SummaryFloatText(c.value), c.text);
}

} // namespace
} // namespace quorvel
