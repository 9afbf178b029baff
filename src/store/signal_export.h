#pragma once
// Signal export: the physical signal of one result (each sample times its
// channel's scale, as the signal charts show it) written for other programs
// as CSV, 32-bit float WAV, miniSEED or UFF dataset 58. The signal files are
// read and the output written in blocks, so a registration of tens of
// millions of samples never sits in memory; the output is written under a
// temporary name and renamed into place only when complete.

#include "store/mseed_codes.h"
#include "store/result_header.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

enum class SignalFormat { Csv, Wav, Mseed, Uff };

class SignalWriter; // store/signal_writers.h

struct SignalFormatInfo {
    SignalFormat format;
    const char* name;      // command-line name: "csv", "wav", "mseed", "uff"
    const char* extension; // with the dot: ".csv", ".wav", ".mseed", ".uff"
    const char* title;     // shown in lists: "CSV", "WAV", "miniSEED", "UFF 58"
    std::unique_ptr<SignalWriter> (*makeWriter)();
};

// Every format, in the order lists show them.
std::span<const SignalFormatInfo> SignalFormats();
// The entry of a format; nullptr for a name no format has.
const SignalFormatInfo* FindSignalFormat(std::string_view name);
const SignalFormatInfo& SignalFormatOf(SignalFormat format);

// The real sample rate in hertz: the header's rate for vibration
// measurements and ordinary registrations, 20.48 Hz or 204.8 Hz for
// decrement records and seismic registrations. 0 when the header has none.
double SignalSampleRate(ResultKind kind, const ResultHeader& h);

// Unit of the physical values of a quantity as the exports label them:
// "mm/s" (displacement and velocity records: both hold a velocity signal),
// "mV", "m/s2"; empty for the seismic signal.
const char* SignalUnit(int quantity);

// Appends the shortest text that reads back as the same number (as a float
// when isFloat), with '.' as decimal point.
void AppendShortestNumber(std::string& out, double value, bool isFloat);

// One result to export: its files unpacked in a folder.
struct SignalExportSource {
    std::string folder; // holds the signal files, ends in '/'
    ResultKind kind = ResultKind::Meas;
    ResultHeader header;
    std::vector<int> channels; // 1..4, recorded ones, ascending
};

struct SignalExportOptions {
    SignalFormat format = SignalFormat::Csv;
    MseedCodes codes; // miniSEED only; empty fields take their defaults
    // Called after each block with the samples written so far and in all;
    // returning false abandons the export (nothing is left at the target).
    std::function<bool(std::uint64_t done, std::uint64_t total)> progress;
};

enum class SignalExportError {
    None,
    NoSampleRate,      // the header gives no sample rate
    ChannelUnreadable, // a channel's signal file is missing or short (channel)
    TooLong,           // the format cannot hold this many samples (WAV: 4 GiB of data)
    BadDate,           // miniSEED: the record's date and time is not a real one
    BadCode,           // miniSEED: a code SEED does not allow (detail names it)
    PackFailed,        // miniSEED: the library refused to pack the records
    CannotWrite,       // the output cannot be created or written
    Aborted,           // the progress callback asked to stop
};

struct SignalExportStatus {
    SignalExportError error = SignalExportError::None;
    int channel = 0;    // ChannelUnreadable: the channel
    std::string detail; // BadCode: what is wrong with which code
    bool ok() const { return error == SignalExportError::None; }
};

// Writes the source's channels to path in the options' format.
SignalExportStatus ExportSignals(const SignalExportSource& source, const std::string& path,
                                 const SignalExportOptions& options);

// The message for a failed export in English, as the command line prints it
// (path is the output file).
std::string SignalExportErrorText(const SignalExportStatus& status, const std::string& path);

} // namespace quorvel
