// quorvel-cli spectrum and spectrogram: averaged spectra, coherence and
// segment densities of a registration and of a decrement record, from a
// container given directly or a project row, and their refusals.

#include "../dsp/decr_protocol_fixture.h"
#include "json_fields.h"
#include "run_cli.h"

#include "dsp/welch.h"
#include "store/results_archive.h"
#include "store/zip_archive.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <filesystem>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace quorvel {
namespace {

namespace fs = std::filesystem;
using testing::CliResult;
using testing::JsonArray;
using testing::JsonNumber;

// Splits text into lines and each line into cells at commas. A double quote flips a quoted flag
// and is itself dropped, so "Frequency, Hz",x gives the two cells Frequency, Hz and x.
std::vector<std::vector<std::string>> CsvRows(const std::string& text) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> cells;
        std::string cell;
        bool quoted = false;
        for (char c : line) {
            if (c == '"')
                quoted = !quoted;
            else if (c == ',' && !quoted) {
                cells.push_back(cell);
                cell.clear();
            } else
                cell.push_back(c);
        }
        // The last cell has no comma after it, so it is pushed after the loop. An empty line
        // therefore still yields one empty cell.
        cells.push_back(cell);
        rows.push_back(cells);
    }
    return rows;
}

// Parses the text with from_chars. On a parse error it records a non-fatal failure that shows the
// text, then returns 0. Characters after a valid number are not checked.
double Number(const std::string& s) {
    double v = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    EXPECT_EQ(r.ec, std::errc()) << s;
    return v;
}

// A project with one decrement record (channels 1-3) and one velocity
// registration of 200 000 samples at 2560 Hz on channels 1, 2 and 4:
// channel 1 a 100 Hz sine of 10 mm/s with noise, channel 2 channel 1 times
// -2, channel 4 noise.
class SpectrumCommand : public ::testing::Test {
protected:
    // At the 2560 Hz rate set below this is 78.125 s of signal.
    static constexpr std::uint32_t kPoints = 200'000;

    // The decrement record goes in before the registration, and the project is saved before the
    // registration's container path is looked up. The tests rely on both the project file and the
    // container existing.
    void SetUp() override {
        decr = project.Add(testing::DecrResultSpec{});
        AddRegistration();
        path = project.Save();
        reg = ContainerPathOf(project.store, ResultKind::Reg, 0);
        scratch = project.base + "cli/";
        fs::create_directories(scratch);
        // A copy of the container beside the project, as a user would pass it.
        container = scratch + fs::path(reg).filename().string();
        // Tests that name a container directly use this copy in the scratch folder, outside the
        // project's own storage.
        fs::copy_file(reg, container);
    }

