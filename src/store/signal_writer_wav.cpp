// IEEE-float WAV, one interleaved channel per exported channel. The header's
// rate is whole hertz; a rate with a fraction (20.48 Hz, 204.8 Hz) is rounded
// there and written exactly in the file's comment (LIST/INFO/ICMT).

#include "store/signal_writers.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace quorvel {

namespace {

// Writes v low byte first, since every RIFF field is little-endian whatever the host's byte order.
void Put16(std::string& b, std::uint16_t v) {
    b.push_back(static_cast<char>(v & 0xFF));
    b.push_back(static_cast<char>(v >> 8));
}
void Put32(std::string& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Bytes of sample data the file would hold; the RIFF sizes are 32-bit.
std::uint64_t DataBytes(const SignalDescription& d) {
    // Each sample is a 4-byte float, so 1000 frames of 2 channels give 8000 bytes. The product is
    // 64-bit, so sizes beyond the 32-bit fields can still be seen and refused by Check.
    return d.frames * d.channels.size() * 4;
}

class WavSignalWriter : public SignalWriter {
public:
    bool ChannelByChannel() const override { return false; }

    void Check(const SignalDescription& d) override {
        // The 256-byte margin leaves room for the header chunks, so the RIFF size that Begin
        // computes (data plus every chunk before it) still fits in 32 bits.
        if (DataBytes(d) > 0xFFFFFFFFull - 256)
            throw SignalWriteFailure(SignalExportError::TooLong,
                                     "a WAV file holds at most 4 GiB of samples");
    }

    void Begin(const SignalDescription& d, ReplacingFile& out) override {
        out_ = &out;
        const auto channels = static_cast<std::uint16_t>(d.channels.size());
        // The rate is rounded to the nearest hertz, so 204.8 Hz becomes 205 and 20.48 Hz becomes
        // 20.
        const auto wholeRate = static_cast<std::uint32_t>(std::lround(d.rate));
        const auto dataBytes = static_cast<std::uint32_t>(DataBytes(d));

        char rateText[64];
        std::snprintf(rateText, sizeof rateText, "sample rate %.6g Hz", d.rate);
        std::string comment = rateText;
        comment.push_back('\0');
        // RIFF chunks are word-aligned. At 100 Hz the text "sample rate 100 Hz" has 18 characters,
        // 19 with the NUL and 20 after padding.
        if (comment.size() % 2) comment.push_back('\0');
        std::string info = "INFO";
        info += "ICMT";
        Put32(info, static_cast<std::uint32_t>(comment.size()));
        info += comment;

        std::string b = "RIFF";
        // Counts everything after this size field: "WAVE", then each chunk's 8-byte id and size
        // plus its body. With the 20-byte comment, 1000 frames of 2 channels give 4 + 26 + 12 + 40
        // + 8008 = 8090.
        const std::uint32_t riffSize = 4 + (8 + 18) + (8 + 4) +
                                       (8 + static_cast<std::uint32_t>(info.size())) +
                                       (8 + dataBytes);
        Put32(b, riffSize);
        b += "WAVE";
        b += "fmt ";
        Put32(b, 18);
        Put16(b, 3); // IEEE float
        Put16(b, channels);
        Put32(b, wholeRate);
        Put32(b, wholeRate * channels * 4);
        Put16(b, static_cast<std::uint16_t>(channels * 4));
        Put16(b, 32);
        Put16(b, 0);
        // The float format carries a fact chunk holding the number of frames per channel.
        b += "fact";
        Put32(b, 4);
        Put32(b, static_cast<std::uint32_t>(d.frames));
        b += "LIST";
        Put32(b, static_cast<std::uint32_t>(info.size()));
        b += info;
        b += "data";
        Put32(b, dataBytes);
        out.Write(b);
    }

    void Write(std::uint64_t, std::span<const std::span<const float>> block) override {
        const std::size_t n = block.empty() ? 0 : block[0].size();
        bytes_.resize(n * block.size() * 4);
        char* p = bytes_.data();
        // Interleaves the block frame by frame in block order, so with channels a and b the output
        // runs a0, b0, a1, b1. Each float is copied bit for bit and stored little-endian; an empty
        // block writes nothing.
        for (std::size_t i = 0; i < n; ++i) {
            for (const auto& values : block) {
                std::uint32_t bits;
                std::memcpy(&bits, &values[i], 4);
                for (int k = 0; k < 4; ++k)
                    *p++ = static_cast<char>((bits >> (8 * k)) & 0xFF);
            }
        }
        out_->Write(bytes_.data(), bytes_.size());
    }

private:
    ReplacingFile* out_ = nullptr;
    std::string bytes_;
};

} // namespace

std::unique_ptr<SignalWriter> MakeWavSignalWriter() {
    return std::make_unique<WavSignalWriter>();
}

} // namespace quorvel
