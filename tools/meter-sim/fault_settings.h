#pragma once
// Fault injection settings of the simulated meter, read from the [faults]
// section of faults.ini in the archive folder.

#include <cstdint>
#include <optional>
#include <string>

namespace quorvel::metersim {

struct FaultSettings {
    // Reply byte of the flash-changed query (0 = archive unchanged).
    std::uint8_t flash_changed = 0;
    // The flash-changed reply turns non-zero once this many records were fetched.
    std::optional<std::uint32_t> flash_changed_after_records;
    // A command (and optionally a part) answered with fewer bytes.
    std::optional<std::uint8_t> short_reply_command;
    std::optional<std::uint32_t> short_reply_part;
    // Length of the shortened reply; absent: half the normal reply.
    std::optional<std::uint64_t> short_reply_length;
    // 1-based number of the write / read transfer that fails.
    std::optional<std::uint64_t> fail_write_at;
    std::optional<std::uint64_t> fail_read_at;
    // Code returned by the failing transfer.
    int fail_code = -5;
    // The device leaves the bus after this many transfers.
    std::optional<std::uint64_t> unplug_after_transfers;
    bool clock_no_reply = false;
    std::uint8_t clock_reply = 0;
    // Throughput limit of replies; 0 = unlimited.
    std::uint64_t bytes_per_second = 0;
};

// Parses the text of faults.ini. Unknown keys, other sections and values that
// do not parse are ignored, so a partly wrong file still applies its good keys.
FaultSettings ParseFaultSettings(const std::string& ini_text);

// Integer in decimal or with a 0x prefix in hexadecimal; nullopt when malformed.
std::optional<std::int64_t> ParseInteger(const std::string& text);

} // namespace quorvel::metersim
