#pragma once
// Proportional column widths of the result tables and the equal split of the
// channel columns of the spectrum and information tables.

#include <array>
#include <vector>

namespace quorvel {

// Widths of the six columns of a table whose client area is clientWidth wide
// (one pixel per grid line is taken off first). Each column gets its share of
// the proportions; rounding carries the remainder so the widths add up to the
// available room. When the proportions sum to zero, the default proportions
// are taken as pixels.
std::array<int, 6> LayoutColumns(int clientWidth, const std::array<float, 6>& proportions,
                                 const std::array<float, 6>& defaults);

// The channel columns 1..n sharing room: each gets room / n, the last one the
// remainder. One column takes everything; no columns give an empty list.
std::vector<int> ChannelColumnWidths(int room, int channelColumns);

} // namespace quorvel
