#include "cli/commands.h"

namespace quorvel::cli {

const std::vector<Command>& Commands() {
    static const std::vector<Command> commands = {
        {"analyse", "CONTAINER.zip [--quantity A|V|S] [--range MIN:MAX] [--json]",
         "spectra, peak frequencies and vibration values or decrements of one result container",
         &RunAnalyse},
    };
    return commands;
}

} // namespace quorvel::cli
