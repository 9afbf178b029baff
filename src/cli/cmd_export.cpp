// quorvel-cli export: the physical signal of one result (CSV with a time
// column, or a 32-bit float WAV), or the spectrum lines its tab computes, so
// that results can be taken into other analysis tools. The result is a
// container zip given directly, or a row of a project's table.

#include "cli/cli_input.h"
#include "cli/commands.h"
#include "cli/project_session.h"
#include "dsp/tab_setup.h"
#include "dsp/tab_spectrum.h"
#include "store/file_ops.h"
#include "store/result_header.h"
#include "store/results_archive.h"
#include "store/signal_file.h"
#include "store/working_folder.h"
#include "store/zip_archive.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace quorvel::cli {

namespace {

namespace fs = std::filesystem;

enum class Format { Csv, Wav };

struct Options {
    std::string input;
    Format format = Format::Csv;
    std::optional<ResultKind> kind; // project mode: table and 1-based row
    std::optional<int> row;
    int channel = 0; // 1..4, 0 every present channel
    bool spectrum = false;
    int unitItem = kUnitItemA;
    std::string output;
};

Options ParseOptions(const Args& words) {
    const Args args = SplitOptionValues(words);
    Options o;
    bool haveFormat = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--spectrum") {
            o.spectrum = true;
            continue;
        }
        const bool valued = a == "--format" || a == "--kind" || a == "--row" || a == "--channel" ||
                            a == "--quantity" || a == "-o" || a == "--output";
        if (valued) {
            if (i + 1 >= args.size()) throw BadInput(a + " needs a value");
            const std::string& v = args[++i];
            if (a == "--format") {
                if (v == "csv")
                    o.format = Format::Csv;
                else if (v == "wav")
                    o.format = Format::Wav;
                else
                    throw BadInput("unknown format \"" + v + "\" (csv or wav)");
                haveFormat = true;
            } else if (a == "--kind") {
                if (v == "meas")
                    o.kind = ResultKind::Meas;
                else if (v == "decr")
                    o.kind = ResultKind::Decr;
                else if (v == "reg")
                    o.kind = ResultKind::Reg;
                else
                    throw BadInput("unknown kind \"" + v + "\" (meas, decr or reg)");
            } else if (a == "--row") {
                o.row = ParseInt(v);
                if (!o.row || *o.row < 1) throw BadInput("--row takes a table row from 1 on");
            } else if (a == "--channel") {
                const auto c = ParseInt(v);
                if (!c || *c < 1 || *c > kChannelCount)
                    throw BadInput("--channel takes 1, 2, 3 or 4");
                o.channel = *c;
            } else if (a == "--quantity") {
                o.unitItem = ParseQuantity(v);
            } else {
                o.output = v;
            }
        } else if (!a.empty() && a[0] == '-') {
            throw BadInput("unknown option " + a);
        } else if (o.input.empty()) {
            o.input = a;
        } else {
            throw BadInput("unexpected argument " + a);
        }
    }
    if (o.input.empty()) throw BadInput("no container or project given");
    if (!haveFormat) throw BadInput("--format csv or --format wav is needed");
    if (o.output.empty()) throw BadInput("-o FILE is needed");
    if (o.kind.has_value() != o.row.has_value())
        throw BadInput("a project row needs both --kind and --row");
    if (o.spectrum && o.format == Format::Wav)
        throw BadInput("spectrum lines are written as CSV only");
    return o;
}

// A private folder under the system's temporary folder, removed at the end.
class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern = SystemTempFolder() + "quorvel-export-XXXXXX";
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("cannot make a temporary folder in " + SystemTempFolder());
        path = WithSlash(pattern);
    }
    ~ScratchFolder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    std::string path;
};

// Unpacks the container into folder and reads its header.
ResultHeader Unpack(const std::string& container, const std::string& folder,
                    const std::string& name) {
    const auto entries = ListZipEntries(container);
    if (!entries) throw BadInput(name + " is not a zip archive");
    if (std::find(entries->begin(), entries->end(), kHeaderFileName) == entries->end())
        throw BadInput(name + " holds no " + kHeaderFileName +
                       " (a project needs --kind and --row)");
    if (ExtractAllFromZip(container, folder) != 0)
        throw BadInput(name + " cannot be unpacked: the archive is damaged");
    const auto h = ReadHeaderFile(folder + kHeaderFileName);
    if (!h) throw BadInput(std::string(kHeaderFileName) + " in " + name + " cannot be read");
    if (!IsValidQuantity(h->Quantity))
        throw BadInput("quantity " + std::to_string(h->Quantity) + " is outside 0..4");
    return *h;
}

std::vector<int> Channels(const Options& o, const ResultHeader& h) {
    std::vector<int> out;
    for (int k = 1; k <= kChannelCount; ++k)
        if (h.HasChannel(k) && (o.channel == 0 || o.channel == k)) out.push_back(k);
    if (out.empty())
        throw BadInput(o.channel ? "channel " + std::to_string(o.channel) + " is not recorded"
                                 : std::string("the result holds no channel"));
    return out;
}

