// quorvel-cli: the command-line companion of the QUORVEL desktop program.

#include "cli/commands.h"

#include <cstdio>
#include <string>

namespace {

// Each command takes two lines: its name and usage, then its summary indented below.
void PrintHelp(std::FILE* out) {
    std::fprintf(out, "Usage: quorvel-cli COMMAND [ARGUMENTS]\n\nCommands:\n");
    for (const auto& c : quorvel::cli::Commands()) {
        std::fprintf(out, "  %s %s\n      %s\n", c.name, c.usage, c.summary);
    }
    std::fprintf(out, "\nquorvel-cli --help shows this text.\n");
}

} // namespace

int main(int argc, char** argv) {
    // With no command given, the help goes to standard error and the exit status is 2, as for any
    // other bad input.
    if (argc < 2) {
        PrintHelp(stderr);
        return quorvel::cli::kExitBadInput;
    }
    const std::string name = argv[1];
    if (name == "--help" || name == "-h" || name == "help") {
        PrintHelp(stdout);
        return 0;
    }
    for (const auto& c : quorvel::cli::Commands()) {
        // The arguments after the command name go to the first entry whose name matches exactly;
        // each command reads its own options.
        if (name == c.name) return c.run(quorvel::cli::Args(argv + 2, argv + argc));
    }
    std::fprintf(stderr, "quorvel-cli: unknown command \"%s\" (see quorvel-cli --help)\n",
                 name.c_str());
    return quorvel::cli::kExitBadInput;
}
