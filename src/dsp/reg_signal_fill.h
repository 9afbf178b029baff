#pragma once
// Reading the float signal files of a registration into RegSignalData: the
// work of the registration chart worker between its calls to the interface.
//
// Each present channel's float signal file is copied to the registration
// folder as "<k>.bin", the copy is read in blocks of 1024 samples (the abort
// request is looked at before every block) and removed again. The arrays are
// sized beforehand from each file's real length, so a count field larger than
// the file never makes the reader allocate or read beyond it.

#include "dsp/reg_signal_data.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace quorvel {

inline constexpr std::size_t kRegFillBlock = 1024;

struct RegFillFiles {
    std::array<std::string, 4> FloatSignalFile{}; // per channel 1..4
    std::uint8_t ChannelMask = 0;                 // bit k: channel k + 1 present
    std::string RegFolder;                        // where the "<k>.bin" copies go; ends in "/"
};

// Samples a float signal file really holds: its count field, cut to what the
// file's length can carry. 0 when the file cannot be read.
struct FloatFileExtent {
    std::size_t Samples = 0;
    float SamplePeriod = 0.0f;
    bool Readable = false;
};
FloatFileExtent ProbeFloatSignalFile(const std::string& path);

// Allocates the arrays for the present channels; the sample period is the one
// of the last readable file. Null when no channel's file can be read.
std::shared_ptr<RegSignalData> PrepareRegSignalData(const RegFillFiles& files);

struct RegFillControl {
    // Looked at before each block; true stops the current channel.
    std::function<bool()> abortRequested;
    // Looked at after each block; true skips the rest of the fill.
    std::function<bool()> terminating;
    // After each block was appended: channel 1..4 and the block's size.
    std::function<void(int channel, std::size_t n)> blockRead;
};

enum class RegFillOutcome {
    Complete,   // every present channel read to its end
    Aborted,    // the abort request stopped it
    Terminated, // the program is ending
    Incomplete, // a copy could not be made or opened, or a file was short
};

// Fills data channel by channel, in order 1..4. Marks data finished.
RegFillOutcome FillRegSignalData(RegSignalData& data, const RegFillFiles& files,
                                 const RegFillControl& control);

} // namespace quorvel
