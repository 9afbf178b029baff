#pragma once
// Values the meter's query commands leave behind for the archive reading and
// the record decoding.

#include <array>
#include <cstdint>

namespace quorvel {

using RawFloatBytes = std::array<std::uint8_t, 4>;

// Date of an archive cell: the six time-stamp bytes as the meter sends them
// (seconds, minutes, hours, day, month, year within the century).
struct CellDateData {
    std::uint32_t CellIndex = 0; // input
    std::array<std::uint8_t, 6> DateTime{};
    std::uint16_t RecordNumber = 0;
};

struct RegPointsData {
    std::uint32_t CellIndex = 0; // input
    std::uint32_t Points = 0;
};

struct RegCellInfoData {
    std::uint32_t CellIndex = 0;  // input
    std::uint32_t SampleRate = 0; // Hz: 256, 2560 or 25600
    std::uint8_t ObjectIndex = 0;
    std::array<RawFloatBytes, 4> Calibration{}; // per channel, raw f32 bytes
    bool Flag = false;                          // seismic recording
    std::uint8_t ChannelMask = 0;
};

// Rate code of a registration's metadata: 0 -> 256 Hz, 1 -> 2560 Hz, else 25600 Hz.
inline std::uint32_t RegRateFromCode(std::uint8_t code) {
    return code == 0 ? 256u : code == 1 ? 2560u : 25600u;
}

// The quantity of a registration whose registrar parameter could not be read.
inline std::uint8_t FallbackRegistrarMeasParam(const RegCellInfoData& info) {
    return info.Flag ? 2 : 1;
}

} // namespace quorvel
