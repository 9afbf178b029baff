#pragma once
// The ten colour schemes of the "Skin selection" menu (1..10, in menu
// order) and the plain desktop look (0, "Windows").

namespace quorvel {

// Applies skin number 0..10 to the whole application; anything outside
// 1..10 restores the desktop's own style and colours.
void ApplySkin(int number);
// The skin applied last (0 before any).
int AppliedSkin();

} // namespace quorvel
