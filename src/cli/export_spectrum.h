#pragma once
// The spectrum lines a Meas or Decr tab computes for a result, as the CSV
// that quorvel-cli export --spectrum writes.

#include "store/result_header.h"

#include <string>
#include <vector>

namespace quorvel::cli {

// folder holds the result's unpacked signal files; unitItem is the unit
// selector's item (kUnitItemA...). Throws BadInput for a registration or a
// channel that cannot be read.
std::string SpectrumCsv(const std::string& folder, ResultKind kind, const ResultHeader& h,
                        const std::vector<int>& channels, int unitItem);

} // namespace quorvel::cli
