/*
 * Turns a ResultSummary into CSV text and writes it to disk. SummaryCsvTitles gives the header
 * fields of a kind; SummaryCsvText emits one line per row and channel through AppendLine, which
 * joins fields with semicolons and quotes them with CsvField. WriteSummaryCsv writes the text to a
 * .part file and renames it onto the target path.
 */
#include "dsp/result_summary_csv.h"

#include "core/messages.h"
#include "dsp/meas_readouts.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace quorvel {

namespace {

constexpr char kBom[] = "\xEF\xBB\xBF";
constexpr char kSeparator = ';';
constexpr const char* kLineEnd = "\r\n";

// Quotes only when needed and doubles embedded quotes: a"b becomes "a""b", while plain text passes
// unchanged.
std::string CsvField(const std::string& text) {
    if (text.find_first_of(";\"\r\n") == std::string::npos) return text;
    std::string out = "\"";
    for (char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
    return out;
}

void AppendLine(std::string& out, const std::vector<std::string>& fields) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i) out += kSeparator;
        out += CsvField(fields[i]);
    }
    // Every line, the last one included, ends with CR LF.
    out += kLineEnd;
}

// Appends the unit message, in the given language, after a comma and a space.
std::string WithUnit(const char* name, int unitMessage, Lang lang) {
    return std::string(name) + ", " + MsgIn(unitMessage, lang);
}

} // namespace

std::string SummaryFloatText(float value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    char buf[32];
    // to_chars ignores the locale, and 9 significant digits bring any float back unchanged; 0.1f
    // prints as 0.100000001.
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 9);
    return std::string(buf, r.ptr);
}

std::vector<std::string> SummaryCsvTitles(ResultKind kind, Lang lang) {
    // Row and record name, the six columns of the result table, the comment.
    std::vector<std::string> t = {"Row",
                                  "RecordFileName",
                                  MsgIn(msg::Number, lang),
                                  MsgIn(msg::Date, lang),
                                  MsgIn(msg::Time, lang),
                                  MsgIn(msg::Object, lang),
                                  MsgIn(msg::RangeHz, lang),
                                  MsgIn(msg::DurationSec, lang),
                                  MsgIn(msg::Comment, lang),
                                  "Channel"};
    if (kind == ResultKind::Meas) {
        for (const MeasReadout& r : kMeasReadouts)
            t.push_back(MeasReadoutKeyTitle(r, lang));
    } else {
        t.push_back(WithUnit("PeakFreq", msg::Hz, lang));
        t.push_back("Decrement");
        t.push_back(WithUnit("Period", msg::Sec, lang));
        t.push_back("HalfPowerWidthLines");
        t.push_back("Resolved");
        t.push_back("DecayDecrement");
        t.push_back("DecayCycles");
    }
    t.push_back("Error");
    return t;
}

std::string SummaryCsvText(const ResultSummary& summary, Lang lang) {
    std::string out = kBom;
    AppendLine(out, SummaryCsvTitles(summary.Kind, lang));
    for (const SummaryRow& row : summary.Rows) {
        std::vector<std::string> head = {std::to_string(row.Row), row.RecordFileName};
        head.insert(head.end(), row.Cells.begin(), row.Cells.end());
        head.push_back(row.Comment);
        if (row.Channels.empty()) {
            std::vector<std::string> fields = head;
            // A row without values keeps the column count: the head is padded with empty strings
            // to one short of the titles, leaving Channel and the value columns empty, and the
            // Error goes last.
            fields.resize(SummaryCsvTitles(summary.Kind, lang).size() - 1);
            fields.push_back(row.Error);
            AppendLine(out, fields);
            continue;
        }
        for (const ChannelValues& v : row.Channels) {
            std::vector<std::string> fields = head;
            fields.push_back(std::to_string(v.Channel));
            if (summary.Kind == ResultKind::Meas) {
                for (const MeasReadout& r : kMeasReadouts)
                    fields.push_back(MeasReadoutShown(r, v.HasVibration)
                                         ? SummaryFloatText(v.*r.SummaryValue)
                                         : std::string());
            } else {
                fields.push_back(SummaryFloatText(v.PeakFreq));
                fields.push_back(SummaryFloatText(v.Decrement));
                fields.push_back(SummaryFloatText(v.Period));
                fields.push_back(SummaryFloatText(v.HalfPowerWidthLines));
                fields.push_back(v.Resolved ? "true" : "false");
                // An empty field marks a missing decay decrement, while DecayCycles is still
                // written, as 0.
                fields.push_back(v.HasDecayDecrement() ? SummaryFloatText(v.DecayDecrement)
                                                       : std::string());
                fields.push_back(std::to_string(v.DecayCycles));
            }
            // For rows built by ComputeRow this is empty, since it drops the channels whenever it
            // sets an Error.
            fields.push_back(row.Error);
            AppendLine(out, fields);
        }
    }
    return out;
}

bool WriteSummaryCsv(const std::string& path, const ResultSummary& summary, Lang lang) {
    const std::string text = SummaryCsvText(summary, lang);
    // The target is only touched by the rename, so a failed write never reaches path.
    const std::string temporary = path + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        // Closing flushes the buffer, so a write error shows in the stream state checked next, and
        // the partial temporary file is then removed.
        out.close();
        if (!out) {
            std::error_code ec;
            std::filesystem::remove(temporary, ec);
            return false;
        }
    }
    // The clean-up after a failed rename has an error code of its own: the
    // rename's failure must survive it.
    std::error_code renamed;
    std::filesystem::rename(temporary, path, renamed);
    if (renamed) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        return false;
    }
    return true;
}

} // namespace quorvel
