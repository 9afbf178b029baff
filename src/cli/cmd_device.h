#pragma once
// Command-line commands that talk to the meter: read and clock.
// Each takes the words after the command name and returns the exit status:
// 0 done, 2 wrong usage or a project file that is unreadable or damaged,
// 3 the meter could not be reached or the work failed.

#include <iosfwd>
#include <string>
#include <vector>

namespace quorvel {

int RunRead(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int RunClock(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace quorvel
