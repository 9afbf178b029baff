#pragma once
// Where the message history window sits relative to the main window. Pure
// geometry, so the snapping rules can be checked without a window manager.
//
// DockCode: 0 = floating; otherwise 128 + side (0 above, 1 below, 2 left,
// 3 right) + 4 when the start edges line up (left edges for above/below, top
// edges for left/right) + 8 when the end edges line up (right or bottom).

namespace quorvel {

struct DockRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;

    int Right() const { return left + width; }
    int Bottom() const { return top + height; }
    bool operator==(const DockRect&) const = default;
};

inline constexpr int kDockFree = 0;
inline constexpr int kDockAbove = 128;
inline constexpr int kDockBelow = 129;
inline constexpr int kDockLeft = 130;
inline constexpr int kDockRight = 131;
inline constexpr int kDockStartAligned = 4;
inline constexpr int kDockEndAligned = 8;
// Edges at most this many pixels apart count as touching.
inline constexpr int kDockSnapDistance = 9;
// The snap happens this long after the last move or resize.
inline constexpr int kDockDelayMs = 1000;

// The DockCode of a history window at `own` next to a main window at `main`.
int DockCodeFor(const DockRect& own, const DockRect& main);

// The history window's rectangle after snapping it by dockCode; unchanged
// for a free window.
DockRect SnapToMain(int dockCode, const DockRect& own, const DockRect& main);

struct DockPlacement {
    int dockCode = kDockFree;
    DockRect rect;
};

// Where the history button opens the window: below the main window at its
// width when there is room below the screen's bottom edge, else above it,
// else where it was, free.
DockPlacement PlacementOnOpen(const DockRect& own, const DockRect& main, int screenHeight);

} // namespace quorvel
