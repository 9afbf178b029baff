// quorvel-cli modes: the modes of a building registration written by the
// simulator and read from the simulated meter, and the refusals of what it
// cannot analyse.

#include "../dsp/decr_protocol_fixture.h"
#include "json_fields.h"
#include "run_cli.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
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
using testing::JsonText;

// Squared normalised dot product of the two vectors over their common length. It gives 1 for
// vectors that are proportional, whatever the sign or scale, and 0 for orthogonal ones. An
// all-zero vector makes it 0/0, which is NaN, and NaN fails every comparison.
double Mac(const std::vector<double>& a, const std::vector<double>& b) {
    double ab = 0, aa = 0, bb = 0;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        ab += a[i] * b[i];
        aa += a[i] * a[i];
        bb += b[i] * b[i];
    }
    return ab * ab / (aa * bb);
}

// A project holding decrement results and a registration of one channel,
// for the refusals.
class ModesCommand : public ::testing::Test {
protected:
    // Saves a project that holds only a decrement result, then copies that result's container into
    // the scratch folder so that a bare container can be passed as well. It then adds a
    // registration with one channel and saves that as a second project.
    void SetUp() override {
        project.Add(testing::DecrResultSpec{});
        // Saved before the registration is added, so this file has decrement results but no
        // registration row.
        decrOnly = project.Save();
        scratch = project.base + "cli/";
        fs::create_directories(scratch);
        decrContainer = scratch + "D.zip";
        fs::copy_file(ContainerPathOf(project.store, ResultKind::Decr, 0), decrContainer);

        ResultHeader h;
        h.Day = 4;
        h.Month = 5;
        h.Year = 24;
        h.SampleCount = 40000;
        h.SampleRate = 256;
        // Channel mask 0b0001 marks only the first channel as recorded, so the scale is set for
        // that channel alone.
        h.Quantity = kVelocity;
        h.ChannelMask = 0b0001;
        h.ChannelScale = {0.001f, 0.0f, 0.0f, 0.0f};
        std::vector<std::int16_t> c1(h.SampleCount);
        // A sine of amplitude 1000 counts advancing 0.05 rad per sample, which at 256 Hz is about
        // 0.05·256/(2π) ≈ 2.04 Hz.
        for (std::uint32_t i = 0; i < h.SampleCount; ++i)
            c1[i] = static_cast<std::int16_t>(std::lround(1000 * std::sin(0.05 * i)));
        const std::string wf = project.store.Folder.Path();
        // The header and signal files are written into the store's folder before AddResult runs;
        // the signal file is removed once the result has been added.
        WriteHeaderFile(wf + kHeaderFileName, h);
        WriteSignalWav(wf + "TmpSignal1.wav", 256, c1.data(), h.SampleCount);
        ASSERT_TRUE(AddResult(project.store, ResultKind::Reg, h));
        project.store.Record.RegCount += 1;
        fs::remove(wf + "TmpSignal1.wav");
        oneChannel = project.base + "OneChannel.qrvl";
        ASSERT_TRUE(SaveProject(project.store, oneChannel));
    }

    // Runs the command line with the scratch folder as its working folder.
    CliResult Run(const std::string& args) { return testing::RunCli(args, scratch); }

    testing::DecrProject project;
    std::string decrOnly, oneChannel, decrContainer, scratch;
};

