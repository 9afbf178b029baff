/*
 * Checks two width splitters against worked numbers. LayoutColumns shares the client width less 6
 * pixels among six columns by proportion. ChannelColumnWidths splits a width evenly and gives the
 * remainder to the last column.
 */
#include "app/column_layout.h"

#include <gtest/gtest.h>

#include <numeric>

namespace quorvel {
namespace {

using Widths = std::array<int, 6>;
using Proportions = std::array<float, 6>;

TEST(ColumnLayoutTest, ProportionalWidthsAddUpToTheRoom) {
    struct Case {
        int clientWidth;
        Proportions proportions;
        Widths expected;
    };
    const Proportions defaults{60, 70, 60, 90, 70, 80};
    const Case cases[] = {
        {306, {1, 1, 1, 1, 1, 1}, {50, 50, 50, 50, 50, 50}},
        {436, {60, 70, 60, 90, 70, 80}, {60, 70, 60, 90, 70, 80}},
        {13, {1, 1, 1, 1, 1, 1}, {1, 1, 2, 1, 1, 1}},    // 7/6 each: the carry lands on the third
        {106, {1, 2, 0, 0, 0, 0}, {33, 67, 0, 0, 0, 0}}, // 33.3 + 66.7
        {500, {0, 0, 0, 0, 0, 0}, {60, 70, 60, 90, 70, 80}}, // no proportions: defaults in pixels
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clientWidth);
        const Widths w = LayoutColumns(c.clientWidth, c.proportions, defaults);
        EXPECT_EQ(w, c.expected);
        // With every proportion zero the default pixel widths come back as they are, summing to
        // 430, so only proportional cases must fill clientWidth - 6 exactly, e.g. 306 - 6 = 300 =
        // 6 x 50.
        if (c.proportions != Proportions{}) {
            EXPECT_EQ(std::accumulate(w.begin(), w.end(), 0), c.clientWidth - 6);
        }
    }
}

TEST(ColumnLayoutTest, ChannelColumnsShareTheRoomLastTakesTheRest) {
    // 100 / 3 leaves 1 over, which the last column takes.
    EXPECT_EQ(ChannelColumnWidths(100, 3), (std::vector<int>{33, 33, 34}));
    EXPECT_EQ(ChannelColumnWidths(100, 4), (std::vector<int>{25, 25, 25, 25}));
    EXPECT_EQ(ChannelColumnWidths(101, 2), (std::vector<int>{50, 51}));
    EXPECT_EQ(ChannelColumnWidths(77, 1), (std::vector<int>{77}));
    EXPECT_TRUE(ChannelColumnWidths(77, 0).empty());
}

} // namespace
} // namespace quorvel
