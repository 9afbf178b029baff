// quorvel-cli summary: the values of every Meas or Decr result of a project
// in one table, as the tabs compute them row by row.

#include "cli/cmd_summary.h"

#include "cli/cli_input.h"
#include "cli/commands.h"
#include "cli/json_writer.h"
#include "cli/project_session.h"
#include "core/messages.h"
#include "dsp/meas_readouts.h"
#include "dsp/result_summary.h"
#include "dsp/result_summary_csv.h"
#include "dsp/tab_setup.h"

#include <fstream>
#include <iostream>
#include <optional>
#include <ostream>
#include <stdexcept>

namespace quorvel {

namespace {

// Parses the summary command, opens the project, asks ComputeResultSummary for the values of the
// Meas or Decr rows, and writes them as CSV or JSON to a stream or a file. RunProjectSummary takes
// its output and error streams as parameters, and RunSummaryCommand binds them to std::cout and
// std::cerr. It catches BadInput from parsing itself and returns kExitBadInput; later problems are
// written to err and return the same status. Rows are checked in two steps: order and lower bound
// while parsing, and the upper bound against the project's row count once it is open.
constexpr const char* kUsage = "summary PROJECT --kind meas|decr [--rows A:B] [--quantity A|V|S] "
                               "[--range MIN:MAX] [--lang en|ru] [--format csv|json] [-o FILE]";

using cli::BadInput;
using cli::ParsePair;

// kind stays unset until --kind is given. rows stays empty without --rows, and the request's row
// fields are then left as they are.
struct Options {
    std::string project;
    std::optional<ResultKind> kind;
    std::optional<std::pair<int, int>> rows;
    int unitItem = kUnitItemA;
    BandRange range;
    Lang lang = Lang::English;
    bool json = false;
    std::string output;
};

std::string Lower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

Options ParseOptions(const std::vector<std::string>& words) {
    const std::vector<std::string> args = cli::SplitOptionValues(words);
    Options o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Only these options take a value; any other word is either the project or refused.
        const bool valued = a == "--kind" || a == "--rows" || a == "--quantity" || a == "--range" ||
                            a == "--lang" || a == "--format" || a == "-o" || a == "--output";
        if (!valued) {
            // A lone "-" is not treated as an option and becomes the project name.
            if (!a.empty() && a[0] == '-' && a != "-") throw BadInput("unknown option " + a);
            if (!o.project.empty()) throw BadInput("unexpected argument " + a);
            o.project = a;
            continue;
        }
        if (i + 1 >= args.size()) throw BadInput(a + " needs a value");
        const std::string& v = args[++i];
        if (a == "--kind") {
            const std::string k = Lower(v);
            if (k == "meas")
                o.kind = ResultKind::Meas;
            else if (k == "decr")
                o.kind = ResultKind::Decr;
            else
                throw BadInput("--kind takes meas or decr, not \"" + v + "\"");
        } else if (a == "--rows") {
            o.rows = ParsePair(v, true);
            // Order and the lower bound are checked here ("5:3" fails); the upper bound is checked
            // after the project opens.
            if (!o.rows || o.rows->first < 1 || o.rows->second < o.rows->first)
                throw BadInput("--rows takes A:B, 1-based with A <= B, not \"" + v + "\"");
        } else if (a == "--quantity") {
            o.unitItem = cli::ParseQuantity(v);
        } else if (a == "--range") {
            o.range = cli::ParseRange(v);
        } else if (a == "--lang") {
            if (v != "en" && v != "ru") throw BadInput("--lang takes en or ru, not \"" + v + "\"");
            o.lang = v == "ru" ? Lang::Russian : Lang::English;
        } else if (a == "--format") {
            const std::string f = Lower(v);
            if (f != "csv" && f != "json")
                throw BadInput("--format takes csv or json, not \"" + v + "\"");
            // CSV is the default, and only --format json switches to JSON; the format name is
            // case-insensitive.
            o.json = f == "json";
        } else {
            if (v.empty()) throw BadInput(a + " needs a file name");
            o.output = v;
        }
    }
    if (o.project.empty()) throw BadInput("missing PROJECT");
    if (!o.kind) throw BadInput("--kind is needed");
    return o;
}

// Writes one object per row with its cells, comment, per-channel values and, only when non-empty,
// its error text. The channel fields depend on the summary's kind.
std::string JsonText(const ResultSummary& summary) {
    cli::JsonWriter j;
    j.BeginObject().Field("Kind", KindName(summary.Kind));
    j.Key("Rows").BeginArray();
    for (const SummaryRow& row : summary.Rows) {
        j.BeginObject().Field("Row", row.Row).Field("RecordFileName", row.RecordFileName);
        j.Key("Cells").BeginArray();
        for (const std::string& cell : row.Cells)
            j.String(cell);
        j.EndArray().Field("Comment", row.Comment);
        j.Key("Channels").BeginArray();
        for (const ChannelValues& v : row.Channels) {
            j.BeginObject().Field("Channel", v.Channel);
            if (summary.Kind == ResultKind::Meas) {
                // A voltage signal has no vibration values.
                for (const MeasReadout& r : kMeasReadouts) {
                    if (MeasReadoutShown(r, v.HasVibration))
                        j.Field(r.Key, v.*r.SummaryValue);
                    else
                        j.Key(r.Key).Null();
                }
            } else {
                j.Field("PeakFreq", v.PeakFreq);
                j.Field("Decrement", v.Decrement).Field("Period", v.Period);
                j.Field("HalfPowerWidthLines", v.HalfPowerWidthLines).Field("Resolved", v.Resolved);
                if (v.HasDecayDecrement())
                    j.Field("DecayDecrement", v.DecayDecrement);
                else
                    j.Key("DecayDecrement").Null();
                j.Field("DecayCycles", v.DecayCycles);
            }
            j.EndObject();
        }
        j.EndArray();
        if (!row.Error.empty()) j.Field("Error", row.Error);
        j.EndObject();
    }
    j.EndArray().EndObject();
    return j.Text() + "\n";
}

} // namespace

