/*
 * Carries out the info, list, delete and sort commands on a project file. Each command parses its
 * words against its own list of valued options, applies --lang, and only then opens the project
 * through a Session. info and list only read. delete and sort change the stored results and then
 * save the project back to the path it was opened from. Usage mistakes return 2 with one line on
 * err before the project is opened, while a failed change or save returns 3. The language set by
 * ApplyLanguage is read back with LanguageFlag for titles, cells and messages.
 */
#include "cli/cmd_project.h"

#include "cli/cmd_project_rows.h"
#include "cli/commands.h"
#include "cli/json_writer.h"
#include "cli/project_session.h"
#include "core/messages.h"
#include "store/comments.h"
#include "store/file_ops.h"
#include "store/project.h"
#include "store/results_archive.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <utility>

namespace quorvel {

namespace {

namespace fs = std::filesystem;

constexpr int kExitDone = 0;
constexpr int kExitUsage = 2; // bad input, like a file that cannot be read
// Returned only after the project opened, when DeleteResults, ReorderResults or the save fails.
constexpr int kExitFailed = 3;

using cli::Session;

// project is the single plain word. values maps each valued option, spelled exactly as typed, to
// its last given value, since assignment into the map replaces an earlier one. error holds the
// first problem found, and parsing stops there.
struct Options {
    std::string project;
    std::map<std::string, std::string> values; // "--kind" → "meas"
    bool json = false;
    bool descending = false;
    std::string error;
};

// valued lists the options that take a value, so each command accepts only its own: --rows given
// to info is an "unknown option". --json and --descending are accepted by every command, even one
// that ignores them. A lone "-" counts as a plain word and so can be the project.
Options ParseOptions(const std::vector<std::string>& words,
                     const std::vector<std::string>& valued) {
    const std::vector<std::string> args = cli::SplitOptionValues(words);
    Options o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--json") {
            o.json = true;
        } else if (a == "--descending") {
            o.descending = true;
        } else if (std::find(valued.begin(), valued.end(), a) != valued.end()) {
            if (i + 1 >= args.size()) {
                o.error = a + " needs a value";
                return o;
            }
            o.values[a] = args[++i];
        } else if (!a.empty() && a[0] == '-' && a != "-") {
            o.error = "unknown option " + a;
            return o;
        } else if (o.project.empty()) {
            o.project = a;
        } else {
            o.error = "unexpected argument " + a;
            return o;
        }
    }
    if (o.project.empty()) o.error = "missing PROJECT";
    return o;
}

// Each char goes through unsigned char because passing a negative value to tolower is undefined.
std::string Lower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Kind names ignore case: "REG" and "Reg" both give Reg. Anything else gives no value, and the
// callers turn that into a usage error.
std::optional<ResultKind> KindOf(std::string name) {
    name = Lower(std::move(name));
    if (name == "meas") return ResultKind::Meas;
    if (name == "decr") return ResultKind::Decr;
    if (name == "reg") return ResultKind::Reg;
    return std::nullopt;
}

// Sets the language of texts and messages from --lang (default English).
bool ApplyLanguage(const Options& o, std::ostream& err) {
    const auto it = o.values.find("--lang");
    const std::string lang = it == o.values.end() ? "en" : it->second;
    // Any other value, an empty one included, is a usage error. A valid one sets the flag that
    // list and sort later read back with LanguageFlag.
    if (lang != "en" && lang != "ru") {
        err << "--lang takes en or ru\n";
        return false;
    }
    SetLanguageFlag(lang == "ru" ? Lang::Russian : Lang::English);
    return true;
}

// Opens the project for a change. A damaged file is refused by Open, since
// saving would drop what could not be read; entries skipped for unsafe names
// could never be used and are left out of the saved file.
std::optional<int> OpenForChange(Session& session, const Options& o, std::ostream& err) {
    // Whether the file opened cleanly is not reported for a change. A returned value is the exit
    // status to stop with, and no value means the project is open.
    bool clean = false;
    return session.Open(o.project, err, clean);
}

// Column of a table by number (0 to 5), by title in either language, or
// "key" for the composite date-time-number key.
std::optional<int> ColumnOf(const std::string& text, ResultKind kind) {
    if (Lower(text) == "key") return kCompositeKeyColumn;
    // Only a single digit from 0 to 5 counts as a number, so "05" or "6" falls through to title
    // matching. Titles are tried in English and then in Russian, and the first title that matches
    // exactly or ignoring case wins.
    if (text.size() == 1 && text[0] >= '0' && text[0] <= '5') return text[0] - '0';
    for (Lang lang : {Lang::English, Lang::Russian}) {
        const RowCells titles = ColumnTitles(kind, lang);
        for (std::size_t c = 0; c < titles.size(); ++c) {
            if (titles[c] == text || Lower(titles[c]) == Lower(text)) return static_cast<int>(c);
        }
    }
    return std::nullopt;
}

int Usage(std::ostream& err, const std::string& problem, const char* usage) {
    err << problem << " (usage: quorvel-cli " << usage << ")\n";
    return kExitUsage;
}

