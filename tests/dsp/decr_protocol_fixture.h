#pragma once
// A project with decrement results whose channels hold damped sines, added
// the way a reading adds them; shared by the protocol tests of the values,
// the command line, the window and the benchmark.

#include "core/messages.h"
#include "core/status_sink.h"
#include "core/user_prompt.h"
#include "store/file_ops.h"
#include "store/project.h"
#include "store/result_header.h"
#include "store/results_archive.h"
#include "store/signal_file.h"
#include "store/working_folder.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace quorvel::testing {

// Quiet stand-ins for the window's message boxes and status line.
class SilentPrompt : public UserPrompt {
public:
    PromptAnswer Ask(const PromptRequest& request) override {
        asked.push_back(request.text);
        if (answers.empty()) return request.defaultAnswer;
        const PromptAnswer a = answers.front();
        answers.erase(answers.begin());
        return a;
    }
    std::vector<std::string> asked;
    std::vector<PromptAnswer> answers; // scripted answers first, then the defaults
};
class SilentStatus : public StatusSink {
public:
    void PrintStatusBarGeneral(const std::string& text) override { lines.push_back(text); }
    std::vector<std::string> lines;
};

// One decrement result: measured on day `day` of May 2023 at 14:03:09, with
// channel k holding a sine at frequency(k) Hz decaying by exp(-decay * t).
struct DecrResultSpec {
    int day = 1;
    std::uint8_t mask = 0b0111;
    std::uint16_t sampleRate = 256; // 256: 20.48 Hz, 0.01 Hz per line; else 204.8 Hz
    float frequency[4] = {1.5f, 2.0f, 3.0f, 4.0f};
    float decay = 0.05f;
};

inline ResultHeader DecrHeader(const DecrResultSpec& s, int number) {
    ResultHeader h;
    h.Number = static_cast<std::uint16_t>(number);
    h.Second = 9;
    h.Minute = 3;
    h.Hour = 14;
    h.Day = static_cast<std::uint8_t>(s.day);
    h.Month = 5;
    h.Year = 23;
    h.SampleCount = 2048;
    h.SampleRate = s.sampleRate;
    h.LineCount = 1000;
    h.Quantity = kSeismicSignal;
    h.ChannelMask = s.mask;
    h.ChannelScale = {0.001f, 0.001f, 0.001f, 0.001f};
    return h;
}

inline std::vector<std::int16_t> DampedSine(std::uint32_t count, float interval, float freqHz,
                                            float decay) {
    std::vector<std::int16_t> s(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        const double t = i * static_cast<double>(interval);
        s[i] = static_cast<std::int16_t>(
            std::lround(20000.0 * std::exp(-decay * t) * std::sin(2 * M_PI * freqHz * t)));
    }
    return s;
}

// An open project in a private temporary folder.
class DecrProject {
public:
    DecrProject() {
        SetLanguageFlag(Lang::English);
        oldPrompt_ = SetPrompt(&prompt);
        oldStatus_ = SetStatus(&status);
        std::string pattern =
            (std::filesystem::temp_directory_path() / "quorvel-protocol-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("no temporary folder");
        base = WithSlash(pattern);
        if (!CreateTempDir(store.Folder, base)) throw std::runtime_error("no working folder");
        store.LastProjectDir = base;
        if (!CreateProject(store, base + "Survey.qrvl")) throw std::runtime_error("no project");
    }
    ~DecrProject() {
        RemoveWorkingFolder(store.Folder);
        SetPrompt(oldPrompt_);
        SetStatus(oldStatus_);
        std::error_code ec;
        std::filesystem::remove_all(base, ec);
    }
    DecrProject(const DecrProject&) = delete;
    DecrProject& operator=(const DecrProject&) = delete;

    // Adds a result as a reading does and returns its header.
    ResultHeader Add(const DecrResultSpec& s) {
        const ResultHeader h = DecrHeader(s, ++number_);
        const std::string wf = store.Folder.Path();
        WriteHeaderFile(wf + kHeaderFileName, h);
        const std::uint32_t rate = WavRateField(ResultKind::Decr, h);
        const float interval = SampleIntervalForRateField(rate);
        for (int k = 1; k <= 4; ++k) {
            if (!h.HasChannel(k)) continue;
            const auto samples = DampedSine(h.SampleCount, interval, s.frequency[k - 1], s.decay);
            WriteSignalWav(wf + "TmpSignal" + std::to_string(k) + ".wav", rate, samples.data(),
                           h.SampleCount);
        }
        if (!AddResult(store, ResultKind::Decr, h)) throw std::runtime_error("result not added");
        store.Record.DecrCount += 1;
        SetModified(store);
        for (int k = 1; k <= 4; ++k)
            std::filesystem::remove(wf + "TmpSignal" + std::to_string(k) + ".wav");
        return h;
    }

    // Adds a vibration measurement: channel 1, a 100 Hz sine sampled at
    // 2560 Hz, 800 lines, acceleration.
    ResultHeader AddMeas(int day = 1) {
        ResultHeader h = DecrHeader(DecrResultSpec{}, ++number_);
        h.Day = static_cast<std::uint8_t>(day);
        h.SampleRate = 2560;
        h.LineCount = 800;
        h.Quantity = kAcceleration;
        h.ChannelMask = 1;
        const std::string wf = store.Folder.Path();
        WriteHeaderFile(wf + kHeaderFileName, h);
        const auto samples = DampedSine(h.SampleCount, 1.0f / 2560.0f, 100.0f, 0.0f);
        WriteSignalWav(wf + "TmpSignal1.wav", 2560, samples.data(), h.SampleCount);
        if (!AddResult(store, ResultKind::Meas, h)) throw std::runtime_error("result not added");
        store.Record.MeasCount += 1;
        std::filesystem::remove(wf + "TmpSignal1.wav");
        return h;
    }

    // Saves the project to its file and returns the path.
    std::string Save() {
        if (!SaveProject(store, store.ProjectPath)) throw std::runtime_error("not saved");
        return store.ProjectPath;
    }

    std::string ContainerPath(const ResultHeader& h, ResultKind kind = ResultKind::Decr) const {
        return store.Folder.Path() + GetRecordFileName(kind, h) + ".zip";
    }

    std::string base;
    SilentPrompt prompt;
    SilentStatus status;
    ProjectStore store;

private:
    int number_ = 0;
    UserPrompt* oldPrompt_ = nullptr;
    StatusSink* oldStatus_ = nullptr;
};

} // namespace quorvel::testing