    // The time fields give the record name checked later, R_2024_05_04_03_02_01_000200000: year 24
    // becomes 2024, then month 05, day 04, hour 03, minute 02, second 01, followed by the sample
    // count padded to nine digits.
    void AddRegistration() {
        ResultHeader h;
        h.Second = 1;
        h.Minute = 2;
        h.Hour = 3;
        h.Day = 4;
        h.Month = 5;
        h.Year = 24;
        h.SampleCount = kPoints;
        h.SampleRate = 2560;
        h.Quantity = kVelocity;
        // Mask bits 0, 1 and 3 select channels 1, 2 and 4. The absent channel 3 gets scale 0. A
        // scale of 0.001 turns counts into mm/s, so 10000 counts are 10 mm/s and noise of 300
        // counts is 0.3 mm/s.
        h.ChannelMask = 0b1011;
        h.ChannelScale = {0.001f, 0.001f, 0.0f, 0.001f};
        // The fixed seed makes every expected density identical from run to run.
        std::mt19937 rng(3);
        std::normal_distribution<double> noise(0.0, 300.0);
        std::vector<std::int16_t> c1(kPoints), c2(kPoints), c4(kPoints);
        for (std::uint32_t i = 0; i < kPoints; ++i) {
            // 100 Hz at 2560 Hz is 25.6 samples per period, and the peak lands exactly on a line
            // whenever the line step divides 100.
            const double s = 10000.0 * std::sin(2 * M_PI * 100.0 * i / 2560.0) + noise(rng);
            c1[i] = static_cast<std::int16_t>(std::lround(s));
            // The product is formed in int. With an amplitude of 10000 plus a few hundred counts
            // of noise, twice the value stays well inside the int16 limit of 32767, so the cast
            // does not wrap.
            c2[i] = static_cast<std::int16_t>(-2 * c1[i]);
            // Channel 4 takes draws from the same generator, interleaved with channel 1's. It
            // holds only noise, unrelated to channels 1 and 2.
            c4[i] = static_cast<std::int16_t>(std::lround(noise(rng)));
        }
        // The header and the three signal files must exist in the store's working folder before
        // AddResult. The temporary WAVs are deleted once it succeeds.
        const std::string wf = project.store.Folder.Path();
        WriteHeaderFile(wf + kHeaderFileName, h);
        WriteSignalWav(wf + "TmpSignal1.wav", 2560, c1.data(), kPoints);
        WriteSignalWav(wf + "TmpSignal2.wav", 2560, c2.data(), kPoints);
        WriteSignalWav(wf + "TmpSignal4.wav", 2560, c4.data(), kPoints);
        ASSERT_TRUE(AddResult(project.store, ResultKind::Reg, h));
        // The record's registration count is raised here so the saved project lists the new row.
        project.store.Record.RegCount += 1;
        for (int k : {1, 2, 4})
            fs::remove(wf + "TmpSignal" + std::to_string(k) + ".wav");
        // The header is kept so Values can convert samples with the same scales and sample count.
        regHeader = h;
    }

    // Physical values of channel k of the registration, as the charts load them.
    std::vector<float> Values(int k) {
        // Every call unpacks the whole container again into unpacked/. The channel number and
        // header passed to LoadSignalValues pick the scale applied to the counts.
        const std::string folder = project.base + "unpacked/";
        fs::create_directories(folder);
        EXPECT_EQ(ExtractAllFromZip(reg, folder), 0);
        std::vector<float> v;
        EXPECT_EQ(
            LoadSignalValues(folder + "TmpSignal" + std::to_string(k) + ".wav", regHeader, k, v),
            kWavToFloatDone);
        return v;
    }

    // Every run writes its captured streams to the same two files in scratch, replacing the
    // previous run's output.
    CliResult Run(const std::string& args) { return testing::RunCli(args, scratch); }

    testing::DecrProject project;
    ResultHeader decr, regHeader;
    std::string path, reg, container, scratch;
};