std::string WavPath(const std::string& folder, int channel) {
    return folder + "TmpSignal" + std::to_string(channel) + ".wav";
}

const char* SignalUnit(int quantity) {
    switch (quantity) {
    case kDisplacement:
    case kVelocity:
        return "mm/s";
    case kVoltage:
        return "mV";
    case kAcceleration:
        return "m/s2";
    default:
        return "";
    }
}

const char* SpectrumUnit(int shownParam) {
    switch (shownParam) {
    case kShowDisplacement:
        return "um";
    case kShowVelocity:
        return "mm/s";
    case kShowVoltage:
        return "mV";
    default:
        return "m/s2";
    }
}

// Shortest text that reads back as the same float.
void AppendNumber(std::string& out, double value, bool isFloat) {
    char buffer[32];
    const auto r = isFloat
                       ? std::to_chars(buffer, buffer + sizeof buffer, static_cast<float>(value))
                       : std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, r.ptr);
}

std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

std::string ColumnTitle(int channel, const char* unit) {
    std::string t = "Channel " + std::to_string(channel);
    if (*unit) t += std::string(", ") + unit;
    return Quoted(t);
}

struct SignalTable {
    double rate = 0.0; // Hz, the real rate (20.48 for a slow decrement record)
    std::vector<int> channels;
    std::vector<std::vector<float>> values; // per channel, physical values
};

SignalTable LoadSignals(const std::string& folder, int kind, const ResultHeader& h,
                        const std::vector<int>& channels) {
    SignalTable t;
    const std::uint32_t rateField = WavRateField(kind, h, h.Quantity == kSeismicSignal);
    const float interval = SampleIntervalForRateField(rateField);
    if (!(interval > 0.0f)) throw BadInput("the result's sample rate is 0");
    const bool millihertz = rateField != h.SampleRate;
    t.rate = millihertz ? rateField / 1000.0 : static_cast<double>(rateField);
    t.channels = channels;
    for (int k : channels) {
        std::vector<float> v;
        const int rc = LoadSignalValues(WavPath(folder, k), h, k, v);
        if (rc != kWavToFloatDone)
            throw BadInput("the signal file of channel " + std::to_string(k) +
                           " is missing or cannot be read");
        t.values.push_back(std::move(v));
    }
    return t;
}

std::string SignalCsv(const SignalTable& t, const ResultHeader& h) {
    std::size_t rows = 0;
    for (const auto& v : t.values)
        rows = std::max(rows, v.size());
    std::string out = Quoted("Time, s");
    for (int k : t.channels)
        out += "," + ColumnTitle(k, SignalUnit(h.Quantity));
    out += "\n";
    out.reserve(out.size() + rows * (12 + 14 * t.channels.size()));
    for (std::size_t i = 0; i < rows; ++i) {
        AppendNumber(out, static_cast<double>(i) / t.rate, false);
        for (const auto& v : t.values) {
            out += ",";
            if (i < v.size()) AppendNumber(out, v[i], true);
        }
        out += "\n";
    }
    return out;
}