// Every refused call must exit with status 2, print nothing on standard output and print exactly
// one newline-ended line on standard error that starts with the command's prefix. The calls cover
// a missing registration, the wrong kind or row, a bare container, one channel, and malformed or
// out-of-range options.
TEST_F(ModesCommand, WhatCannotBeAnalysedIsOneLineAndStatusTwo) {
    const std::string one = "'" + oneChannel + "'";
    for (const std::string& args : std::vector<std::string>{
             "modes '" + decrOnly + "'",                     // no registration
             "modes '" + decrOnly + "' --kind decr --row 1", // not a registration
             "modes '" + decrContainer + "'",                // nor is its container
             "modes " + one,                                 // one channel
             "modes " + one + " --kind reg --row 2",         // no such row
             "modes",
             "modes " + one + " --count 0",
             "modes " + one + " --range 5:2",
             "modes " + one + " --range 5",
             "modes " + one + " --lines 300",
             "modes " + one + " --frobnicate",
         }) {
        SCOPED_TRACE(args);
        const CliResult r = Run(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(testing::LineCount(r.err), 1) << r.err;
        // rfind with position 0 can only match at the start, so comparing the result with 0 tests
        // for a prefix.
        EXPECT_EQ(r.err.rfind("quorvel-cli modes: ", 0), 0u) << r.err;
        EXPECT_TRUE(r.out.empty()) << r.out;
    }
    // Two of the refusals are also checked for their wording, not only for their form.
    EXPECT_NE(Run("modes '" + decrOnly + "'").err.find("no registration"), std::string::npos);
    EXPECT_NE(Run("modes " + one).err.find("two recorded channels"), std::string::npos);
}

// One simulated building, read from the meter into a project as a user
// would: the modes of its registration through the command line.
class ModesOfAGeneratedBuilding : public ::testing::Test {
protected:
    // Runs once for the whole suite. It makes a private temporary folder, has the simulator
    // generate a meter holding one building registration with a fixed seed, and reads that meter
    // into Building.qrvl through the command line and the simulated USB library. Both steps must
    // exit with 0, or the suite stops.
    static void SetUpTestSuite() {
        std::string pattern = (fs::temp_directory_path() / "quorvel-modes-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in place, so afterwards pattern holds the path of the folder
        // it created.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern + "/";
        const std::string sim = dir + "meter";
        // 30 minutes at 256 Hz.
        const std::string generate = std::string(QUORVEL_METER_SIM_TOOL) + " generate '" + sim +
                                     "' --meas 0 --decr 0 --reg 1 --reg-building "
                                     "--reg-points 460800 --seed 8 > /dev/null";
        ASSERT_EQ(std::system(generate.c_str()), 0);
        project = dir + "Building.qrvl";
        const std::string read = "QUORVEL_SIM_DIR='" + sim + "' '" + QUORVEL_CLI_PATH + "' read '" +
                                 project + "' --usb-library '" + QUORVEL_METER_SIM_LIBRARY +
                                 "' > /dev/null";
        ASSERT_EQ(std::system(read.c_str()), 0);
    }
    // Removes the simulator's data and the project together with the folder.
    static void TearDownTestSuite() { fs::remove_all(dir); }

    CliResult Run(const std::string& args) { return testing::RunCli(args, dir); }

    // Static so that every test of the suite shares the one generated project.
    static inline std::string dir, project;
};

TEST_F(ModesOfAGeneratedBuilding, JsonHoldsTheThreeModesOfTheBuilding) {
    const CliResult r = Run("modes '" + project + "' --kind reg --row 1 --json");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string& j = r.out;
    EXPECT_EQ(JsonText(j, "Kind"), "Modes");
    EXPECT_EQ(JsonText(j, "RecordFileName").substr(0, 2), "R_");
    EXPECT_EQ(JsonNumber(j, "SampleRate"), 256);
    EXPECT_EQ(JsonNumber(j, "Start"), 0);
    EXPECT_EQ(JsonNumber(j, "Length"), 460800);
    EXPECT_EQ(JsonNumber(j, "LineCount"), 12800); // the largest with 20 segments
    EXPECT_EQ(JsonNumber(j, "FftSize"), 32768);
    EXPECT_EQ(JsonNumber(j, "FreqStep"), 256.0 / 32768);
    // 27 follows from half-overlapping segments of FftSize points: (460800 − 32768) / 16384 + 1,
    // which by integer division is 26 + 1.
    EXPECT_EQ(JsonNumber(j, "Segments"), 27);
    EXPECT_EQ(JsonArray(j, "Channels"), (std::vector<double>{1, 2, 3, 4}));

    // The modes the simulator builds into the building: frequency in Hz, damping ratio, shape over
    // the four channels, and dominant axis.
    struct Truth {
        double frequency, damping;
        std::vector<double> shape;
        const char* axis;
    };
    const Truth truth[] = {{1.80, 0.020, {1.00, 0.15, 0.05, 0.45}, "X"},
                           {2.35, 0.025, {-0.12, 1.00, 0.08, 0.40}, "Y"},
                           {5.60, 0.015, {0.10, -0.20, 1.00, 0.30}, "Z"}};
    // Each search starts one past the previous Frequency key, so each pass reads the next mode.
    // Reading the other fields from that position depends on every mode's fields following its own
    // Frequency key.
    std::size_t at = j.find("\"Modes\":");
    for (const Truth& t : truth) {
        SCOPED_TRACE(t.frequency);
        at = j.find("\"Frequency\":", at + 1);
        ASSERT_NE(at, std::string::npos);
        const double f = JsonNumber(j, "Frequency", at);
        const double zeta = JsonNumber(j, "DampingRatio", at);
        const double delta = JsonNumber(j, "Decrement", at);
        EXPECT_NEAR(f, t.frequency, 0.01 * t.frequency);
        EXPECT_NEAR(JsonNumber(j, "Period", at), 1 / f, 1e-8);
        EXPECT_NEAR(zeta, t.damping, 0.3 * t.damping);
        // The damping ratio must match the decrement through ζ = δ/√(4π² + δ²). For example, δ ≈
        // 0.1257 gives ζ ≈ 0.020.
        EXPECT_NEAR(zeta, delta / std::sqrt(4 * M_PI * M_PI + delta * delta), 1e-8);
        // The shape is compared by Mac, so only its direction counts, not its scale or sign.
        EXPECT_GE(Mac(JsonArray(j, "Shape", at), t.shape), 0.99);
        EXPECT_EQ(JsonText(j, "Axis", at), t.axis);
        EXPECT_GT(JsonNumber(j, "SingularValue", at), 0);
        EXPECT_GE(JsonNumber(j, "BellLines", at), 5);
    }
    EXPECT_EQ(j.find("\"Frequency\":", at + 1), std::string::npos); // three modes only

    // The same modes from the project alone (its first registration), as a table.
    const CliResult text = Run("modes '" + project + "'");
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_NE(text.out.find("Frequency, Hz"), std::string::npos) << text.out;
    // For the 1.80 Hz mode, row 1 must show a frequency of 1.7x or 1.8x Hz, then numbers fitting a
    // period of 1/1.8 ≈ 0.556 s, a damping ratio near 0.02 and a decrement near 2π·0.02 ≈ 0.126,
    // and finally the axis X.
    EXPECT_TRUE(std::regex_search(text.out,
                                  std::regex(R"(\n1 +1\.[78]\d+ +0\.5\d+ +0\.0\d+ +0\.1\d+ +X )")))
        << text.out;
    EXPECT_EQ(testing::LineCount(text.out), 5); // title, heading, three modes
}

// The band 2 to 7.5 Hz leaves out the 1.80 Hz mode. 230400 points are 15 minutes at 256 Hz, so
// start and length both cover a quarter hour.
TEST_F(ModesOfAGeneratedBuilding, BandCountAndStretch) {
    // The upper two modes only, from the second quarter hour, 6400 lines.
    const CliResult r = Run("modes '" + project +
                            "' --kind reg --row 1 --range 2:7.5 --count 2 --start 230400 "
                            "--length 230400 --lines 3200 --json");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(JsonNumber(r.out, "Start"), 230400);
    EXPECT_EQ(JsonNumber(r.out, "LineCount"), 3200);
    // With 3200 lines the segment is 8192 points, advancing by 4096: (230400 − 8192) / 4096 + 1 =
    // 54 + 1 = 55.
    EXPECT_EQ(JsonNumber(r.out, "Segments"), (230400 - 8192) / 4096 + 1);
    const std::size_t first = r.out.find("\"Frequency\":");
    const std::size_t second = r.out.find("\"Frequency\":", first + 1);
    ASSERT_NE(second, std::string::npos);
    EXPECT_NEAR(JsonNumber(r.out, "Frequency", first), 2.35, 0.03);
    EXPECT_NEAR(JsonNumber(r.out, "Frequency", second), 5.60, 0.06);
    EXPECT_EQ(r.out.find("\"Frequency\":", second + 1), std::string::npos);

    // 128 Hz is the Nyquist frequency at 256 Hz, and a start of 460800 equals the registration's
    // whole length.
    for (const std::string& args : std::vector<std::string>{
             "--length 400",                 // shorter than the smallest segment (512)
             "--length 10000 --lines 12800", // shorter than its segment
             "--range 127.999:128",          // only the last line, never a local maximum
             "--start 460800",               // nothing left
         }) {
        SCOPED_TRACE(args);
        const CliResult bad = Run("modes '" + project + "' " + args);
        EXPECT_EQ(bad.status, 2);
        EXPECT_EQ(testing::LineCount(bad.err), 1) << bad.err;
    }
}

} // namespace
} // namespace quorvel