TEST_F(SpectrumCommand, JsonOfARegistrationHoldsTheAveragedDensities) {
    // With no --length, the window runs from --start to the end: 200000 - 1000 = 199000 samples.
    const CliResult r = Run("spectrum '" + container + "' --json --lines 800 --start 1000");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string& j = r.out;
    EXPECT_NE(j.find("\"Kind\": \"AveragedSpectrum\""), std::string::npos) << j.substr(0, 400);
    EXPECT_NE(j.find("\"RecordFileName\": \"R_2024_05_04_03_02_01_000200000\""), std::string::npos);
    EXPECT_NE(j.find("\"Unit\": \"(mm/s)^2/Hz\""), std::string::npos);
    EXPECT_EQ(j.find("\"Coherence\""), std::string::npos);
    EXPECT_EQ(JsonNumber(j, "SampleRate"), 2560.0);
    EXPECT_EQ(JsonNumber(j, "Start"), 1000.0);
    EXPECT_EQ(JsonNumber(j, "Length"), kPoints - 1000.0);
    EXPECT_EQ(JsonNumber(j, "LineCount"), 800.0);
    EXPECT_EQ(JsonNumber(j, "FftSize"), 2048.0);
    EXPECT_EQ(JsonNumber(j, "FreqStep"), 1.25);
    EXPECT_EQ(JsonNumber(j, "Segments"), 193.0); // (199000 - 2048) / 1024 + 1

    // The densities are those of the engine on the values the charts load.
    const WelchPlan p = MakeWelchPlan(1000, kPoints - 1000, 800, 2560.0, kPoints).Plan;
    const auto c1 = Values(1), c2 = Values(2), c4 = Values(4);
    // The channel order 1, 2, 4 matches the order of the JSON channel entries, so psd[c] pairs
    // with the c-th "Channel" found below.
    std::vector<std::span<const float>> ch{c1, c2, c4};
    std::vector<WelchDensity> psd;
    ASSERT_EQ(AveragedPsd(p, ch, psd), WelchStatus::Ok);
    std::size_t at = 0;
    for (int c = 0; c < 3; ++c) {
        // Each search starts one past the previous match, so the c-th search finds the c-th
        // channel entry. JsonNumber and JsonArray then read from that offset.
        at = j.find("\"Channel\": ", at + 1);
        ASSERT_NE(at, std::string::npos);
        const int numbers[] = {1, 2, 4};
        EXPECT_EQ(JsonNumber(j, "Channel", at), numbers[c]);
        const auto values = JsonArray(j, "Psd", at);
        ASSERT_EQ(values.size(), 801u);
        // The tolerance is relative, 1e-8 of the engine's value. The tiny absolute term keeps a
        // zero density from needing an exact match.
        for (int k = 0; k < 801; ++k)
            ASSERT_NEAR(values[k], psd[c][k], 1e-8 * std::abs(psd[c][k]) + 1e-300) << k;
        EXPECT_NEAR(JsonNumber(j, "Rms", at), BandRms(p, psd[c]), 1e-8 * BandRms(p, psd[c]));
    }
    // Channel 1: 10 mm/s at 100 Hz plus noise of 0.3 mm/s.
    const auto first = j.find("\"Channel\": 1");
    EXPECT_EQ(JsonNumber(j, "PeakFreq", first), 100.0);
    // A sine of amplitude 10 has a mean square of 50, and noise of 0.3 adds a variance of 0.09.
    // sqrt(50.09) is about 7.077 mm/s.
    EXPECT_NEAR(JsonNumber(j, "Rms", first), std::sqrt(50.0 + 0.09), 0.01);
}

TEST_F(SpectrumCommand, CsvOfAProjectRowWithCoherence) {
    const std::string out = scratch + "s.csv";
    const CliResult r = Run("spectrum '" + path +
                            "' --kind reg --row 1 --coherence 1:2 "
                            "--format csv -o '" +
                            out + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    // The file is written by -o while standard output stays empty. The rows are one header row
    // plus 12801 lines.
    const auto rows = CsvRows(testing::SlurpFile(out));
    // Default: the largest line count with at least 8 segments (12800: 11).
    ASSERT_EQ(rows.size(), 12802u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"Frequency, Hz", "Channel 1, (mm/s)^2/Hz",
                                                 "Channel 2, (mm/s)^2/Hz", "Channel 4, (mm/s)^2/Hz",
                                                 "Coherence 1-2"}));
    EXPECT_EQ(Number(rows[1][0]), 0.0);
    EXPECT_EQ(Number(rows[12801][0]), 1000.0);
    EXPECT_EQ(Number(rows[1281][0]), 100.0);
    // Channel 2 is channel 1 times -2 (to the rounding of the 16-bit samples).
    for (int k : {100, 1281, 5000}) {
        // A gain of -2 scales a power density by 4, and the sign drops out. Column 4 is the
        // coherence of channels 1 and 2, which is near 1 because one channel is a fixed multiple
        // of the other.
        EXPECT_NEAR(Number(rows[k][2]), 4 * Number(rows[k][1]), 1e-3 * Number(rows[k][2])) << k;
        EXPECT_NEAR(Number(rows[k][4]), 1.0, 1e-4) << k;
    }

    // Coherence with the independent channel 4 is small.
    const CliResult r4 = Run("spectrum '" + path + "' --kind reg --row 1 --coherence 1:4 --json");
    ASSERT_EQ(r4.status, 0) << r4.err;
    // The search starts at the "Coherence" object, so the "Values" and "Channels" read are its own
    // rather than a channel's.
    const auto coherence = JsonArray(r4.out, "Values", r4.out.find("\"Coherence\""));
    ASSERT_EQ(coherence.size(), 12801u);
    double mean = 0;
    for (double v : coherence)
        mean += v / coherence.size();
    // With only 11 averaged segments, the coherence estimate of unrelated signals sits above zero,
    // at about 1/11. The test therefore checks a bound rather than zero.
    EXPECT_LT(mean, 0.2);
    EXPECT_EQ(JsonArray(r4.out, "Channels", r4.out.find("\"Coherence\"")),
              (std::vector<double>{1, 4}));
}

