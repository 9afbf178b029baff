// quorvel-cli report: the results report of the Meas or Reg table written to
// a file without a window, laid out exactly as the window's Print Report
// command lays it out.

#include "app/app_settings.h"
#include "cli/cmd_project_rows.h"
#include "cli/commands.h"
#include "cli/gui_application.h"
#include "cli/project_session.h"
#include "core/messages.h"
#include "report/report_export.h"
#include "report/results_report.h"
#include "store/comments.h"
#include "store/project.h"

#include <QFileInfo>
#include <QGuiApplication>

#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>

namespace quorvel::cli {

namespace {

namespace fs = std::filesystem;

// Checks the report command's words, opens the project, reads the rows of the Meas or Reg table,
// fills a ResultsTable and ResultsReportOptions, and exports the prepared report to a file whose
// format follows from its extension. Every failure goes through the local BadInput, which prints
// and returns kExitBadInput, so each check returns from RunReportCommand at once. The arguments,
// kind, language, format and output folder are all checked before the project opens, and the Qt
// application is ensured only right before the report is built. User rows are 1-based table rows;
// the grid adds a header row 0, and ChooseRowRange works in grid rows.
const char* kUsage = "report PROJECT --kind meas|reg [--rows A:B] [--lang en|ru] "
                     "[--project-comment] [--comments] -o FILE";

// Prints the text with the command prefix to standard error and returns kExitBadInput, so callers
// write "return BadInput(...)".
int BadInput(const std::string& text) {
    std::cerr << "quorvel-cli report: " << text << "\n";
    return kExitBadInput;
}

// Holds raw words only; kind, rows and lang are checked later in RunReportCommand, and lang
// defaults to "en".
struct ReportArgs {
    std::string project, kind, rows, lang = "en", output;
    bool projectComment = false, comments = false;
};

// Returns the first problem as text, or nullopt when every word was accepted; a repeated option
// overwrites the earlier value.
std::optional<std::string> Parse(const Args& words, ReportArgs& a) {
    const Args args = SplitOptionValues(words);
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& w = args[i];
        // Stores the next word into the given field and advances i past it; an option given as the
        // last word yields a problem.
        auto value = [&](std::string& into) -> std::optional<std::string> {
            if (i + 1 >= args.size()) return w + " needs a value";
            into = args[++i];
            return std::nullopt;
        };
        std::optional<std::string> problem;
        if (w == "--kind")
            problem = value(a.kind);
        else if (w == "--rows")
            problem = value(a.rows);
        else if (w == "--lang")
            problem = value(a.lang);
        else if (w == "-o" || w == "--output")
            problem = value(a.output);
        else if (w == "--project-comment")
            a.projectComment = true;
        else if (w == "--comments")
            a.comments = true;
        else if (!w.empty() && w[0] == '-')
            problem = "unknown option " + w;
        else if (a.project.empty())
            a.project = w;
        else
            problem = "unexpected argument " + w;
        if (problem) return problem;
    }
    // The required parts are checked only after every word is seen, so option order does not
    // matter.
    if (a.project.empty()) return std::string("missing PROJECT");
    if (a.kind.empty()) return std::string("--kind is needed (meas or reg)");
    if (a.output.empty()) return std::string("-o FILE is needed");
    return std::nullopt;
}

// Both sides must be whole numbers: stoi's used count must cover each part, so "2x:5" and "2:5x"
// fail, and stoi's exceptions (no digits, out of int range) also give nullopt. "3:7" gives (3, 7);
// order and bounds are left to the caller.
std::optional<std::pair<int, int>> ParseRows(const std::string& text) {
    const size_t colon = text.find(':');
    if (colon == std::string::npos) return std::nullopt;
    try {
        size_t used = 0;
        const int a = std::stoi(text.substr(0, colon), &used);
        if (used != colon) return std::nullopt;
        const std::string rest = text.substr(colon + 1);
        const int b = std::stoi(rest, &used);
        if (used != rest.size()) return std::nullopt;
        return std::make_pair(a, b);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

} // namespace

int RunReportCommand(const Args& args) {
    ReportArgs a;
    if (auto problem = Parse(args, a)) return BadInput(*problem + " (usage: " + kUsage + ")");
    std::optional<ResultKind> kind;
    std::string kindName = a.kind;
    for (char& c : kindName)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (kindName == "meas") kind = ResultKind::Meas;
    if (kindName == "reg") kind = ResultKind::Reg;
    // Decr is a known kind that this command does not print, so it gets its own message instead of
    // "unknown kind".
    if (kindName == "decr")
        return BadInput("the Decr table prints decrement protocols: use quorvel-cli protocol");
    if (!kind) return BadInput("unknown kind " + a.kind + " (meas or reg)");
    if (a.lang != "en" && a.lang != "ru") return BadInput("--lang takes en or ru");
    const Lang lang = a.lang == "ru" ? Lang::Russian : Lang::English;
    SetLanguageFlag(lang);
    // The path is converted from the local 8-bit encoding for Qt, and the same QString is used for
    // the format check and the export.
    const QString output = QString::fromLocal8Bit(a.output.c_str());
    if (report::FormatForPath(output) == report::ExportFormat::Unknown)
        return BadInput("unknown output format of " + a.output +
                        " (use .pdf, .html, .txt, .bmp, .jpg or .gif)");
    std::error_code ec;
    const fs::path outFolder = fs::path(a.output).parent_path();
    // A bare file name has an empty parent and is not checked. A failure of the error_code form of
    // is_directory counts as "not a folder".
    if (!outFolder.empty() && !fs::is_directory(outFolder, ec))
        return BadInput("cannot write " + a.output + ": the folder " + outFolder.string() +
                        " does not exist");
    // The project opens as for every other command, with the same texts for a
    // missing or unreadable file.
    Session session;
    bool clean = false;
    // On failure Open returns the exit status and has already written its message to cerr.
    if (auto status = session.Open(a.project, std::cerr, clean)) return *status;
    const ProjectStore& store = session.store;

    const std::vector<TableRow> rows = ReadTableRows(store, *kind, lang);
    const int dataRows = static_cast<int>(rows.size());
    // The window's grid keeps one empty row under the header when empty.
    const int gridRows = std::max(dataRows, 1) + 1;
    // Without --rows the selection is the one row 1, which per the comment below prints the whole
    // table.
    int top = 1, bottom = 1;
    if (!a.rows.empty()) {
        const auto range = ParseRows(a.rows);
        if (!range) return BadInput("--rows takes A:B, 1-based table rows");
        // Because the last row must not exceed dataRows, any --rows is refused when the table is
        // empty.
        if (range->first < 1 || range->first > range->second || range->second > dataRows)
            return BadInput("rows " + a.rows +
                            " are outside the table's rows 1:" + std::to_string(dataRows));
        top = range->first;
        bottom = range->second;
    }
    // A block given on the command line is printed as the window prints a
    // selection answered with "Yes"; one row prints the whole table.
    const report::RowRange range =
        report::ChooseRowRange(gridRows, top, bottom, [] { return true; });

    report::ResultsTable table;
    const RowCells titles = ColumnTitles(*kind, lang);
    for (int c = 0; c < report::kTableColumns; ++c)
        table.Titles[c] = Q(titles[c]);
    const ColumnProportions widths = DefaultColumnProportions(*kind);
    for (int c = 0; c < report::kTableColumns; ++c)
        table.ColumnWidths[c] = static_cast<int>(widths[c]);
    table.GridRowCount = gridRows;
    // Grid row 0 is the header, and rows past the data are empty. rows is captured by reference
    // and stays alive until the export below has finished.
    table.CellText = [&rows](int row, int column) {
        return row >= 1 && row <= static_cast<int>(rows.size()) ? Q(rows[row - 1].Cells[column])
                                                                : QString();
    };
    // Comments are indexed from 0, unlike CellText's grid rows, and CRLF line ends become LF.
    table.CommentText = [&rows](int index) {
        if (index < 0 || index >= static_cast<int>(rows.size())) return QString();
        return Q(rows[index].Comment).replace(QLatin1String("\r\n"), QLatin1String("\n"));
    };

    report::ResultsReportOptions options;
    options.Kind = *kind;
    options.Lang = lang;
    options.AddProjectComment = a.projectComment;
    options.ProjectComment =
        Q(ReadProjectComment(store)).replace(QLatin1String("\r\n"), QLatin1String("\n"));
    options.AddComments = a.comments;
    options.Created = QDateTime::currentDateTime();

    // The returned handle is held until the function returns, so the report objects below run with
    // a Qt application present.
    const auto app = EnsureGuiApplication();
    report::ResultsReport results(table, options, range);
    const QString baseName =
        QFileInfo(QString::fromLocal8Bit(a.project.c_str())).completeBaseName();
    results.Model().Name = baseName;
    const report::PreparedReport prepared = report::PrepareReport(results.Model());
    QString error;
    if (!report::ExportReport(prepared, output, &error)) return BadInput(error.toStdString());

    // The message text is chosen by kind and goes into the status line printed on success.
    const QString tab = Q(MsgIn(*kind == ResultKind::Reg ? 34 : 32, lang));
    std::cout << report::ReportStatusText(baseName, tab, lang).toStdString() << "\n";
    return 0;
}

} // namespace quorvel::cli
