// quorvel-cli spectrum: the averaged spectrum (Welch's method) of every
// recorded channel of a result over a stretch of its samples, with the band
// RMS and peak frequency of each channel and, on request, the coherence of
// two channels; as JSON, CSV or a short text.

#include "cli/cli_input.h"
#include "cli/commands.h"
#include "cli/json_writer.h"
#include "cli/record_signals.h"
#include "cli/whole_record_options.h"
#include "dsp/welch.h"
#include "dsp/welch_text.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace quorvel::cli {

namespace {

// Loads every recorded channel of a result, plans one stretch of samples, and averages the Welch
// densities of each channel over its segments. When --coherence names two channels, it also
// computes their coherence. The result is written as JSON, CSV or a short text through
// WriteOutput. ParseOptions settles the output form from --json and --format. Spectrum maps the
// coherence channel numbers to positions in r.Channels, fills a Result, and passes it to the
// chosen writer. Result.psd is parallel to r.Channels, so every writer walks the two together by
// index.
enum class Output { Text, Json, Csv };

struct Options {
    RecordSource source;
    StretchOptions stretch;
    std::optional<std::pair<int, int>> coherence; // channel numbers
    Output output = Output::Text;
    std::string file;
};

// --json and --format json both mean JSON, --format csv means CSV, and with neither the short text
// is written.
Options ParseOptions(const Args& words) {
    const Args args = SplitOptionValues(words);
    Options o;
    bool json = false;
    std::optional<std::string> format;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (ParseRecordOption(args, i, o.source) || ParseStretchOption(args, i, o.stretch))
            continue;
        if (a == "--json") {
            json = true;
        } else if (a == "--coherence" || a == "--format" || a == "-o" || a == "--output") {
            if (i + 1 >= args.size()) throw BadInput(a + " needs a value");
            const std::string& v = args[++i];
            if (a == "--coherence") {
                const auto p = ParsePair(v, false);
                // Only the range is checked here; whether both channels were actually recorded can
                // only be checked in Spectrum after loading.
                if (!p || p->first < 1 || p->first > 4 || p->second < 1 || p->second > 4)
                    throw BadInput("--coherence takes two channels I:J from 1 to 4");
                if (p->first == p->second)
                    throw BadInput("--coherence needs two different channels");
                o.coherence = p;
            } else if (a == "--format") {
                if (v != "csv" && v != "json")
                    throw BadInput("unknown format \"" + v + "\" (csv or json)");
                format = v;
            } else {
                // An explicit empty name is refused; without -o the file stays empty and is passed
                // to WriteOutput as it is.
                if (v.empty()) throw BadInput("-o needs a file name");
                o.file = v;
            }
        } else {
            TakePlainWord(a, o.source);
        }
    }
    CheckRecordSource(o.source);
    // A comparison with an empty optional is false, so this fires only when --format csv was
    // really given.
    if (json && format == "csv") throw BadInput("--json and --format csv exclude each other");
    if (json || format == "json") o.output = Output::Json;
    if (format == "csv") o.output = Output::Csv;
    return o;
}

// psd has one density per loaded channel, in r.Channels order; coherence stays empty unless a pair
// was requested.
struct Result {
    WelchPlan plan;
    std::vector<WelchDensity> psd; // per loaded channel
    std::vector<double> coherence;
};

std::string Number(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.9g", v);
    return buf;
}

// Plan values are written once at the top, and then each channel's density array, peak frequency
// and band RMS are written.
std::string Json(const Options& o, const RecordSignals& r, const Result& res) {
    JsonWriter w;
    w.BeginObject();
    w.Field("Kind", "AveragedSpectrum");
    w.Field("RecordFileName", r.RecordFileName);
    w.Field("SampleRate", r.SampleRate);
    w.Field("Start", res.plan.Start);
    w.Field("Length", res.plan.Length);
    w.Field("LineCount", res.plan.LineCount);
    w.Field("FftSize", res.plan.FftSize);
    w.Field("FreqStep", res.plan.FreqStep());
    w.Field("Segments", res.plan.Segments);
    w.Field("Unit", DensityUnit(r.Header.Quantity));
    w.Key("Channels").BeginArray();
    for (std::size_t c = 0; c < r.Channels.size(); ++c) {
        w.BeginObject();
        w.Field("Channel", r.Channels[c]);
        w.Key("Psd").BeginArray();
        for (double v : res.psd[c])
            w.Double(v);
        w.EndArray();
        w.Field("PeakFreq", PeakFrequency(res.plan, res.psd[c]));
        w.Field("Rms", BandRms(res.plan, res.psd[c]));
        w.EndObject();
    }
    w.EndArray();
    if (o.coherence) {
        w.Key("Coherence").BeginObject();
        w.Key("Channels").BeginArray().Int(o.coherence->first).Int(o.coherence->second).EndArray();
        w.Key("Values").BeginArray();
        for (double v : res.coherence)
            w.Double(v);
        w.EndArray();
        w.EndObject();
    }
    w.EndObject();
    return w.Text() + "\n";
}

