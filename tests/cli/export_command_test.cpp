// quorvel-cli export: a result's physical signal as CSV or float WAV and its
// tab's spectrum lines, from a project row or a container given directly.

#include "../dsp/decr_protocol_fixture.h"
#include "run_cli.h"

#include "dsp/tab_setup.h"
#include "dsp/tab_spectrum.h"
#include "store/zip_archive.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstring>
#include <filesystem>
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
        cells.push_back(cell);
        rows.push_back(cells);
    }
    return rows;
}

double Number(const std::string& s) {
    double v = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    EXPECT_EQ(r.ec, std::errc()) << s;
    return v;
}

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
    void SetUp() override {
        DecrResultSpec s;
        s.mask = 0b0111;
        decr = project.Add(s);
        meas = project.AddMeas();
        path = project.Save();
        scratch = project.base + "cli/";
        fs::create_directories(scratch);
    }
    CliResult Run(const std::string& args) { return testing::RunCli(args, scratch); }

    // Physical values of a channel as the charts load them.
    std::vector<float> Values(const ResultHeader& h, int kind, int channel) {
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
    ASSERT_EQ(rows.size(), 2049u);
    EXPECT_EQ(rows[0],
              (std::vector<std::string>{"Time, s", "Channel 1", "Channel 2", "Channel 3"}));
    const std::vector<float> ch2 = Values(decr, 1, 2);
    for (std::size_t i : {1u, 2u, 100u, 2048u}) {
        ASSERT_EQ(rows[i].size(), 4u);
        EXPECT_NEAR(Number(rows[i][0]), static_cast<double>(i - 1) / 20.48, 1e-9) << i;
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
    EXPECT_EQ(U32(b, 4), b.size() - 8);
    EXPECT_EQ(b.substr(12, 4), "fmt ");
    EXPECT_EQ(U16(b, 20), 3);   // IEEE float
    EXPECT_EQ(U16(b, 22), 1);   // one channel
    EXPECT_EQ(U32(b, 24), 20u); // whole hertz in the header ...
    EXPECT_EQ(U16(b, 34), 32);
    EXPECT_NE(b.find("sample rate 20.48 Hz"), std::string::npos); // ... the exact rate beside
    const auto data = b.find("data");
    ASSERT_NE(data, std::string::npos);
    ASSERT_EQ(U32(b, data + 4), 2048u * 4);
    const std::vector<float> ch3 = Values(decr, 1, 3);
    for (std::size_t i : {0u, 7u, 2047u}) {
        float x;
        std::memcpy(&x, b.data() + data + 8 + 4 * i, 4);
        EXPECT_EQ(x, ch3[i]) << i;
    }

    // A Meas container given directly: 2560 Hz fits the header exactly.
    const std::string container =
        scratch + fs::path(project.ContainerPath(meas, 0)).filename().string();
    fs::copy_file(project.ContainerPath(meas, 0), container);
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
    ASSERT_EQ(rows.size(), 1001u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"Frequency, Hz", "Channel 1"}));

    auto tab = std::make_unique<DecrTabState>();
    SetupDecrTab(*tab, decr);
    const std::vector<float> ch1 = Values(decr, 1, 1);
    std::copy(ch1.begin(), ch1.end(), tab->Signal[0].begin());
    ASSERT_EQ(CalcSpectrDecr(*tab, 1), 0);
    for (std::size_t line : {0u, 149u, 999u}) {
        EXPECT_EQ(static_cast<float>(Number(rows[line + 1][0])),
                  static_cast<float>(line + 1) * 0.01f);
        EXPECT_EQ(static_cast<float>(Number(rows[line + 1][1])), tab->SpectrP[0][line]) << line;
    }
    EXPECT_EQ(Number(rows[150][1]), 1.0); // the 1.5 Hz peak, normalised

    // Meas spectrum in velocity: 800 lines at 1.25 Hz.
    const CliResult m = Run("export '" + path +
                            "' --format csv --kind meas --row 1 --spectrum "
                            "--quantity V -o '" +
                            scratch + "m.csv'");
    ASSERT_EQ(m.status, 0) << m.err;
    const auto mrows = CsvRows(testing::SlurpFile(scratch + "m.csv"));
    ASSERT_EQ(mrows.size(), 801u);
    EXPECT_EQ(mrows[0][1], "Channel 1, mm/s");
    EXPECT_EQ(Number(mrows[80][0]), 100.0);
}

TEST_F(ExportCommand, BadInputIsOneLineExitTwoAndNoOutput) {
    const std::string out = scratch + "out.csv";
    const std::string container = project.ContainerPath(decr);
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
        EXPECT_FALSE(fs::exists(out)) << args;
    }
    EXPECT_FALSE(fs::exists(scratch + "no"));
}

} // namespace
} // namespace quorvel
