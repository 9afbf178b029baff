// quorvel-cli spectrogram: the density of every segment of one channel over
// a stretch, as CSV (one line per segment) or as the picture the
// registration window's pane draws (PNG).

#include "cli/cli_input.h"
#include "cli/commands.h"
#include "cli/record_signals.h"
#include "cli/whole_record_options.h"
#include "dsp/spectrogram.h"
#include "dsp/welch.h"

#ifdef QUORVEL_HAVE_REPORT
#include "cli/gui_application.h"
#include "report/spectrogram_picture.h"
#endif

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace quorvel::cli {

namespace {

namespace fs = std::filesystem;

// Loads one channel of a record, plans a stretch of its samples into Welch segments, and writes
// every segment's density as CSV or as a PNG picture. ParseOptions fills a RecordSource and
// StretchOptions through the shared parsers and picks the format from the output extension.
// Spectrogram loads the channel, plans the stretch and passes the samples to WriteCsv or WritePng.
// Both writers go through PartFile, which writes "<target>.part" and renames it only on Commit, so
// the target is left untouched when anything fails first. PNG output exists only when
// QUORVEL_HAVE_REPORT is defined; otherwise a .png name is refused while parsing.
enum class Picture { Csv, Png };

struct Options {
    RecordSource source;
    StretchOptions stretch;
    int channel = 0;
    std::string file;
    Picture format = Picture::Csv;
};

// Returns the extension with its dot, lowercased: "Out.PNG" gives ".png", and a name without an
// extension gives "".
std::string LowerExtension(const std::string& path) {
    std::string e = fs::path(path).extension().string();
    std::transform(e.begin(), e.end(), e.begin(), [](unsigned char c) { return std::tolower(c); });
    return e;
}

Options ParseOptions(const Args& words) {
    const Args args = SplitOptionValues(words);
    Options o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // When either shared parser takes the word, the loop moves on to the next one.
        if (ParseRecordOption(args, i, o.source) || ParseStretchOption(args, i, o.stretch))
            continue;
        if (a == "--channel" || a == "-o" || a == "--output") {
            if (i + 1 >= args.size()) throw BadInput(a + " needs a value");
            const std::string& v = args[++i];
            if (a == "--channel") {
                const auto c = ParseInt(v);
                // Only 1 to 4 are accepted, which leaves 0 meaning "not given" for the check after
                // the loop.
                if (!c || *c < 1 || *c > 4) throw BadInput("--channel takes 1, 2, 3 or 4");
                o.channel = *c;
            } else {
                o.file = v;
            }
        } else {
            // Any other word goes to TakePlainWord, which decides what it means for the record
            // source.
            TakePlainWord(a, o.source);
        }
    }
    CheckRecordSource(o.source);
    if (o.channel == 0) throw BadInput("--channel K is needed");
    if (o.file.empty()) throw BadInput("-o FILE.png or -o FILE.csv is needed");
    const std::string ext = LowerExtension(o.file);
    // The format comes only from the extension, compared case-insensitively.
    if (ext == ".png")
        o.format = Picture::Png;
    else if (ext == ".csv")
        o.format = Picture::Csv;
    else
        throw BadInput("-o takes a .png or .csv file");
#ifndef QUORVEL_HAVE_REPORT
    if (o.format == Picture::Png) throw BadInput("this build draws no pictures; use -o FILE.csv");
#endif
    return o;
}

// Formats with up to nine significant digits: 0.1 gives "0.1", and 123456789012 gives
// "1.23456789e+11".
std::string Number(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.9g", v);
    return buf;
}

// Writes into a file beside the target and renames it at the end, so that a
// failure leaves no half-written result.
class PartFile {
public:
    // The part file is truncated on open, and a failed open throws before any writing starts.
    explicit PartFile(const std::string& target) : target_(target), part_(target + ".part") {
        out_.open(part_, std::ios::binary | std::ios::trunc);
        if (!out_) throw BadInput("cannot write " + target);
    }
    // Unless Commit succeeded, closes and deletes the part file, so an exception anywhere after
    // construction leaves no ".part" behind; removal errors are ignored.
    ~PartFile() {
        if (!done_) {
            out_.close();
            std::error_code ec;
            fs::remove(part_, ec);
        }
    }
    std::ofstream& Stream() { return out_; }
    const std::string& Path() const { return part_; }
    // The stream is closed and checked first, so buffered write errors surface before the rename.
    // A stream closed earlier (the PNG case) skips this step.
    void Commit() {
        if (out_.is_open()) {
            out_.close();
            if (out_.fail()) throw BadInput("cannot write " + target_);
        }
        std::error_code ec;
        fs::rename(part_, target_, ec);
        if (ec) throw BadInput("cannot write " + target_);
        // done_ is set only after a successful rename, so a failed rename still lets the
        // destructor delete the part file.
        done_ = true;
    }

private:
    std::string target_, part_;
    std::ofstream out_;
    bool done_ = false;
};

// The header's first cell is quoted because it contains a comma, and then there is one column per
// frequency line. Segments are computed 512 at a time into a buffer of 512 × lines floats, and
// each block is flushed to the file, so text never holds more than one block: 1300 segments go as
// 512, 512 and 276.
void WriteCsv(const Options& o, const WelchPlan& plan, std::span<const float> samples) {
    PartFile file(o.file);
    std::string text = "\"Time, s\"";
    for (int k = 0; k < plan.Lines(); ++k)
        text += "," + Number(plan.Frequency(k));
    text += "\n";
    const std::size_t block = 512, lines = static_cast<std::size_t>(plan.Lines());
    std::vector<float> rows(block * lines);
    for (std::size_t first = 0; first < plan.Segments; first += block) {
        const std::size_t count = std::min(block, plan.Segments - first);
        if (SegmentDensities(plan, samples, first, count, rows) != WelchStatus::Ok)
            throw BadInput("the stretch cannot be analysed");
        for (std::size_t r = 0; r < count; ++r) {
            // Each line starts with the time of the segment's centre, followed by one density per
            // line.
            text += Number(plan.SegmentCentre(first + r));
            for (std::size_t k = 0; k < lines; ++k)
                text += "," + Number(rows[r * lines + k]);
            text += "\n";
        }
        file.Stream() << text;
        text.clear();
    }
    file.Commit();
}

#ifdef QUORVEL_HAVE_REPORT
void WritePng(const Options& o, const RecordSignals& r, const WelchPlan& plan,
              std::span<const float> samples) {
    float peak = 0.0f;
    // The largest absolute sample over the covered samples sets the top of the dB scale.
    for (std::size_t i = plan.Start; i < plan.Start + plan.CoveredLength(); ++i)
        peak = std::max(peak, std::abs(samples[i]));
    SpectrogramSummary summary(plan, SpectrogramTopDb(plan, peak));
    if (ComputeSpectrogram(samples, summary, 0, plan.Segments) != WelchStatus::Ok)
        throw BadInput("the stretch cannot be analysed");
    const auto app = EnsureGuiApplication();
    report::SpectrogramView view;
    view.t0 = plan.Start / plan.SampleRate;
    view.t1 = (plan.Start + plan.Length) / plan.SampleRate;
    view.f0 = 0.0;
    view.f1 = plan.Frequency(plan.LineCount);
    report::SpectrogramTexts texts;
    texts.caption =
        QString::fromStdString(r.RecordFileName + ", channel " + std::to_string(o.channel) + ", " +
                               std::to_string(plan.LineCount) + " lines");
    texts.levelTitle = QString::fromStdString("Level, dB re 1 " + DensityUnit(r.Header.Quantity));
    // The picture is drawn at a fixed 1600 × 800 pixels.
    const QImage image = report::SpectrogramPicture(summary, view, texts, QSize(1600, 800));
    PartFile file(o.file);
    // The PartFile is made only after the picture is drawn. Its stream is closed at once because
    // QImage::save writes the part path itself, and Commit then only renames.
    file.Stream().close();
    if (!image.save(QString::fromStdString(file.Path()), "PNG"))
        throw BadInput("cannot write " + o.file);
    file.Commit();
}
#endif

int Spectrogram(const Options& o) {
    const RecordSignals r = LoadRecordSignals(o.source, {o.channel});
    const WelchPlan plan = PlanStretch(o.stretch, r);
    // Values is indexed by channel number minus one.
    const std::span<const float> samples = r.Values[o.channel - 1];
#ifdef QUORVEL_HAVE_REPORT
    if (o.format == Picture::Png) {
        WritePng(o, r, plan, samples);
        return 0;
    }
#endif
    WriteCsv(o, plan, samples);
    return 0;
}

} // namespace

int RunSpectrogramCommand(const Args& args) {
    // Parsing runs inside the guarded lambda, so option errors are handled the same way as
    // analysis errors.
    return RunGuarded("spectrogram", [&] { return Spectrogram(ParseOptions(args)); });
}

} // namespace quorvel::cli
