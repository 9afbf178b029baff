#pragma once
// The screen image the simulated meter shows when the archive folder has no
// screen.bin: 320 x 240 pixels, little-endian RGB 5-6-5, row by row.

#include <cstdint>
#include <vector>

namespace quorvel::metersim {

// Colour bars (white, yellow, cyan, green, magenta, red, blue, black) over
// the upper half, a grey ramp and pure red/green/blue stripes below, and a
// one-pixel white frame, so that colour and orientation errors are visible.
std::vector<std::uint8_t> TestPicture();

constexpr std::uint16_t Rgb565(unsigned red, unsigned green, unsigned blue) {
    return std::uint16_t(((red >> 3) << 11) | ((green >> 2) << 5) | (blue >> 3));
}

} // namespace quorvel::metersim
