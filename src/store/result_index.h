#pragma once
// In-memory look-up of the results stored in the headers files, so that
// checking thousands of meter cells needs no scan per cell. It gives exactly
// the answers of scanning the headers file record by record.

#include "store/result_header.h"

#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_set>

namespace quorvel {

class ResultIndex {
public:
    // Number value meaning "do not compare numbers" (Decr cells).
    static constexpr std::uint16_t kAnyNumber = 0xFFFF;

    // True when a result with this time stamp (and number, by the kind's
    // identity rule) is in the headers file at headersPath. The index of the
    // kind is rebuilt whenever the file differs from what was indexed (its
    // identity, size or time of change) or after Invalidate.
    bool Contains(ResultKind kind, const std::string& headersPath,
                  const std::array<std::uint8_t, 6>& stamp, std::uint16_t number);

    // A record was appended to the kind's headers file by this program.
    void Appended(ResultKind kind, const std::string& headersPath, const ResultHeader& h);
    // Forget the kind (or every kind without one); the next look-up reads the file.
    void Invalidate(std::optional<ResultKind> kind = std::nullopt);

private:
    struct FileMark {
        bool valid = false;
        std::uint64_t device = 0, inode = 0, size = 0;
        std::int64_t changeNs = 0;
        bool operator==(const FileMark&) const = default;
    };
    struct KindEntries {
        bool built = false;
        FileMark mark;
        std::unordered_set<std::uint64_t> stamps;           // stamp only
        std::unordered_set<std::uint64_t> stampsAndNumbers; // stamp + number
    };
    static FileMark MarkOf(const std::string& path);
    void Rebuild(KindEntries& index, const std::string& path);

    std::mutex mutex_;
    std::array<KindEntries, kResultKindCount> kinds_;
};

} // namespace quorvel
