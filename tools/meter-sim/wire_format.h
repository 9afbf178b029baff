/*
 * Collects what both ends of the simulated link must agree on: the USB identity and endpoints, the
 * one-byte command codes and the exact size of every reply, with helpers that write integers and
 * floats lowest byte first.
 */
#pragma once
// Frame lengths, command codes and byte order of the meter's wire protocol,
// shared by the simulated meter and the archive generator.

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace quorvel::metersim {

inline constexpr std::uint16_t kVendorId = 0x0483;
inline constexpr std::uint16_t kProductId = 0x0320;
inline constexpr int kConfiguration = 1;
inline constexpr int kInterface = 0;
inline constexpr int kEndpointOut = 0x01;
// Bit 7 set marks a device-to-host endpoint in USB addressing, so 0x81 is endpoint 1 in and 0x01
// is endpoint 1 out.
inline constexpr int kEndpointIn = 0x81;

// The uint8_t base keeps each code to one byte; the values skip numbers, so the range cannot be
// walked as a sequence.
enum Command : std::uint8_t {
    kCmdVersion = 0x01,
    kCmdSetObject = 0x05,
    kCmdMeasPart = 0x15,
    kCmdMeasCount = 0x17,
    kCmdDecrCount = 0x18,
    kCmdDecrPart = 0x19,
    kCmdRegCount = 0x1A,
    kCmdRegDate = 0x1C,
    kCmdRegMeta = 0x1D,
    kCmdRegPoints = 0x1E,
    kCmdRegData = 0x1F,
    kCmdObjects = 0x20,
    kCmdMeasDate = 0x21,
    kCmdDecrDate = 0x22,
    kCmdLowFreq = 0x25,
    kCmdScreenLine = 0x28,
    kCmdFlashChanged = 0x29,
    kCmdRegParam = 0x30,
    kCmdRegTotalSize = 0x31,
    kCmdSetClock = 0x32,
};

// Reply lengths the program expects.
inline constexpr std::size_t kVersionLength = 6;
inline constexpr std::size_t kCountLength = 4;
inline constexpr std::size_t kLowFreqLength = 4;
inline constexpr std::size_t kObjectCount = 20;
inline constexpr std::size_t kObjectHalfLength = 16;
inline constexpr std::size_t kObjectEntryLength = 2 * kObjectHalfLength;
inline constexpr std::size_t kObjectTableLength = kObjectCount * kObjectEntryLength; // 640
inline constexpr std::size_t kScreenLines = 240;
inline constexpr std::size_t kScreenWidth = 320;
// Equals kScreenWidth times two bytes per RGB 5-6-5 pixel, but is written as a literal, so it must
// be changed together with the width.
inline constexpr std::size_t kScreenLineLength = 640;
inline constexpr std::size_t kScreenLength = kScreenLines * kScreenLineLength; // 153600
inline constexpr std::size_t kCellDateLength = 8;                              // meas, decr
inline constexpr std::size_t kRegDateLength = 6;
inline constexpr std::size_t kRegPointsLength = 4;
inline constexpr std::size_t kRegMetaLength = 20;
inline constexpr std::size_t kRegParamLength = 1;
inline constexpr std::size_t kRegPointLength = 12;
inline constexpr std::size_t kRegTotalSizeLength = 8;

// Vibration record parts 1..9.
inline constexpr std::size_t kMeasPart1Length = 12069;
inline constexpr std::size_t kMeasPart2Length = 14240;
inline constexpr std::size_t kMeasSignalPartLength = 10240;
// Part 2 holds signal from this offset on: 14240 − 4000 = 10240, the same size as a whole signal
// part.
inline constexpr std::size_t kMeasPart2SignalOffset = 4000;
inline constexpr std::size_t kMeasMaxSamples = 10240;
inline constexpr std::size_t kMeasPartCount = 9;

// Decrement record parts 1, 3 and 4.
inline constexpr std::size_t kDecrPart1Length = 12032;
inline constexpr std::size_t kDecrPart3Length = 16288;
inline constexpr std::size_t kDecrPart4Length = 4096;
inline constexpr std::size_t kDecrSamples = 2048;
// The offsets step by 4096, equal to kDecrPart4Length, and the last channel ends at 12192 + 4096 =
// 16288, exactly kDecrPart3Length.
inline constexpr std::size_t kDecrChannelOffsets[3] = {4000, 8096, 12192};

inline constexpr std::uint8_t kDefaultVersion[kVersionLength] = {0x01, 0x00, 0x00,
                                                                 0x04, 0x03, 0x00};

// Expected reply length of a vibration part (1..9).
constexpr std::size_t MeasPartLength(unsigned part) {
    // Every value other than 1 and 2, including 0 and numbers above kMeasPartCount, maps to 10240,
    // so callers must check the range themselves.
    return part == 1 ? kMeasPart1Length : part == 2 ? kMeasPart2Length : kMeasSignalPartLength;
}

// Expected reply length of a decrement part.
constexpr std::size_t DecrPartLength(unsigned part) {
    // Only 1 and 3 are singled out; 2, 0 and any other value give 4096, as for part 4.
    return part == 1 ? kDecrPart1Length : part == 3 ? kDecrPart3Length : kDecrPart4Length;
}

inline std::uint32_t ReadU32(const std::uint8_t* p) {
    // Each byte is widened before shifting so p[3] << 24 cannot overflow a signed int; bytes 01 02
    // 00 00 read as 0x0201 = 513.
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

inline void PutU16(std::uint8_t* p, std::uint16_t v) {
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
}

inline void PutU32(std::uint8_t* p, std::uint32_t v) {
    // PutU32(p, 0x12345678) writes 78 56 34 12.
    for (int i = 0; i < 4; ++i)
        p[i] = std::uint8_t(v >> (8 * i));
}

inline void PutU64(std::uint8_t* p, std::uint64_t v) {
    for (int i = 0; i < 8; ++i)
        p[i] = std::uint8_t(v >> (8 * i));
}

inline void PutF32(std::uint8_t* p, float v) {
    std::uint32_t bits;
    // memcpy takes the float's bit pattern without aliasing it as an integer; PutU32 then sets the
    // byte order.
    std::memcpy(&bits, &v, sizeof bits);
    PutU32(p, bits);
}

inline void PutI16(std::uint8_t* p, std::int16_t v) {
    // The conversion wraps modulo 65536, so -1 becomes 0xFFFF and is written FF FF.
    PutU16(p, std::uint16_t(v));
}

} // namespace quorvel::metersim
