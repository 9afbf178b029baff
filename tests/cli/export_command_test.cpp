// quorvel-cli export: a result's physical signal as CSV or float WAV and its
// tab's spectrum lines, from a project row or a container given directly.

#include "../dsp/decr_protocol_fixture.h"
#include "run_cli.h"

#include "dsp/tab_setup.h"
#include "dsp/tab_spectrum.h"
#include "store/zip_archive.h"

#include <gtest/gtest.h>
#include <libmseed.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace quorvel {
namespace {

namespace fs = std::filesystem;
using testing::CliResult;
using testing::DecrProject;
using testing::DecrResultSpec;

// Splits at newlines, then at commas outside double quotes. Each quote only toggles the quoted
// state and is dropped, so "Time, s",Channel 1 gives {Time, s} and {Channel 1}; doubled quotes are
// not read as escapes. getline yields no row after a final newline, so a header plus 2048 samples
// is 2049 rows.
std::vector<std::vector<std::string>> CsvRows(const std::string& text) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> cells;
        std::string cell;
        bool quoted = false;
        for (char c : line) {
            if (c == '"') {
                quoted = !quoted;
            } else if (c == ',' && !quoted) {
                cells.push_back(cell);
                cell.clear();
            } else {
                cell.push_back(c);
            }
        }
        // The last cell has no comma after it, so it is pushed here. An empty line becomes one row
        // holding one empty cell.
        cells.push_back(cell);
        rows.push_back(cells);
    }
    return rows;
}

// from_chars must consume a bare number; it accepts no leading blanks or '+'. On failure a
// non-fatal expectation fails and 0 is returned.
double Number(const std::string& s) {
    double v = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    EXPECT_EQ(r.ec, std::errc()) << s;
    return v;
}

// Reads four bytes little-endian, as RIFF headers store them, taking the highest byte first: bytes
// 20 00 00 00 give 20.
std::uint32_t U32(const std::string& b, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<std::size_t>(i)]);
    return v;
}
std::uint16_t U16(const std::string& b, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) |
                                      (static_cast<unsigned char>(b[at + 1]) << 8));
}

class ExportCommand : public ::testing::Test {
protected:
    // The tests rely on one Decr row with three channels and one Meas row; channel 4 and row 2 are
    // refused later.
    void SetUp() override {
        DecrResultSpec s;
        s.mask = 0b0111;
        decr = project.Add(s);
        meas = project.AddMeas();
        path = project.Save();
        // scratch is the CLI's working directory and holds every output file.
        scratch = project.base + "cli/";
        fs::create_directories(scratch);
    }
    CliResult Run(const std::string& args) { return testing::RunCli(args, scratch); }

    // Physical values of a channel as the charts load them.
    std::vector<float> Values(const ResultHeader& h, ResultKind kind, int channel) {
        // Every call unpacks into the same folder, so files from a previous container are
        // overwritten. The values come from the same loader the charts use, which gives the tests
        // a reference.
        const std::string folder = project.base + "unpacked/";
        fs::create_directories(folder);
        EXPECT_EQ(ExtractAllFromZip(project.ContainerPath(h, kind), folder), 0);
        std::vector<float> v;
        EXPECT_EQ(LoadSignalValues(folder + "TmpSignal" + std::to_string(channel) + ".wav", h,
                                   channel, v),
                  kWavToFloatDone);
        return v;
    }

    DecrProject project;
    ResultHeader decr, meas;
    std::string path, scratch;
};

