// quorvel-cli modes: the modes of a structure (frequency, period, damping
// ratio, logarithmic decrement, shape and axis) from an ambient registration
// of two to four channels, by frequency domain decomposition of the
// registration's cross-spectral density matrix; as JSON or a text table.

#include "cli/cli_input.h"
#include "cli/commands.h"
#include "cli/json_writer.h"
#include "cli/record_signals.h"
#include "cli/whole_record_options.h"
#include "dsp/modes.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quorvel::cli {

namespace {

// Filled in by ParseOptions and read by Modes. source picks the registration and stretch the part
// of it analysed. range is an optional band in hertz that limits the peak search. count is how
// many modes are asked for. json chooses the output form, and file is the destination handed to
// WriteOutput.
struct Options {
    RecordSource source;
    StretchOptions stretch;
    std::optional<std::pair<double, double>> range; // Hz
    int count = kDefaultModeCount;
    bool json = false;
    std::string file;
};

// Accepts only a whole, finite, non-negative number: strtod must use up every character, so "12.5"
// and "0" pass while "5Hz", "-1" and "inf" are refused. The empty check is needed because strtod
// leaves end at the start of an empty text, where *end is already '\0'.
std::optional<double> ParseHertz(const std::string& text) {
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || !std::isfinite(v) || v < 0.0) return std::nullopt;
    return v;
}

// Splits at the first colon. "1:20" gives {1, 20}. "20:1", "5:5", "5" and ":5" all throw, because
// one side is missing or MIN is not below MAX.
std::pair<double, double> ParseBand(const std::string& v) {
    const auto colon = v.find(':');
    const auto lo = colon == std::string::npos ? std::nullopt : ParseHertz(v.substr(0, colon));
    const auto hi = colon == std::string::npos ? std::nullopt : ParseHertz(v.substr(colon + 1));
    if (!lo || !hi || *lo >= *hi)
        throw BadInput("--range takes MIN:MAX in hertz with MIN < MAX, not \"" + v + "\"");
    return {*lo, *hi};
}

// Values are first split off their options by SplitOptionValues. Shared record-source and stretch
// options are tried before this command's own, so they win for any word both accept. A word that
// no option takes becomes part of the source through TakePlainWord. A repeated --range, --count or
// -o replaces the earlier value.
Options ParseOptions(const Args& words) {
    const Args args = SplitOptionValues(words);
    Options o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (ParseRecordOption(args, i, o.source) || ParseStretchOption(args, i, o.stretch))
            continue;
        if (a == "--json") {
            o.json = true;
        } else if (a == "--range" || a == "--count" || a == "-o" || a == "--output") {
            if (i + 1 >= args.size()) throw BadInput(a + " needs a value");
            const std::string& v = args[++i];
            if (a == "--range") {
                o.range = ParseBand(v);
            } else if (a == "--count") {
                const auto n = ParseInt(v);
                if (!n || *n < 1) throw BadInput("--count takes a number of modes from 1 on");
                o.count = *n;
            } else {
                if (v.empty()) throw BadInput("-o needs a file name");
                o.file = v;
            }
        } else {
            TakePlainWord(a, o.source);
        }
    }
    // A project alone: its first registration.
    if (!o.source.kind && !o.source.row &&
        std::filesystem::path(o.source.input).extension() == ".qrvl") {
        o.source.kind = ResultKind::Reg;
        o.source.row = 1;
    }
    CheckRecordSource(o.source);
    // Only an explicitly given kind other than registration is refused here; a kind that comes out
    // of loading is checked again in Modes.
    if (o.source.kind && *o.source.kind != ResultKind::Reg)
        throw BadInput("modes are found in registrations only (--kind reg)");
    return o;
}

// NaN and infinities print as "-", so an estimate that could not be made still leaves one cell in
// the table. Other values use the given printf format, nine significant digits by default.
std::string Number(double v, const char* format = "%.9g") {
    if (!std::isfinite(v)) return "-";
    char buf[32];
    std::snprintf(buf, sizeof buf, format, v);
    return buf;
}

// The channel number of a mode's largest shape component.
int AxisChannel(const RecordSignals& r, const ModeEstimate& m) {
    // ShapeMaxIndex counts positions in Channels, the listed channel numbers in the order their
    // samples went to FindModes. With Channels {2, 3} and index 1, the axis comes from channel 3.
    return r.Channels[m.ShapeMaxIndex];
}

// The Welch plan fields describe the analysed stretch once. Each mode then lists its shape in the
// same order as Channels, and its axis is named from the channel with the largest shape component.
std::string Json(const RecordSignals& r, const ModesResult& res) {
    const WelchPlan& p = res.Plan;
    JsonWriter w;
    w.BeginObject();
    w.Field("Kind", "Modes");
    w.Field("RecordFileName", r.RecordFileName);
    w.Field("SampleRate", r.SampleRate);
    w.Field("Start", p.Start);
    w.Field("Length", p.Length);
    w.Field("LineCount", p.LineCount);
    w.Field("FftSize", p.FftSize);
    w.Field("FreqStep", p.FreqStep());
    w.Field("Segments", p.Segments);
    w.Key("Channels").BeginArray();
    for (int k : r.Channels)
        w.Int(k);
    w.EndArray();
    w.Key("Modes").BeginArray();
    for (const ModeEstimate& m : res.Modes) {
        w.BeginObject();
        w.Field("Frequency", m.Frequency);
        w.Field("Period", m.Period);
        w.Field("DampingRatio", m.DampingRatio);
        w.Field("Decrement", m.Decrement);
        w.Key("Shape").BeginArray();
        for (double v : m.Shape)
            w.Double(v);
        w.EndArray();
        w.Field("Axis", ModeAxis(AxisChannel(r, m)));
        w.Field("SingularValue", m.SingularValue);
        w.Field("BellLines", m.BellLines());
        w.EndObject();
    }
    w.EndArray();
    w.EndObject();
    return w.Text() + "\n";
}

