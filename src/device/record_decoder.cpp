/*
 * Decodes a vibration record (parts 1 to 9) or a decrement record (parts 1, 3 and 4) into a header
 * file and per-channel WAV files in the working folder. Each stage-1 method resets header_,
 * decodes part 1 into it and writes the header, and only then sets decoded_. Every later stage
 * checks decoded_ first, so a part that arrives without a successful stage 1 of the same kind
 * returns kDecodeBadRecord. Later stages read the sample count and channel mask from header_ to
 * decide whether a channel exists and how many bytes to write. Every stage runs inside Guarded,
 * which turns any exception into kDecodeFileError.
 */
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
// The deleter closes the file on every early return. Callers that must know whether closing
// succeeded release the pointer and call fclose themselves.
FilePtr OpenFile(const std::filesystem::path& path, const char* mode) {
    return FilePtr(std::fopen(path.c_str(), mode), &std::fclose);
}

// These are the temporary files TmpFilesDelete removes besides the four channel WAV files.
constexpr const char* kTmpFiles[] = {"TmpHdr.bin",       "TmpRegSignal.bin", "TmpSpectrum1.bin",
                                     "TmpSpectrum2.bin", "TmpSpectrum3.bin", "TmpSpectrum4.bin"};

// Vibration part 1 offsets.
constexpr std::size_t kMeasPart1Used = 69; // bytes 0..68 carry the header fields
// Channel 1's first portion starts this far into part 2, and 4000 + 10240 = 14240 is the full part
// 2 length.
constexpr std::size_t kMeasPart2SignalOffset = 4000;

// Decrement part 1 and part 3 offsets.
constexpr std::size_t kDecrPart1Used = 32;
// Channels 1 to 3 start 4096 bytes apart in part 3. The last ends at 12192 + 4096 = 16288, the
// part 3 length.
constexpr std::size_t kDecrPart3Offsets[] = {4000, 8096, 12192};
// 2048 samples of 2 bytes give 4096 bytes per channel.
constexpr std::size_t kDecrChannelBytes = kDecrSampleCount * 2;

// Code 0 gives 256, code 2 gives 25600 and any other code 2560.
std::uint16_t MeasRate(std::uint8_t code) {
    return code == 0 ? 256 : code == 2 ? 25600 : 2560;
}
std::uint16_t DecrRate(std::uint8_t code) {
    return code == 0 ? 256 : 2560;
}
// Code 1 gives 200 lines, code 2 gives 400 and any other code 800.
std::uint16_t MeasLineCount(std::uint8_t code) {
    return code == 1 ? 200 : code == 2 ? 400 : 800;
}

// Bytes of one channel that come in its first part and in its second.
std::size_t FirstPortionBytes(std::uint32_t n) {
    // Samples are 2 bytes each, so n = 6000 gives 12000 bytes, of which the first portion takes
    // 10240.
    return std::min<std::size_t>(2 * std::size_t(n), kMeasSignalPartBytes);
}
// Returns what is left after 10240 bytes, capped at one more part. n = 6000 leaves 1760 bytes, n =
// 5120 or less leaves 0, and n = 10240 fills both parts.
std::size_t SecondPortionBytes(std::uint32_t n) {
    const std::size_t total = 2 * std::size_t(n);
    return total > kMeasSignalPartBytes
               ? std::min(total - kMeasSignalPartBytes, kMeasSignalPartBytes)
               : 0;
}

// Fields shared by the first parts of vibration and decrement records.
void DecodeDateAndObject(const std::uint8_t* p, const ObjectTableBytes& objects, ResultHeader& h) {
    h.Day = p[0];
    h.Month = p[1];
    h.Year = static_cast<std::uint8_t>(p[2] - 48);
    h.Number = ReadU16(p + 5);
    h.Hour = p[7];
    h.Minute = p[8];
    h.Second = p[9];
    // p[10] is the object index; an index past the table yields zeroed name halves.
    const ObjectEntryBytes entry = ObjectNameEntry(objects, p[10]);
    std::copy_n(entry.begin(), kObjectHalfBytes, h.ObjectName[0].begin());
    std::copy_n(entry.begin() + kObjectHalfBytes, kObjectHalfBytes, h.ObjectName[1].begin());
}

