// quorvel-cli protocol: the decrement protocols of a block of Decr rows, one
// per result, as the protocol window prints them; or with --json their texts.

#include "cli/cli_input.h"
#include "cli/commands.h"
#include "cli/json_writer.h"
#include "cli/project_session.h"
#include "cli/protocol_document.h"
#include "core/messages.h"
#include "core/protocol_texts.h"
#include "dsp/decr_protocol_values.h"
#include "store/file_ops.h"

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace quorvel::cli {

namespace {

namespace fs = std::filesystem;

// Parses the protocol command's words into Options, opens the project, computes the decrement
// numbers of each requested Decr row, and writes them as a JSON array or as a protocol document.
// ParseOptions checks everything it can before the project is opened. Protocol then checks the
// rows against the project's Decr count, computes each row inside a scratch report folder that it
// removes afterwards, and picks the writer. Numbers and their printed texts are kept in two
// parallel vectors, one entry per row starting at firstRow. Failures are thrown as BadInput or
// runtime_error inside the RunGuarded call.
struct Options {
    std::string project;
    int firstRow = 0, lastRow = 0;
    bool haveRows = false;
    ProtocolFields fields;
    BandRange range;
    Lang lang = Lang::English;
    bool json = false;
    std::string output;
};

// Works on the list returned by SplitOptionValues. Each valued option takes the next word, the
// first bare word becomes the project, and a second bare word is refused; a repeated option
// overwrites the earlier value.
Options ParseOptions(const Args& words) {
    const Args args = SplitOptionValues(words);
    Options o;
    // Every field starts as kEmptyFieldText, so a field not named by any --field stays unfilled
    // for the ProtocolFieldsFilled check below.
    o.fields.fill(kEmptyFieldText);
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--json") {
            o.json = true;
            continue;
        }
        if (a == "--rows" || a == "--field" || a == "--range" || a == "--lang" || a == "-o" ||
            a == "--output") {
            // The check comes before ++i, so an option given as the last word is refused rather
            // than read past the end.
            if (i + 1 >= args.size()) throw BadInput(a + " needs a value");
            const std::string& v = args[++i];
            if (a == "--rows") {
                const auto rows = ParsePair(v, true);
                // Order and the lower bound are checked here (for example "5:3" or "0:2" fail);
                // the upper bound needs the open project and is checked in Protocol.
                if (!rows || rows->first < 1 || rows->second < rows->first)
                    throw BadInput("--rows takes A:B, 1-based, A <= B, not \"" + v + "\"");
                o.firstRow = rows->first;
                o.lastRow = rows->second;
                o.haveRows = true;
            } else if (a == "--field") {
                const auto eq = v.find('=');
                const auto field = ProtocolFieldOf(std::string_view(v).substr(0, eq));
                // Without '=', substr(0, npos) looks up the whole word as a name, so the npos test
                // is what refuses "Customer" alone. Text after the first '=' may itself hold '=':
                // "Post1=a=b" stores "a=b".
                if (eq == std::string::npos || !field)
                    throw BadInput("--field takes NAME=TEXT with NAME one of ObjectAddr, "
                                   "ObjectAssignment, FirmName, Customer, Post1, Post2, "
                                   "Initials1, Initials2; not \"" +
                                   v + "\"");
                o.fields[static_cast<std::size_t>(*field)] = v.substr(eq + 1);
            } else if (a == "--range") {
                o.range = ParseRange(v);
            } else if (a == "--lang") {
                if (v != "en" && v != "ru") throw BadInput("--lang takes en or ru");
                o.lang = v == "ru" ? Lang::Russian : Lang::English;
            } else {
                // Only -o and --output reach this branch.
                o.output = v;
            }
        } else if (!a.empty() && a[0] == '-') {
            // A lone "-" also starts with '-' and is refused here.
            throw BadInput("unknown option " + a);
        } else if (o.project.empty()) {
            o.project = a;
        } else {
            throw BadInput("unexpected argument " + a);
        }
    }
    if (o.project.empty()) throw BadInput("no project given");
    if (!o.haveRows) throw BadInput("--rows A:B is needed");
    // A field nobody filled in is refused as the window refuses it.
    if (!ProtocolFieldsFilled(o.fields)) throw BadInput(ProtocolTextIn(19, o.lang));
    // With --json an empty output means standard output; a document always needs a file.
    if (!o.json && o.output.empty()) throw BadInput("-o FILE is needed");
    if (!o.json) {
        std::string problem;
        // The format follows from the output name and is checked here, so a bad extension fails
        // before any row is computed.
        if (!ProtocolDocumentFormatKnown(o.output, problem)) throw BadInput(problem);
    }
    return o;
}

