/*
 * Writes selected channels of a stored result to one file in CSV, WAV, miniSEED or UFF 58, chosen
 * through a table that maps each format to a writer factory. ExportSignals builds a
 * SignalDescription from the header, checks the sample rate and, for miniSEED, the codes. It then
 * opens every channel's signal file before creating the writer and the output. Samples are read in
 * blocks of 16-bit values scaled to physical units. They are fed to the writer in one interleaved
 * pass, or in one pass per channel for writers that ask for that. The output is committed only
 * after End. Any earlier return or abort leaves it uncommitted.
 */
#include "store/signal_export.h"

#include "store/signal_file.h"
#include "store/signal_writers.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <new>

namespace quorvel {

namespace {

// The name column is what FindSignalFormat matches, and the third column is the file extension.
constexpr std::array<SignalFormatInfo, 4> kFormats = {{
    {SignalFormat::Csv, "csv", ".csv", "CSV", &MakeCsvSignalWriter},
    {SignalFormat::Wav, "wav", ".wav", "WAV", &MakeWavSignalWriter},
    {SignalFormat::Mseed, "mseed", ".mseed", "miniSEED", &MakeMseedSignalWriter},
    {SignalFormat::Uff, "uff", ".uff", "UFF 58", &MakeUffSignalWriter},
}};

// Samples per channel read and written at a time.
constexpr std::size_t kBlockFrames = 1u << 16;

// Reads one channel's signal file in blocks of physical values.
class ChannelReader {
public:
    ~ChannelReader() {
        if (file_) std::fclose(file_);
    }
    // False when the file is missing or holds fewer than `count` samples.
    bool Open(const std::string& path, float scale, std::uint64_t count) {
        std::error_code ec;
        const auto size = std::filesystem::file_size(path, ec);
        // The file must hold count 16-bit samples after its header. A header plus 1000 bytes holds
        // 500 samples.
        if (ec || size < kWavHeaderSize || (size - kWavHeaderSize) / 2 < count) return false;
        file_ = std::fopen(path.c_str(), "rb");
        // Seeking past the header makes each Read return samples from the start.
        if (!file_ || std::fseek(file_, static_cast<long>(kWavHeaderSize), SEEK_SET) != 0)
            return false;
        scale_ = scale;
        return true;
    }
    bool Read(float* out, std::size_t n) {
        raw_.resize(2 * n);
        // A short read fails the whole block and gives no partial values.
        if (std::fread(raw_.data(), 1, raw_.size(), file_) != raw_.size()) return false;
        for (std::size_t i = 0; i < n; ++i) {
            // Little-endian signed 16-bit, so bytes 0x00 0x80 give −32768 before scaling.
            const auto s = static_cast<std::int16_t>(raw_[2 * i] | (raw_[2 * i + 1] << 8));
            out[i] = static_cast<float>(s) * scale_;
        }
        return true;
    }

private:
    std::FILE* file_ = nullptr;
    float scale_ = 0.0f;
    std::vector<std::uint8_t> raw_;
};

SignalExportStatus Failure(SignalExportError error, int channel = 0, std::string detail = {}) {
    return {error, channel, std::move(detail)};
}

} // namespace

std::span<const SignalFormatInfo> SignalFormats() {
    return kFormats;
}

const SignalFormatInfo* FindSignalFormat(std::string_view name) {
    for (const SignalFormatInfo& f : kFormats)
        if (name == f.name) return &f;
    return nullptr;
}

const SignalFormatInfo& SignalFormatOf(SignalFormat format) {
    for (const SignalFormatInfo& f : kFormats)
        if (f.format == format) return f;
    // A format not in the table falls back to the first entry, CSV.
    return kFormats[0];
}

double SignalSampleRate(ResultKind kind, const ResultHeader& h) {
    const std::uint32_t field = WavRateField(kind, h, h.Quantity == kSeismicSignal);
    // When the rate field differs from the header's SampleRate, it holds thousandths. A field of
    // 44100000 gives 44100.0.
    return field != h.SampleRate ? field / 1000.0 : static_cast<double>(field);
}

const char* SignalUnit(int quantity) {
    switch (quantity) {
    case kDisplacement:
    case kVelocity:
        return "mm/s";
    case kVoltage:
        return "mV";
    case kAcceleration:
        return "m/s2";
    default:
        // Any other quantity gives an empty unit.
        return "";
    }
}

SignalExportStatus ExportSignals(const SignalExportSource& source, const std::string& path,
                                 const SignalExportOptions& options) {
    const ResultHeader& h = source.header;
    SignalDescription d;
    d.kind = source.kind;
    d.header = h;
    d.recordName = GetRecordFileName(source.kind, h);
    d.rateField = WavRateField(source.kind, h, h.Quantity == kSeismicSignal);
    d.rate = SignalSampleRate(source.kind, h);
    d.channels = source.channels;
    d.frames = h.SampleCount;
    // Written as !(rate > 0) so that a NaN rate is refused as well as 0 and negative ones.
    if (!(d.rate > 0.0)) return Failure(SignalExportError::NoSampleRate);
    if (options.format == SignalFormat::Mseed) {
        std::string problem;
        const auto codes = ResolveMseedCodes(options.codes, h, d.rate, &problem);
        if (!codes) return Failure(SignalExportError::BadCode, 0, problem);
        d.codes = *codes;
    }
    try {
        // Every channel is checked before anything is written.
        std::vector<std::unique_ptr<ChannelReader>> readers;
        for (int k : d.channels) {
            auto r = std::make_unique<ChannelReader>();
            // Channels are numbered from 1, so channel k uses scale k − 1. A file short of
            // d.frames samples is refused here, before the output is created.
            if (!r->Open(source.folder + SignalFileName(k), h.ChannelScale[k - 1], d.frames))
                return Failure(SignalExportError::ChannelUnreadable, k);
            readers.push_back(std::move(r));
        }
        const auto writer = SignalFormatOf(options.format).makeWriter();
        // Check may throw SignalWriteFailure, which is caught below and turned into a status.
        writer->Check(d);
        ReplacingFile out;
        if (!out.Open(path)) return Failure(SignalExportError::CannotWrite);
        writer->Begin(d, out);

        // Progress counts samples over all channels: 3 channels of 1000 frames give a total of
        // 3000.
        const std::uint64_t total = d.frames * d.channels.size();
        std::uint64_t done = 0;
        // Runs one pass over the given channels (indices into d.channels).
        const auto pass = [&](const std::vector<std::size_t>& which) -> SignalExportStatus {
            std::vector<std::vector<float>> buffers(which.size(), std::vector<float>(kBlockFrames));
            std::vector<std::span<const float>> block(which.size());
            for (std::uint64_t first = 0; first < d.frames;) {
                const auto n = static_cast<std::size_t>(
                    std::min<std::uint64_t>(kBlockFrames, d.frames - first));
                for (std::size_t j = 0; j < which.size(); ++j) {
                    // Each reader keeps its file position between blocks. A channel-by-channel
                    // pass therefore reads its file once from start to end.
                    if (!readers[which[j]]->Read(buffers[j].data(), n))
                        return Failure(SignalExportError::ChannelUnreadable, d.channels[which[j]]);
                    block[j] = std::span<const float>(buffers[j].data(), n);
                }
                writer->Write(first, block);
                // A write failure is checked after every block, so the export stops without
                // reading further.
                if (out.Failed()) return Failure(SignalExportError::CannotWrite);
                first += n;
                done += n * which.size();
                // A progress callback that returns false stops the export. The output is then
                // never committed.
                if (options.progress && !options.progress(done, total))
                    return Failure(SignalExportError::Aborted);
            }
            return {};
        };
        if (writer->ChannelByChannel()) {
            for (std::size_t j = 0; j < d.channels.size(); ++j) {
                writer->BeginChannel(j);
                // One pass per channel, framed by BeginChannel and EndChannel.
                if (const auto s = pass({j}); !s.ok()) return s;
                writer->EndChannel();
            }
        } else {
            // Otherwise all channels go through one pass, so each block holds the same frames of
            // every channel.
            std::vector<std::size_t> all(d.channels.size());
            for (std::size_t j = 0; j < all.size(); ++j)
                all[j] = j;
            if (const auto s = pass(all); !s.ok()) return s;
        }
        writer->End();
        // Committing is the last step, so any earlier failure never reaches it.
        if (!out.Commit()) return Failure(SignalExportError::CannotWrite);
        return {};
    } catch (const SignalWriteFailure& f) {
        return Failure(f.error, 0, f.what());
    } catch (const std::bad_alloc&) {
        // Memory shortfall is reported as PackFailed with "out of memory".
        return Failure(SignalExportError::PackFailed, 0, "out of memory");
    }
}

std::string SignalExportErrorText(const SignalExportStatus& s, const std::string& path) {
    switch (s.error) {
    case SignalExportError::None:
        return {};
    case SignalExportError::NoSampleRate:
        return "the result's sample rate is 0";
    case SignalExportError::ChannelUnreadable:
        return "the signal file of channel " + std::to_string(s.channel) +
               " is missing or cannot be read";
    case SignalExportError::TooLong:
        return "the result is too long for a WAV file (" + s.detail + ")";
    case SignalExportError::BadDate:
        return "the record's date and time is not a real one, and miniSEED needs it";
    case SignalExportError::BadCode:
        return s.detail;
    case SignalExportError::PackFailed:
        return "the miniSEED records cannot be packed: " + s.detail;
    case SignalExportError::CannotWrite:
        // path appears only in this message.
        return "cannot write " + path;
    case SignalExportError::Aborted:
        return "the export was stopped";
    }
    return {};
}

} // namespace quorvel
