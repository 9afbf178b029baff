#pragma once
// Shared fixture of the project and archive tests: a private temporary base
// folder with its own working folder, scripted prompt answers and a recorded
// status line.

#include "core/messages.h"
#include "core/status_sink.h"
#include "core/user_prompt.h"
#include "store/file_ops.h"
#include "store/project.h"
#include "store/result_header.h"
#include "store/results_archive.h"
#include "store/signal_file.h"
#include "store/zip_archive.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace quorvel::testing {

namespace fs = std::filesystem;

class ScriptedPrompt : public UserPrompt {
public:
    PromptAnswer Ask(const PromptRequest& request) override {
        asked.push_back(request);
        if (answers.empty()) return request.defaultAnswer;
        const PromptAnswer a = answers.front();
        answers.pop_front();
        return a;
    }
    std::deque<PromptAnswer> answers;
    std::vector<PromptRequest> asked;
};

class RecordingStatus : public StatusSink {
public:
    void PrintStatusBarGeneral(const std::string& text) override { lines.push_back(text); }
    std::vector<std::string> lines;
};

// A folder under the system's temporary folder, removed with everything in it.
class TempBase {
public:
    TempBase() {
        std::string pattern = (fs::temp_directory_path() / "quorvel-test-XXXXXX").string();
        const char* made = ::mkdtemp(pattern.data());
        EXPECT_NE(made, nullptr);
        path = WithSlash(pattern);
    }
    ~TempBase() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    TempBase(const TempBase&) = delete;
    TempBase& operator=(const TempBase&) = delete;
    std::string path; // ends in "/"
};

inline ResultHeader MakeHeader(ResultKind kind, int number, int day, int hour = 10, int minute = 0,
                               int second = 0) {
    ResultHeader h;
    h.Number = static_cast<std::uint16_t>(kind == ResultKind::Reg ? 0 : number);
    h.Second = static_cast<std::uint8_t>(second);
    h.Minute = static_cast<std::uint8_t>(minute);
    h.Hour = static_cast<std::uint8_t>(hour);
    h.Day = static_cast<std::uint8_t>(day);
    h.Month = 5;
    h.Year = 23;
    h.SampleCount = kind == ResultKind::Decr ? 2048 : 64;
    h.SampleRate = 2560;
    h.LineCount = kind == ResultKind::Meas ? 800 : (kind == ResultKind::Decr ? 1000 : 0);
    h.Quantity = kind == ResultKind::Decr ? 2 : 1;
    h.ChannelMask = 1;
    h.ChannelScale[0] = 0.5f;
    return h;
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Files a reading leaves in the working folder for one result.
inline void StageResultFiles(const std::string& folder, const ResultHeader& h) {
    ASSERT_TRUE(WriteHeaderFile(folder + kHeaderFileName, h));
    std::vector<std::int16_t> samples(h.SampleCount > 64 ? 64 : h.SampleCount, 7);
    ASSERT_TRUE(WriteSignalWav(folder + "TmpSignal1.wav", 2560, samples.data(),
                               static_cast<std::uint32_t>(samples.size())));
}

// A result container as any writer of the format would make it.
inline void WriteContainer(const std::string& folder, ResultKind kind, const ResultHeader& h,
                           const std::string& scratch) {
    fs::create_directories(scratch);
    StageResultFiles(scratch, h);
    ASSERT_TRUE(WriteZip(folder + GetRecordFileName(kind, h) + ".zip",
                         {{scratch + kHeaderFileName, kHeaderFileName, ZipMethod::Deflate},
                          {scratch + "TmpSignal1.wav", "TmpSignal1.wav", ZipMethod::Deflate}}));
}

class ProjectFixture : public ::testing::Test {
protected:
    void SetUp() override {
        SetLanguageFlag(Lang::English);
        previousPrompt = SetPrompt(&prompt);
        previousStatus = SetStatus(&status);
        ASSERT_TRUE(CreateTempDir(store.Folder, base.path));
        store.LastProjectDir = base.path + "projects/";
        fs::create_directories(store.LastProjectDir);
    }
    void TearDown() override {
        RemoveWorkingFolder(store.Folder);
        SetPrompt(previousPrompt);
        SetStatus(previousStatus);
    }

    const std::string& wf() const { return store.Folder.Path(); }

    // Adds a result the way a reading does, with the count the caller keeps.
    void AddAndCount(ResultKind kind, const ResultHeader& h) {
        StageResultFiles(wf(), h);
        ASSERT_TRUE(AddResult(store, kind, h));
        store.Record.SetCount(kind, store.Record.Count(kind) + 1);
        SetModified(store);
    }

    std::vector<std::string> RowNames(ResultKind kind) const {
        std::vector<std::string> names;
        for (int i = 0; i < static_cast<int>(store.Record.Count(kind)); ++i) {
            names.push_back(GetCommentName(store, kind, i));
        }
        return names;
    }

    // Entry names of a zip, sorted.
    static std::vector<std::string> SortedEntries(const std::string& zip) {
        auto entries = ListZipEntries(zip);
        EXPECT_TRUE(entries.has_value()) << zip;
        std::vector<std::string> names = entries.value_or(std::vector<std::string>{});
        std::sort(names.begin(), names.end());
        return names;
    }

    TempBase base;
    ScriptedPrompt prompt;
    RecordingStatus status;
    ProjectStore store;
    UserPrompt* previousPrompt = nullptr;
    StatusSink* previousStatus = nullptr;
};

} // namespace quorvel::testing
