#pragma once
// Shared pieces of the fuzz harnesses: one scratch folder per process, file
// writing, and the computation a row selection runs on a Meas or Decr result.

#include "dsp/tab_setup.h"
#include "dsp/tab_spectrum.h"
#include "store/signal_file.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace quorvel::fuzz {

// A folder below the system's temporary folder, removed at exit; ends in "/".
inline const std::string& ScratchFolder() {
    static const std::string folder = [] {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/quorvel-fuzz-XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (!::mkdtemp(buffer.data())) std::abort();
        std::string path(buffer.data());
        static struct Remover {
            std::string path;
            ~Remover() {
                std::error_code ec;
                std::filesystem::remove_all(path, ec);
            }
        } remover{path};
        return path + "/";
    }();
    return folder;
}

// An empty sub-folder of the scratch folder; ends in "/".
inline std::string FreshFolder(const std::string& name) {
    const std::string folder = ScratchFolder() + name + "/";
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    std::filesystem::create_directories(folder, ec);
    return folder;
}

inline void WriteFileBytes(const std::string& path, const std::uint8_t* data, std::size_t size) {
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        if (size) std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
}

inline std::string SignalWavPath(const std::string& folder, int channel) {
    return folder + "TmpSignal" + std::to_string(channel) + ".wav";
}

// What selecting a Meas row computes once its container is unpacked into
// folder: nothing for a header the view cannot serve; else the tab from the
// header, each present channel's signal, the spectra and, when they could be
// computed, the readouts; then the whole signals the charts draw.
inline void ComputeMeasView(const ResultHeader& h, const std::string& folder, int unitItem) {
    static auto tab = std::make_unique<MeasTabState>();
    if (!ViewHeaderProblem(ResultKind::Meas, h).empty()) return;
    SetupMeasTab(*tab, h, unitItem);
    for (int k = 1; k <= kChannelCount; ++k) {
        if (!h.HasChannel(k)) continue;
        if (SignalWavToFloat(SignalWavPath(folder, k), h, k, tab->Signal[k - 1].data(),
                             kTabBufferSize) != kWavToFloatDone)
            return;
    }
    for (int k = 1; k <= kChannelCount; ++k)
        if (h.HasChannel(k) && CalcSpectrMeas(*tab, k) != 0) return;
    ComputeMeasReadouts(*tab);
    std::vector<float> values;
    for (int k = 1; k <= kChannelCount; ++k)
        if (h.HasChannel(k)) LoadSignalValues(SignalWavPath(folder, k), h, k, values);
}

inline void ComputeDecrView(const ResultHeader& h, const std::string& folder) {
    static auto tab = std::make_unique<DecrTabState>();
    if (!ViewHeaderProblem(ResultKind::Decr, h).empty()) return;
    SetupDecrTab(*tab, h);
    for (int k = 1; k <= kChannelCount; ++k) {
        if (!h.HasChannel(k)) continue;
        if (SignalWavToFloat(SignalWavPath(folder, k), h, k, tab->Signal[k - 1].data(),
                             kTabBufferSize) != kWavToFloatDone)
            return;
    }
    for (int k = 1; k <= kChannelCount; ++k)
        if (h.HasChannel(k) && CalcSpectrDecr(*tab, k) != 0) return;
    ComputeDecrReadouts(*tab);
}

// A registration's channels are converted into float signal files.
inline void ComputeRegView(const ResultHeader& h, const std::string& folder) {
    for (int k = 1; k <= kChannelCount; ++k) {
        if (!h.HasChannel(k)) continue;
        if (SignalWavToFloatFile(SignalWavPath(folder, k), h, k) != kWavToFloatDone) return;
        ReadFloatSignalInfo(FloatSignalPath(SignalWavPath(folder, k), h, k));
    }
}

inline void ComputeView(ResultKind kind, const ResultHeader& h, const std::string& folder,
                        int unitItem = 0) {
    switch (kind) {
    case ResultKind::Meas:
        ComputeMeasView(h, folder, unitItem);
        break;
    case ResultKind::Decr:
        ComputeDecrView(h, folder);
        break;
    default:
        ComputeRegView(h, folder);
        break;
    }
}

} // namespace quorvel::fuzz
