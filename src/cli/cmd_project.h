#pragma once
// Command-line commands on project files: info, list, delete and sort.
// Each takes the words after the command name and returns the exit status:
// 0 done; 2 bad input (wrong usage, or a project file missing, unreadable or
// damaged), told in one line on err; 3 the change or the save failed.

#include <iosfwd>
#include <string>
#include <vector>

namespace quorvel {

int RunProjectInfo(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int RunProjectList(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int RunProjectDelete(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int RunProjectSort(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

namespace cli {
// The same on the process's standard output and error, for the registry.
int RunInfoCommand(const std::vector<std::string>& args);
int RunListCommand(const std::vector<std::string>& args);
int RunDeleteCommand(const std::vector<std::string>& args);
int RunSortCommand(const std::vector<std::string>& args);
} // namespace cli

} // namespace quorvel