// Runs one decoding step. Any exception is reported under the step's name and becomes
// kDecodeFileError.
template <class Step> int Guarded(const char* name, Step&& step) {
    try {
        return step();
    } catch (...) {
        ReportException("USBThread", name);
        // The step did not finish, so its files cannot be trusted.
        return kDecodeFileError;
    }
}

} // namespace

// Part 1 is 12069 bytes, part 2 is 14240 and every other part is 10240.
std::size_t MeasPartLength(unsigned part) {
    return part == 1 ? kMeasPart1Bytes : part == 2 ? kMeasPart2Bytes : kMeasSignalPartBytes;
}

// Part 1 is 12032 bytes, part 3 is 16288 and every other part is 4096.
std::size_t DecrPartLength(unsigned part) {
    return part == 1 ? kDecrPart1Bytes : part == 3 ? kDecrPart3Bytes : kDecrOtherPartBytes;
}

bool MeasPartWanted(unsigned part, std::uint8_t mask, std::uint32_t n) {
    // More than 5120 samples need more than 10240 bytes per channel, so the channel spills into
    // its odd-numbered second part.
    const bool longSignal = n > kMeasMaxSamples / 2;
    switch (part) {
    case 1:
        return true;
    case 2: // carries channel 1; fetched also when only channel 4 is present
        return (mask & 0x9) != 0;
    case 3:
        return (mask & 0x1) && longSignal;
    case 4:
    case 6:
    case 8:
        // Parts 4, 6 and 8 test mask bits 1, 2 and 3, the first portions of channels 2, 3 and 4.
        return (mask >> (part / 2 - 1)) & 1;
    case 5:
    case 7:
    case 9:
        // Parts 5, 7 and 9 are the matching second portions, wanted only for long signals.
        return ((mask >> (part / 2 - 1)) & 1) && longSignal;
    default:
        return false;
    }
}

// Parts come out in ascending order. For mask 0x5 (channels 1 and 3), n = 6000 gives 2, 3, 6, 7
// and n = 3000 gives 2, 6.
std::vector<unsigned> MeasSignalParts(std::uint8_t mask, std::uint32_t n) {
    std::vector<unsigned> parts;
    for (unsigned part = 2; part <= 9; ++part) {
        if (MeasPartWanted(part, mask, n)) parts.push_back(part);
    }
    return parts;
}

const char* RecordDecoder::SignalFileName(int channel) {
    // The names are built once on first call, so the returned pointers stay valid. Channels
    // outside 1..4 get an empty name.
    static const std::array<std::string, 4> names = {
        quorvel::SignalFileName(1), quorvel::SignalFileName(2), quorvel::SignalFileName(3),
        quorvel::SignalFileName(4)};
    return channel >= 1 && channel <= 4 ? names[channel - 1].c_str() : "";
}

void RecordDecoder::TmpFilesDelete() {
    // The error_code overload turns missing files into no-ops instead of exceptions.
    std::error_code ec;
    for (const char* name : kTmpFiles)
        std::filesystem::remove(TmpPath(name), ec);
    for (int channel = 1; channel <= 4; ++channel)
        std::filesystem::remove(TmpPath(SignalFileName(channel)), ec);
    // Resetting decoded_ makes every later stage reject its part until a new stage 1 succeeds.
    header_ = ResultHeader{};
    decoded_ = Decoded::None;
    seismicRegistration_ = false;
}

void RecordDecoder::StartHeader() {
    header_ = ResultHeader{};
    // The cutoff frequency comes from the bytes last passed to SetLowFreq, not from the record.
    header_.CutoffFreq = FloatFromBytes(lowFreq_.data());
    // Cleared before decoding, so a stage 1 that fails leaves no earlier record's kind behind.
    decoded_ = Decoded::None;
    seismicRegistration_ = false;
}

int RecordDecoder::WriteHeader() {
    return WriteHeaderFile(TmpPath("TmpHdr.bin").string(), header_) ? kDecodeOk : kDecodeFileError;
}

