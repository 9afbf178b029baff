// quorvel-cli export: the physical signal of one result (CSV, 32-bit float
// WAV, miniSEED or UFF dataset 58, written by the signal-export library of
// the store), or the spectrum lines its tab computes, so that results can be
// taken into other analysis tools. The result is a container zip given
// directly, or a row of a project's table.

#include "cli/cli_input.h"
#include "cli/commands.h"
#include "cli/export_spectrum.h"
#include "cli/project_session.h"
#include "core/messages.h"
#include "dsp/tab_setup.h"
#include "store/file_ops.h"
#include "store/mseed_codes.h"
#include "store/result_header.h"
#include "store/results_archive.h"
#include "store/signal_export.h"
#include "store/working_folder.h"
#include "store/zip_archive.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace quorvel::cli {

namespace {

namespace fs = std::filesystem;

// Filled by ParseOptions. kind and row are both set or both unset; when set they choose project
// mode over a container given directly.
struct Options {
    std::string input;
    SignalFormat format = SignalFormat::Csv;
    std::optional<ResultKind> kind; // project mode: table and 1-based row
    std::optional<int> row;
    int channel = 0; // 1..4, 0 every present channel
    bool spectrum = false;
    int unitItem = kUnitItemA;
    std::string output;
    MseedCodes codes;
    std::vector<std::string> channelCodes; // as given: 4, or one per exported channel
};

// Splits "C1,C2,C3,C4" at its commas.
std::vector<std::string> SplitCodes(const std::string& list) {
    std::vector<std::string> out;
    std::size_t from = 0;
    for (;;) {
        const std::size_t comma = list.find(',', from);
        out.push_back(list.substr(from, comma - from));
        if (comma == std::string::npos) return out;
        from = comma + 1;
    }
}

// Refuses a code SEED does not allow, before anything is read.
void CheckCode(MseedCodeField field, const std::string& code) {
    const MseedCodeProblem p = CheckMseedCode(field, code);
    if (p != MseedCodeProblem::None) throw BadInput(MseedCodeProblemText(field, code, p));
}

// Options that take a value are listed once in valued, so a missing value is reported the same way
// for each; -o and --output reach the final else. After the loop, input, format and output are
// required, kind and row must come together, and spectrum needs CSV. --channel-codes is checked
// here only for count and SEED rules; matching against exported channels waits for
// PlaceChannelCodes.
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
                            a == "--quantity" || a == "-o" || a == "--output" || a == "--network" ||
                            a == "--station" || a == "--location" || a == "--channel-codes";
        if (valued) {
            if (i + 1 >= args.size()) throw BadInput(a + " needs a value");
            const std::string& v = args[++i];
            if (a == "--format") {
                const SignalFormatInfo* f = FindSignalFormat(v);
                if (!f) throw BadInput("unknown format \"" + v + "\" (csv, wav, mseed or uff)");
                o.format = f->format;
                haveFormat = true;
            } else if (a == "--network") {
                CheckCode(MseedCodeField::Network, v);
                o.codes.Network = v;
            } else if (a == "--station") {
                CheckCode(MseedCodeField::Station, v);
                o.codes.Station = v;
            } else if (a == "--location") {
                CheckCode(MseedCodeField::Location, v);
                o.codes.Location = v;
            } else if (a == "--channel-codes") {
                o.channelCodes = SplitCodes(v);
                if (o.channelCodes.size() > 4)
                    throw BadInput("--channel-codes takes at most 4 codes, one per channel");
                // Empty items skip the check, as they are left for PlaceChannelCodes to place as
                // given.
                for (const std::string& c : o.channelCodes)
                    if (!c.empty()) CheckCode(MseedCodeField::Channel, c);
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
                // ParseInt gives an empty optional on text that is not a number, which fails the
                // same test as a row below 1.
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
    if (!haveFormat) throw BadInput("--format csv, wav, mseed or uff is needed");
    if (o.output.empty()) throw BadInput("-o FILE is needed");
    if (o.kind.has_value() != o.row.has_value())
        throw BadInput("a project row needs both --kind and --row");
    if (o.spectrum && o.format != SignalFormat::Csv)
        throw BadInput("spectrum lines are written as CSV only");
    return o;
}

// A private folder under the system's temporary folder, removed at the end.
class ScratchFolder {
public:
    ScratchFolder() {
        // mkdtemp replaces XXXXXX in place inside pattern's buffer and creates the folder.
        // WithSlash adds the trailing slash that later lets file names be appended directly, as in
        // folder + kHeaderFileName.
        std::string pattern = SystemTempFolder() + "quorvel-export-XXXXXX";
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("cannot make a temporary folder in " + SystemTempFolder());
        path = WithSlash(pattern);
    }
    ~ScratchFolder() {
        std::error_code ec;
        // Errors are ignored so the destructor cannot throw while an exception from Export is
        // already leaving.
        fs::remove_all(path, ec);
    }
    // Copying is deleted so that only one object removes the folder.
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    std::string path;
};

// Unpacks the container into folder and reads its header.
ResultHeader Unpack(const std::string& container, const std::string& folder,
                    const std::string& name) {
    // Checks run in order: zip listing, header entry present, extraction, header parse, quantity
    // range. Each failure throws BadInput naming the input. The missing-header message points to
    // --kind and --row for a project given without them.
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

// For example, a header with channels 1 and 3 and no --channel gives {1, 3}; --channel 2 on the
// same header throws "channel 2 is not recorded".
std::vector<int> Channels(const Options& o, const ResultHeader& h) {
    std::vector<int> out;
    for (int k = 1; k <= kChannelCount; ++k)
        if (h.HasChannel(k) && (o.channel == 0 || o.channel == k)) out.push_back(k);
    if (out.empty())
        throw BadInput(o.channel ? "channel " + std::to_string(o.channel) + " is not recorded"
                                 : std::string("the result holds no channel"));
    return out;
}

// The channel codes given for channels 1..4, or for the exported channels in
// order; an empty item keeps its default.
void PlaceChannelCodes(Options& o, const std::vector<int>& channels) {
    if (o.channelCodes.empty()) return;
    // Four codes map to channels 1..4 even when fewer channels are exported. Otherwise, with
    // exported {1, 3} and "X,Y", Channels[0] becomes X and Channels[2] becomes Y.
    if (o.channelCodes.size() == 4) {
        for (std::size_t i = 0; i < 4; ++i)
            o.codes.Channels[i] = o.channelCodes[i];
    } else if (o.channelCodes.size() == channels.size()) {
        for (std::size_t i = 0; i < channels.size(); ++i)
            o.codes.Channels[static_cast<std::size_t>(channels[i] - 1)] = o.channelCodes[i];
    } else {
        throw BadInput("--channel-codes gives " + std::to_string(o.channelCodes.size()) +
                       " codes: give 4, or one per exported channel (" +
                       std::to_string(channels.size()) + ")");
    }
}

// Options is taken by value because PlaceChannelCodes writes the placed codes into it.
int Export(Options o) {
    // The command has no --lang: its messages are English, as its own are.
    SetLanguageFlag(Lang::English);
    std::error_code ec;
    // A project (--kind and --row) is opened, and told missing, as every
    // command opens one.
    if (!o.kind && !fs::exists(o.input, ec)) throw BadInput("no such file: " + o.input);
    // A directory or other non-regular path is refused here in both modes.
    if (fs::exists(o.input, ec) && !fs::is_regular_file(o.input, ec))
        throw BadInput(o.input + " is not a file");
    // Made before anything is unpacked; its destructor removes the folder whether Export returns
    // or throws.
    ScratchFolder scratch;

    std::string container = o.input;
    ResultKind kind = ResultKind::Meas;
    Session session;
    if (o.kind) {
        std::ostringstream err;
        bool clean = false;
        // A true return is treated as failure, with the message taken from err. Trailing newlines
        // are cut so BadInput gets a single line.
        if (session.Open(o.input, err, clean)) {
            std::string line = err.str();
            while (!line.empty() && line.back() == '\n')
                line.pop_back();
            throw BadInput(line);
        }
        kind = *o.kind;
        const int count = static_cast<int>(session.store.Record.Count(kind));
        // Rows are 1-based: with 5 results, row 6 gives "row 6 is not within 1:5", and an empty
        // table refuses every row.
        if (*o.row > count)
            throw BadInput("row " + std::to_string(*o.row) +
                           " is not within 1:" + std::to_string(count));
        container = ContainerPathOf(session.store, kind, *o.row - 1);
        if (container.empty() || !fs::is_regular_file(container, ec))
            throw BadInput("the result of row " + std::to_string(*o.row) +
                           " is missing from the project");
    }
    // The name in error messages is the input path for a direct container, or "the result" in
    // project mode.
    const ResultHeader h = Unpack(container, scratch.path, o.kind ? "the result" : o.input);
    // For a direct container the kind is derived from the container and its header; in project
    // mode it is the --kind value.
    if (!o.kind) kind = KindOfContainer(container, h);
    const std::vector<int> channels = Channels(o, h);

    // Spectrum output skips the SEED codes, since ParseOptions allows it only with CSV.
    if (o.spectrum) {
        const std::string bytes = SpectrumCsv(scratch.path, kind, h, channels, o.unitItem);
        if (!WriteFileReplacing(o.output, bytes.data(), bytes.size()))
            throw BadInput("cannot write " + o.output);
        return 0;
    }
    PlaceChannelCodes(o, channels);
    SignalExportOptions options;
    options.format = o.format;
    options.codes = o.codes;
    const SignalExportStatus s =
        ExportSignals({scratch.path, kind, h, channels}, o.output, options);
    if (!s.ok()) throw BadInput(SignalExportErrorText(s, o.output));
    return 0;
}

} // namespace

int RunExportCommand(const Args& args) {
    // Parsing runs inside the lambda passed to RunGuarded together with the export, so option
    // errors and export errors leave through the same call.
    return RunGuarded("export", [&] { return Export(ParseOptions(args)); });
}

} // namespace quorvel::cli