// Builds one object per row; protocols[i] and numbers[i] were both made for row firstRow + i, so
// both vectors must have the same length.
std::string JsonText(const Options& o, const std::vector<ProtocolValues>& protocols,
                     const std::vector<DecrProtocolNumbers>& numbers) {
    static const char* axes[kProtocolAxisCount] = {"X", "Y", "Z"};
    JsonWriter j;
    j.BeginArray();
    for (std::size_t i = 0; i < protocols.size(); ++i) {
        const ProtocolValues& v = protocols[i];
        j.BeginObject().Field("Row", o.firstRow + static_cast<int>(i));
        j.Field("MeasDateTime", v.MeasDateTime);
        for (int a = 0; a < kProtocolAxisCount; ++a)
            j.Field(std::string("Period") + axes[a], v.Period[a]);
        for (int a = 0; a < kProtocolAxisCount; ++a)
            j.Field(std::string("Decrement") + axes[a], v.Decrement[a]);
        // Whether each decrement is resolved by the spectrum (a half-power
        // width of at least four lines), and the decay decrement beside it.
        const DecrProtocolNumbers& n = numbers[i];
        for (int a = 0; a < kProtocolAxisCount; ++a)
            j.Field(std::string("Resolved") + axes[a], n.Resolved[a]);
        for (int a = 0; a < kProtocolAxisCount; ++a)
            j.Field(std::string("HalfPowerWidthLines") + axes[a], n.HalfPowerWidthLines[a]);
        for (int a = 0; a < kProtocolAxisCount; ++a) {
            j.Key(std::string("DecayDecrement") + axes[a]);
            // A decay decrement without any decay cycles behind it is written as null instead of a
            // number.
            if (n.DecayCycles[a] > 0)
                j.Float(n.DecayDecrement[a]);
            else
                j.Null();
        }
        for (int a = 0; a < kProtocolAxisCount; ++a)
            j.Field(std::string("DecayCycles") + axes[a], n.DecayCycles[a]);
        j.EndObject();
    }
    j.EndArray();
    return j.Text() + "\n";
}

int Protocol(const Options& o) {
    SetLanguageFlag(o.lang);
    Session session;
    std::ostringstream err;
    bool clean = false;
    // A truthy result from Open means failure; its messages were collected in err and become one
    // BadInput text with trailing newlines removed.
    if (session.Open(o.project, err, clean)) {
        std::string line = err.str();
        while (!line.empty() && line.back() == '\n')
            line.pop_back();
        throw BadInput(line);
    }
    const int count = static_cast<int>(session.store.Record.DecrCount);
    // firstRow is already at least 1, so only the top end is checked against the Decr count.
    if (o.lastRow > count)
        throw BadInput("rows " + std::to_string(o.firstRow) + ":" + std::to_string(o.lastRow) +
                       " are not within the " + std::to_string(count) + " Decr rows");

    const std::string work = DecrReportFolder(session.store.Folder);
    if (!EnsureFolder(work)) throw std::runtime_error("cannot make " + work);
    std::vector<ProtocolValues> protocols;
    std::vector<DecrProtocolNumbers> numbers;
    for (int row = o.firstRow; row <= o.lastRow; ++row) {
        // Rows are 1-based but the store index is 0-based: --rows 2:4 computes indices 1, 2 and 3.
        numbers.push_back(ComputeDecrProtocol(session.store, row - 1, work, o.range));
        // The texts are made from the numbers just pushed, which keeps both vectors aligned by
        // index.
        protocols.push_back(ProtocolValueTexts(numbers.back()));
    }
    std::error_code ec;
    // The error_code form keeps a failed removal from throwing, and the output is still written
    // afterwards.
    fs::remove_all(work, ec);

    if (o.json) {
        const std::string text = JsonText(o, protocols, numbers);
        // An empty output or "-" sends the JSON bytes to standard output unchanged.
        if (o.output.empty() || o.output == "-") {
            std::fwrite(text.data(), 1, text.size(), stdout);
        } else if (!WriteFileReplacing(o.output, text.data(), text.size())) {
            throw BadInput("cannot write " + o.output);
        }
        return 0;
    }
    std::string problem;
    if (!WriteProtocolDocument(o.fields, protocols, o.lang, o.output, problem))
        throw BadInput(problem);
    return 0;
}

} // namespace

int RunProtocolCommand(const Args& args) {
    // Parsing runs inside the guarded lambda, so option errors go through RunGuarded like errors
    // in the work itself.
    return RunGuarded("protocol", [&] { return Protocol(ParseOptions(args)); });
}

} // namespace quorvel::cli