int RunProjectSummary(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    Options o;
    try {
        o = ParseOptions(args);
    } catch (const BadInput& e) {
        // Parse errors are caught here, outside RunGuarded, and printed with the usage line.
        err << e.what() << " (usage: quorvel-cli " << kUsage << ")\n";
        return cli::kExitBadInput;
    }
    SetLanguageFlag(o.lang);
    cli::Session session;
    bool clean = false;
    // On failure Open returns the exit status and has already written its message to err.
    if (auto status = session.Open(o.project, err, clean)) return *status;

    SummaryRequest request;
    request.Kind = *o.kind;
    request.UnitItem = o.unitItem;
    request.Range = o.range;
    request.Lang = o.lang;
    if (o.rows) {
        const auto count = static_cast<int>(session.store.Record.Count(*o.kind));
        // The lower bound was checked while parsing, so only the top end is compared with the
        // project's row count for the kind.
        if (o.rows->second > count) {
            err << "rows " << o.rows->first << ":" << o.rows->second
                << " are not within 1:" << count << "\n";
            return cli::kExitBadInput;
        }
        request.FirstRow = o.rows->first;
        request.LastRow = o.rows->second;
    }
    const ResultSummary summary = ComputeResultSummary(session.store, request);

    if (o.json) {
        const std::string text = JsonText(summary);
        if (o.output.empty()) {
            out << text;
            return 0;
        }
        std::ofstream file(o.output, std::ios::binary | std::ios::trunc);
        file << text;
        file.close();
        // The stream state is checked after close, so a failure in opening, writing or closing is
        // reported.
        if (!file) {
            err << Msg(msg::CannotSaveFile) << "\"" << o.output << "\"\n";
            return cli::kExitBadInput; // an unwritable output is bad input
        }
        return 0;
    }
    if (o.output.empty()) {
        // The byte-order mark is for files a spreadsheet opens, not for pipes.
        out << SummaryCsvText(summary, o.lang).substr(3);
        return 0;
    }
    // The file path goes through WriteSummaryCsv, which reports failure by returning false.
    if (!WriteSummaryCsv(o.output, summary, o.lang)) {
        err << Msg(msg::CannotSaveFile) << "\"" << o.output << "\"\n";
        return cli::kExitBadInput;
    }
    return 0;
}

namespace cli {
int RunSummaryCommand(const std::vector<std::string>& args) {
    // Binds the summary to the process's standard output and error streams.
    return RunProjectSummary(args, std::cout, std::cerr);
}
} // namespace cli

} // namespace quorvel
