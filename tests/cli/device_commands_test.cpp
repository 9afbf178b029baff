// quorvel-cli read and clock, run as a program against the simulated meter.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

struct CliRun {
    int status = -1;
    std::string out;
    std::string err;
};

class CliDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the trailing XXXXXX of the buffer in place, so after the call pattern
        // holds the path of the directory it created; data() gives the writable buffer this needs.
        std::string pattern = (fs::temp_directory_path() / "quorvel-cli-device-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        // The trailing slash lets every later path be built by plain concatenation, as dir +
        // "out.txt".
        dir = pattern + "/";
        sim = dir + "meter";
        // The 3, 2 and 1 passed here are the Checked counts the read tests expect for Meas, Decr
        // and Reg, and the fixed seed makes each run build the same meter.
        const std::string generate = std::string(QUORVEL_METER_SIM_TOOL) + " generate " + sim +
                                     " --meas 3 --decr 2 --reg 1 --reg-points 2000 --seed 5" +
                                     " > /dev/null";
        ASSERT_EQ(std::system(generate.c_str()), 0);
    }
    // remove_all takes the whole temporary tree, so simulator state, project files and captured
    // output go with it.
    void TearDown() override { fs::remove_all(dir); }

    // QUORVEL_SIM_DIR points the simulator at this test's meter. When meter is false the USB
    // library option is left off, for commands such as info that only read a project file. Both
    // output files are overwritten on each call.
    CliRun Cli(const std::string& args, bool meter = true) {
        const std::string out = dir + "out.txt", err = dir + "err.txt";
        const std::string command =
            "QUORVEL_SIM_DIR='" + sim + "' " + QUORVEL_CLI_PATH + " " + args +
            (meter ? std::string(" --usb-library ") + QUORVEL_METER_SIM_LIBRARY : std::string()) +
            " >" + out + " 2>" + err;
        CliRun r;
        const int raw = std::system(command.c_str());
        // std::system returns a wait status, not an exit code; a run killed by a signal is
        // reported as -1, which no real exit code can equal.
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        r.out = Slurp(out);
        r.err = Slurp(err);
        return r;
    }
    // A missing file gives an empty string, because the failed stream yields no characters.
    static std::string Slurp(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // Replaces the simulator's faults.ini; Faults("") leaves it empty, after which the tests
    // expect a normal read.
    void Faults(const std::string& text) { std::ofstream(sim + "/faults.ini") << text; }

    std::string dir, sim;
};

} // namespace

// The first read adds every record and creates the file; the second reads the same records and
// reports each as Matched, with nothing added.
TEST_F(CliDeviceTest, ReadCreatesTheProjectAndASecondReadAddsNothing) {
    const std::string project = dir + "site.qrvl";
    CliRun first = Cli("read " + project + " --json");
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(first.out, "{\"Meas\": {\"Checked\": 3, \"Added\": 3, \"Matched\": 0}, "
                         "\"Decr\": {\"Checked\": 2, \"Added\": 2, \"Matched\": 0}, "
                         "\"Reg\": {\"Checked\": 1, \"Added\": 1, \"Matched\": 0}}\n");
    EXPECT_NE(first.err.find("The reading is completed. Added entries: 3-2-1"), std::string::npos);
    ASSERT_TRUE(fs::exists(project));

    CliRun info = Cli("info " + project + " --json", false);
    EXPECT_EQ(info.status, 0) << info.err;
    // This only checks that a 3 appears somewhere in the info output.
    EXPECT_NE(info.out.find("3"), std::string::npos);

    CliRun second = Cli("read " + project + " --json");
    EXPECT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(second.out, "{\"Meas\": {\"Checked\": 3, \"Added\": 0, \"Matched\": 3}, "
                          "\"Decr\": {\"Checked\": 2, \"Added\": 0, \"Matched\": 2}, "
                          "\"Reg\": {\"Checked\": 1, \"Added\": 0, \"Matched\": 1}}\n");
    EXPECT_NE(second.err.find("The device does not contain any new data to read"),
              std::string::npos);
}

TEST_F(CliDeviceTest, ReadFailuresExitNonZeroWithTheirText) {
    const std::string project = dir + "p.qrvl";
    // Each Faults call overwrites the previous settings, so only one fault is active per run.
    Faults("[faults]\nflash_changed = 255\n");
    CliRun busy = Cli("read " + project);
    EXPECT_NE(busy.status, 0);
    EXPECT_NE(busy.err.find("The device is switched to measurement mode. Reading is not possible"),
              std::string::npos);

    // The meter goes away during the vibration records: what was read is kept.
    Faults("[faults]\nunplug_after_transfers = 40\n");
    CliRun cut = Cli("read " + project + " --json");
    EXPECT_NE(cut.status, 0);
    EXPECT_NE(cut.err.find("USB communication error (DataRd)"), std::string::npos) << cut.err;
    // The partial counts are still printed on stdout even though the command fails.
    EXPECT_NE(cut.out.find("\"Added\": 1"), std::string::npos) << cut.out;
    Faults("");
    // The Meas record kept by the cut read is reported as Matched, and only the other two are
    // added.
    CliRun rest = Cli("read " + project + " --json");
    EXPECT_EQ(rest.status, 0) << rest.err;
    EXPECT_NE(rest.out.find("\"Meas\": {\"Checked\": 3, \"Added\": 2, \"Matched\": 1}"),
              std::string::npos)
        << rest.out;

    // The mere presence of this empty file makes the simulator act as disconnected: exit 3, and no
    // project file may be created.
    std::ofstream(sim + "/unplugged");
    CliRun none = Cli("read " + dir + "never.qrvl");
    EXPECT_EQ(none.status, 3);
    EXPECT_NE(none.err.find("Check Connection"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir + "never.qrvl"));
}

TEST_F(CliDeviceTest, ReadRefusesADamagedProjectFile) {
    const std::string project = dir + "broken.qrvl";
    std::ofstream(project) << "this is not a project file at all";
    CliRun r = Cli("read " + project);
    // The project must be left byte for byte as it was, and the error must name the file.
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("broken.qrvl"), std::string::npos);
    EXPECT_EQ(Slurp(project), "this is not a project file at all");
}

TEST_F(CliDeviceTest, ClockOutcomes) {
    CliRun ok = Cli("clock");
    EXPECT_EQ(ok.status, 0);
    EXPECT_EQ(ok.out, "Time synchronized\n");
    Faults("[faults]\nclock_reply = 2\n");
    EXPECT_EQ(Cli("clock").out, "Time synchronization is not required\n");
    Faults("[faults]\nclock_no_reply = 1\n");
    // With no reply the command exits 3, yet --json still writes an answer on stdout.
    CliRun silent = Cli("clock --json");
    EXPECT_EQ(silent.status, 3);
    EXPECT_NE(silent.out.find("not supported"), std::string::npos);
}
