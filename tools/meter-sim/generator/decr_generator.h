#pragma once
// Decrement records: decr/<i>/date.bin, part1.bin, part3.bin, part4.bin.

#include "generator_context.h"

namespace quorvel::metersim {

// Writes cell `index` of the decrement archive: 2048 samples per channel of
// a free oscillation with a known frequency and logarithmic decrement per
// channel (axis), at 20.48 Hz (rate code 0) or 204.8 Hz (rate code 1). The
// values are listed in signal.txt of the cell.
void WriteDecrCell(const GeneratorContext& context, unsigned index);

} // namespace quorvel::metersim
