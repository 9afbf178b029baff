/*
 * Turns the visible time range of the registration chart into a first sample and a line count,
 * then builds tab-separated clipboard text from the chosen channels, one line per sample with its
 * time. VisibleCopyRange gives the range that RegDataText consumes.
 */
#include "dsp/reg_copy_text.h"

#include "core/messages.h"
#include "dsp/number_format.h"

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace {
constexpr const char* kCrLf = "\r\n";
} // namespace

RegCopyRange VisibleCopyRange(double minimum, double width, double period) {
    RegCopyRange r;
    if (!(period > 0) || !(width > 0)) return r;
    // The first sample is the one nearest the minimum: 1.26 s at a 0.01 s period gives
    // trunc(126.5) = 126, and a minimum before time 0 starts at sample 0.
    const double first = std::trunc(minimum / period + 0.5);
    r.First = first > 0 ? static_cast<std::size_t>(first) : 0;
    r.Lines = static_cast<std::size_t>(std::trunc(width / period));
    r.StartTime = minimum;
    return r;
}

bool RegDataText(const RegSignalData& data, const std::vector<int>& channels, RegCopyRange range,
                 std::string& text, const std::function<bool(std::size_t)>& progress) {
    text.clear();
    if (channels.empty()) return true;
    text = Msg(msg::Time);
    for (int k : channels) {
        text += '\t';
        text += Msg(msg::Channel);
        text += std::to_string(k);
    }
    text += kCrLf;
    // Never past the end of the shortest channel.
    std::size_t lines = range.Lines;
    for (int k : channels) {
        const std::size_t loaded = data.Loaded(k);
        // A channel loaded only up to First or less gives 0 lines, leaving just the header.
        lines = std::min(lines, loaded > range.First ? loaded - range.First : 0);
    }
    std::vector<std::span<const float>> samples;
    for (int k : channels)
        samples.push_back(data.Samples(k));
    const double period = data.SamplePeriod();
    for (std::size_t j = 0; j < lines; ++j) {
        if (progress && j > 0 && j % kRegCopyProgressLines == 0 && !progress(j)) return false;
        text += FormatNumber(range.StartTime + static_cast<double>(j) * period, "0.000");
        for (const auto& s : samples) {
            text += '\t';
            text += FormatNumber(s[range.First + j], "0.00");
        }
        text += kCrLf;
    }
    return true;
}

} // namespace quorvel
