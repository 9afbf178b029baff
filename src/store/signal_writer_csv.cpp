// CSV: a title line, then one line per sample with its time and one value
// per channel, each number the shortest text that reads back as the same
// value.

#include "store/signal_writers.h"

#include <charconv>

namespace quorvel {

// to_chars without a precision gives the shortest round-trip text. Rounding to float first makes
// 0.1f print "0.1" rather than its longer double expansion. r.ptr marks the end, and no terminator
// is written.
void AppendShortestNumber(std::string& out, double value, bool isFloat) {
    char buffer[32];
    const auto r = isFloat
                       ? std::to_chars(buffer, buffer + sizeof buffer, static_cast<float>(value))
                       : std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, r.ptr);
}

namespace {

std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

class CsvSignalWriter : public SignalWriter {
public:
    // false means Write gets every channel's block at once, one span per channel, so each line can
    // hold all channels.
    bool ChannelByChannel() const override { return false; }

    void Begin(const SignalDescription& d, ReplacingFile& out) override {
        out_ = &out;
        rate_ = d.rate;
        // The seismic signal has no unit, so its column reads just "Channel 1". Example title:
        // "Time, s","Channel 1, mm/s","Channel 2, mm/s".
        const std::string unit = SignalUnit(d.header.Quantity);
        std::string title = Quoted("Time, s");
        for (int k : d.channels) {
            std::string column = "Channel " + std::to_string(k);
            if (!unit.empty()) column += ", " + unit;
            title += "," + Quoted(column);
        }
        title += "\n";
        out.Write(title);
    }

    void Write(std::uint64_t first, std::span<const std::span<const float>> block) override {
        // Every span is indexed up to the first one's length.
        const std::size_t n = block.empty() ? 0 : block[0].size();
        text_.clear();
        text_.reserve(n * (12 + 14 * block.size()));
        for (std::size_t i = 0; i < n; ++i) {
            // The time is the sample's index over the rate: sample 1000 at 20.48 Hz gives
            // 48.828125.
            AppendShortestNumber(text_, static_cast<double>(first + i) / rate_, false);
            for (const auto& values : block) {
                text_ += ',';
                AppendShortestNumber(text_, values[i], true);
            }
            text_ += '\n';
        }
        out_->Write(text_);
    }

private:
    ReplacingFile* out_ = nullptr;
    double rate_ = 0.0;
    std::string text_;
};

} // namespace

std::unique_ptr<SignalWriter> MakeCsvSignalWriter() {
    return std::make_unique<CsvSignalWriter>();
}

} // namespace quorvel