TEST_F(ExportCommand, DecrRowAsCsvHasTheTimeColumnAndThePhysicalValues) {
    const std::string out = scratch + "decr.csv";
    const CliResult r =
        Run("export '" + path + "' --format csv --kind decr --row 1 -o '" + out + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto rows = CsvRows(testing::SlurpFile(out));
    // The header plus 2048 samples.
    ASSERT_EQ(rows.size(), 2049u);
    EXPECT_EQ(rows[0],
              (std::vector<std::string>{"Time, s", "Channel 1", "Channel 2", "Channel 3"}));
    const std::vector<float> ch2 = Values(decr, ResultKind::Decr, 2);
    for (std::size_t i : {1u, 2u, 100u, 2048u}) {
        ASSERT_EQ(rows[i].size(), 4u);
        // Time is (row - 1) / 20.48 s, so row 101 is 100 / 20.48 ≈ 4.8828 s.
        EXPECT_NEAR(Number(rows[i][0]), static_cast<double>(i - 1) / 20.48, 1e-9) << i;
        // Compared exactly as floats, so the CSV must print enough digits for each value to read
        // back unchanged.
        EXPECT_EQ(static_cast<float>(Number(rows[i][2])), ch2[i - 1]) << i;
    }
}

TEST_F(ExportCommand, FloatWavCarriesTheRealRateAndTheSamples) {
    const std::string out = scratch + "decr.wav";
    const CliResult r =
        Run("export '" + path + "' --format wav --kind decr --row 1 --channel 3 -o '" + out + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string b = testing::SlurpFile(out);
    ASSERT_GT(b.size(), 100u);
    EXPECT_EQ(b.substr(0, 4), "RIFF");
    // The RIFF size field counts every byte after itself, that is, the file size minus the 4-byte
    // tag and the 4-byte field.
    EXPECT_EQ(U32(b, 4), b.size() - 8);
    EXPECT_EQ(b.substr(12, 4), "fmt ");
    EXPECT_EQ(U16(b, 20), 3);   // IEEE float
    EXPECT_EQ(U16(b, 22), 1);   // one channel
    // The WAV sample rate field holds only whole hertz, so 20.48 Hz is written as 20.
    EXPECT_EQ(U32(b, 24), 20u); // whole hertz in the header ...
    EXPECT_EQ(U16(b, 34), 32);
    EXPECT_NE(b.find("sample rate 20.48 Hz"), std::string::npos); // ... the exact rate beside
    // The data chunk is found by search rather than at a fixed offset, since other text precedes
    // it in the file.
    const auto data = b.find("data");
    ASSERT_NE(data, std::string::npos);
    // 2048 samples of 4 bytes each, one channel.
    ASSERT_EQ(U32(b, data + 4), 2048u * 4);
    const std::vector<float> ch3 = Values(decr, ResultKind::Decr, 3);
    for (std::size_t i : {0u, 7u, 2047u}) {
        float x;
        // memcpy reads the float from bytes that may be unaligned; the +8 skips the chunk tag and
        // the size field.
        std::memcpy(&x, b.data() + data + 8 + 4 * i, 4);
        EXPECT_EQ(x, ch3[i]) << i;
    }

    // A Meas container given directly: 2560 Hz fits the header exactly.
    const std::string container =
        scratch + fs::path(project.ContainerPath(meas, ResultKind::Meas)).filename().string();
    fs::copy_file(project.ContainerPath(meas, ResultKind::Meas), container);
    // A container given directly needs neither --kind nor --row.
    const CliResult m = Run("export '" + container + "' --format wav -o '" + scratch + "m.wav'");
    ASSERT_EQ(m.status, 0) << m.err;
    EXPECT_EQ(U32(testing::SlurpFile(scratch + "m.wav"), 24), 2560u);
}

TEST_F(ExportCommand, SpectrumLinesAreThoseOfTheTab) {
    const std::string out = scratch + "spectrum.csv";
    const CliResult r = Run("export '" + path +
                            "' --format csv --kind decr --row 1 --spectrum "
                            "--channel 1 -o '" +
                            out + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto rows = CsvRows(testing::SlurpFile(out));
    // A header plus 1000 spectrum lines.
    ASSERT_EQ(rows.size(), 1001u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"Frequency, Hz", "Channel 1"}));

    // Builds the tab's spectrum from the same channel 1 values, so the CLI lines can be compared
    // with it exactly.
    auto tab = std::make_unique<DecrTabState>();
    SetupDecrTab(*tab, decr);
    const std::vector<float> ch1 = Values(decr, ResultKind::Decr, 1);
    std::copy(ch1.begin(), ch1.end(), tab->Signal[0].begin());
    ASSERT_EQ(CalcSpectrDecr(*tab, 1), 0);
    for (std::size_t line : {0u, 149u, 999u}) {
        EXPECT_EQ(static_cast<float>(Number(rows[line + 1][0])),
                  static_cast<float>(line + 1) * 0.01f);
        EXPECT_EQ(static_cast<float>(Number(rows[line + 1][1])), tab->SpectrP[0][line]) << line;
    }
    EXPECT_EQ(Number(rows[150][1]), 1.0); // the 1.5 Hz peak, normalised
    // Each frequency as the 0.01 Hz step writes it, never a float's rounding
    // error (315 × 0.01f is 3.1499999).
    for (std::size_t line = 0; line < 1000; ++line) {
        char expected[16];
        std::snprintf(expected, sizeof expected, "%zu.%02zu", (line + 1) / 100, (line + 1) % 100);
        ASSERT_EQ(rows[line + 1][0], expected) << line;
    }

    // Meas spectrum in velocity: 800 lines at 1.25 Hz.
    const CliResult m = Run("export '" + path +
                            "' --format csv --kind meas --row 1 --spectrum "
                            "--quantity V -o '" +
                            scratch + "m.csv'");
    ASSERT_EQ(m.status, 0) << m.err;
    const auto mrows = CsvRows(testing::SlurpFile(scratch + "m.csv"));
    // A header plus 800 lines.
    ASSERT_EQ(mrows.size(), 801u);
    EXPECT_EQ(mrows[0][1], "Channel 1, mm/s");
    EXPECT_EQ(Number(mrows[80][0]), 100.0);
    EXPECT_EQ(mrows[1][0], "1.25");
    EXPECT_EQ(mrows[2][0], "2.50");
    EXPECT_EQ(mrows[80][0], "100.00");
}

TEST_F(ExportCommand, BadInputIsOneLineExitTwoAndNoOutput) {
    const std::string out = scratch + "out.csv";
    const std::string container = project.ContainerPath(decr);
    // In order: a missing input, an unknown format, a row past the single Decr row, no --row, no
    // --kind, channel 4 of three, wav with --spectrum, an output folder that does not exist, no
    // -o, and no --format.
    const std::string cases[] = {
        "export '" + scratch + "none.zip' --format csv -o '" + out + "'",
        "export '" + path + "' --format xls --kind decr --row 1 -o '" + out + "'",
        "export '" + path + "' --format csv --kind decr --row 2 -o '" + out + "'",
        "export '" + path + "' --format csv --kind decr -o '" + out + "'",
        "export '" + path + "' --format csv -o '" + out + "'",
        "export '" + path + "' --format csv --kind decr --row 1 --channel 4 -o '" + out + "'",
        "export '" + path + "' --format wav --kind decr --row 1 --spectrum -o '" + out + "'",
        "export '" + container + "' --format csv -o '" + scratch + "no/such/folder.csv'",
        "export '" + container + "' --format csv",
        "export '" + container + "' -o '" + out + "'",
    };
    for (const std::string& args : cases) {
        const CliResult r = Run(args);
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_EQ(testing::LineCount(r.err), 1) << args << "\n" << r.err;
        // out is checked after every case, so a single stray write in any case fails the test.
        EXPECT_FALSE(fs::exists(out)) << args;
    }
    // The missing output folder must not be created either.
    EXPECT_FALSE(fs::exists(scratch + "no"));
}

// Samples and rate of every trace of a miniSEED file, read by libmseed.
struct MseedTraces {
    // names keeps each trace's first appearance in order; rate holds the last record's rate;
    // samples joins the records of a trace in file order.
    std::vector<std::string> names;
    std::map<std::string, double> rate;
    std::map<std::string, std::vector<float>> samples;
};
MseedTraces ReadMseed(const std::string& path) {
    MseedTraces t;
    MSRecord* msr = nullptr;
    // A record length of 0 means detect it; the next flags skip non-data and ask for decoded
    // samples. The loop stops at end of file or on any error, and the samples are read as floats.
    while (ms_readmsr(&msr, path.c_str(), 0, nullptr, nullptr, 1, 1, 0) == MS_NOERROR) {
        char name[64];
        msr_srcname(msr, name, 0);
        // count is checked before operator[] below, which would insert the key and stop the name
        // from ever being added.
        if (!t.samples.count(name)) t.names.push_back(name);
        t.rate[name] = msr->samprate;
        const auto* v = static_cast<const float*>(msr->datasamples);
        t.samples[name].insert(t.samples[name].end(), v, v + msr->numsamples);
    }
    // The call with a null path releases the reader's state and the record.
    ms_readmsr(&msr, nullptr, 0, nullptr, nullptr, 0, 0, 0);
    return t;
}

// Four channel codes are given for three channels, and only the first three appear. The station is
// given in the --station=ST7 form. The rate is compared as exactly 20.48.
TEST_F(ExportCommand, MiniSeedOfADecrRowHasTheCodesTheExactRateAndTheSamples) {
    const std::string out = scratch + "decr.mseed";
    const CliResult r = Run("export '" + path +
                            "' --format mseed --kind decr --row 1 --network QV --station=ST7 "
                            "--location 10 --channel-codes SHN,SHE,SHZ,SH4 -o '" +
                            out + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    const MseedTraces t = ReadMseed(out);
    ASSERT_EQ(t.names,
              (std::vector<std::string>{"QV_ST7_10_SHN", "QV_ST7_10_SHE", "QV_ST7_10_SHZ"}));
    for (int k = 1; k <= 3; ++k) {
        const std::string& name = t.names[static_cast<std::size_t>(k - 1)];
        EXPECT_EQ(t.rate.at(name), 20.48);
        EXPECT_EQ(t.samples.at(name), Values(decr, ResultKind::Decr, k)) << name;
    }

    // Defaults: network XX, station QRVL (no Latin object name), location
    // 00, the short-period band of 2560 Hz with the acceleration instrument.
    const CliResult m =
        Run("export '" + path + "' --format mseed --kind meas --row 1 -o '" + scratch + "m.mseed'");
    ASSERT_EQ(m.status, 0) << m.err;
    const MseedTraces mt = ReadMseed(scratch + "m.mseed");
    // The Meas row gives one trace, named from the defaults.
    ASSERT_EQ(mt.names, (std::vector<std::string>{"XX_QRVL_00_GN1"}));
    EXPECT_EQ(mt.rate.at("XX_QRVL_00_GN1"), 2560.0);

    // One code per exported channel is taken for those channels.
    const CliResult one = Run("export '" + path +
                              "' --format mseed --kind decr --row 1 --channel 2 --channel-codes "
                              "BHE -o '" +
                              scratch + "one.mseed'");
    ASSERT_EQ(one.status, 0) << one.err;
    // Only channel 2 is exported, so the single code applies to it.
    EXPECT_EQ(ReadMseed(scratch + "one.mseed").names, (std::vector<std::string>{"XX_QRVL_00_BHE"}));
}

TEST_F(ExportCommand, CodesSeedDoesNotAllowAreRefusedWithExitTwo) {
    const std::string out = scratch + "bad.mseed";
    const std::string head = "export '" + path + "' --format mseed --kind decr --row 1 ";
    // Each case breaks a SEED field rule or the code count: a network of three characters, an
    // empty one or a lowercase one; a station of six characters or one with a space or hyphen; a
    // location of three characters or with punctuation; channel codes of the wrong length or case;
    // five codes; two codes for three channels; a '#'; and --spectrum, which mseed does not take.
    const std::string cases[] = {
        "--network ABC",
        "--network ''",
        "--network x1",
        "--station SIXSIX",
        "--station 'A B'",
        "--station A-B",
        "--location 123",
        "--location ._",
        "--channel-codes HNZZ,HN1,HN2,HN3",
        "--channel-codes HN",
        "--channel-codes hnz",
        "--channel-codes A,B,C,D,E",
        "--channel-codes HN1,HN2",
        "--channel-codes 'HN1,HN2,HN#,HN3'",
        "--spectrum",
    };
    for (const std::string& c : cases) {
        const CliResult r = Run(head + c + " -o '" + out + "'");
        EXPECT_EQ(r.status, 2) << c;
        EXPECT_EQ(testing::LineCount(r.err), 1) << c << "\n" << r.err;
        EXPECT_FALSE(fs::exists(out)) << c;
        // A refused export must leave no partial .part file behind.
        EXPECT_FALSE(fs::exists(out + ".part")) << c;
    }
}

TEST_F(ExportCommand, UffOfAMeasRowIsOneDataset58PerChannel) {
    const std::string out = scratch + "meas.uff";
    const CliResult r =
        Run("export '" + path + "' --format uff --kind meas --row 1 -o '" + out + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    std::istringstream in(testing::SlurpFile(out));
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    ASSERT_GT(lines.size(), 14u);
    EXPECT_EQ(lines[0], "    -1");
    EXPECT_EQ(lines[1], "    58");
    // The file name takes the first 30 columns of its line.
    EXPECT_EQ(lines[3].substr(0, 30), GetRecordFileName(ResultKind::Meas, meas));
    EXPECT_EQ(lines[8].substr(0, 30), "         2      2048         1");
    EXPECT_EQ(lines[10].substr(0, 10), "        12");
    EXPECT_EQ(lines.back(), "    -1");
    // Exactly one pair of "    -1" delimiters, so the file holds one dataset, matching the single
    // channel of this Meas row.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "    -1"), 2);
    // Every line must fit in 80 columns.
    for (const std::string& l : lines)
        EXPECT_LE(l.size(), 80u);
    // The first value: sample 0 of the sine is 0.
    EXPECT_EQ(lines[13].substr(0, 13), "  0.00000E+00");
}

} // namespace
} // namespace quorvel
