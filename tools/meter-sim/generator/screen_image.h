#pragma once
// A picture of the meter's screen for a generated archive.

#include <cstdint>
#include <vector>

namespace quorvel::metersim {

// 153600 bytes, 320 x 240 RGB 5-6-5 little-endian: a title bar, a signal
// trace and a spectrum of bars on a dark background with grid lines; the
// trace and bars depend on the seed.
std::vector<std::uint8_t> GeneratedScreenImage(std::uint64_t seed);

} // namespace quorvel::metersim
