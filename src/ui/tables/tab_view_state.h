#pragma once
// What the controls of a result tab show for the current result, besides the
// tab state records: the channel buttons, the range track bars, the origin
// indicator and axis titles, the registration scroll bar. The row selection
// works these out; the charts and controls only take them over.

#include "dsp/reg_signal_data.h"
#include "store/result_header.h"

#include <array>
#include <cstdint>
#include <string>

namespace quorvel {

// View state of the current registration: the header copy, its length and
// the float signal files the chart reads. The chart fill writes the rest.
struct RegTabState {
    ResultHeader Header;
    float Duration = 0.0f; // s
    std::array<std::string, 4> FloatSignalFile{};
    std::uint8_t SelectedChannel = 0; // 1..4, 0 for all
    std::uint8_t ChannelMask = 0;     // bit k: channel button k + 1 enabled
    float SamplePeriod = 0.0f;        // s, from the float signal files
    // The samples of the registration the chart shows, shared with the
    // registration spectrum windows; complete when RegChartReady.
    RegSignalDataPtr Signal;
    bool RegChartReady = false;
};

struct TabViewState {
    std::uint8_t EnabledChannels = 0; // bit k: channel button k+1 enabled
    int PressedChannel = 0;           // 1..4, 0 the "All" button
    // Range track bars (Meas, Decr).
    int TrackBarMax = 0;
    int TrackBarMin = 0;
    float SpectrumAxisMax = 0.0f; // Hz
    // Origin indicator, signal axis title and the Meas unit selector. Left
    // as they were for a quantity without texts.
    std::string OriginCaption;
    std::string OriginHint;
    std::string SignalAxisTitle;
    bool UnitSelectorEnabled = true;
    // Registration position scroll bar.
    std::uint32_t ScrollMax = 0;
    bool ScrollEnabled = false;
};

// The channel button pressed after the buttons were enabled by mask: the
// pressed one while it stays enabled, else the first enabled of its
// preference order (for 1: 2, 3, 4; for 2: 1, 3, 4; for 3: 1, 2, 4; for 4:
// 1, 2, 3). "All" (0) stays. With no enabled alternative it stays as it was.
int ChannelAfterMask(int pressed, std::uint8_t mask);

// Origin caption, hint and signal axis title of a header quantity in the
// current language; false for a quantity that has none (the texts stay).
// Meas and Reg show the same texts; the seismic quantity has texts only on
// the Reg tab.
bool OriginTexts(ResultKind kind, int quantity, std::string& caption, std::string& hint,
                 std::string& axisTitle);

// Float signal file of channel 1..4 of a registration: unpack folder +
// "TmpFloatSignal" + the quantity's letter + channel + ".bin"; empty for a
// quantity without letter.
std::string RegFloatSignalFile(const std::string& unpackFolder, int quantity, int channel);

} // namespace quorvel
