/*
 * Holds the single table of quorvel-cli subcommands, each pairing a name with its usage line, its
 * one-line summary and the function that runs it. main looks a typed command up here by name and
 * hands it the remaining arguments, while PrintHelp walks the same table, so the order of the
 * entries is the order of --help. The report entry is compiled in only when QUORVEL_HAVE_REPORT is
 * defined; without it, report is neither listed nor accepted. Adding a command takes one entry
 * here plus its Run function.
 */
#include "cli/commands.h"

#include "cli/cmd_project.h"
#include "cli/cmd_summary.h"

namespace quorvel::cli {

// Returns a reference to a function-local static, so the table is built on the first call and the
// reference stays valid for the rest of the program. C++ initialises such a static once, even when
// several threads make the first call at the same time.
const std::vector<Command>& Commands() {
    // Names must differ, because main runs the first entry whose name matches and a later entry
    // with the same name would never be reached. The usage and summary strings are printed as they
    // stand, each on one line of the help.
    static const std::vector<Command> commands = {
        {"analyse",
         "CONTAINER.zip [--quantity A|V|S] [--range MIN:MAX] [--start SAMPLE] "
         "[--lines 200..12800] [--json]",
         "spectra, peak frequencies and vibration values or decrements of one result container "
         "(a registration: of the stretch from --start)",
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
#ifdef QUORVEL_HAVE_REPORT
        {"report",
         "PROJECT --kind meas|reg [--rows A:B] [--lang en|ru] [--project-comment] [--comments] "
         "-o FILE",
         "write the results report of a table as .pdf, .html, .txt, .bmp, .jpg or .gif",
         &RunReportCommand},
#endif
        {"export",
         "CONTAINER.zip|PROJECT --format csv|wav|mseed|uff [--kind meas|decr|reg --row R] "
         "[--channel K] [--network NN] [--station CODE] [--location LL] "
         "[--channel-codes C1,C2,C3,C4] [--spectrum [--quantity A|V|S]] -o FILE",
         "the physical signal of a result as CSV, 32-bit float WAV, miniSEED or UFF 58, or its "
         "spectrum lines as CSV",
         &RunExportCommand},
        {"protocol",
         "PROJECT --rows A:B --field NAME=TEXT ... [--range MIN:MAX] [--lang en|ru] [--json] "
         "-o FILE",
         "decrement protocols of Decr rows A to B, one page each (PDF, HTML, text or images), or "
         "their texts as JSON",
         &RunProtocolCommand},
        {"spectrum",
         "CONTAINER.zip|PROJECT [--kind reg --row R] [--start S] [--length L] [--lines N] "
         "[--coherence I:J] [--json | --format csv] [-o FILE]",
         "averaged spectrum (Welch) of every channel over a stretch, with band RMS, peak "
         "frequency and the coherence of two channels",
         &RunSpectrumCommand},
        {"spectrogram",
         "CONTAINER.zip|PROJECT [--kind reg --row R] --channel K [--start S] [--length L] "
         "[--lines N] -o FILE.png|FILE.csv",
         "spectrogram of one channel over a stretch as a picture or one CSV line per segment",
         &RunSpectrogramCommand},
        {"modes",
         "CONTAINER.zip|PROJECT [--kind reg --row R] [--start S] [--length L] [--lines N] "
         "[--range MIN:MAX] [--count K] [--json] [-o FILE]",
         "modes of a structure from an ambient registration: frequency, period, damping ratio, "
         "logarithmic decrement, shape and axis of the most prominent peaks",
         &RunModesCommand},
    };
    return commands;
}

} // namespace quorvel::cli
