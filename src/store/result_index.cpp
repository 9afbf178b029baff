/*
 * Answers whether a time stamp, or a stamp with a number, is already in a kind's headers file,
 * using two hash sets per kind that are filled by reading the file one whole record at a time.
 * Each kind's sets are tied to a FileMark: the file's device, inode, size and change time. A
 * look-up whose mark no longer matches the file rereads it. Appended extends the sets in place
 * after this program's own append, and Invalidate forces the next look-up to reread. One mutex
 * guards every kind, so a rebuild blocks all other calls until it ends.
 */
#include "store/result_index.h"

#include <cstdio>
#include <sys/stat.h>

namespace quorvel {

namespace {

// Packs the six stamp bytes little-endian into the low 48 bits, so each distinct stamp gets its
// own key: bytes {1,2,3,4,5,6} give 0x060504030201.
std::uint64_t StampKey(const std::uint8_t* stamp) {
    std::uint64_t key = 0;
    for (int i = 0; i < 6; ++i)
        key |= static_cast<std::uint64_t>(stamp[i]) << (8 * i);
    return key;
}

// The number fills bits 48–63 above the stamp. Number 7 with the stamp above gives
// 0x0007060504030201, which no other stamp-and-number pair can produce.
std::uint64_t StampNumberKey(const std::uint8_t* stamp, std::uint16_t number) {
    return StampKey(stamp) | (static_cast<std::uint64_t>(number) << 48);
}

} // namespace

ResultIndex::FileMark ResultIndex::MarkOf(const std::string& path) {
    FileMark mark;
    struct stat st {};
    // An empty path or a failing stat gives the default, invalid mark. Two invalid marks compare
    // equal, so a file that is still missing is not reread until it appears.
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return mark;
    mark.valid = true;
    mark.device = static_cast<std::uint64_t>(st.st_dev);
    mark.inode = static_cast<std::uint64_t>(st.st_ino);
    mark.size = static_cast<std::uint64_t>(st.st_size);
    // Seconds and nanoseconds become one count, so a change within the same second still alters
    // the mark.
    mark.changeNs = static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return mark;
}

void ResultIndex::Rebuild(KindEntries& index, const std::string& path) {
    index.stamps.clear();
    index.stampsAndNumbers.clear();
    index.mark = MarkOf(path);
    // Set before reading, so a missing file leaves empty sets that are not rebuilt on every
    // look-up.
    index.built = true;
    if (!index.mark.valid) return;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        // Clearing the mark makes the next look-up see a difference and try the read again.
        index.mark = {};
        return;
    }
    // Only whole records count, as in a record-by-record scan.
    std::uint8_t record[kResultHeaderSize];
    // Each record holds its number little-endian in bytes 0–1 and its stamp in bytes 2–7. A
    // trailing partial record is skipped.
    while (std::fread(record, 1, sizeof record, f) == sizeof record) {
        const std::uint16_t number =
            static_cast<std::uint16_t>(record[0] | (static_cast<unsigned>(record[1]) << 8));
        index.stamps.insert(StampKey(record + 2));
        index.stampsAndNumbers.insert(StampNumberKey(record + 2, number));
    }
    std::fclose(f);
}

bool ResultIndex::Contains(ResultKind kind, const std::string& headersPath,
                           const std::array<std::uint8_t, 6>& stamp, std::uint16_t number) {
    if (!IsValidKind(kind)) return false;
    std::lock_guard lock(mutex_);
    KindEntries& index = kinds_[static_cast<std::size_t>(quorvel::KindIndex(kind))];
    // Rebuilds under the lock on first use, after Invalidate or Appended cleared built, or when
    // the file's mark has changed.
    if (!index.built || !(index.mark == MarkOf(headersPath))) Rebuild(index, headersPath);
    switch (kind) {
    case ResultKind::Meas:
        return index.stampsAndNumbers.count(StampNumberKey(stamp.data(), number)) > 0;
    case ResultKind::Decr:
        // For Decr, kAnyNumber matches a stamp with any number. Any other value must match the
        // stored number as well.
        return number == kAnyNumber
                   ? index.stamps.count(StampKey(stamp.data())) > 0
                   : index.stampsAndNumbers.count(StampNumberKey(stamp.data(), number)) > 0;
    case ResultKind::Reg:
        return index.stamps.count(StampKey(stamp.data())) > 0;
    }
    return false;
}

void ResultIndex::Appended(ResultKind kind, const std::string& headersPath, const ResultHeader& h) {
    if (!IsValidKind(kind)) return;
    std::lock_guard lock(mutex_);
    KindEntries& index = kinds_[static_cast<std::size_t>(quorvel::KindIndex(kind))];
    const FileMark now = MarkOf(headersPath);
    // Extend in place only when the file is the one indexed plus this record;
    // anything else is read afresh at the next look-up.
    const bool inStep = index.built && index.mark.valid && now.valid &&
                        now.device == index.mark.device && now.inode == index.mark.inode &&
                        now.size == index.mark.size + kResultHeaderSize;
    // The change time is not compared, because the append itself changes it. The new mark replaces
    // the old one below.
    if (!inStep) {
        index.built = false;
        return;
    }
    const auto stamp = h.TimeStamp();
    index.stamps.insert(StampKey(stamp.data()));
    index.stampsAndNumbers.insert(StampNumberKey(stamp.data(), h.Number));
    index.mark = now;
}

void ResultIndex::Invalidate(std::optional<ResultKind> kind) {
    std::lock_guard lock(mutex_);
    for (ResultKind k : kResultKinds) {
        if (!kind || *kind == k)
            kinds_[static_cast<std::size_t>(quorvel::KindIndex(k))].built = false;
    }
}

} // namespace quorvel