std::string Csv(const Options& o, const RecordSignals& r, const Result& res) {
    return AveragedSpectrumCsv(res.plan, r.Channels, res.psd, DensityUnit(r.Header.Quantity),
                               o.coherence, res.coherence);
}

// Amplitude unit of the record's quantity, for the RMS of the text output.
std::string AmplitudeUnit(int quantity) {
    const std::string u = AmplitudeUnitText(quantity);
    // An empty unit adds nothing; otherwise a space is put before it, so "u" becomes " u".
    return u.empty() ? u : " " + u;
}

std::string Text(const Options& o, const RecordSignals& r, const Result& res) {
    const WelchPlan& p = res.plan;
    // The end shown is Start + Length: Start 1000 with Length 4096 prints "samples 1000 to 5096".
    std::string out = r.RecordFileName + ": samples " + std::to_string(p.Start) + " to " +
                      std::to_string(p.Start + p.Length) + " at " + Number(r.SampleRate) + " Hz, " +
                      std::to_string(p.LineCount) + " lines of " + Number(p.FreqStep()) + " Hz, " +
                      std::to_string(p.Segments) + " segments of " + std::to_string(p.FftSize) +
                      " samples\n";
    for (std::size_t c = 0; c < r.Channels.size(); ++c)
        out += "Channel " + std::to_string(r.Channels[c]) + ": peak " +
               Number(PeakFrequency(p, res.psd[c])) + " Hz, RMS " + Number(BandRms(p, res.psd[c])) +
               AmplitudeUnit(r.Header.Quantity) + "\n";
    if (o.coherence) {
        double mean = 0.0;
        for (int k = 1; k <= p.LineCount; ++k)
            mean += res.coherence[k] / p.LineCount;
        out += "Coherence " + std::to_string(o.coherence->first) + "-" +
               std::to_string(o.coherence->second) + ": mean " + Number(mean) + "\n";
    }
    return out;
}

int Spectrum(const Options& o) {
    // Called with an empty channel list; r.Channels then says which channels were loaded and in
    // what order.
    const RecordSignals r = LoadRecordSignals(o.source, {});
    std::optional<std::pair<int, int>> pair; // positions in r.Channels
    if (o.coherence) {
        // Gives the position of channel number k in r.Channels: with channels {1, 3, 4}, k = 3
        // gives 1. A channel that was not recorded throws.
        const auto at = [&](int k) {
            const auto it = std::find(r.Channels.begin(), r.Channels.end(), k);
            if (it == r.Channels.end())
                throw BadInput("channel " + std::to_string(k) + " is not recorded");
            return static_cast<int>(it - r.Channels.begin());
        };
        pair = std::make_pair(at(o.coherence->first), at(o.coherence->second));
    }
    Result res;
    res.plan = PlanStretch(o.stretch, r);
    std::vector<std::span<const float>> channels;
    // The spans follow r.Channels order, so psd[c] belongs to r.Channels[c].
    for (int k : r.Channels)
        channels.emplace_back(r.Values[k - 1]);
    const WelchStatus status =
        pair ? AveragedPsdAndCoherence(res.plan, channels, *pair, res.psd, res.coherence)
             : AveragedPsd(res.plan, channels, res.psd);
    if (status != WelchStatus::Ok) throw BadInput("the stretch cannot be analysed");

    switch (o.output) {
    case Output::Json:
        WriteOutput(o.file, Json(o, r, res));
        break;
    case Output::Csv:
        WriteOutput(o.file, Csv(o, r, res));
        break;
    case Output::Text:
        WriteOutput(o.file, Text(o, r, res));
        break;
    }
    return 0;
}

} // namespace

int RunSpectrumCommand(const Args& args) {
    // Parsing runs inside the guarded lambda together with the analysis.
    return RunGuarded("spectrum", [&] { return Spectrum(ParseOptions(args)); });
}

} // namespace quorvel::cli
