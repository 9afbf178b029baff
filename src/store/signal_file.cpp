/*
 * Reads and writes a result's 16-bit mono PCM signal files and turns their samples into physical
 * values: each raw signed sample times the header's ChannelScale for its channel. EncodeWavHeader
 * and WriteSignalWav produce a file. The three conversions skip the 44-byte header and either read
 * samples from disk in chunks of 2048 through ReadChunk, or take them from bytes already in
 * memory. Their results go to a caller's buffer or to a float signal file, whose first 8 bytes
 * ReadFloatSignalInfo reads back. LoadSignalValues sizes its vector from the file's real size
 * before it calls the buffer conversion.
 */
#include "store/signal_file.h"

#include "core/little_endian.h"
#include "core/user_prompt.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

namespace quorvel {

namespace {

// Bounds the stack buffers below: 4096 bytes of raw samples, or 8192 bytes of floats in
// SignalWavToFloatFile.
constexpr std::uint32_t kChunkSamples = 2048;

struct FileCloser {
    void operator()(std::FILE* f) const {
        if (f) std::fclose(f);
    }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// "a/b.wav" gives "a/"; a bare file name has no parent, so it gives "./".
std::string FolderOf(const std::string& path) {
    std::string folder = std::filesystem::path(path).parent_path().string();
    if (folder.empty()) return "./";
    if (folder.back() != '/') folder.push_back('/');
    return folder;
}

// The 16-bit word is taken as signed, so bytes FF FF become -1 before scaling.
inline float SampleValue(const std::uint8_t* p, float scale) {
    const auto s = static_cast<std::int16_t>(ReadU16(p));
    return static_cast<float>(s) * scale;
}

// Reads `count` samples from `in` and converts them into `out`.
bool ReadChunk(std::FILE* in, std::uint32_t count, float scale, float* out) {
    // raw holds one chunk only, so count must not exceed kChunkSamples; every caller passes
    // min(remaining, kChunkSamples).
    std::uint8_t raw[kChunkSamples * 2];
    // A file that ends early returns false before any value reaches out.
    if (std::fread(raw, 1, count * 2, in) != count * 2) return false;
    for (std::uint32_t i = 0; i < count; ++i)
        out[i] = SampleValue(raw + 2 * i, scale);
    return true;
}

} // namespace

std::string SignalFileName(int channel) {
    if (channel < 1 || channel > 4) return {};
    return "TmpSignal" + std::to_string(channel) + ".wav";
}

// Example: a Decr result with SampleRate 256 gives 20480 (20.48 Hz in millihertz), and any other
// SampleRate gives 204800; Meas and ordinary registrations keep SampleRate as it is.
std::uint32_t WavRateField(ResultKind kind, const ResultHeader& h, bool seismicRegistration) {
    const bool millihertz =
        kind == ResultKind::Decr || (kind == ResultKind::Reg && seismicRegistration);
    if (!millihertz) return h.SampleRate;
    return h.SampleRate == 256 ? 20480u : 204800u;
}

std::array<std::uint8_t, kWavHeaderSize> EncodeWavHeader(std::uint32_t rateField,
                                                         std::uint32_t sampleCount) {
    std::array<std::uint8_t, kWavHeaderSize> b{};
    // Example: 1000 samples give a data size of 2000 and a RIFF size of 2036, which counts the 36
    // header bytes after the RIFF size field.
    const std::uint32_t dataSize = sampleCount * 2;
    std::memcpy(&b[0], "RIFF", 4);
    WriteU32(&b[4], dataSize + 36);
    std::memcpy(&b[8], "WAVE", 4);
    std::memcpy(&b[12], "fmt ", 4);
    // The fmt chunk is 16 bytes: format 1 (PCM), one channel.
    WriteU32(&b[16], 16);
    WriteU16(&b[20], 1);
    WriteU16(&b[22], 1);
    WriteU32(&b[24], rateField);
    // The byte rate is the rate field times 2 bytes per sample, so a millihertz rate field scales
    // it the same way.
    WriteU32(&b[28], rateField * 2);
    WriteU16(&b[32], 2);
    WriteU16(&b[34], 16);
    std::memcpy(&b[36], "data", 4);
    WriteU32(&b[40], dataSize);
    return b;
}

// Only the RIFF and WAVE tags are checked; the rate at byte 24 and the data size at byte 40 are
// read from their canonical places. in must hold 44 bytes.
std::optional<WavHeader> DecodeWavHeader(const std::uint8_t* in) {
    if (std::memcmp(in, "RIFF", 4) != 0 || std::memcmp(in + 8, "WAVE", 4) != 0) {
        return std::nullopt;
    }
    return WavHeader{ReadU32(in + 24), ReadU32(in + 40)};
}

bool WriteSignalWav(const std::string& path, std::uint32_t rateField, const std::int16_t* samples,
                    std::uint32_t sampleCount) {
    FilePtr out(std::fopen(path.c_str(), "wb"));
    if (!out) return false;
    const auto header = EncodeWavHeader(rateField, sampleCount);
    if (std::fwrite(header.data(), 1, header.size(), out.get()) != header.size()) return false;
    std::uint8_t raw[kChunkSamples * 2];
    for (std::uint32_t done = 0; done < sampleCount;) {
        const std::uint32_t c = std::min(kChunkSamples, sampleCount - done);
        for (std::uint32_t i = 0; i < c; ++i) {
            // Each int16 is stored as its bit pattern, so -1 is written as FF FF.
            WriteU16(raw + 2 * i, static_cast<std::uint16_t>(samples[done + i]));
        }
        if (std::fwrite(raw, 1, c * 2, out.get()) != c * 2) return false;
        done += c;
    }
    // release() hands the stream to fclose, so the deleter does not close it a second time;
    // fclose's result also catches a failed final flush.
    return std::fclose(out.release()) == 0;
}

std::uint32_t MaxSignalSampleCount(const ResultHeader& h) {
    // Example: a non-seismic quantity with LineCount 0 is a registration and gets
    // kMaxRegSampleCount; every other header gets 10240.
    if (h.Quantity != kSeismicSignal && h.LineCount == 0) return kMaxRegSampleCount;
    return kMaxMeasSampleCount;
}

float SampleIntervalForRateField(std::uint32_t rateField) {
    // Example: a rate field of 20480 is in millihertz, so 1/20480 × 1000 ≈ 0.0488 s; a rate field
    // of 25600 gives 1/25600 s unchanged.
    float interval = 1.0f / static_cast<float>(rateField);
    if (rateField == 20480 || rateField == 204800) interval *= 1000.0f;
    return interval;
}

std::string FloatSignalPath(const std::string& wavPath, const ResultHeader& h, int channel) {
    return FolderOf(wavPath) + "TmpFloatSignal" + QuantityFileLetter(h.Quantity) +
           std::to_string(channel) + ".bin";
}

int SignalWavToFloat(const std::string& wavPath, const ResultHeader& h, int channel, float* buffer,
                     std::size_t capacity, std::size_t* converted) {
    try {
        // It is zeroed first, so every failure return leaves 0.
        if (converted) *converted = 0;
        if (!IsValidQuantity(h.Quantity)) return kWavToFloatBadQuantity;
        FilePtr in(std::fopen(wavPath.c_str(), "rb"));
        if (!in) return kWavToFloatCannotOpen;
        std::uint8_t header[kWavHeaderSize];
        if (std::fread(header, 1, kWavHeaderSize, in.get()) != kWavHeaderSize) {
            return kWavToFloatShortHeader;
        }
        // The channel is checked only after the open and the header read, so a missing file
        // reports kWavToFloatCannotOpen even when the channel is bad.
        if (channel < 1 || channel > 4) return kWavToFloatBadChannel;
        const float scale = h.ChannelScale[channel - 1];
        // The view keeps the first samples: those are what its transform uses.
        std::uint32_t n =
            static_cast<std::uint32_t>(std::min<std::size_t>(h.SampleCount, buffer ? capacity : 0));
        std::size_t done = 0;
        while (n > 0) {
            const std::uint32_t c = std::min(n, kChunkSamples);
            // After a short read, *converted stays 0 even though earlier chunks already sit in
            // buffer.
            if (!ReadChunk(in.get(), c, scale, buffer + done)) return kWavToFloatShortRead;
            done += c;
            n -= c;
        }
        if (converted) *converted = done;
        return kWavToFloatDone;
    } catch (...) {
        ReportException({}, "SignalWavToFloat");
        return kWavToFloatException;
    }
}

int SignalWavBytesToFloat(const std::uint8_t* bytes, std::size_t size, const ResultHeader& h,
                          int channel, float* buffer, std::size_t capacity,
                          std::size_t* converted) {
    if (converted) *converted = 0;
    if (!IsValidQuantity(h.Quantity)) return kWavToFloatBadQuantity;
    // The size check comes first, so the subtraction below cannot wrap.
    if (size < kWavHeaderSize) return kWavToFloatShortHeader;
    if (channel < 1 || channel > 4) return kWavToFloatBadChannel;
    const float scale = h.ChannelScale[channel - 1];
    const std::size_t n = std::min<std::size_t>(h.SampleCount, buffer ? capacity : 0);
    // Nothing is converted unless the bytes after the header hold all n samples.
    if (size - kWavHeaderSize < 2 * n) return kWavToFloatShortRead;
    const std::uint8_t* data = bytes + kWavHeaderSize;
    for (std::size_t i = 0; i < n; ++i)
        buffer[i] = SampleValue(data + 2 * i, scale);
    if (converted) *converted = n;
    return kWavToFloatDone;
}

int SignalWavToFloatFile(const std::string& wavPath, const ResultHeader& h, int channel) {
    try {
        if (!IsValidQuantity(h.Quantity)) return kWavToFloatBadQuantity;
        FilePtr in(std::fopen(wavPath.c_str(), "rb"));
        if (!in) return kWavToFloatCannotOpen;
        if (channel < 1 || channel > 4) return kWavToFloatBadChannel;
        FilePtr out(std::fopen(FloatSignalPath(wavPath, h, channel).c_str(), "wb"));
        if (!out) return kWavToFloatCannotCreate;
        std::uint8_t header[kWavHeaderSize];
        if (std::fread(header, 1, kWavHeaderSize, in.get()) != kWavHeaderSize) {
            return kWavToFloatShortHeader;
        }
        // All SampleCount samples are converted, with no capacity limit, because the output goes
        // to disk chunk by chunk.
        std::uint32_t n = h.SampleCount;
        // The interval comes from the file's own rate field, not from the header.
        const float interval = SampleIntervalForRateField(ReadU32(header + 24));
        std::uint8_t word[4];
        // The layout is a 4-byte little-endian count, then the interval's float bytes as the host
        // stores them, then the values, also in host float layout.
        WriteU32(word, n);
        if (std::fwrite(word, 1, 4, out.get()) != 4) return kWavToFloatWriteCountFailed;
        if (std::fwrite(&interval, 1, 4, out.get()) != 4) return kWavToFloatWriteIntervalFailed;
        const float scale = h.ChannelScale[channel - 1];
        float values[kChunkSamples];
        while (n > 0) {
            const std::uint32_t c = std::min(n, kChunkSamples);
            if (!ReadChunk(in.get(), c, scale, values)) return kWavToFloatShortRead;
            if (std::fwrite(values, 1, c * 4, out.get()) != c * 4) return kWavToFloatShortWrite;
            n -= c;
        }
        if (std::fclose(out.release()) != 0) return kWavToFloatShortWrite;
        return kWavToFloatDone;
    } catch (...) {
        ReportException({}, "SignalWavToFloat");
        return kWavToFloatException;
    }
}

int LoadSignalValues(const std::string& wavPath, const ResultHeader& h, int channel,
                     std::vector<float>& values) {
    // The buffer is sized from what the file really holds: a damaged header
    // may claim billions of samples.
    std::error_code ec;
    // The error_code overload turns a missing file into held = 0 instead of an exception.
    const auto fileSize = std::filesystem::file_size(wavPath, ec);
    // Example: a 2044-byte file holds (2044 − 44) / 2 = 1000 samples, so a header claiming a
    // billion samples still allocates only 1000 floats.
    const std::uint64_t held =
        ec || fileSize < kWavHeaderSize ? 0 : (fileSize - kWavHeaderSize) / 2;
    values.assign(static_cast<std::size_t>(std::min<std::uint64_t>(h.SampleCount, held)), 0.0f);
    std::size_t converted = 0;
    int rc = SignalWavToFloat(wavPath, h, channel, values.data(), values.size(), &converted);
    // A file holding fewer samples than SampleCount counts as a short read.
    if (rc == kWavToFloatDone && converted < h.SampleCount) rc = kWavToFloatShortRead;
    // On any failure values ends empty.
    values.resize(rc == kWavToFloatDone ? converted : 0);
    return rc;
}

// Reads only the 8-byte head SignalWavToFloatFile writes: the count via ReadU32, the interval as
// raw float bytes.
std::optional<FloatSignalInfo> ReadFloatSignalInfo(const std::string& path) {
    FilePtr in(std::fopen(path.c_str(), "rb"));
    if (!in) return std::nullopt;
    std::uint8_t head[8];
    if (std::fread(head, 1, 8, in.get()) != 8) return std::nullopt;
    FloatSignalInfo info;
    info.SampleCount = ReadU32(head);
    std::memcpy(&info.Interval, head + 4, 4);
    return info;
}

} // namespace quorvel
