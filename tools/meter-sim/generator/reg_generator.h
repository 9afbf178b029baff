#pragma once
// Registrations: reg/<i>/date.bin, points.bin, meta.bin, param.bin, data.bin.

#include "generator_context.h"

#include <cstdint>

namespace quorvel::metersim {

// Writes cell `index` of the registration archive with `points` points of
// four channels. Even cells are ordinary recordings (256, 2560 or 25600 Hz,
// quantity velocity, acceleration or displacement), odd cells seismic ones
// (flag set, 20.48 or 204.8 Hz, quantity 2). Every fourth cell (3, 7, ...)
// has no param.bin, as a meter without that command. data.bin is written in
// blocks, never held in memory as a whole.
void WriteRegCell(const GeneratorContext& context, unsigned index, std::uint32_t points);

} // namespace quorvel::metersim
