#pragma once
// The writers behind ExportSignals, one per format. A writer is fed the
// physical values in blocks: formats whose lines or frames hold every
// channel (CSV, WAV) get one pass with blocks of all channels side by side;
// formats that keep one channel after another (miniSEED traces, UFF
// datasets) get one pass per channel.

#include "store/mseed_codes.h"
#include "store/replacing_file.h"
#include "store/result_header.h"
#include "store/signal_export.h"

#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace quorvel {

// Everything a writer knows about the signal before the first sample.
struct SignalDescription {
    ResultKind kind = ResultKind::Meas;
    ResultHeader header;
    std::string recordName;      // GetRecordFileName of the result
    double rate = 0.0;           // real rate, Hz
    std::uint32_t rateField = 0; // the signal files' rate field (millihertz for 20.48/204.8 Hz)
    std::vector<int> channels;   // 1..4
    std::uint64_t frames = 0;    // samples per channel
    MseedStreamCodes codes;      // miniSEED only
};

// A failure inside a writer; ExportSignals turns it into its status.
struct SignalWriteFailure : std::runtime_error {
    SignalWriteFailure(SignalExportError e, std::string what)
        : std::runtime_error(std::move(what)), error(e) {}
    SignalExportError error;
};

class SignalWriter {
public:
    virtual ~SignalWriter() = default;
    // True: one pass per channel (BeginChannel, blocks of that channel,
    // EndChannel); false: one pass, each block holding every channel.
    virtual bool ChannelByChannel() const = 0;
    // Checks the description (throws SignalWriteFailure) before any output.
    virtual void Check(const SignalDescription&) {}
    virtual void Begin(const SignalDescription& d, ReplacingFile& out) = 0;
    // index: position of the channel in the description's list.
    virtual void BeginChannel(std::size_t /*index*/) {}
    // first: index of the block's first sample; one span per channel of the
    // pass, all of the same length.
    virtual void Write(std::uint64_t first, std::span<const std::span<const float>> block) = 0;
    virtual void EndChannel() {}
    virtual void End() {}
};

// Appends a value as UFF's Fortran E13.5 ("  1.23450E+00"), the digits those
// of printf's "%13.5E".
void AppendUffNumber(std::string& out, float value);

std::unique_ptr<SignalWriter> MakeCsvSignalWriter();
std::unique_ptr<SignalWriter> MakeWavSignalWriter();
std::unique_ptr<SignalWriter> MakeMseedSignalWriter();
std::unique_ptr<SignalWriter> MakeUffSignalWriter();

} // namespace quorvel
