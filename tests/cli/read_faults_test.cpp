// A reading that does not end well, run through quorvel-cli against the
// simulated meter: the process is killed at several moments of a reading,
// and the disk under the working folder fills while reading. Nothing saved
// before is lost, nothing read is counted twice, and the user is told.

#include "store/project.h"
#include "store/results_archive.h"
#include "store/working_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace quorvel {
namespace {

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

struct Child {
    pid_t pid = -1;
    int status = 0;
};

class ReadFaultsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "quorvel-read-faults-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern + "/";
        fs::create_directories(dir + "tmp");
    }
    void TearDown() override { fs::remove_all(dir); }

    void Generate(const std::string& meter, const std::string& options) {
        const std::string command = std::string(QUORVEL_METER_SIM_TOOL) + " generate " + meter +
                                    " " + options + " > /dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }

    // Starts "quorvel-cli read project --json" on the meter's folder; with a
    // file-size limit every file the program writes stops growing there.
    Child StartRead(const std::string& meter, const std::string& project,
                    rlim_t fileSizeLimit = RLIM_INFINITY) {
        Child c;
        c.pid = ::fork();
        if (c.pid == 0) {
            ::setenv("QUORVEL_SIM_DIR", meter.c_str(), 1);
            ::setenv("TMPDIR", (dir + "tmp").c_str(), 1);
            if (fileSizeLimit != RLIM_INFINITY) {
                std::signal(SIGXFSZ, SIG_IGN); // a write past the limit fails instead
                rlimit limit{fileSizeLimit, fileSizeLimit};
                ::setrlimit(RLIMIT_FSIZE, &limit);
            }
            const std::string out = dir + "out.txt", err = dir + "err.txt";
            if (!std::freopen(out.c_str(), "w", stdout) || !std::freopen(err.c_str(), "w", stderr))
                ::_exit(120);
            ::execl(QUORVEL_CLI_PATH, QUORVEL_CLI_PATH, "read", project.c_str(), "--json",
                    "--usb-library", QUORVEL_METER_SIM_LIBRARY, static_cast<char*>(nullptr));
            ::_exit(121);
        }
        return c;
    }
    static void Wait(Child& c) { ::waitpid(c.pid, &c.status, 0); }
    static int ExitCode(const Child& c) { return WIFEXITED(c.status) ? WEXITSTATUS(c.status) : -1; }

    // Record file names of every row of a project file, by kind.
    std::vector<std::vector<std::string>> Rows(const std::string& project) {
        ProjectStore store;
        EXPECT_TRUE(CreateTempDir(store.Folder, dir + "tmp"));
        std::vector<std::vector<std::string>> rows(kResultKindCount);
        if (OpenProject(store, project)) {
            for (ResultKind kind : kResultKinds)
                rows[KindIndex(kind)] = ListedRecordNames(store, kind);
        }
        RemoveWorkingFolder(store.Folder);
        return rows;
    }

    std::string dir;
};

TEST_F(ReadFaultsTest, KilledDuringAReadingLeavesTheSavedProjectAndTheNextReadingAddsAll) {
    // The project as saved before: one result of another meter.
    const std::string project = dir + "site.qrvl";
    Generate(dir + "first", "--meas 1 --decr 0 --reg 0 --seed 11");
    Child first = StartRead(dir + "first", project);
    Wait(first);
    ASSERT_EQ(ExitCode(first), 0) << Slurp(dir + "err.txt");
    const std::string before = Slurp(project);
    ASSERT_FALSE(before.empty());

    // The meter, at about the real link's speed.
    const std::string meter = dir + "meter";
    Generate(meter, "--meas 3 --decr 2 --reg 1 --reg-points 150000 --seed 5");
    std::ofstream(meter + "/faults.ini") << "[faults]\nbytes_per_second = 325000\n";

    for (int ms : {50, 400, 1000, 2500, 4000}) {
        SCOPED_TRACE("killed after " + std::to_string(ms) + " ms");
        Child c = StartRead(meter, project);
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        ::kill(c.pid, SIGKILL);
        Wait(c);
        ASSERT_TRUE(WIFSIGNALED(c.status)) << "the reading ended before it was killed";
        EXPECT_EQ(Slurp(project), before);
    }

    std::ofstream(meter + "/faults.ini") << "";
    Child rest = StartRead(meter, project);
    Wait(rest);
    ASSERT_EQ(ExitCode(rest), 0) << Slurp(dir + "err.txt");
    EXPECT_EQ(Slurp(dir + "out.txt"), "{\"Meas\": {\"Checked\": 3, \"Added\": 3, \"Matched\": 0}, "
                                      "\"Decr\": {\"Checked\": 2, \"Added\": 2, \"Matched\": 0}, "
                                      "\"Reg\": {\"Checked\": 1, \"Added\": 1, \"Matched\": 0}}\n");
    const auto rows = Rows(project);
    EXPECT_EQ(rows[0].size(), 4u);
    EXPECT_EQ(rows[1].size(), 2u);
    EXPECT_EQ(rows[2].size(), 1u);
    for (const auto& names : rows)
        EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());

    Child again = StartRead(meter, project);
    Wait(again);
    EXPECT_EQ(ExitCode(again), 0);
    EXPECT_NE(
        Slurp(dir + "out.txt").find("\"Reg\": {\"Checked\": 1, \"Added\": 0, \"Matched\": 1}"),
        std::string::npos);
}

TEST_F(ReadFaultsTest, WorkingFolderDiskFillsWhileReading) {
    // The vibration and decrement records fit; the registration's stream of
    // 2.4 MB does not.
    const std::string meter = dir + "meter";
    Generate(meter, "--meas 2 --decr 1 --reg 1 --reg-points 200000 --seed 9");
    const std::string project = dir + "site.qrvl";
    Child c = StartRead(meter, project, 1024 * 1024);
    Wait(c);
    const std::string err = Slurp(dir + "err.txt");
    EXPECT_NE(ExitCode(c), 0) << err;
    EXPECT_FALSE(WIFSIGNALED(c.status));
    // The error says what happened, not only that the link failed.
    EXPECT_NE(err.find("TmpRegSignal.bin"), std::string::npos) << err;
    // The results read before stay in the project.
    const auto rows = Rows(project);
    EXPECT_EQ(rows[0].size(), 2u);
    EXPECT_EQ(rows[1].size(), 1u);
    EXPECT_EQ(rows[2].size(), 0u);
}

} // namespace
} // namespace quorvel
