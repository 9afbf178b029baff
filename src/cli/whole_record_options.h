#pragma once
// Options shared by the whole-record analyses of the command line (spectrum,
// spectrogram): the record, the stretch and the line count, and the plan
// they give.

#include "cli/record_signals.h"
#include "dsp/welch_plan.h"

#include <cstddef>
#include <optional>
#include <string>

namespace quorvel::cli {

struct StretchOptions {
    std::optional<std::size_t> start;  // --start, default 0
    std::optional<std::size_t> length; // --length, default to the end
    int lines = 0;                     // --lines, 0: the default choice
};

// Reads --start, --length or --lines at args[i] into o; false when args[i]
// is none of them. Throws BadInput on a bad value.
bool ParseStretchOption(const Args& args, std::size_t& i, StretchOptions& o);

// The plan of the stretch over the record's samples; throws BadInput when
// the stretch does not fit or is shorter than one segment.
WelchPlan PlanStretch(const StretchOptions& o, const RecordSignals& record,
                      std::size_t minSegments = kSpectrumMinSegments);

// Writes bytes to path, or to standard output when path is empty; throws
// BadInput when the file cannot be written.
void WriteOutput(const std::string& path, const std::string& bytes);

} // namespace quorvel::cli
