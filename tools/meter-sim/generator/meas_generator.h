#pragma once
// Vibration records: meas/<i>/date.bin and part1.bin ... part9.bin.

#include "generator_context.h"

namespace quorvel::metersim {

// Writes cell `index` of the vibration archive. Cells cycle through the three
// rates, the three line codes, the three windows, the quantities 0, 1, 3, 4
// and all fifteen channel masks; samples per channel are 1, 2, 4 or 5 times
// the transform size of the line count (at most 10240).
void WriteMeasCell(const GeneratorContext& context, unsigned index);

} // namespace quorvel::metersim
