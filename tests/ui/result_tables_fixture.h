#pragma once
// Shared fixture of the result table and comment box tests: a project in a
// private temporary folder, results added the way a reading adds them (with
// real signal files), scripted questions and a recorded status line.

#include "core/events.h"
#include "core/messages.h"
#include "core/status_sink.h"
#include "core/user_prompt.h"
#include "store/file_ops.h"
#include "store/project.h"
#include "store/result_header.h"
#include "store/results_archive.h"
#include "store/signal_file.h"
#include "store/working_folder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace quorvel::testing {

namespace fs = std::filesystem;

class RecordingPrompt : public UserPrompt {
public:
    PromptAnswer Ask(const PromptRequest& request) override {
        asked.push_back(request.text);
        return request.defaultAnswer;
    }
    std::vector<std::string> asked;
};

class RecordingStatus : public StatusSink {
public:
    void PrintStatusBarGeneral(const std::string& text) override { lines.push_back(text); }
    std::vector<std::string> lines;
};

// Object name bytes, zero padded to 16.
inline std::array<std::uint8_t, kObjectNameBytes> NameBytes(const std::string& bytes) {
    std::array<std::uint8_t, kObjectNameBytes> out{};
    for (std::size_t i = 0; i < bytes.size() && i < out.size(); ++i)
        out[i] = static_cast<std::uint8_t>(bytes[i]);
    return out;
}

// A header as the meter writes it, with every channel scale 0.01.
inline ResultHeader MakeResultHeader(ResultKind kind, int number, int day, std::uint8_t mask = 1) {
    ResultHeader h;
    h.Number = static_cast<std::uint16_t>(number);
    h.Second = 9;
    h.Minute = 3;
    h.Hour = 14;
    h.Day = static_cast<std::uint8_t>(day);
    h.Month = 5;
    h.Year = 23;
    h.ChannelMask = mask;
    h.ChannelScale = {0.01f, 0.01f, 0.01f, 0.01f};
    h.ObjectName[0] = NameBytes("\xCC\xEE\xF1\xF2"); // "Мост" in Windows-1251
    h.ObjectName[1] = NameBytes("Bridge");
    switch (kind) {
    case ResultKind::Meas: // 800 lines at 2560 Hz: a transform of 2048, 1.25 Hz per line
        h.SampleRate = 2560;
        h.LineCount = 800;
        h.SampleCount = 2048;
        h.Quantity = kAcceleration;
        h.Window = 2;
        break;
    case ResultKind::Decr: // seismic decrement record at 20.48 Hz
        h.SampleRate = 256;
        h.LineCount = 1000;
        h.SampleCount = 2048;
        h.Quantity = kSeismicSignal;
        h.Window = 0;
        break;
    default:
        h.Number = 0;
        h.SampleRate = 2560;
        h.SampleCount = 5000;
        h.Quantity = kVelocity;
        break;
    }
    return h;
}

// Samples of channel k: a sine at freqHz (per the file's sample interval),
// damped when decay > 0.
inline std::vector<std::int16_t> SineSamples(std::uint32_t count, float interval, float freqHz,
                                             float amplitude, float decay = 0.0f) {
    std::vector<std::int16_t> s(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        const double t = i * static_cast<double>(interval);
        const double v = amplitude * std::exp(-decay * t) * std::sin(2 * M_PI * freqHz * t);
        s[i] = static_cast<std::int16_t>(std::lround(v));
    }
    return s;
}

class ResultTablesFixture : public ::testing::Test {
protected:
    void SetUp() override {
        SetLanguageFlag(Lang::English);
        oldPrompt = SetPrompt(&prompt);
        oldStatus = SetStatus(&status);
        std::string pattern = (fs::temp_directory_path() / "quorvel-tables-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        base = WithSlash(pattern);
        fs::create_directories(base + "copies");
        ASSERT_TRUE(CreateTempDir(store.Folder, base));
        store.LastProjectDir = base;
        events = EventSet::Create();
    }
    void TearDown() override {
        RemoveWorkingFolder(store.Folder);
        SetPrompt(oldPrompt);
        SetStatus(oldStatus);
        std::error_code ec;
        fs::remove_all(base, ec);
    }

    void OpenEmptyProject() { ASSERT_TRUE(CreateProject(store, base + "Test.qrvl")); }

    const std::string& wf() const { return store.Folder.Path(); }

    // Signal file of channel k of a result, also kept under copies/ so a test
    // can compute what the program should.
    std::string CopyPath(ResultKind kind, const ResultHeader& h, int channel) const {
        return base + "copies/" + GetRecordFileName(kind, h) + "_" + std::to_string(channel) +
               ".wav";
    }

    // Adds a result as a reading does: header and signal files in the working
    // folder, packed by AddResult, count raised, project modified.
    void AddWithSignals(ResultKind kind, const ResultHeader& h, float freqHz = 100.0f,
                        float decay = 0.0f) {
        ASSERT_TRUE(WriteHeaderFile(wf() + kHeaderFileName, h));
        const std::uint32_t rate = WavRateField(kind, h);
        const float interval = SampleIntervalForRateField(rate);
        for (int k = 1; k <= 4; ++k) {
            if (!h.HasChannel(k)) continue;
            const auto samples = SineSamples(h.SampleCount, interval,
                                             freqHz * static_cast<float>(k), 8000.0f, decay);
            const std::string wav = wf() + "TmpSignal" + std::to_string(k) + ".wav";
            ASSERT_TRUE(WriteSignalWav(wav, rate, samples.data(), h.SampleCount));
            fs::copy_file(wav, CopyPath(kind, h, k), fs::copy_options::overwrite_existing);
        }
        ASSERT_TRUE(AddResult(store, kind, h));
        store.Record.SetCount(kind, store.Record.Count(kind) + 1);
        SetModified(store);
    }

    std::string base;
    RecordingPrompt prompt;
    RecordingStatus status;
    ProjectStore store;
    std::shared_ptr<EventSet> events;
    UserPrompt* oldPrompt = nullptr;
    StatusSink* oldStatus = nullptr;
};

} // namespace quorvel::testing