TEST_F(SpectrumCommand, DecrementRecordGivesItsOwnSpectrumAtItsRealRate) {
    const CliResult r = Run("spectrum '" + path + "' --kind decr --row 1 --json");
    ASSERT_EQ(r.status, 0) << r.err;
    // The decrement record's rate is 20.48 Hz. 200 lines use a 512-point transform with a step of
    // 256: (2048 - 512) / 256 + 1 = 7 segments, and 20.48 / 512 = 0.04 Hz per line.
    EXPECT_EQ(JsonNumber(r.out, "SampleRate"), 20.48);
    EXPECT_EQ(JsonNumber(r.out, "LineCount"), 200.0); // 2048 samples: 7 segments even at 200
    EXPECT_EQ(JsonNumber(r.out, "Segments"), 7.0);
    EXPECT_NE(r.out.find("\"Unit\": \"1/Hz\""), std::string::npos);
    // Channel 1 is a 1.5 Hz damped sine; lines of 0.04 Hz.
    EXPECT_NEAR(JsonNumber(r.out, "PeakFreq"), 1.5, 0.04);

    // Without --json the summary is text, one line per channel. Channel 3 appears because the
    // decrement record has channels 1 to 3.
    const CliResult text = Run("spectrum '" + path + "' --kind decr --row 1");
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_NE(text.out.find("Channel 3: peak"), std::string::npos) << text.out;
}

