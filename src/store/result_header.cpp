/*
 * Converts a ResultHeader to and from its 104-byte little-endian record at fixed offsets, reads
 * and writes single header files, and derives the names, letters and texts keyed by result kind
 * and quantity. Encode and decode use the same offset table. The written fields cover every byte
 * from 0 to 103. Both file functions pass through the byte codec, so a header file's content
 * matches an encoded record exactly.
 */
#include "store/result_header.h"

#include "core/little_endian.h"
#include "core/program_texts.h"
#include "core/user_prompt.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace quorvel {

namespace {

// Decimal with leading zeros to at least `width` digits.
std::string Padded(unsigned long value, int width) {
    char buf[32];
    // The width is passed as an argument to "%0*lu"; it is a minimum, not a cut. Padded(7, 2)
    // gives "07", and Padded(123, 2) gives "123".
    std::snprintf(buf, sizeof buf, "%0*lu", width, value);
    return buf;
}

} // namespace

void EncodeResultHeader(const ResultHeader& h, std::uint8_t* out) {
    std::memset(out, 0, kResultHeaderSize);
    WriteU16(out + 0, h.Number);
    out[2] = h.Second;
    out[3] = h.Minute;
    out[4] = h.Hour;
    out[5] = h.Day;
    out[6] = h.Month;
    out[7] = h.Year;
    WriteU32(out + 8, h.SampleCount);
    WriteU16(out + 12, h.SampleRate);
    WriteU16(out + 14, h.LineCount);
    std::memcpy(out + 16, h.ObjectName[0].data(), kObjectNameBytes);
    std::memcpy(out + 32, h.ObjectName[1].data(), kObjectNameBytes);
    // Channel c's three 4-byte fields lie 16 bytes apart. For c = 2 they sit at 56 (scale), 72
    // (extra A) and 88 (extra B).
    for (int c = 0; c < 4; ++c) {
        WriteFloat(out + 48 + 4 * c, h.ChannelScale[c]);
        std::memcpy(out + 64 + 4 * c, h.ChannelExtraA[c].data(), 4);
        std::memcpy(out + 80 + 4 * c, h.ChannelExtraB[c].data(), 4);
    }
    WriteFloat(out + 96, h.CutoffFreq);
    out[100] = h.ChannelMask;
    out[101] = h.Quantity;
    out[102] = h.Reserved102;
    out[103] = h.Window;
}

ResultHeaderBytes EncodeResultHeader(const ResultHeader& h) {
    ResultHeaderBytes bytes{};
    EncodeResultHeader(h, bytes.data());
    return bytes;
}

// Nothing here checks the length; the caller must supply 104 readable bytes. The span overload
// below is the checked entry point.
ResultHeader DecodeResultHeader(const std::uint8_t* in) {
    ResultHeader h;
    h.Number = ReadU16(in + 0);
    h.Second = in[2];
    h.Minute = in[3];
    h.Hour = in[4];
    h.Day = in[5];
    h.Month = in[6];
    h.Year = in[7];
    h.SampleCount = ReadU32(in + 8);
    h.SampleRate = ReadU16(in + 12);
    h.LineCount = ReadU16(in + 14);
    std::memcpy(h.ObjectName[0].data(), in + 16, kObjectNameBytes);
    std::memcpy(h.ObjectName[1].data(), in + 32, kObjectNameBytes);
    for (int c = 0; c < 4; ++c) {
        h.ChannelScale[c] = FloatFromBytes(in + 48 + 4 * c);
        std::memcpy(h.ChannelExtraA[c].data(), in + 64 + 4 * c, 4);
        std::memcpy(h.ChannelExtraB[c].data(), in + 80 + 4 * c, 4);
    }
    h.CutoffFreq = FloatFromBytes(in + 96);
    h.ChannelMask = in[100];
    h.Quantity = in[101];
    h.Reserved102 = in[102];
    h.Window = in[103];
    return h;
}

std::optional<ResultHeader> DecodeResultHeader(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < kResultHeaderSize) return std::nullopt;
    return DecodeResultHeader(bytes.data());
}

