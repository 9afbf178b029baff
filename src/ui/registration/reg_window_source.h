#pragma once
// The samples a registration spectrum window shows and analyses: the shared,
// immutable arrays of the registration that was selected when the window
// opened. The window holds Owner, so the arrays stay alive after the main
// window has moved on to another registration; no window copies them.

#include "dsp/reg_selection.h"
#include "dsp/reg_signal_data.h"

#include <cstddef>
#include <functional>
#include <memory>

namespace quorvel {

struct RegWindowSource {
    std::shared_ptr<const void> Owner; // keeps the arrays of Samples alive
    RegSamples Samples{};              // channel index 0..3
    // Minimum and maximum of channel (1..4) samples [first, last); when
    // empty, the window scans the samples itself.
    std::function<std::pair<float, float>(int, std::size_t, std::size_t)> MinMax;
};

// A window's view of the main window's shared registration: the samples read
// so far (a window opens once the fill is over) and the registration's own
// min/max summary for drawing. Holds the registration alive.
RegWindowSource SourceFromRegSignalData(const RegSignalDataPtr& data);

} // namespace quorvel
