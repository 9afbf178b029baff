// Registration side of the record decoder: the header assembled from the
// query commands and the conversion of the streamed points into WAV files.

#include "device/record_decoder.h"

#include "core/little_endian.h"
#include "core/user_prompt.h"
#include "store/signal_file.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <system_error>

namespace quorvel {

namespace {

using FilePtr = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;
// Opens a file whose handle closes itself on every early return.
FilePtr OpenFile(const std::filesystem::path& path, const char* mode) {
    return FilePtr(std::fopen(path.c_str(), mode), &std::fclose);
}

// Points converted per block: the recording itself never sits in memory.
constexpr std::size_t kPointsPerBlock = 4096;

// Offset of channel c's 24-bit big-endian sample within a point: channel 4
// comes first, channel 1 last.
constexpr std::size_t SampleOffset(int channel) {
    // A point is 12 bytes holding four 3-byte samples: channel 4 at offset 0, channel 3 at 3,
    // channel 2 at 6 and channel 1 at 9.
    return std::size_t(4 - channel) * 3;
}

} // namespace

int RecordDecoder::ParseRegHdr(const CellDateData& date, const RegPointsData& points,
                               const RegCellInfoData& info, std::uint8_t registrarMeasParam) {
    try {
        // More points than a 32-bit byte count of 12-byte points can carry
        // would make the stream's length wrap and the decoding read garbage.
        StartHeader();
        // StartHeader has already cleared decoded_, so a rejected count also blocks ParseRegData.
        if (points.Points > kMaxRegSampleCount) return kDecodeBadRecord;
        ResultHeader& h = header_;
        h.Number = 0;
        // The six date bytes run second, minute, hour, day, month, year, and the year is stored as
        // sent.
        h.Second = date.DateTime[0];
        h.Minute = date.DateTime[1];
        h.Hour = date.DateTime[2];
        h.Day = date.DateTime[3];
        h.Month = date.DateTime[4];
        h.Year = date.DateTime[5];
        h.SampleCount = points.Points;
        h.SampleRate = static_cast<std::uint16_t>(info.SampleRate);
        h.LineCount = 0;
        const ObjectEntryBytes entry = ObjectNameEntry(objects_, info.ObjectIndex);
        std::copy_n(entry.begin(), kObjectHalfBytes, h.ObjectName[0].begin());
        std::copy_n(entry.begin() + kObjectHalfBytes, kObjectHalfBytes, h.ObjectName[1].begin());
        // Scales are read for all four channels whatever the mask says, unlike the vibration and
        // decrement headers.
        for (int c = 0; c < 4; ++c)
            h.ChannelScale[c] = FloatFromBytes(info.Calibration[c].data());
        h.ChannelMask = info.ChannelMask;
        h.Quantity = registrarMeasParam;
        const int r = WriteHeader();
        if (r == kDecodeOk) {
            decoded_ = Decoded::Reg;
            // Kept for ConvertRegData, which passes it to WavRateField.
            seismicRegistration_ = info.Flag;
        }
        return r;
    } catch (...) {
        ReportException("USBThread", "ParseRegHdr");
        return kDecodeFileError;
    }
}

int RecordDecoder::ParseRegData() {
    try {
        // A successful ParseRegHdr must come first, to supply the sample count, mask and rate.
        if (decoded_ != Decoded::Reg) return kDecodeBadRecord;
        const int r = ConvertRegData();
        if (r == kDecodeOk) {
            std::error_code ec;
            // The raw stream is removed only after a full conversion; on failure it stays in the
            // working folder.
            std::filesystem::remove(TmpPath("TmpRegSignal.bin"), ec);
        }
        return r;
    } catch (...) {
        ReportException("USBThread", "ParseRegData");
        return kDecodeFileError;
    }
}

int RecordDecoder::ConvertRegData() {
    FilePtr in = OpenFile(TmpPath("TmpRegSignal.bin"), "rb");
    if (!in) return kDecodeFileError;

    // Entries for absent channels stay null, and the block loop uses that to skip them.
    std::array<FilePtr, 4> out{FilePtr(nullptr, &std::fclose), FilePtr(nullptr, &std::fclose),
                               FilePtr(nullptr, &std::fclose), FilePtr(nullptr, &std::fclose)};
    // Every channel file gets the same header, sized for the full SampleCount.
    const auto wav = EncodeWavHeader(WavRateField(ResultKind::Reg, header_, seismicRegistration_),
                                     header_.SampleCount);
    for (int channel = 1; channel <= 4; ++channel) {
        if (!header_.HasChannel(channel)) continue;
        out[channel - 1] = OpenFile(TmpPath(SignalFileName(channel)), "wb");
        if (!out[channel - 1]) return kDecodeFileError;
        if (std::fwrite(wav.data(), 1, wav.size(), out[channel - 1].get()) != wav.size())
            return kDecodeFileError;
    }

    // Two reusable buffers: 4096 points of 12 bytes in, and 4096 16-bit samples out.
    std::vector<std::uint8_t> points(kPointsPerBlock * kRegPointBytes);
    std::vector<std::uint8_t> samples(kPointsPerBlock * 2);
    std::uint64_t remaining = header_.SampleCount;
    while (remaining > 0) {
        // Blocks hold at most 4096 points, so 10000 points are read as 4096, 4096 and 1808.
        const std::size_t count = std::size_t(std::min<std::uint64_t>(remaining, kPointsPerBlock));
        const std::size_t bytes = count * kRegPointBytes;
        // A stream shorter than SampleCount points ends the conversion with kDecodeFileError and
        // leaves partial WAV files behind.
        if (std::fread(points.data(), 1, bytes, in.get()) != bytes) return kDecodeFileError;
        for (int channel = 1; channel <= 4; ++channel) {
            if (!out[channel - 1]) continue;
            const std::size_t offset = SampleOffset(channel);
            // The upper two bytes of the big-endian triple become the
            // little-endian 16-bit sample.
            for (std::size_t i = 0; i < count; ++i) {
                const std::uint8_t* s = points.data() + i * kRegPointBytes + offset;
                samples[2 * i] = s[1];
                samples[2 * i + 1] = s[0];
            }
            if (std::fwrite(samples.data(), 1, 2 * count, out[channel - 1].get()) != 2 * count)
                return kDecodeFileError;
        }
        remaining -= count;
    }
    // Explicit closes surface flush errors; null entries for absent channels are skipped.
    for (FilePtr& f : out) {
        if (f && std::fclose(f.release()) != 0) return kDecodeFileError;
    }
    return kDecodeOk;
}

} // namespace quorvel