// Pads with spaces up to width but never cuts a longer text, so an overlong cell pushes the
// following columns right instead of losing characters.
std::string Pad(std::string s, std::size_t width) {
    if (s.size() < width) s.append(width - s.size(), ' ');
    return s;
}

std::string Text(const RecordSignals& r, const ModesResult& res) {
    const WelchPlan& p = res.Plan;
    // The sample span is half-open: Start 1000 with Length 4096 prints "samples 1000 to 5096".
    std::string out = r.RecordFileName + ": samples " + std::to_string(p.Start) + " to " +
                      std::to_string(p.Start + p.Length) + " at " + Number(r.SampleRate) + " Hz, " +
                      std::to_string(p.LineCount) + " lines of " + Number(p.FreqStep()) + " Hz, " +
                      std::to_string(p.Segments) + " segments of " + std::to_string(p.FftSize) +
                      " samples\n";
    std::string shapeTitle = "Shape (channels";
    for (std::size_t c = 0; c < r.Channels.size(); ++c)
        shapeTitle += (c ? ", " : " ") + std::to_string(r.Channels[c]);
    shapeTitle += ")";
    // The shape column is the wider of its title and eight characters per channel. For channels 1,
    // 2, 3 the title "Shape (channels 1, 2, 3)" has 24 characters, and 8 × 3 is also 24, so the
    // width is 24 plus a two-space gap.
    const std::size_t shapeWidth = std::max<std::size_t>(shapeTitle.size(), 8 * r.Channels.size());
    out += Pad("Mode", 6) + Pad("Frequency, Hz", 15) + Pad("Period, s", 11) +
           Pad("Damping ratio", 15) + Pad("Decrement", 11) + Pad("Axis", 6) +
           Pad(shapeTitle, shapeWidth + 2) + "Bell lines\n";
    for (std::size_t i = 0; i < res.Modes.size(); ++i) {
        const ModeEstimate& m = res.Modes[i];
        std::string shape;
        for (double v : m.Shape)
            shape += Pad(Number(v, "%.3f"), 8);
        // Modes are numbered from 1 in the order FindModes returned them.
        out += Pad(std::to_string(i + 1), 6) + Pad(Number(m.Frequency, "%.4f"), 15) +
               Pad(Number(m.Period, "%.4f"), 11) + Pad(Number(m.DampingRatio, "%.4f"), 15) +
               Pad(Number(m.Decrement, "%.4f"), 11) + Pad(ModeAxis(AxisChannel(r, m)), 6) +
               Pad(shape, shapeWidth + 2) + std::to_string(m.BellLines()) + "\n";
    }
    return out;
}

int Modes(const Options& o) {
    const RecordSignals r = LoadRecordSignals(o.source, {});
    // The loaded kind is checked because ParseOptions refuses only a kind given explicitly.
    if (r.Kind != ResultKind::Reg) throw BadInput(o.source.input + " is not a registration");
    if (r.Channels.size() < 2)
        throw BadInput("modes need at least two recorded channels; the registration has " +
                       std::to_string(r.Channels.size()));
    ModesRequest request;
    request.Plan = PlanStretch(o.stretch, r, kModesMinSegments);
    request.Count = o.count;
    // BandLines turns the band into line indices. A band narrower than the line spacing that falls
    // between two lines gives FirstLine > LastLine and is refused, and the message shows the
    // spacing and the top frequency. Without --range the request keeps its default lines.
    if (o.range) {
        std::tie(request.FirstLine, request.LastLine) =
            BandLines(request.Plan, o.range->first, o.range->second);
        if (request.FirstLine > request.LastLine)
            throw BadInput("the band " + Number(o.range->first) + ":" + Number(o.range->second) +
                           " Hz holds no spectral line (lines every " +
                           Number(request.Plan.FreqStep()) + " Hz up to " +
                           Number(request.Plan.Frequency(request.Plan.LineCount)) + " Hz)");
    }
    // Channel numbers are 1-based, so channel k reads Values[k - 1]. The spans only view r's
    // samples, which live until the end of this function.
    std::vector<std::span<const float>> channels;
    for (int k : r.Channels)
        channels.emplace_back(r.Values[k - 1]);
    ModesResult res;
    switch (FindModes(request, channels, res)) {
    case ModesStatus::Ok:
        break;
    // In the message a LastLine of 0 or below is reported as the top line, LineCount, so a search
    // without --range names the full spectrum.
    case ModesStatus::NoPeak:
        throw BadInput("the first singular value has no peak in the band " +
                       Number(request.Plan.Frequency(request.FirstLine)) + ":" +
                       Number(request.Plan.Frequency(
                           request.LastLine > 0 ? request.LastLine : request.Plan.LineCount)) +
                       " Hz");
    case ModesStatus::TooFewChannels:
        throw BadInput("modes need at least two recorded channels");
    default:
        throw BadInput("the stretch cannot be analysed");
    }
    // Output is written only after FindModes succeeded, either as JSON or as the text table.
    WriteOutput(o.file, o.json ? Json(r, res) : Text(r, res));
    return 0;
}

} // namespace

// The work runs inside RunGuarded under the name "modes", so a BadInput thrown while parsing or
// analysing reaches it.
int RunModesCommand(const Args& args) {
    return RunGuarded("modes", [&] { return Modes(ParseOptions(args)); });
}

} // namespace quorvel::cli
