#pragma once
// Subcommands of quorvel-cli. Each lives in its own cmd_<name>.cpp and is
// listed once in commands.cpp.

#include <string>
#include <vector>

namespace quorvel::cli {

using Args = std::vector<std::string>; // arguments after the command name

// The arguments with every "--name=value" split into "--name" and "value", so
// that both spellings of an option work.
inline Args SplitOptionValues(const Args& args) {
    Args out;
    for (const std::string& a : args) {
        const auto eq = a.find('=');
        if (a.rfind("--", 0) == 0 && eq != std::string::npos) {
            out.push_back(a.substr(0, eq));
            out.push_back(a.substr(eq + 1));
        } else {
            out.push_back(a);
        }
    }
    return out;
}

struct Command {
    const char* name;
    const char* usage;   // one line: arguments of the command
    const char* summary; // one line: what it does
    int (*run)(const Args& args);
};

// Every command, in the order --help lists them.
const std::vector<Command>& Commands();

// Exit status of a command given bad input.
constexpr int kExitBadInput = 2;

int RunAnalyse(const Args& args);
int RunReadCommand(const Args& args);
int RunClockCommand(const Args& args);
int RunReportCommand(const Args& args);
int RunExportCommand(const Args& args);
int RunProtocolCommand(const Args& args);
int RunSpectrumCommand(const Args& args);
int RunSpectrogramCommand(const Args& args);
int RunModesCommand(const Args& args);

} // namespace quorvel::cli