void Put16(std::string& b, std::uint16_t v) {
    b.push_back(static_cast<char>(v & 0xFF));
    b.push_back(static_cast<char>(v >> 8));
}
void Put32(std::string& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// IEEE-float WAV, one interleaved channel per recorded channel. The header's
// rate is whole hertz; a rate with a fraction (20.48 Hz, 204.8 Hz) is rounded
// there and written exactly in the file's comment (LIST/INFO/ICMT).
std::string SignalWav(const SignalTable& t) {
    std::size_t frames = 0;
    for (const auto& v : t.values)
        frames = std::max(frames, v.size());
    const auto channels = static_cast<std::uint16_t>(t.channels.size());
    const auto wholeRate = static_cast<std::uint32_t>(std::lround(t.rate));
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(frames * channels * 4);

    char rateText[64];
    std::snprintf(rateText, sizeof rateText, "sample rate %.6g Hz", t.rate);
    std::string comment = rateText;
    comment.push_back('\0');
    if (comment.size() % 2) comment.push_back('\0');
    std::string info = "INFO";
    info += "ICMT";
    Put32(info, static_cast<std::uint32_t>(comment.size()));
    info += comment;

    std::string b = "RIFF";
    const std::uint32_t riffSize =
        4 + (8 + 18) + (8 + 4) + (8 + static_cast<std::uint32_t>(info.size())) + (8 + dataBytes);
    Put32(b, riffSize);
    b += "WAVE";
    b += "fmt ";
    Put32(b, 18);
    Put16(b, 3); // IEEE float
    Put16(b, channels);
    Put32(b, wholeRate);
    Put32(b, wholeRate * channels * 4);
    Put16(b, static_cast<std::uint16_t>(channels * 4));
    Put16(b, 32);
    Put16(b, 0);
    b += "fact";
    Put32(b, 4);
    Put32(b, static_cast<std::uint32_t>(frames));
    b += "LIST";
    Put32(b, static_cast<std::uint32_t>(info.size()));
    b += info;
    b += "data";
    Put32(b, dataBytes);
    b.reserve(b.size() + dataBytes);
    for (std::size_t i = 0; i < frames; ++i) {
        for (const auto& v : t.values) {
            const float x = i < v.size() ? v[i] : 0.0f;
            std::uint32_t bits;
            std::memcpy(&bits, &x, 4);
            Put32(b, bits);
        }
    }
    return b;
}

// The spectrum lines the Meas or Decr tab computes for the result.
std::string SpectrumCsv(const Options& o, const std::string& folder, ResultKind kind,
                        const ResultHeader& h, const std::vector<int>& channels) {
    if (kind == ResultKind::Reg)
        throw BadInput("a registration has no tab spectrum; export its signal");
    const auto load = [&](int k, TabBuffer& into) {
        if (SignalWavToFloat(WavPath(folder, k), h, k, into.data(), kTabBufferSize) !=
            kWavToFloatDone)
            throw BadInput("the signal file of channel " + std::to_string(k) +
                           " is missing or cannot be read");
    };
    std::string out = Quoted("Frequency, Hz");
    std::vector<const TabBuffer*> lines;
    int count = 0;
    float step = 0.0f;
    std::unique_ptr<MeasTabState> meas;
    std::unique_ptr<DecrTabState> decr;
    if (kind == ResultKind::Meas) {
        meas = std::make_unique<MeasTabState>();
        SetupMeasTab(*meas, h, o.unitItem);
        for (int k : channels) {
            load(k, meas->Signal[k - 1]);
            if (CalcSpectrMeas(*meas, k) != 0)
                throw BadInput("a line count of " + std::to_string(h.LineCount) +
                               " gives no transform size this program analyses");
            lines.push_back(&ShownSpectrum(*meas, k - 1));
            out += "," + ColumnTitle(k, SpectrumUnit(meas->ShownParam));
        }
        count = meas->LineCount;
        step = meas->FreqStep;
    } else {
        decr = std::make_unique<DecrTabState>();
        SetupDecrTab(*decr, h);
        for (int k : channels) {
            load(k, decr->Signal[k - 1]);
            CalcSpectrDecr(*decr, k);
            lines.push_back(&decr->SpectrP[k - 1]);
            out += "," + ColumnTitle(k, "");
        }
        count = kDecrLineCount;
        step = decr->FreqStep;
    }
    out += "\n";
    for (int i = 0; i < count; ++i) {
        AppendNumber(out, static_cast<float>(i + 1) * step, true);
        for (const TabBuffer* s : lines) {
            out += ",";
            AppendNumber(out, (*s)[static_cast<std::size_t>(i)], true);
        }
        out += "\n";
    }
    return out;
}

int Export(const Options& o) {
    std::error_code ec;
    if (!fs::exists(o.input, ec)) throw BadInput("no such file: " + o.input);
    if (!fs::is_regular_file(o.input, ec)) throw BadInput(o.input + " is not a file");
    ScratchFolder scratch;

    std::string container = o.input;
    ResultKind kind = ResultKind::Meas;
    Session session;
    if (o.kind) {
        std::ostringstream err;
        bool clean = false;
        if (session.Open(o.input, err, clean)) {
            std::string line = err.str();
            while (!line.empty() && line.back() == '\n')
                line.pop_back();
            throw BadInput(line);
        }
        kind = *o.kind;
        const int count = static_cast<int>(session.store.Record.Count(KindIndex(kind)));
        if (*o.row > count)
            throw BadInput("row " + std::to_string(*o.row) +
                           " is not within 1:" + std::to_string(count));
        container = ContainerPathOf(session.store, KindIndex(kind), *o.row - 1);
        if (container.empty() || !fs::is_regular_file(container, ec))
            throw BadInput("the result of row " + std::to_string(*o.row) +
                           " is missing from the project");
    }
    const ResultHeader h = Unpack(container, scratch.path, o.kind ? "the result" : o.input);
    if (!o.kind) kind = KindOfContainer(container, h);
    const std::vector<int> channels = Channels(o, h);

    std::string bytes;
    if (o.spectrum) {
        bytes = SpectrumCsv(o, scratch.path, kind, h, channels);
    } else {
        const SignalTable t = LoadSignals(scratch.path, KindIndex(kind), h, channels);
        bytes = o.format == Format::Csv ? SignalCsv(t, h) : SignalWav(t);
    }
    if (!WriteFileReplacing(o.output, bytes.data(), bytes.size()))
        throw BadInput("cannot write " + o.output);
    return 0;
}

} // namespace

int RunExportCommand(const Args& args) {
    return RunGuarded("export", [&] { return Export(ParseOptions(args)); });
}

} // namespace quorvel::cli