TEST_F(SpectrumCommand, SpectrogramCsvHasOneLinePerSegment) {
    const std::string out = scratch + "g.csv";
    const CliResult r = Run("spectrogram '" + container +
                            "' --channel 4 --lines 400 "
                            "--start 100 --length 20000 -o '" +
                            out + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto rows = CsvRows(testing::SlurpFile(out));
    const WelchPlan p = MakeWelchPlan(100, 20000, 400, 2560.0, kPoints).Plan;
    ASSERT_EQ(p.Segments, 38u);
    ASSERT_EQ(rows.size(), 39u);
    ASSERT_EQ(rows[0].size(), 402u);
    EXPECT_EQ(rows[0][0], "Time, s");
    EXPECT_EQ(Number(rows[0][1]), 0.0);
    EXPECT_EQ(Number(rows[0][401]), 1000.0);
    const auto c4 = Values(4);
    std::vector<float> densities(p.Segments * p.Lines());
    // The whole channel is passed, and the plan's start of 100 places the segments. The range
    // asked for is segments 0 to 37, laid out segment by segment, each Lines() long.
    ASSERT_EQ(SegmentDensities(p, c4, 0, p.Segments, densities), WelchStatus::Ok);
    for (std::size_t s : {0u, 17u, 37u}) {
        ASSERT_EQ(rows[s + 1].size(), 402u);
        // Each row's time is the middle of its segment. For s = 17: (100 + 17 × 512 + 512) / 2560
        // = 9316 / 2560 = 3.6390625 s.
        EXPECT_NEAR(Number(rows[s + 1][0]), (100 + s * 512 + 512) / 2560.0, 1e-9);
        // Exact equality after narrowing to float requires the CSV text to round-trip to the same
        // float density.
        for (int k : {0, 1, 200, 400})
            EXPECT_EQ(static_cast<float>(Number(rows[s + 1][k + 1])), densities[s * p.Lines() + k]);
    }
}

TEST_F(SpectrumCommand, SpectrogramPngIsALargePicture) {
    const std::string out = scratch + "g.png";
    const CliResult r =
        Run("spectrogram '" + path + "' --kind reg --row 1 --channel 1 -o '" + out + "'");
    // Status 2 with this message comes from a build without the report engine, which cannot draw
    // pictures, so the test is skipped rather than failed.
    if (r.status == 2 && r.err.find("draws no pictures") != std::string::npos)
        GTEST_SKIP() << "built without the report engine";
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string png = testing::SlurpFile(out);
    ASSERT_GT(png.size(), 24u);
    // Bytes 1 to 3 of the PNG signature spell PNG. The IHDR chunk follows the 8-byte signature
    // plus the 4-byte length and 4-byte type, so width and height are big-endian at offsets 16 and
    // 20.
    EXPECT_EQ(png.substr(1, 3), "PNG");
    const auto be32 = [&](std::size_t at) {
        return (static_cast<unsigned char>(png[at]) << 24) |
               (static_cast<unsigned char>(png[at + 1]) << 16) |
               (static_cast<unsigned char>(png[at + 2]) << 8) |
               static_cast<unsigned char>(png[at + 3]);
    };
    EXPECT_GE(be32(16), 1200u); // width
    EXPECT_GE(be32(20), 600u);  // height
    // No temporary file with the .part suffix is left beside the finished picture.
    EXPECT_FALSE(fs::exists(out + ".part"));
}

TEST_F(SpectrumCommand, BadInputIsOneLineExitTwoAndNothingWritten) {
    const std::string out = scratch + "bad.out";
    const std::string c = "'" + container + "'", pr = "'" + path + "'";
    // Some cases are too short for the transform, as with 2047 samples against 2048 points or 100
    // samples for a picture. Others name channel 3, absent from the registration, or channel 4,
    // absent from the decrement record. The rest end past the last sample (100 + 199901 = 200001),
    // ask for a missing row, kind or output, or combine conflicting formats.
    const std::string cases[] = {
        "spectrum " + c + " --length 2047 --lines 800 -o '" + out + "'",
        "spectrum " + c + " --lines 500 -o '" + out + "'",
        "spectrum " + c + " --coherence 1:3 -o '" + out + "'",
        "spectrum " + c + " --coherence 2:2 -o '" + out + "'",
        "spectrum " + c + " --start 200000 -o '" + out + "'",
        "spectrum " + c + " --start 100 --length 199901 -o '" + out + "'",
        "spectrum " + pr + " --kind reg --row 2 -o '" + out + "'",
        "spectrum " + pr + " --kind reg -o '" + out + "'",
        "spectrum " + pr + " -o '" + out + "'",
        "spectrum '" + scratch + "none.zip' -o '" + out + "'",
        "spectrum " + c + " --json --format csv -o '" + out + "'",
        "spectrogram " + c + " --channel 3 -o '" + out + ".csv'",
        "spectrogram " + c + " -o '" + out + ".csv'",
        "spectrogram " + c + " --channel 1",
        "spectrogram " + c + " --channel 1 -o '" + out + ".txt'",
        "spectrogram " + c + " --channel 1 --length 100 -o '" + out + ".png'",
        "spectrogram " + pr + " --kind decr --row 1 --channel 4 -o '" + out + ".csv'",
    };
    for (const std::string& args : cases) {
        const CliResult r = Run(args);
        EXPECT_EQ(r.status, 2) << args << "\n" << r.err;
        EXPECT_EQ(testing::LineCount(r.err), 1) << args << "\n" << r.err;
        EXPECT_EQ(r.out, "") << args;
        // The check covers every file a run could leave, temporary .part files included.
        for (const char* ext : {"", ".csv", ".png", ".txt", ".csv.part", ".png.part"})
            EXPECT_FALSE(fs::exists(out + ext)) << args;
    }
}

} // namespace
} // namespace quorvel
