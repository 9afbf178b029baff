#pragma once
// The 104-byte header record of one stored result, its kind and quantity
// codes, and the names derived from it.

#include "core/result_kind.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace quorvel {

enum Quantity : std::uint8_t {
    kDisplacement = 0,
    kVelocity = 1,
    kSeismicSignal = 2,
    kVoltage = 3,
    kAcceleration = 4,
};
inline bool IsValidQuantity(int q) {
    return q >= 0 && q <= 4;
}

constexpr std::size_t kResultHeaderSize = 104;
constexpr std::size_t kObjectNameBytes = 16;

struct ResultHeader {
    std::uint16_t Number = 0;
    std::uint8_t Second = 0;
    std::uint8_t Minute = 0;
    std::uint8_t Hour = 0;
    std::uint8_t Day = 0;
    std::uint8_t Month = 0;
    std::uint8_t Year = 0; // full year is 2000 + Year
    std::uint32_t SampleCount = 0;
    std::uint16_t SampleRate = 0;
    std::uint16_t LineCount = 0;
    // [0] Russian, [1] English; Windows-1251 bytes, zero padded.
    std::array<std::array<std::uint8_t, kObjectNameBytes>, 2> ObjectName{};
    std::array<float, 4> ChannelScale{};
    std::array<std::array<std::uint8_t, 4>, 4> ChannelExtraA{};
    std::array<std::array<std::uint8_t, 4>, 4> ChannelExtraB{};
    float CutoffFreq = 0.0f;
    std::uint8_t ChannelMask = 0;
    std::uint8_t Quantity = 0;
    std::uint8_t Reserved102 = 0;
    std::uint8_t Window = 0; // 0 rectangular, 1 Blackman, 2 Hann

    bool HasChannel(int channel) const { // channel 1..4
        return channel >= 1 && channel <= 4 && (ChannelMask >> (channel - 1)) & 1;
    }
    // The six time-stamp bytes (offsets 2..7) in record order.
    std::array<std::uint8_t, 6> TimeStamp() const {
        return {Second, Minute, Hour, Day, Month, Year};
    }

    bool operator==(const ResultHeader&) const = default;
};

using ResultHeaderBytes = std::array<std::uint8_t, kResultHeaderSize>;

// Field-by-field little-endian encoding; independent of host layout.
ResultHeaderBytes EncodeResultHeader(const ResultHeader& h);
void EncodeResultHeader(const ResultHeader& h, std::uint8_t* out104);
ResultHeader DecodeResultHeader(const std::uint8_t* in104);
// Decodes the first 104 bytes; nullopt when fewer are given.
std::optional<ResultHeader> DecodeResultHeader(std::span<const std::uint8_t> bytes);

// Reads / writes a header file of exactly 104 bytes ("TmpHdr.bin").
std::optional<ResultHeader> ReadHeaderFile(const std::string& path);
bool WriteHeaderFile(const std::string& path, const ResultHeader& h);

// Letter, headers-file name and comments section of a kind ("M",
// "TmpArchMeas.arch", "CommentMeas"); empty for an invalid kind.
std::string KindLetter(ResultKind kind);
std::string HeadersFileName(ResultKind kind);
std::string CommentSectionName(ResultKind kind);

// Quantity texts as the tables show them in a language.
// Empty for a code outside 0..4.
std::string QuantityText(int quantity, Lang lang);
// Letter of the float signal file: "V", "V", "D", "U", "A"; empty if invalid.
std::string QuantityFileLetter(int quantity);

// Record file name of a result (container name without ".zip"); empty text
// for an invalid kind. Example: M00042_2023_05_17_14_03_09_800.
std::string GetRecordFileName(ResultKind kind, const ResultHeader& h);

// The kind of a result container met outside a project: the first letter of
// its file name ("M", "D", "R"), or else its header (a registration carries
// no line count, a decrement measurement the seismic quantity). The command
// line's analyse and export both ask this one question.
ResultKind KindOfContainer(const std::string& path, const ResultHeader& h);

// Transform size of the result's spectra: 2048 for the seismic quantity,
// otherwise LineCount * 256 / 100 in integer arithmetic.
int GetFftSize(const ResultHeader& h);

// Two results are the same when their time stamps match and, where asked,
// their numbers too.
inline bool SameTimeStamp(const ResultHeader& a, const ResultHeader& b) {
    return a.TimeStamp() == b.TimeStamp();
}

} // namespace quorvel
