/*
 * Checks the dock geometry functions against a fixed main window. DockCodeFor gives a code from
 * which side of the main window another window lies close to and which of its edges line up.
 * SnapToMain moves, and with both edges also resizes, the window by that code. PlacementOnOpen
 * picks an opening place from the room left on a screen of the given height. Each table row runs
 * through DockCodeFor and then SnapToMain with the expected code.
 */
#include "ui/window/dock_geometry.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

const DockRect kMain{100, 100, 500, 400}; // right 600, bottom 500

// One row of the table: a label for failure messages, the window's rect, the expected code, and
// the rect after snapping.
struct DockCase {
    const char* what;
    DockRect own;
    int code;
    DockRect snapped;
};

// In the table, 128, 129, 130 and 131 go with above, below, left and right. 4 is added when the
// left or top edges line up, and 8 when the right or bottom edges do. A gap of 9 px still docks,
// while 10 px gives 0, and so do the cases with no overlap on the other axis.
TEST(DockCodeTest, CodeAndSnapBySide) {
    const DockCase cases[] = {
        // Top 5 px below the main bottom, left 3 px right of its left edge.
        DockCase{"below, left-aligned", {103, 505, 300, 200}, 129 + 4, {100, 500, 300, 200}},
        DockCase{"below, both edges", {103, 505, 505, 200}, 129 + 4 + 8, {100, 500, 500, 200}},
        DockCase{"below, right edges only", {250, 491, 345, 200}, 129 + 8, {255, 500, 345, 200}},
        DockCase{"below, no edge", {250, 500, 100, 200}, 129, {250, 500, 100, 200}},
        DockCase{"above, 9 px gap", {91, -109, 300, 200}, 128 + 4, {100, -100, 300, 200}},
        DockCase{"left, tops aligned", {-196, 108, 300, 200}, 130 + 4, {-200, 100, 300, 200}},
        DockCase{"left, full height", {-205, 95, 300, 410}, 130 + 4 + 8, {-200, 100, 300, 400}},
        DockCase{"right, bottoms aligned", {609, 250, 300, 255}, 131 + 8, {600, 245, 300, 255}},
        DockCase{"ten pixels away is free", {103, 510, 300, 200}, 0, {103, 510, 300, 200}},
        DockCase{
            "right edge near but wholly above", {-205, -400, 300, 200}, 0, {-205, -400, 300, 200}},
        DockCase{"below but no horizontal overlap", {700, 505, 300, 200}, 0, {700, 505, 300, 200}}};
    // With code 0, SnapToMain must return the rect unchanged. With both edges, as in "left, full
    // height" (95 and 410 becoming 100 and 400), the height is fitted to the main window.
    for (const DockCase& c : cases) {
        EXPECT_EQ(DockCodeFor(c.own, kMain), c.code) << c.what;
        EXPECT_EQ(SnapToMain(c.code, c.own, kMain), c.snapped) << c.what;
    }
}

// The main bottom is 500, leaving 580 px below on a 1080 screen, which is more than the 300 px
// height. The window opens below at the main width 500 with code 141 (129 + 4 + 8).
TEST(DockPlacementTest, OpensBelowAtMainWidthWhenThereIsRoom) {
    const DockPlacement p = PlacementOnOpen({0, 0, 300, 300}, kMain, 1080);
    EXPECT_EQ(p.dockCode, 141);
    EXPECT_EQ(p.rect, (DockRect{100, 500, 500, 300}));
}

// The main bottom is at 1080, so there is no room below, and the 700 px above is enough. The rect
// is at y 700 - 300 = 400 with code 140 (128 + 4 + 8).
TEST(DockPlacementTest, OpensAboveWhenMainWindowIsAtTheBottom) {
    const DockRect main{100, 700, 500, 380};
    const DockPlacement p = PlacementOnOpen({0, 0, 300, 300}, main, 1080);
    EXPECT_EQ(p.dockCode, 140);
    EXPECT_EQ(p.rect, (DockRect{100, 400, 500, 300}));
}

// The main window runs from 100 to 1000, leaving 100 px above and 80 px below, both less than 400.
// The window keeps its own rect with code 0.
TEST(DockPlacementTest, StaysFreeWhereItWasWithoutRoom) {
    const DockRect main{0, 100, 500, 900};
    const DockRect own{40, 60, 300, 400};
    const DockPlacement p = PlacementOnOpen(own, main, 1080);
    EXPECT_EQ(p.dockCode, 0);
    EXPECT_EQ(p.rect, own);
}

TEST(DockPlacementTest, NeedsMoreRoomThanItsOwnHeight) {
    // Exactly as much room as the window is high is not enough, below or above.
    const DockRect main{0, 300, 500, 480};
    // The main window runs from 300 to 780, leaving 300 px on each side, equal to the height, so
    // the code is 0.
    const DockPlacement p = PlacementOnOpen({0, 0, 300, 300}, main, 1080);
    EXPECT_EQ(p.dockCode, 0);
}

} // namespace
} // namespace quorvel
