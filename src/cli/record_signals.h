#pragma once
// The physical signals of one result for the whole-record analyses of the
// command line (spectrum, spectrogram): a result container given directly or
// a row of a project's table, read straight from the zip into memory (the
// channels unpacked in parallel), at the real sample rate of the signal files.

#include "cli/commands.h"
#include "store/result_header.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace quorvel::cli {

struct RecordSource {
    std::string input;              // container or project file
    std::optional<ResultKind> kind; // project mode: table ...
    std::optional<int> row;         // ... and its 1-based row
};

struct RecordSignals {
    ResultHeader Header;
    ResultKind Kind = ResultKind::Meas;
    std::string RecordFileName;
    double SampleRate = 0.0;   // Hz, the real rate (20.48 or 204.8 for seismic signals)
    std::vector<int> Channels; // the recorded channels loaded, ascending
    std::array<std::vector<float>, 4> Values; // physical values, by channel - 1
    // Samples every loaded channel holds.
    std::size_t Samples() const;
};

// Reads --kind meas|decr|reg and --row R into source; false when a is not
// one of them (i is then unchanged). Throws BadInput on a bad value.
bool ParseRecordOption(const Args& args, std::size_t& i, RecordSource& source);
// A word no option of the command took: the first plain word is the file
// read; an unknown option or a second plain word throws BadInput.
void TakePlainWord(const std::string& word, RecordSource& source);
// Checks that a project row has both --kind and --row.
void CheckRecordSource(const RecordSource& source);

// Loads the channels in wanted (1..4; empty: every recorded channel). A
// missing file, row or channel, or an unreadable signal, throws BadInput.
RecordSignals LoadRecordSignals(const RecordSource& source, const std::vector<int>& wanted);

// Unit of a density of the record's quantity: "(mm/s)^2/Hz", "(m/s2)^2/Hz",
// "(mV)^2/Hz", or "1/Hz" for a seismic signal.
std::string DensityUnit(int quantity);

} // namespace quorvel::cli
