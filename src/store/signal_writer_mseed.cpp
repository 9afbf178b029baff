// miniSEED (SEED 2.4 data records) packed by libmseed: one trace per
// channel, 32-bit float samples (encoding 4), big-endian records of 4096
// bytes. The rate goes into the fixed header as libmseed's factor and
// multiplier, which carry 20.48 Hz (512/25) and 204.8 Hz (1024/5) exactly;
// the first sample's time is the record's date and time, taken as UTC.

#include "store/signal_writers.h"

#include <libmseed.h>

#include <chrono>
#include <cmath>
#include <cstring>

namespace quorvel {

namespace {

constexpr int kRecordLength = 4096;
constexpr flag kBigEndian = 1;
// Samples gathered before packing: a few dozen records' worth.
constexpr std::size_t kPackAt = 1u << 16;

// The record's time stamp as microseconds since 1970 (UTC); nullopt when its
// fields do not make a real date and time.
std::optional<hptime_t> StartTime(const ResultHeader& h) {
    using namespace std::chrono;
    const year_month_day date{year{2000 + h.Year}, month{h.Month}, day{h.Day}};
    if (!date.ok() || h.Hour > 23 || h.Minute > 59 || h.Second > 59) return std::nullopt;
    const auto t = sys_days{date} + hours{h.Hour} + minutes{h.Minute} + seconds{h.Second};
    return static_cast<hptime_t>(duration_cast<microseconds>(t.time_since_epoch()).count());
}

void CopyCode(char (&field)[11], const std::string& code) {
    std::memset(field, 0, sizeof field);
    std::memcpy(field, code.data(), std::min(code.size(), sizeof field - 1));
}

class MseedSignalWriter : public SignalWriter {
public:
    ~MseedSignalWriter() override { FreeRecord(); }

    bool ChannelByChannel() const override { return true; }

    void Check(const SignalDescription& d) override {
        if (!StartTime(d.header))
            throw SignalWriteFailure(SignalExportError::BadDate,
                                     "the record's date and time is not a real one");
        int16_t factor = 0, multiplier = 0;
        if (ms_genfactmult(d.rate, &factor, &multiplier) != 0)
            throw SignalWriteFailure(SignalExportError::PackFailed,
                                     "the sample rate has no SEED factor and multiplier");
    }

    void Begin(const SignalDescription& d, ReplacingFile& out) override {
        out_ = &out;
        d_ = &d;
        start_ = *StartTime(d.header);
    }

    void BeginChannel(std::size_t index) override {
        FreeRecord();
        msr_ = msr_init(nullptr);
        if (!msr_) throw SignalWriteFailure(SignalExportError::PackFailed, "out of memory");
        const int channel = d_->channels[index];
        CopyCode(msr_->network, d_->codes.Network);
        CopyCode(msr_->station, d_->codes.Station);
        CopyCode(msr_->location, d_->codes.Location);
        CopyCode(msr_->channel, d_->codes.Channels[static_cast<std::size_t>(channel - 1)]);
        msr_->dataquality = 'D';
        msr_->samprate = d_->rate;
        msr_->reclen = kRecordLength;
        msr_->encoding = DE_FLOAT32;
        msr_->byteorder = kBigEndian;
        msr_->sampletype = 'f';
        msr_->sequence_number = 1;
        pending_.clear();
        packed_ = 0;
    }

    void Write(std::uint64_t, std::span<const std::span<const float>> block) override {
        pending_.insert(pending_.end(), block[0].begin(), block[0].end());
        if (pending_.size() >= kPackAt) Pack(false);
    }

    void EndChannel() override {
        if (!pending_.empty()) Pack(true);
        FreeRecord();
    }

private:
    static void TakeRecord(char* record, int length, void* self) {
        static_cast<MseedSignalWriter*>(self)->out_->Write(record,
                                                           static_cast<std::size_t>(length));
    }

    // Packs the gathered samples into records: only full ones unless
    // flushing; what is left waits for the next block.
    void Pack(bool flush) {
        msr_->datasamples = pending_.data();
        msr_->numsamples = static_cast<int64_t>(pending_.size());
        // Each call starts from the exact time of its first sample.
        msr_->starttime =
            start_ + std::llround(static_cast<double>(packed_) / d_->rate * HPTMODULUS);
        int64_t packed = 0;
        const int records =
            msr_pack(msr_, &MseedSignalWriter::TakeRecord, this, &packed, flush ? 1 : 0, 0);
        msr_->datasamples = nullptr;
        msr_->numsamples = 0;
        if (records < 0 || packed < 0 || static_cast<std::size_t>(packed) > pending_.size())
            throw SignalWriteFailure(SignalExportError::PackFailed,
                                     "libmseed could not pack the samples");
        pending_.erase(pending_.begin(), pending_.begin() + packed);
        packed_ += static_cast<std::uint64_t>(packed);
    }

    void FreeRecord() {
        if (!msr_) return;
        msr_->datasamples = nullptr; // owned by pending_
        msr_free(&msr_);
        msr_ = nullptr;
    }

    ReplacingFile* out_ = nullptr;
    const SignalDescription* d_ = nullptr;
    hptime_t start_ = 0;
    MSRecord* msr_ = nullptr;
    std::vector<float> pending_;
    std::uint64_t packed_ = 0;
};

} // namespace

std::unique_ptr<SignalWriter> MakeMseedSignalWriter() {
    return std::make_unique<MseedSignalWriter>();
}

} // namespace quorvel
