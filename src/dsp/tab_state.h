#pragma once
// View state of the vibration (Meas) and decrement (Decr) result tabs: a copy
// of the current result's header, the values derived from it, the channel
// signals, the transform buffers, the spectra and the readouts. One record
// per tab lives for the whole run; a row selection clears it and fills it
// again. The records are large (hundreds of kilobytes): keep them in static
// or heap storage, never on the stack.

#include "store/result_header.h"

#include <array>
#include <cstdint>
#include <string>

namespace quorvel {

constexpr int kTabBufferSize = 2048; // values per signal, spectrum and work buffer
constexpr int kChannelCount = 4;
constexpr int kDecrLineCount = 1000;

using TabBuffer = std::array<float, kTabBufferSize>;
using ChannelBuffers = std::array<TabBuffer, kChannelCount>;

// Quantity shown in the Meas spectra and readouts (ShownParam) and the kind of
// signal the meter digitised (SignalKind).
enum ShownQuantity : std::uint8_t {
    kShowDisplacement = 0,
    kShowVelocity = 1,
    kShowSeismic = 2,
    kShowVoltage = 3,
    kShowAcceleration = 4,
};

struct MeasTabState {
    ResultHeader Header;
    std::uint8_t SignalKind = 0; // 1 velocity, 3 voltage, 4 acceleration, 0 none
    std::uint8_t ShownParam = 0; // 0 S, 1 V, 3 voltage, 4 A
    std::uint32_t SampleCount = 0;
    float Duration = 0.0f; // s
    std::uint16_t LineCount = 0;
    std::int32_t RangeGap = 0; // Hz
    std::uint8_t ChannelMask = 0;
    std::uint8_t SelectedChannel = 0; // 1..4, 0 all
    float SampleRate = 0.0f;          // Hz
    float FreqStep = 0.0f;            // Hz
    float SamplePeriod = 0.0f;        // s
    std::array<std::int32_t, kChannelCount> ChannelColumn{};
    std::array<float, kChannelCount> PeakFreq{};
    std::array<float, kChannelCount> Vrms{}; // mm/s
    std::array<float, kChannelCount> Sam{};  // um
    float MaxPeakAmp = 0.0f;
    std::int32_t MaxPeakChannel = 0; // 0-based
    std::array<std::int32_t, kChannelCount> PeakBin{};
    std::string FreqFormat;
    std::string PeakFreqFormat;
    TabBuffer WorkRe{};
    TabBuffer WorkIm{};
    ChannelBuffers Signal{};
    ChannelBuffers SpectrA{}; // acceleration (m/s2) or voltage (mV)
    ChannelBuffers SpectrV{}; // velocity, mm/s
    ChannelBuffers SpectrS{}; // displacement, um

    // Zeroes every member in place (the record is too large to copy).
    void Clear();
};

struct DecrTabState {
    ResultHeader Header;
    std::uint32_t SampleCount = 0;
    float Duration = 0.0f;
    std::uint16_t LineCount = kDecrLineCount;
    std::int32_t RangeGap = 2;
    std::uint8_t ChannelMask = 0;
    std::uint8_t SelectedChannel = 0;
    float SampleRate = 0.0f; // 20.48 or 204.8 Hz
    float FreqStep = 0.0f;   // 0.01 or 0.1 Hz
    float SamplePeriod = 0.0f;
    std::array<std::int32_t, kChannelCount> ChannelColumn{};
    std::array<float, kChannelCount> PeakFreq{};
    std::array<std::int32_t, kChannelCount> PeakBin{};
    float MaxPeakAmp = 0.0f;
    std::int32_t MaxPeakChannel = 0;
    std::array<float, kChannelCount> Decrement{};
    std::array<float, kChannelCount> Period{}; // s
    std::string FreqFormat;
    std::string PeakFreqFormat;
    TabBuffer WorkRe{};
    TabBuffer WorkIm{};
    ChannelBuffers Signal{};
    ChannelBuffers SpectrP{}; // normalised power spectra, 1000 lines used

    void Clear();
};

// The "Range, Hz" box of a spectrum chart: when Enabled, the spectrum is
// limited to [Min, Max] whole hertz right after the transform.
struct BandRange {
    bool Enabled = false;
    int Min = 0;
    int Max = 0;
};

} // namespace quorvel
