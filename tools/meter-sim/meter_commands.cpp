/*
 * Answers one request frame, chosen by its first byte. The answer is a reply read from the archive
 * folder, a built-in default, or a file stretch streamed in pieces. Handle clears the reply
 * stream, asks Respond for an Answer, loads the stream with it and may then cut the stream short.
 * records_fetched_ is counted across requests: part-1 fetches and registration data requests raise
 * it, Reset clears it, and it decides the flash-changed byte. A clock frame keeps its time in
 * clock_ and in clock.txt.
 */
#include "meter_commands.h"

#include "test_picture.h"
#include "wire_format.h"

#include <cstdio>

namespace quorvel::metersim {

namespace {

using Answer = MeterCommands::Answer;

// A default Answer has silent set, so Handle leaves the reply empty.
Answer Silent() {
    return {};
}

Answer Bytes(std::vector<std::uint8_t> bytes) {
    Answer a;
    a.silent = false;
    a.bytes = std::move(bytes);
    return a;
}

// A cell file that cannot be read makes the meter stay silent instead of sending an empty reply.
Answer FromFile(std::optional<std::vector<std::uint8_t>> content) {
    return content ? Bytes(std::move(*content)) : Silent();
}

// These commands always answer: a missing file sends the built-in fallback.
Answer FileOrDefault(const ArchiveFolder& archive, const char* name,
                     std::vector<std::uint8_t> fallback) {
    auto content = archive.Read(name);
    return Bytes(content ? std::move(*content) : std::move(fallback));
}

// The vector starts zeroed, so any bytes past the four that PutU32 writes stay zero.
Answer Count(std::uint32_t count) {
    std::vector<std::uint8_t> bytes(kCountLength);
    PutU32(bytes.data(), count);
    return Bytes(std::move(bytes));
}

// The table always has exactly kObjectTableLength bytes. A short file is padded with 0xFF, a long
// one is cut, and a missing file gives a table that is all 0xFF.
std::vector<std::uint8_t> ObjectTable(const ArchiveFolder& archive) {
    auto content = archive.Read("objects.bin");
    if (!content) return std::vector<std::uint8_t>(kObjectTableLength, 0xFF);
    content->resize(kObjectTableLength, 0xFF);
    return *content;
}

Answer ScreenLine(const ArchiveFolder& archive, std::uint32_t line) {
    if (line >= kScreenLines) return Silent();
    const std::size_t begin = std::size_t(line) * kScreenLineLength;
    const auto file = archive.Root() / "screen.bin";
    std::error_code ec;
    if (std::filesystem::is_regular_file(file, ec)) {
        // Only the line is read; a file that ends early gives a short line.
        if (std::filesystem::file_size(file, ec) <= begin || ec) return Silent();
        Answer a;
        a.silent = false;
        a.stream_file = file;
        a.stream_offset = begin;
        a.stream_length = kScreenLineLength;
        return a;
    }
    // line is already below kScreenLines here, so the slice is taken only for an existing line
    // index.
    const std::vector<std::uint8_t> image = TestPicture();
    return Bytes(
        std::vector<std::uint8_t>(image.begin() + std::ptrdiff_t(begin),
                                  image.begin() + std::ptrdiff_t(begin + kScreenLineLength)));
}

// Reads seconds, minutes, hours, day, month and year-2000 from bytes 1 to 6; the caller has
// checked that there are at least 7 bytes. The table allows 29 days for February, and the leap
// check then rejects 29 February in years such as 2023 (byte 23) but accepts it in 2024 or 2000.
bool IsValidClock(std::span<const std::uint8_t> t) {
    static constexpr std::uint8_t kDays[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const unsigned sec = t[1], min = t[2], hour = t[3], day = t[4], month = t[5], year = t[6];
    if (sec > 59 || min > 59 || hour > 23 || month < 1 || month > 12 || day < 1) return false;
    if (day > kDays[month - 1]) return false;
    const unsigned full_year = 2000 + year;
    const bool leap = full_year % 4 == 0 && (full_year % 100 != 0 || full_year % 400 == 0);
    return !(month == 2 && day == 29 && !leap);
}

// The part a request names, for matching the short-reply fault.
std::optional<std::uint32_t> RequestPart(std::span<const std::uint8_t> request) {
    // The part is byte 5 for measurement and decrement parts, and the line number in bytes 1 to 4
    // for screen lines. Every other command yields no part, so a fault limited to one part never
    // matches it.
    switch (request[0]) {
    case kCmdMeasPart:
    case kCmdDecrPart:
        return request.size() >= 6 ? std::optional<std::uint32_t>(request[5]) : std::nullopt;
    case kCmdScreenLine:
        return request.size() >= 5 ? std::optional<std::uint32_t>(ReadU32(&request[1]))
                                   : std::nullopt;
    default:
        return std::nullopt;
    }
}

} // namespace

// Only the fetch count is cleared; clock_ keeps the last clock that was set.
void MeterCommands::Reset() {
    records_fetched_ = 0;
}

// Without a threshold, the configured byte is sent as it is. With a threshold of 3, the reply is 0
// until three records have been fetched, then the configured byte, or 1 when that byte is 0.
std::uint8_t MeterCommands::FlashChanged(const FaultSettings& faults) const {
    if (!faults.flash_changed_after_records) return faults.flash_changed;
    if (records_fetched_ < *faults.flash_changed_after_records) return 0;
    return faults.flash_changed != 0 ? faults.flash_changed : 1;
}

// The reply is cleared first, so a silent answer never leaves bytes from the previous request to
// be read.
std::string MeterCommands::Handle(const ArchiveFolder& archive, const FaultSettings& faults,
                                  std::span<const std::uint8_t> request, ReplyStream& reply) {
    reply.Clear();
    if (request.empty()) return {};
    std::string note;
    Answer answer = Respond(archive, faults, request, note);
    if (answer.silent) return note;

    std::uint64_t length;
    // A streamed answer takes its length from the stream, which SetFile may have clipped to the
    // end of the file. If the file cannot be opened, the reply stays empty and the meter appears
    // silent.
    if (!answer.stream_file.empty()) {
        if (!reply.SetFile(answer.stream_file, answer.stream_offset, answer.stream_length))
            return note;
        length = reply.Remaining();
    } else {
        length = answer.bytes.size();
        reply.SetBytes(std::move(answer.bytes));
    }

    // Truncation needs a matching command byte and, when a part is configured, the same part in
    // the request. It uses the configured length, or else half the reply, so a 1000-byte reply is
    // cut to 500.
    if (faults.short_reply_command && *faults.short_reply_command == request[0]) {
        const auto part = RequestPart(request);
        if (!faults.short_reply_part || (part && *part == *faults.short_reply_part))
            reply.Truncate(faults.short_reply_length ? *faults.short_reply_length : length / 2);
    }
    return note;
}

// Each case checks the request size before reading any byte past the command. cell is 0 for frames
// shorter than five bytes, and only cases that have checked the size use it.
Answer MeterCommands::Respond(const ArchiveFolder& archive, const FaultSettings& faults,
                              std::span<const std::uint8_t> request, std::string& note) {
    const std::size_t size = request.size();
    // Cell index of the five-byte (and longer) requests.
    const std::uint32_t cell = size >= 5 ? ReadU32(&request[1]) : 0;

    switch (request[0]) {
    case kCmdVersion:
        return FileOrDefault(archive, "version.bin",
                             {std::begin(kDefaultVersion), std::end(kDefaultVersion)});
    case kCmdSetObject:
        return size >= 20 ? SetObject(archive, request) : Silent();
    case kCmdMeasPart:
    case kCmdDecrPart: {
        if (size < 6) return Silent();
        const auto kind = request[0] == kCmdMeasPart ? ArchiveKind::Meas : ArchiveKind::Decr;
        const unsigned part = request[5];
        Answer a =
            FromFile(archive.ReadCellFile(kind, cell, "part" + std::to_string(part) + ".bin"));
        // Only a successful part-1 fetch counts, so a record read in several parts counts once.
        if (!a.silent && part == 1) ++records_fetched_;
        return a;
    }
    case kCmdMeasCount:
        return Count(archive.CellCount(ArchiveKind::Meas));
    case kCmdDecrCount:
        return Count(archive.CellCount(ArchiveKind::Decr));
    case kCmdRegCount:
        return Count(archive.CellCount(ArchiveKind::Reg));
    case kCmdRegDate:
        return size >= 5 ? FromFile(archive.ReadCellFile(ArchiveKind::Reg, cell, "date.bin"))
                         : Silent();
    case kCmdRegMeta:
        return size >= 5 ? FromFile(archive.ReadCellFile(ArchiveKind::Reg, cell, "meta.bin"))
                         : Silent();
    case kCmdRegPoints:
        return size >= 5 ? FromFile(archive.ReadCellFile(ArchiveKind::Reg, cell, "points.bin"))
                         : Silent();
    // The length comes from bytes 5 to 8 and the stream starts at offset 0. Handle then clips the
    // length to the file size, and an empty file gives no reply, because SetFile rejects an offset
    // at or past the end. Every successful data request raises the count.
    case kCmdRegData: {
        if (size < 9) return Silent();
        Answer a;
        a.stream_file = archive.CellFilePath(ArchiveKind::Reg, cell, "data.bin");
        a.stream_length = ReadU32(&request[5]);
        std::error_code ec;
        if (!std::filesystem::is_regular_file(a.stream_file, ec)) return Silent();
        a.silent = false;
        ++records_fetched_;
        return a;
    }
    case kCmdObjects:
        return Bytes(ObjectTable(archive));
    case kCmdMeasDate:
        return size >= 5 ? FromFile(archive.ReadCellFile(ArchiveKind::Meas, cell, "date.bin"))
                         : Silent();
    case kCmdDecrDate:
        return size >= 5 ? FromFile(archive.ReadCellFile(ArchiveKind::Decr, cell, "date.bin"))
                         : Silent();
    case kCmdLowFreq:
        return FileOrDefault(archive, "lowfreq.bin", std::vector<std::uint8_t>(kLowFreqLength, 0));
    case kCmdScreenLine:
        return size >= 5 ? ScreenLine(archive, cell) : Silent();
    case kCmdFlashChanged:
        return Bytes({FlashChanged(faults)});
    case kCmdRegParam:
        return size >= 5 ? FromFile(archive.ReadCellFile(ArchiveKind::Reg, cell, "param.bin"))
                         : Silent();
    case kCmdRegTotalSize: {
        std::vector<std::uint8_t> bytes(kRegTotalSizeLength);
        PutU64(bytes.data(), archive.RegTotalBytes());
        return Bytes(std::move(bytes));
    }
    case kCmdSetClock:
        return size >= 7 ? SetClock(archive, faults, request, note) : Silent();
    default:
        return Silent();
    }
}

// Byte 1 must be 18, the index must be below kObjectCount and the half must be 0 or 1, otherwise
// the reply is 1. Bytes 4 to 19 overwrite one half of an entry; for index 2 and half 1 they start
// at 2 * kObjectEntryLength + kObjectHalfLength. The reply is 0 only when the file was written.
Answer MeterCommands::SetObject(const ArchiveFolder& archive,
                                std::span<const std::uint8_t> request) {
    const unsigned index = request[2];
    const unsigned half = request[3];
    if (request[1] != 18 || index >= kObjectCount || half > 1) return Bytes({1});
    std::vector<std::uint8_t> table = ObjectTable(archive);
    std::copy(request.begin() + 4, request.begin() + 20,
              table.begin() +
                  std::ptrdiff_t(index * kObjectEntryLength + half * kObjectHalfLength));
    return Bytes({std::uint8_t(archive.WriteAtomically("objects.bin", table) ? 0 : 1)});
}

Answer MeterCommands::SetClock(const ArchiveFolder& archive, const FaultSettings& faults,
                               std::span<const std::uint8_t> request, std::string& note) {
    // The note is built before any check, so the log shows the carried time even when the frame is
    // refused or gets no answer. For bytes 1 to 6 of 5, 4, 3, 2, 1, 24 it reads "2024-01-02
    // 03:04:05".
    char text[32];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u", 2000u + request[6],
                  unsigned(request[5]), unsigned(request[4]), unsigned(request[3]),
                  unsigned(request[2]), unsigned(request[1]));
    note = std::string("time ") + text;
    // A meter without clock support ignores the frame altogether.
    if (faults.clock_no_reply) return Silent();
    // An invalid time is answered with 4 and changes neither clock_ nor clock.txt.
    if (!IsValidClock(request)) return Bytes({4});
    clock_ = std::array<std::uint8_t, 6>{request[1], request[2], request[3],
                                         request[4], request[5], request[6]};
    const std::string line = std::string(text) + "\n";
    // The result of the write is not checked; the configured clock_reply byte is sent either way.
    archive.WriteAtomically("clock.txt", std::vector<std::uint8_t>(line.begin(), line.end()));
    return Bytes({faults.clock_reply});
}

} // namespace quorvel::metersim