int RecordDecoder::WriteFirstPortion(int channel, std::uint32_t rateField, const std::uint8_t* data,
                                     std::size_t bytes) {
    // Mode "wb" creates or truncates the file, so a first portion always starts a fresh file.
    FilePtr f = OpenFile(TmpPath(SignalFileName(channel)), "wb");
    if (!f) return kDecodeFileError;
    // The WAV header is sized from header_.SampleCount, the full channel length, even though only
    // the first portion follows now.
    const auto wav = EncodeWavHeader(rateField, header_.SampleCount);
    if (std::fwrite(wav.data(), 1, wav.size(), f.get()) != wav.size()) return kDecodeFileError;
    if (bytes && std::fwrite(data, 1, bytes, f.get()) != bytes) return kDecodeFileError;
    // Closing explicitly catches errors that only show when buffered data is flushed.
    return std::fclose(f.release()) == 0 ? kDecodeOk : kDecodeFileError;
}

int RecordDecoder::AppendSecondPortion(int channel, const std::uint8_t* data, std::size_t bytes) {
    const std::filesystem::path path = TmpPath(SignalFileName(channel));
    // The second portion belongs right behind a complete first one.
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    // Only a file holding exactly the WAV header plus a full 10240-byte first portion accepts a
    // second portion. A missing file or a repeated odd stage gives kDecodeBadRecord.
    if (ec || size != kWavHeaderSize + kMeasSignalPartBytes) return kDecodeBadRecord;
    FilePtr f = OpenFile(path, "ab");
    if (!f) return kDecodeFileError;
    if (std::fwrite(data, 1, bytes, f.get()) != bytes) return kDecodeFileError;
    return std::fclose(f.release()) == 0 ? kDecodeOk : kDecodeFileError;
}

int RecordDecoder::ParseMeasRecordStage1(std::span<const std::uint8_t> part1) {
    return Guarded("ParseMeasRecordStage1", [&] {
        StartHeader();
        // The fields read below end at byte 68 (53 + 4·3 + 3), hence the 69-byte minimum.
        if (part1.size() < kMeasPart1Used) return int(kDecodeBadRecord);
        const std::uint8_t* p = part1.data();
        const std::uint16_t n = ReadU16(p + 15);
        // Two parts of 10240 bytes hold at most 10240 samples per channel.
        if (n > kMeasMaxSamples) return int(kDecodeBadRecord);

        ResultHeader& h = header_;
        DecodeDateAndObject(p, objects_, h);
        h.Quantity = p[11];
        h.SampleRate = MeasRate(p[12]);
        h.SampleCount = n;
        h.Window = p[17];
        h.Reserved102 = p[18];
        h.ChannelMask = p[19];
        h.LineCount = MeasLineCount(p[36]);
        for (int c = 0; c < 4; ++c) {
            // Absent channels keep the zeroed fields StartHeader left.
            if (!h.HasChannel(c + 1)) continue;
            h.ChannelScale[c] = FloatFromBytes(p + 20 + 4 * c);
            std::copy_n(p + 37 + 4 * c, 4, h.ChannelExtraA[c].begin());
            std::copy_n(p + 53 + 4 * c, 4, h.ChannelExtraB[c].begin());
        }
        const int r = WriteHeader();
        // decoded_ is set only after the header file is written, so a failed write also blocks
        // stages 2 to 9.
        if (r == kDecodeOk) decoded_ = Decoded::Meas;
        return r;
    });
}

