/*
 * Turns rectangles into dock codes and back. DockCodeFor finds which side of the main window the
 * history window touches and which edges line up; SnapToMain moves and stretches a rectangle to
 * sit exactly as a code says; PlacementOnOpen picks a full-width code below or above and snaps to
 * it.
 */
#include "ui/window/dock_geometry.h"

#include <cstdlib>

namespace quorvel {
namespace {

bool Near(int a, int b) {
    return std::abs(a - b) <= kDockSnapDistance;
}

// Alignment bits along one edge pair; *overlap tells whether the two spans
// share any stretch at all.
int AlignmentBits(int ownStart, int ownEnd, int mainStart, int mainEnd, bool* overlap) {
    *overlap = ownEnd > mainStart && ownStart < mainEnd;
    int bits = 0;
    if (Near(ownStart, mainStart)) bits += kDockStartAligned;
    if (Near(ownEnd, mainEnd)) bits += kDockEndAligned;
    return bits;
}

} // namespace

int DockCodeFor(const DockRect& own, const DockRect& main) {
    int side;
    // Sides are tried in this order and the first touching one wins: own top 0, height 100 against
    // main top 105 gives |100 - 105| = 5 ≤ 9, so above.
    if (Near(own.Bottom(), main.top))
        side = kDockAbove;
    else if (Near(own.top, main.Bottom()))
        side = kDockBelow;
    else if (Near(own.Right(), main.left))
        side = kDockLeft;
    else if (Near(own.left, main.Right()))
        side = kDockRight;
    else
        return kDockFree;

    bool overlap = false;
    int bits;
    if (side == kDockLeft || side == kDockRight)
        bits = AlignmentBits(own.top, own.Bottom(), main.top, main.Bottom(), &overlap);
    else
        bits = AlignmentBits(own.left, own.Right(), main.left, main.Right(), &overlap);
    // Touching the edge line is not enough; a window lying wholly past the main window's end along
    // that edge stays free.
    if (!overlap) return kDockFree;
    return side + bits;
}

DockRect SnapToMain(int dockCode, const DockRect& own, const DockRect& main) {
    // Codes below 128 (free) or above 143 leave the rectangle as it is.
    if (dockCode < kDockAbove || dockCode > kDockRight + kDockStartAligned + kDockEndAligned)
        return own;
    DockRect r = own;
    // kDockAbove is 128, whose low two bits are zero, so the code's low two bits give the side:
    // 132 (above, start aligned) has bits 0, so above.
    const int side = kDockAbove + (dockCode & 3);
    const bool start = (dockCode & kDockStartAligned) != 0;
    const bool end = (dockCode & kDockEndAligned) != 0;
    switch (side) {
    case kDockAbove:
        r.top = main.top - own.height;
        break;
    case kDockBelow:
        r.top = main.Bottom();
        break;
    case kDockLeft:
        r.left = main.left - own.width;
        break;
    default:
        r.left = main.Right();
        break;
    }
    if (side == kDockAbove || side == kDockBelow) {
        if (start) {
            r.left = main.left;
            if (end) r.width = main.width;
        } else if (end) {
            r.left = main.Right() - own.width;
        }
    } else {
        if (start) {
            r.top = main.top;
            if (end) r.height = main.height;
        } else if (end) {
            r.top = main.Bottom() - own.height;
        }
    }
    return r;
}

DockPlacement PlacementOnOpen(const DockRect& own, const DockRect& main, int screenHeight) {
    const int fullWidth = kDockStartAligned + kDockEndAligned;
    DockPlacement p;
    // Example: screen 1080, main top 100 and height 600 leave 380 below, so a 300-high window goes
    // below at the main window's width; with no room either side the code stays free and
    // SnapToMain returns own unchanged.
    if (own.height < screenHeight - main.top - main.height)
        p.dockCode = kDockBelow + fullWidth;
    else if (own.height < main.top)
        p.dockCode = kDockAbove + fullWidth;
    p.rect = SnapToMain(p.dockCode, own, main);
    return p;
}

} // namespace quorvel
