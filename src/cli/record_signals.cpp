/*
 * Turns a command's source, either a result container or a row of a project table, into the
 * decoded float samples of each recorded channel, together with the result's header, kind and
 * sample rate. While a command walks its arguments, it passes plain words to TakePlainWord and
 * lets ParseRecordOption claim --kind and --row. It calls CheckRecordSource once parsing ends,
 * then LoadRecordSignals. Problems found here are thrown as BadInput with one line of text.
 */
#include "cli/record_signals.h"

#include "cli/cli_input.h"
#include "cli/project_session.h"
#include "dsp/welch_text.h"
#include "store/results_archive.h"
#include "store/signal_file.h"
#include "store/zip_archive.h"

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <thread>

namespace quorvel::cli {

namespace {

namespace fs = std::filesystem;

std::string SignalEntry(int channel) {
    return "TmpSignal" + std::to_string(channel) + ".wav";
}

// The real rate of a signal file's rate field (millihertz for the slow
// seismic rates).
double RealRate(std::uint32_t rateField) {
    // 20480 reads as 20.48 Hz and 204800 as 204.8 Hz; any other value is taken as hertz already.
    return rateField == 20480 || rateField == 204800 ? rateField / 1000.0
                                                     : static_cast<double>(rateField);
}

} // namespace

// The shortest length over the loaded channels, so any sample index below it is valid in each of
// them; 0 when there is no channel.
std::size_t RecordSignals::Samples() const {
    std::size_t n = 0;
    bool first = true;
    for (int k : Channels) {
        n = first ? Values[k - 1].size() : std::min(n, Values[k - 1].size());
        first = false;
    }
    return n;
}

// Only one plain word is accepted and a second is rejected. A leading '-' here means that no
// parser recognised the option.
void TakePlainWord(const std::string& word, RecordSource& source) {
    if (!word.empty() && word[0] == '-') throw BadInput("unknown option " + word);
    if (!source.input.empty()) throw BadInput("unexpected argument " + word);
    source.input = word;
}

bool ParseRecordOption(const Args& args, std::size_t& i, RecordSource& source) {
    const std::string& a = args[i];
    // Returning false leaves i unchanged, so the caller can try its own options. Returning true
    // leaves i on the value it consumed.
    if (a != "--kind" && a != "--row") return false;
    if (i + 1 >= args.size()) throw BadInput(a + " needs a value");
    const std::string& v = args[++i];
    if (a == "--kind") {
        if (v == "meas")
            source.kind = ResultKind::Meas;
        else if (v == "decr")
            source.kind = ResultKind::Decr;
        else if (v == "reg")
            source.kind = ResultKind::Reg;
        else
            throw BadInput("unknown kind \"" + v + "\" (meas, decr or reg)");
    } else {
        source.row = ParseInt(v);
        // Rejects 0, negative numbers and text that ParseInt cannot read.
        if (!source.row || *source.row < 1) throw BadInput("--row takes a table row from 1 on");
    }
    return true;
}

void CheckRecordSource(const RecordSource& source) {
    if (source.input.empty()) throw BadInput("no container or project given");
    // Neither option means the input is a container, both options mean a project row, and one
    // alone is an error.
    if (source.kind.has_value() != source.row.has_value())
        throw BadInput("a project row needs both --kind and --row");
}

RecordSignals LoadRecordSignals(const RecordSource& source, const std::vector<int>& wanted) {
    std::error_code ec;
    if (!fs::exists(source.input, ec)) throw BadInput("no such file: " + source.input);
    if (!fs::is_regular_file(source.input, ec)) throw BadInput(source.input + " is not a file");

    RecordSignals r;
    std::string container = source.input;
    // Declared outside the if so that the project's working folder, which the container path
    // points into, lasts until the signals are read. The session removes that folder when it is
    // destroyed.
    Session session;
    if (source.kind) {
        std::ostringstream err;
        bool clean = false;
        if (session.Open(source.input, err, clean)) {
            std::string line = err.str();
            // Open has already written its one line to err; that line becomes the message without
            // its newline, and the exit status Open chose is dropped.
            while (!line.empty() && line.back() == '\n')
                line.pop_back();
            throw BadInput(line);
        }
        r.Kind = *source.kind;
        const int count = static_cast<int>(session.store.Record.Count(r.Kind));
        if (count == 0)
            throw BadInput(std::string("the project holds no ") +
                           (r.Kind == ResultKind::Meas   ? "vibration measurement"
                            : r.Kind == ResultKind::Decr ? "decrement measurement"
                                                         : "registration"));
        if (*source.row > count)
            throw BadInput("row " + std::to_string(*source.row) +
                           " is not within 1:" + std::to_string(count));
        // Rows are 1-based on the command line and 0-based in the store, so row 1 reads entry 0.
        container = ContainerPathOf(session.store, r.Kind, *source.row - 1);
        if (container.empty() || !fs::is_regular_file(container, ec))
            throw BadInput("the result of row " + std::to_string(*source.row) +
                           " is missing from the project");
    }
    // For a project row, the input path names the project rather than the container, so messages
    // say "the result".
    const std::string name = source.kind ? "the result" : source.input;

    ZipReadError zerr = ZipReadError::None;
    const auto header = ReadZipEntry(container, kHeaderFileName, 4096, &zerr);
    if (!header) {
        if (zerr == ZipReadError::NotZip) throw BadInput(name + " is not a zip archive");
        throw BadInput(name + " holds no readable " + kHeaderFileName +
                       " (a project needs --kind and --row)");
    }
    const auto h = DecodeResultHeader(*header);
    if (!h) throw BadInput(std::string(kHeaderFileName) + " in " + name + " cannot be read");
    if (!IsValidQuantity(h->Quantity))
        throw BadInput("quantity " + std::to_string(h->Quantity) + " is outside 0..4");
    r.Header = *h;
    if (!source.kind) r.Kind = KindOfContainer(container, r.Header);
    r.RecordFileName = GetRecordFileName(r.Kind, r.Header);

    // Channels come out in ascending order whatever the order of wanted, and a repeated channel is
    // added once: wanted {3, 1, 3} with channels 1 to 3 recorded gives {1, 3}.
    for (int k = 1; k <= 4; ++k) {
        const bool asked = wanted.empty() || std::count(wanted.begin(), wanted.end(), k) > 0;
        if (asked && r.Header.HasChannel(k)) r.Channels.push_back(k);
    }
    for (int k : wanted)
        if (!r.Header.HasChannel(k))
            throw BadInput("channel " + std::to_string(k) + " is not recorded");
    if (r.Channels.empty()) throw BadInput("the result holds no channel");

    // Each channel inflated and converted on its own thread.
    const std::size_t n = r.Channels.size();
    std::vector<std::string> errors(n);
    std::vector<std::uint32_t> rates(n, 0);
    const auto load = [&](std::size_t c) {
        const int k = r.Channels[c];
        const auto bytes = ReadZipEntry(container, SignalEntry(k), UINT64_MAX);
        if (!bytes || bytes->size() < kWavHeaderSize) {
            errors[c] =
                "the signal file of channel " + std::to_string(k) + " is missing or cannot be read";
            return;
        }
        const auto wav = DecodeWavHeader(bytes->data());
        rates[c] = wav ? wav->SampleRate : 0;
        std::vector<float>& v = r.Values[k - 1];
        v.resize(r.Header.SampleCount);
        std::size_t converted = 0;
        const int rc = SignalWavBytesToFloat(bytes->data(), bytes->size(), r.Header, k, v.data(),
                                             v.size(), &converted);
        if (rc != kWavToFloatDone) {
            errors[c] = "the signal file of channel " + std::to_string(k) +
                        " is shorter than the header says";
            return;
        }
        v.resize(converted);
    };
    std::vector<std::thread> threads;
    // Channel 0 loads on the calling thread and each other channel on its own thread. Each load
    // writes only its own slot of errors, rates and Values. All threads are joined before any
    // error is thrown, and the first failing channel in order is the one reported.
    for (std::size_t c = 1; c < n; ++c)
        threads.emplace_back(load, c);
    load(0);
    for (auto& t : threads)
        t.join();
    for (const std::string& e : errors)
        if (!e.empty()) throw BadInput(e);
    // The rate comes from the first channel's WAV header alone. A header that cannot be decoded
    // leaves 0, which the next line rejects.
    r.SampleRate = RealRate(rates[0]);
    if (!(r.SampleRate > 0.0)) throw BadInput("the result's sample rate is 0");
    return r;
}

std::string DensityUnit(int quantity) {
    return DensityUnitText(quantity);
}

} // namespace quorvel::cli
