#pragma once
// Registrations: reg/<i>/date.bin, points.bin, meta.bin, param.bin, data.bin.

#include "building_response.h"
#include "generator_context.h"

#include <cstdint>
#include <vector>

namespace quorvel::metersim {

// Writes cell `index` of the registration archive with `points` points of
// four channels. Even cells are ordinary recordings (256, 2560 or 25600 Hz,
// quantity velocity, acceleration or displacement), odd cells seismic ones
// (flag set, 20.48 or 204.8 Hz, quantity 2). Every fourth cell (3, 7, ...)
// has no param.bin, as a meter without that command. data.bin is written in
// blocks, never held in memory as a whole.
void WriteRegCell(const GeneratorContext& context, unsigned index, std::uint32_t points);

// Writes cell `index` as an ambient registration of a building with the
// given modes: 256 Hz, velocity in mm/s, four channels, each channel the
// modes mixed by their shapes plus 3 % sensor noise (building_response.h).
// The modes' coordinates are scaled to kBuildingVelocity mm/s RMS.
void WriteBuildingRegCell(const GeneratorContext& context, unsigned index, std::uint32_t points,
                          const std::vector<BuildingMode>& modes);

inline constexpr double kBuildingVelocity = 0.05; // mm/s RMS of a unit mode
inline constexpr double kBuildingSensorNoise = 0.03;
// Points of a building registration when none are asked for: one hour.
inline constexpr std::uint32_t kBuildingPoints = 921600;

} // namespace quorvel::metersim