std::optional<ResultHeader> ReadHeaderFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    ResultHeaderBytes bytes{};
    in.read(reinterpret_cast<char*>(bytes.data()), kResultHeaderSize);
    // A file shorter than 104 bytes gives nullopt. A longer file yields its first 104 bytes.
    if (in.gcount() != static_cast<std::streamsize>(kResultHeaderSize)) return std::nullopt;
    return DecodeResultHeader(bytes.data());
}

bool WriteHeaderFile(const std::string& path, const ResultHeader& h) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    const ResultHeaderBytes bytes = EncodeResultHeader(h);
    out.write(reinterpret_cast<const char*>(bytes.data()), kResultHeaderSize);
    // Closing before the stream is tested lets a failure during the final flush show up in the
    // result.
    out.close();
    return static_cast<bool>(out);
}

std::string KindLetter(ResultKind kind) {
    switch (kind) {
    case ResultKind::Meas:
        return "M";
    case ResultKind::Decr:
        return "D";
    case ResultKind::Reg:
        return "R";
    default:
        return {};
    }
}

std::string HeadersFileName(ResultKind kind) {
    switch (kind) {
    case ResultKind::Meas:
        return "TmpArchMeas.arch";
    case ResultKind::Decr:
        return "TmpArchDecr.arch";
    case ResultKind::Reg:
        return "TmpArchReg.arch";
    default:
        return {};
    }
}

std::string CommentSectionName(ResultKind kind) {
    switch (kind) {
    case ResultKind::Meas:
        return "CommentMeas";
    case ResultKind::Decr:
        return "CommentDecr";
    case ResultKind::Reg:
        return "CommentReg";
    default:
        return {};
    }
}

std::string QuantityText(int quantity, Lang lang) {
    static constexpr ptext::Id kNames[5] = {ptext::QuantityDisplacement, ptext::QuantityVelocity,
                                            ptext::QuantitySeismic, ptext::QuantityVoltage,
                                            ptext::QuantityAcceleration};
    if (!IsValidQuantity(quantity)) return {};
    return ProgramTextIn(kNames[quantity], lang);
}

std::string QuantityFileLetter(int quantity) {
    static const char* const kLetters[5] = {"V", "V", "D", "U", "A"};
    if (!IsValidQuantity(quantity)) return {};
    return kLetters[quantity];
}

std::string GetRecordFileName(ResultKind kind, const ResultHeader& h) {
    try {
        // Year 23 becomes "2023". A header with Number 42, 2023-05-17 14:03:09 and LineCount 800
        // gives M00042_2023_05_17_14_03_09_800. A registration instead gives "R" + stamp + a
        // 9-digit SampleCount.
        const std::string stamp = "_20" + Padded(h.Year, 2) + "_" + Padded(h.Month, 2) + "_" +
                                  Padded(h.Day, 2) + "_" + Padded(h.Hour, 2) + "_" +
                                  Padded(h.Minute, 2) + "_" + Padded(h.Second, 2) + "_";
        switch (kind) {
        case ResultKind::Meas:
        case ResultKind::Decr:
            return KindLetter(kind) + Padded(h.Number, 5) + stamp + Padded(h.LineCount, 3);
        case ResultKind::Reg:
            return "R" + stamp + Padded(h.SampleCount, 9);
        default:
            return {};
        }
    } catch (...) {
        ReportException({}, "GetRecordFileName");
        return {};
    }
}

ResultKind KindOfContainer(const std::string& path, const ResultHeader& h) {
    const std::string name = std::filesystem::path(path).filename().string();
    if (!name.empty() && name[0] == 'M') return ResultKind::Meas;
    if (!name.empty() && name[0] == 'D') return ResultKind::Decr;
    if (!name.empty() && name[0] == 'R') return ResultKind::Reg;
    // Only the first letter of the file name counts; the folders are ignored. With no M, D or R
    // there, a zero LineCount means Reg, quantity 2 means Decr, and anything else means Meas.
    if (h.LineCount == 0) return ResultKind::Reg;
    return h.Quantity == kSeismicSignal ? ResultKind::Decr : ResultKind::Meas;
}

int GetFftSize(const ResultHeader& h) {
    if (h.Quantity == kSeismicSignal) return 2048;
    // LineCount 800 gives 800 * 256 / 100 = 2048, and 400 gives 1024. Even the largest uint16
    // times 256 fits in an int.
    return static_cast<int>(h.LineCount) * 256 / 100;
}

} // namespace quorvel