// Turns CR LF pairs and lone LF into the two characters \n, so a multi-line comment stays on one
// tab-separated line: "a\r\nb" becomes "a\nb". A lone CR is kept.
std::string OneLine(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        if (text[i] == '\n') {
            out += "\\n";
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

// Saves to the path the project was opened from. On failure the session's last message is the only
// report.
bool SaveOrReport(Session& session, std::ostream& err) {
    if (SaveProject(session.store, session.store.ProjectPath)) return true;
    err << session.LastMessage() << "\n";
    return false;
}

} // namespace

int RunProjectInfo(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    static const char* usage = "info PROJECT [--json] [--lang en|ru]";
    const Options o = ParseOptions(args, {"--lang"});
    if (!o.error.empty()) return Usage(err, o.error, usage);
    if (!ApplyLanguage(o, err)) return kExitUsage;
    Session session;
    bool clean = false;
    // Open is given clean to fill in, and it is shown as OpenedCleanly; a returned value is
    // already the exit status.
    if (auto status = session.Open(o.project, err, clean)) return *status;
    const ProjectRecord& r = session.store.Record;
    if (o.json) {
        cli::JsonWriter json;
        json.BeginObject()
            .Field("Project", o.project)
            .Field("MeasCount", r.MeasCount)
            .Field("DecrCount", r.DecrCount)
            .Field("RegCount", r.RegCount)
            .Field("OpenedCleanly", clean)
            .EndObject();
        out << json.Text() << "\n";
    } else {
        out << "Project: " << o.project << "\nMeas: " << r.MeasCount << "\nDecr: " << r.DecrCount
            << "\nReg: " << r.RegCount << "\nOpened cleanly: " << (clean ? "yes" : "no") << "\n";
    }
    return kExitDone;
}

int RunProjectList(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    static const char* usage = "list PROJECT [--kind meas|decr|reg] [--lang en|ru] [--json]";
    const Options o = ParseOptions(args, {"--kind", "--lang"});
    if (!o.error.empty()) return Usage(err, o.error, usage);
    if (!ApplyLanguage(o, err)) return kExitUsage;
    // All kinds by default, in kResultKinds order; --kind narrows the list to one.
    std::vector<ResultKind> kinds(std::begin(kResultKinds), std::end(kResultKinds));
    if (const auto it = o.values.find("--kind"); it != o.values.end()) {
        const auto kind = KindOf(it->second);
        if (!kind) return Usage(err, "unknown kind " + it->second, usage);
        kinds = {*kind};
    }
    Session session;
    bool clean = false;
    if (auto status = session.Open(o.project, err, clean)) return *status;
    const Lang lang = LanguageFlag();
    const std::string projectComment = ReadProjectComment(session.store);
    if (o.json) {
        cli::JsonWriter json;
        json.BeginObject().Field("ProjectComment", projectComment);
        for (ResultKind kind : kinds) {
            // Each kind becomes a key holding its rows. Row is the 1-based archive position, and
            // Cells follow the same column order as the text table.
            json.Key(KindName(kind)).BeginArray();
            for (const TableRow& row : ReadTableRows(session.store, kind, lang)) {
                json.BeginObject()
                    .Field("Row", row.Row)
                    .Field("RecordFileName", row.RecordFileName)
                    .Key("Cells")
                    .BeginArray();
                for (const std::string& cell : row.Cells)
                    json.String(cell);
                json.EndArray().Field("Comment", row.Comment).EndObject();
            }
            json.EndArray();
        }
        json.EndObject();
        out << json.Text() << "\n";
        return kExitDone;
    }
    out << "Project comment: " << OneLine(projectComment) << "\n";
    for (ResultKind kind : kinds) {
        // Each kind's text table has a header of tab-separated titles, with Row first and Comment
        // last.
        out << "\n[" << KindName(kind) << "]\nRow";
        for (const std::string& title : ColumnTitles(kind, lang))
            out << "\t" << title;
        out << "\tComment\n";
        for (const TableRow& row : ReadTableRows(session.store, kind, lang)) {
            out << row.Row;
            for (const std::string& cell : row.Cells)
                out << "\t" << cell;
            out << "\t" << OneLine(row.Comment) << "\n";
        }
    }
    return kExitDone;
}

int RunProjectDelete(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    static const char* usage = "delete PROJECT --kind meas|decr|reg --rows A:B";
    const Options o = ParseOptions(args, {"--kind", "--rows", "--lang"});
    if (!o.error.empty()) return Usage(err, o.error, usage);
    if (!ApplyLanguage(o, err)) return kExitUsage;
    const auto kindIt = o.values.find("--kind");
    const auto rowsIt = o.values.find("--rows");
    if (kindIt == o.values.end() || rowsIt == o.values.end()) {
        return Usage(err, "--kind and --rows are needed", usage);
    }
    const auto kind = KindOf(kindIt->second);
    if (!kind) return Usage(err, "unknown kind " + kindIt->second, usage);
    // "3" means 3:3, and "2:5" gives first 2 and last 5. stoi ends at the first unusable
    // character, so the used check refuses "2x". Its own throws, such as on overflow, are caught
    // too. A negative or reversed range parses here and is refused once the row count is known.
    int first = 0, last = 0;
    {
        const std::string& rows = rowsIt->second;
        const std::size_t colon = rows.find(':');
        try {
            std::size_t used = 0;
            const std::string a = rows.substr(0, colon);
            first = std::stoi(a, &used);
            if (used != a.size()) throw std::invalid_argument(a);
            last = first;
            if (colon != std::string::npos) {
                const std::string b = rows.substr(colon + 1);
                last = std::stoi(b, &used);
                if (used != b.size()) throw std::invalid_argument(b);
            }
        } catch (const std::exception&) {
            return Usage(err, "--rows takes A:B, 1-based", usage);
        }
    }
    Session session;
    if (auto status = OpenForChange(session, o, err)) return *status;
    // The range is checked after opening because the row count comes from the project. With 10
    // rows, "8:12" is refused.
    const auto count = static_cast<int>(session.store.Record.Count(*kind));
    if (first < 1 || last < first || last > count) {
        err << "rows " << first << ":" << last << " are not within 1:" << count << "\n";
        return kExitUsage;
    }
    // DeleteResults takes 0-based inclusive indices, so rows 1:3 become 0 to 2.
    const int status = DeleteResults(session.store, *kind, first - 1, last - 1);
    if (status != kDeleteDone) {
        err << session.LastMessage() << (session.LastMessage().empty() ? "" : " ")
            << "(delete status " << status << ")\n";
        return kExitFailed;
    }
    // The project is saved only after the delete succeeded.
    if (!SaveOrReport(session, err)) return kExitFailed;
    // Prints how many rows were removed and how many of the kind remain.
    out << Msg(msg::SelectedResultsDeleted) << ": " << (last - first + 1) << "; " << KindName(*kind)
        << " " << session.store.Record.Count(*kind) << "\n";
    return kExitDone;
}

int RunProjectSort(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    static const char* usage =
        "sort PROJECT --kind meas|decr|reg --column C [--descending] [--lang en|ru]";
    const Options o = ParseOptions(args, {"--kind", "--column", "--lang"});
    if (!o.error.empty()) return Usage(err, o.error, usage);
    if (!ApplyLanguage(o, err)) return kExitUsage;
    const auto kindIt = o.values.find("--kind");
    const auto columnIt = o.values.find("--column");
    if (kindIt == o.values.end() || columnIt == o.values.end()) {
        return Usage(err, "--kind and --column are needed", usage);
    }
    const auto kind = KindOf(kindIt->second);
    if (!kind) return Usage(err, "unknown kind " + kindIt->second, usage);
    // The column is resolved against the kind's titles before the project is opened, so a bad
    // column never touches the file.
    const auto column = ColumnOf(columnIt->second, *kind);
    if (!column) return Usage(err, "--column takes 0 to 5, a column title or key", usage);
    Session session;
    if (auto status = OpenForChange(session, o, err)) return *status;
    const Lang lang = LanguageFlag();
    // ReadTableRows stops at the first header it cannot read, so n can be less than the stored
    // count, and only those n rows are ordered.
    std::vector<RowCells> cells;
    for (const TableRow& row : ReadTableRows(session.store, *kind, lang))
        cells.push_back(row.Cells);
    const int n = static_cast<int>(cells.size());
    // order[i] == i for every i means no row moves. For example, {1, 0, 2} swaps the first two
    // rows and counts as a change.
    std::vector<int> order = SortOrder(*kind, *column, o.descending, cells, 0, n - 1);
    bool changed = false;
    for (int i = 0; i < n; ++i)
        changed = changed || order[static_cast<std::size_t>(i)] != i;
    if (changed) {
        // Rows are reordered only when one moves, and the kind's headers file is passed along with
        // the new order.
        const int status =
            ReorderResults(session.store, session.store.Folder.HeadersFile(*kind), order, n);
        if (status != kReorderDone) {
            err << session.LastMessage() << (session.LastMessage().empty() ? "" : " ")
                << "(sort status " << status << ")\n";
            return kExitFailed;
        }
    }
    // Saved also when the order did not change: the command always leaves a
    // saved project behind, like delete.
    if (!SaveOrReport(session, err)) return kExitFailed;
    out << KindName(*kind) << ": " << n << (changed ? " rows sorted" : " rows already in order")
        << "\n";
    return kExitDone;
}

namespace cli {

// Each forwarder runs the command on the process's standard output and error.
int RunInfoCommand(const std::vector<std::string>& args) {
    return RunProjectInfo(args, std::cout, std::cerr);
}
int RunListCommand(const std::vector<std::string>& args) {
    return RunProjectList(args, std::cout, std::cerr);
}
int RunDeleteCommand(const std::vector<std::string>& args) {
    return RunProjectDelete(args, std::cout, std::cerr);
}
int RunSortCommand(const std::vector<std::string>& args) {
    return RunProjectSort(args, std::cout, std::cerr);
}

} // namespace cli

} // namespace quorvel