int RecordDecoder::ParseMeasRecordStage(unsigned stage, std::span<const std::uint8_t> part) {
    static constexpr const char* kNames[] = {"ParseMeasRecordStage2", "ParseMeasRecordStage3",
                                             "ParseMeasRecordStage4", "ParseMeasRecordStage5",
                                             "ParseMeasRecordStage6", "ParseMeasRecordStage7",
                                             "ParseMeasRecordStage8", "ParseMeasRecordStage9"};
    // This check runs before indexing kNames, which holds stages 2..9 at positions 0..7.
    if (stage < 2 || stage > 9) return kDecodeBadRecord;
    return Guarded(kNames[stage - 2], [&] {
        if (decoded_ != Decoded::Meas) return int(kDecodeBadRecord);
        // Stages 2 and 3 map to channel 1, stages 4 and 5 to channel 2, and so on up to stages 8
        // and 9 for channel 4.
        const int channel = int(stage / 2);
        // A part for an absent channel is accepted and ignored.
        if (!header_.HasChannel(channel)) return int(kDecodeOk);
        const bool first = stage % 2 == 0;
        const std::uint32_t n = header_.SampleCount;
        // Short signals (n ≤ 5120) have no second portion, so odd stages succeed without touching
        // the file.
        if (!first && SecondPortionBytes(n) == 0) return int(kDecodeOk);

        // Only part 2 has a 4000-byte lead before the channel data; parts 3..9 start with it.
        const std::size_t offset = stage == 2 ? kMeasPart2SignalOffset : 0;
        const std::size_t bytes = first ? FirstPortionBytes(n) : SecondPortionBytes(n);
        if (part.size() < offset + bytes) return int(kDecodeBadRecord);
        if (first) {
            return WriteFirstPortion(channel, WavRateField(ResultKind::Meas, header_),
                                     part.data() + offset, bytes);
        }
        return AppendSecondPortion(channel, part.data() + offset, bytes);
    });
}

int RecordDecoder::ParseDecrRecordStage1(std::span<const std::uint8_t> part1) {
    return Guarded("ParseDecrRecordStage1", [&] {
        StartHeader();
        // The scales end at byte 31 (16 + 4·3 + 3), hence the 32-byte minimum.
        if (part1.size() < kDecrPart1Used) return int(kDecodeBadRecord);
        const std::uint8_t* p = part1.data();
        ResultHeader& h = header_;
        DecodeDateAndObject(p, objects_, h);
        h.SampleRate = DecrRate(p[13]);
        h.ChannelMask = p[15];
        // Decrement channels always hold 2048 samples, with a fixed line count and quantity.
        h.SampleCount = kDecrSampleCount;
        h.LineCount = 1000;
        h.Quantity = kSeismicSignal;
        for (int c = 0; c < 4; ++c) {
            if (h.HasChannel(c + 1)) h.ChannelScale[c] = FloatFromBytes(p + 16 + 4 * c);
        }
        const int r = WriteHeader();
        if (r == kDecodeOk) decoded_ = Decoded::Decr;
        return r;
    });
}

int RecordDecoder::ParseDecrRecordStage2(std::span<const std::uint8_t> part3) {
    return Guarded("ParseDecrRecordStage2", [&] {
        if (decoded_ != Decoded::Decr) return int(kDecodeBadRecord);
        const std::uint32_t rate = WavRateField(ResultKind::Decr, header_);
        // Only channels 1 to 3 come in part 3; channel 4 comes with part 4 in
        // ParseDecrRecordStage3.
        for (int channel = 1; channel <= 3; ++channel) {
            if (!header_.HasChannel(channel)) continue;
            const std::size_t offset = kDecrPart3Offsets[channel - 1];
            if (part3.size() < offset + kDecrChannelBytes) return int(kDecodeBadRecord);
            const int r =
                WriteFirstPortion(channel, rate, part3.data() + offset, kDecrChannelBytes);
            // The loop stops at the first failing channel, and WAV files already written for
            // earlier channels remain.
            if (r != kDecodeOk) return r;
        }
        return int(kDecodeOk);
    });
}

int RecordDecoder::ParseDecrRecordStage3(std::span<const std::uint8_t> part4) {
    return Guarded("ParseDecrRecordStage3", [&] {
        if (decoded_ != Decoded::Decr) return int(kDecodeBadRecord);
        if (!header_.HasChannel(4)) return int(kDecodeOk);
        if (part4.size() < kDecrChannelBytes) return int(kDecodeBadRecord);
        return WriteFirstPortion(4, WavRateField(ResultKind::Decr, header_), part4.data(),
                                 kDecrChannelBytes);
    });
}

} // namespace quorvel
