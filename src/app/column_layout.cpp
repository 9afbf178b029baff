/*
 * Splits a table's width among six columns by proportion, and splits a room into near-equal
 * channel columns.
 */
#include "app/column_layout.h"

namespace quorvel {

std::array<int, 6> LayoutColumns(int clientWidth, const std::array<float, 6>& proportions,
                                 const std::array<float, 6>& defaults) {
    constexpr int kColumns = 6;
    const double avail = clientWidth - kColumns;
    double sum = 0;
    for (float w : proportions)
        sum += w;

    std::array<int, 6> widths{};
    // acc starts at 0.5 so each running edge is rounded, not truncated: width 106 with proportions
    // 1,1,1,0,0,0 gives 33, 34, 33, 0, 0, 0, which sum to 100.
    double acc = 0.5;
    double done = 0;
    for (int i = 0; i < kColumns; ++i) {
        const double target = sum != 0 ? avail * proportions[i] / sum : defaults[i];
        acc += target;
        widths[i] = static_cast<int>(acc - done); // truncation
        done += widths[i];
    }
    return widths;
}

std::vector<int> ChannelColumnWidths(int room, int channelColumns) {
    if (channelColumns <= 0) return {};
    if (channelColumns == 1) return {room};
    const int share = room / channelColumns;
    std::vector<int> widths(channelColumns, share);
    // The last column takes the remainder: room 100 over 3 columns gives 33, 33, 34.
    widths.back() = room - share * (channelColumns - 1);
    return widths;
}

} // namespace quorvel
