#include "store/result_header.h"

#include "core/user_prompt.h"

#include <cstdio>
#include <cstring>
#include <fstream>

namespace quorvel {

namespace {

void PutU16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
void PutU32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
void PutF32(std::uint8_t* p, float f) {
    std::uint32_t v;
    std::memcpy(&v, &f, 4);
    PutU32(p, v);
}
std::uint16_t GetU16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
std::uint32_t GetU32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
           (std::uint32_t(p[3]) << 24);
}
float GetF32(const std::uint8_t* p) {
    std::uint32_t v = GetU32(p);
    float f;
    std::memcpy(&f, &v, 4);
    return f;
}

// Decimal with leading zeros to at least `width` digits.
std::string Padded(unsigned long value, int width) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%0*lu", width, value);
    return buf;
}

} // namespace

void EncodeResultHeader(const ResultHeader& h, std::uint8_t* out) {
    std::memset(out, 0, kResultHeaderSize);
    PutU16(out + 0, h.Number);
    out[2] = h.Second;
    out[3] = h.Minute;
    out[4] = h.Hour;
    out[5] = h.Day;
    out[6] = h.Month;
    out[7] = h.Year;
    PutU32(out + 8, h.SampleCount);
    PutU16(out + 12, h.SampleRate);
    PutU16(out + 14, h.LineCount);
    std::memcpy(out + 16, h.ObjectName[0].data(), kObjectNameBytes);
    std::memcpy(out + 32, h.ObjectName[1].data(), kObjectNameBytes);
    for (int c = 0; c < 4; ++c) {
        PutF32(out + 48 + 4 * c, h.ChannelScale[c]);
        std::memcpy(out + 64 + 4 * c, h.ChannelExtraA[c].data(), 4);
        std::memcpy(out + 80 + 4 * c, h.ChannelExtraB[c].data(), 4);
    }
    PutF32(out + 96, h.CutoffFreq);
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

ResultHeader DecodeResultHeader(const std::uint8_t* in) {
    ResultHeader h;
    h.Number = GetU16(in + 0);
    h.Second = in[2];
    h.Minute = in[3];
    h.Hour = in[4];
    h.Day = in[5];
    h.Month = in[6];
    h.Year = in[7];
    h.SampleCount = GetU32(in + 8);
    h.SampleRate = GetU16(in + 12);
    h.LineCount = GetU16(in + 14);
    std::memcpy(h.ObjectName[0].data(), in + 16, kObjectNameBytes);
    std::memcpy(h.ObjectName[1].data(), in + 32, kObjectNameBytes);
    for (int c = 0; c < 4; ++c) {
        h.ChannelScale[c] = GetF32(in + 48 + 4 * c);
        std::memcpy(h.ChannelExtraA[c].data(), in + 64 + 4 * c, 4);
        std::memcpy(h.ChannelExtraB[c].data(), in + 80 + 4 * c, 4);
    }
    h.CutoffFreq = GetF32(in + 96);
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
    if (in.gcount() != static_cast<std::streamsize>(kResultHeaderSize)) return std::nullopt;
    return DecodeResultHeader(bytes.data());
}

bool WriteHeaderFile(const std::string& path, const ResultHeader& h) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    const ResultHeaderBytes bytes = EncodeResultHeader(h);
    out.write(reinterpret_cast<const char*>(bytes.data()), kResultHeaderSize);
    out.close();
    return static_cast<bool>(out);
}

std::string KindLetter(int kind) {
    switch (kind) {
    case 0: return "M";
    case 1: return "D";
    case 2: return "R";
    default: return {};
    }
}

std::string HeadersFileName(int kind) {
    switch (kind) {
    case 0: return "TmpArchMeas.arch";
    case 1: return "TmpArchDecr.arch";
    case 2: return "TmpArchReg.arch";
    default: return {};
    }
}

std::string CommentSectionName(int kind) {
    switch (kind) {
    case 0: return "CommentMeas";
    case 1: return "CommentDecr";
    case 2: return "CommentReg";
    default: return {};
    }
}

std::string QuantityText(int quantity, int lang) {
    static const char* const kTexts[5][2] = {
        {"Виброперемещение", "Displacement"}, {"Виброскорость", "Velocity"},
        {"Декремент", "Seismic signal"},       {"Напряжение", "Voltage"},
        {"Виброускорение", "Acceleration"},
    };
    if (!IsValidQuantity(quantity)) return {};
    return kTexts[quantity][lang == 0 ? 0 : 1];
}

std::string QuantityFileLetter(int quantity) {
    static const char* const kLetters[5] = {"V", "V", "D", "U", "A"};
    if (!IsValidQuantity(quantity)) return {};
    return kLetters[quantity];
}

std::string GetRecordFileName(int kind, const ResultHeader& h) {
    try {
        const std::string stamp = "_20" + Padded(h.Year, 2) + "_" + Padded(h.Month, 2) + "_" +
                                  Padded(h.Day, 2) + "_" + Padded(h.Hour, 2) + "_" +
                                  Padded(h.Minute, 2) + "_" + Padded(h.Second, 2) + "_";
        switch (kind) {
        case 0:
        case 1:
            return KindLetter(kind) + Padded(h.Number, 5) + stamp + Padded(h.LineCount, 3);
        case 2: return "R" + stamp + Padded(h.SampleCount, 9);
        default: return {};
        }
    } catch (...) {
        ReportException({}, "GetRecordFileName");
        return {};
    }
}

int GetFftSize(const ResultHeader& h) {
    if (h.Quantity == kSeismicSignal) return 2048;
    return static_cast<int>(h.LineCount) * 256 / 100;
}

} // namespace quorvel
