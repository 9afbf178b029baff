#include "cli/commands.h"

#include "cli/cmd_project.h"
#include "cli/cmd_summary.h"

namespace quorvel::cli {

const std::vector<Command>& Commands() {
    static const std::vector<Command> commands = {
        {"analyse", "CONTAINER.zip [--quantity A|V|S] [--range MIN:MAX] [--json]",
         "spectra, peak frequencies and vibration values or decrements of one result container",
         &RunAnalyse},
        {"info", "PROJECT [--json] [--lang en|ru]",
         "result counts of a project file and whether it opened cleanly", &RunInfoCommand},
        {"list", "PROJECT [--kind meas|decr|reg] [--lang en|ru] [--json]",
         "rows of the result tables as the window shows them, with comments", &RunListCommand},
        {"delete", "PROJECT --kind meas|decr|reg --rows A:B",
         "delete rows A to B (1-based) of a table and save the project", &RunDeleteCommand},
        {"sort", "PROJECT --kind meas|decr|reg --column C [--descending] [--lang en|ru]",
         "sort a table by column C (0-5, a title, or key) and save the project", &RunSortCommand},
        {"summary",
         "PROJECT --kind meas|decr [--rows A:B] [--quantity A|V|S] [--range MIN:MAX] "
         "[--lang en|ru] [--format csv|json] [-o FILE]",
         "every result's peak frequencies and vibration values or decrements in one table",
         &RunSummaryCommand},
        {"read", "PROJECT [--usb-library PATH] [--lang en|ru] [--json]",
         "read every new result of the meter into the project (created when missing) and save it",
         &RunReadCommand},
        {"clock", "[--usb-library PATH] [--lang en|ru] [--json]",
         "set the meter's clock from this computer", &RunClockCommand},
    };
    return commands;
}

} // namespace quorvel::cli
