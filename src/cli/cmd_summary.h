#pragma once
// quorvel-cli summary: every Meas or Decr result's values in one table (CSV
// or JSON). Returns 0 done; 2 bad input (wrong usage, rows outside the table,
// a project file missing, unreadable or damaged, an output file that cannot
// be written), told in one line on err; 3 no working folder could be made. A
// result whose values cannot be computed is a row with its reason, not a
// failure.

#include <iosfwd>
#include <string>
#include <vector>

namespace quorvel {

int RunProjectSummary(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

namespace cli {
int RunSummaryCommand(const std::vector<std::string>& args);
} // namespace cli

} // namespace quorvel
