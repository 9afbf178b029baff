#pragma once
// "Copy data from the visible part of the graph" of the registration chart:
// which samples the visible range covers and their clipboard text.

#include "dsp/reg_signal_data.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace quorvel {

// Above this many lines the user is asked first.
inline constexpr std::size_t kRegCopyAskAbove = 10000;
// The copy reports progress (and may be stopped) every this many lines.
inline constexpr std::size_t kRegCopyProgressLines = 16;

struct RegCopyRange {
    std::size_t First = 0; // trunc(minimum / period + 0.5)
    std::size_t Lines = 0; // trunc(width / period)
    double StartTime = 0;  // the visible minimum
};
// Nothing (0 lines) when the period is not positive.
RegCopyRange VisibleCopyRange(double minimum, double width, double period);

// "Time", then "Channel n" per channel, TAB-separated; then per line the time
// ("0.000"; minimum + j · period in double precision) and each channel's
// value ("0.00"). Lines end in CR LF. The lines stop where a channel's loaded
// samples end. progress(lines done) is called every kRegCopyProgressLines
// lines; when it returns false the copy stops there. Returns false when it
// was stopped. Empty text without channels.
bool RegDataText(const RegSignalData& data, const std::vector<int>& channels, RegCopyRange range,
                 std::string& text, const std::function<bool(std::size_t)>& progress = {});

} // namespace quorvel
