#pragma once
// Answers one request frame of the meter protocol from an archive folder.

#include "archive_folder.h"
#include "fault_settings.h"
#include "reply_stream.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace quorvel::metersim {

class MeterCommands {
public:
    // Handles one request: fills `reply` with what the meter sends back (left
    // empty when it stays silent) and returns a note for the request log (the
    // time a clock frame carried, else empty).
    std::string Handle(const ArchiveFolder& archive, const FaultSettings& faults,
                       std::span<const std::uint8_t> request, ReplyStream& reply);

    // Forgets the fetched-record count (a new archive or new fault settings).
    void Reset();

    std::uint32_t RecordsFetched() const { return records_fetched_; }
    // Clock last set by the program: seconds, minutes, hours, day, month, year - 2000.
    const std::optional<std::array<std::uint8_t, 6>>& Clock() const { return clock_; }

    // What the meter sends before any short-reply fault is applied.
    struct Answer {
        bool silent = true;
        std::vector<std::uint8_t> bytes;
        std::filesystem::path stream_file; // set: stream this file instead of `bytes`
        std::uint64_t stream_offset = 0;
        std::uint64_t stream_length = 0;
    };

private:
    Answer Respond(const ArchiveFolder& archive, const FaultSettings& faults,
                   std::span<const std::uint8_t> request, std::string& note);
    Answer SetObject(const ArchiveFolder& archive, std::span<const std::uint8_t> request);
    Answer SetClock(const ArchiveFolder& archive, const FaultSettings& faults,
                    std::span<const std::uint8_t> request, std::string& note);
    std::uint8_t FlashChanged(const FaultSettings& faults) const;

    std::uint32_t records_fetched_ = 0;
    std::optional<std::array<std::uint8_t, 6>> clock_;
};

} // namespace quorvel::metersim
