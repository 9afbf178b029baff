#pragma once
// Layout of an undo/redo snapshot file: a 108-byte little-endian header, then
// the project record (16 bytes, or nothing when no project was open), the
// comments file, the Meas, Decr and Reg headers files, and five texts in
// UTF-16LE without terminators (status after undo, status after redo, Undo
// hint, Redo hint, project path).

#include "core/result_kind.h"
#include "store/text_codec.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace quorvel {

inline constexpr std::size_t kSnapshotHeaderSize = 108;
inline constexpr int kSnapshotBlockCount = 5; // record, comments, 3 headers files
inline constexpr int kSnapshotTextCount = 5;

// Index of each block and text.
enum SnapshotBlock : int {
    kBlockProjectRecord = 0,
    kBlockComments = 1,
    kBlockMeasHeaders = 2,
    kBlockDecrHeaders = 3,
    kBlockRegHeaders = 4,
};
// The block holding the headers file of a kind.
constexpr int HeadersBlockOf(ResultKind kind) {
    return kBlockMeasHeaders + KindIndex(kind);
}
enum SnapshotText : int {
    kTextUndone = 0,
    kTextRedone = 1,
    kTextUndoHint = 2,
    kTextRedoHint = 3,
    kTextProjectPath = 4,
};

// Active tab codes kept in a snapshot.
enum SnapshotTab : std::int32_t { kTabOther = 0, kTabMeas = 1, kTabDecr = 2, kTabReg = 3 };
// The tab showing the results of a kind.
constexpr SnapshotTab TabOfKind(ResultKind kind) {
    switch (kind) {
    case ResultKind::Meas:
        return kTabMeas;
    case ResultKind::Decr:
        return kTabDecr;
    case ResultKind::Reg:
        return kTabReg;
    }
    return kTabOther;
}
// The kind of results a tab code shows; none for kTabOther or any code a
// file may hold outside the four.
constexpr std::optional<ResultKind> KindOfTab(std::int32_t tab) {
    switch (tab) {
    case kTabMeas:
        return ResultKind::Meas;
    case kTabDecr:
        return ResultKind::Decr;
    case kTabReg:
        return ResultKind::Reg;
    default:
        return std::nullopt;
    }
}

// Selection of a table: columns left … right, rows top … bottom.
struct TableSelection {
    std::int32_t Left = 0;
    std::int32_t Top = 0;
    std::int32_t Right = 0;
    std::int32_t Bottom = 0;
    bool operator==(const TableSelection&) const = default;
};

// The options that are themselves undoable (language, clock setting, report
// options, skin, window rim).
struct UndoSettings {
    std::int32_t Language = 0; // 0 Russian, 1 English
    bool ClockSynchro = false;
    bool ReportAddProjComment = false;
    bool ReportAddComments = false;
    bool ReportAutoWidth = false;
    std::int16_t Skin = 0; // 0 … 10
    bool Rim = false;
    bool operator==(const UndoSettings&) const = default;
};

struct SnapshotHeader {
    std::array<std::uint32_t, kSnapshotBlockCount> Size{};  // bytes of each block
    std::array<std::uint32_t, kSnapshotTextCount> Length{}; // UTF-16 code units of each text
    std::array<TableSelection, 3> Selection{};              // Meas, Decr, Reg
    std::int32_t ActiveTab = kTabOther;
    UndoSettings Settings;
    std::uint8_t Modified = 0;
    bool operator==(const SnapshotHeader&) const = default;

    // Offset of a block or text from the start of the file.
    std::uint64_t BlockOffset(int block) const;
    std::uint64_t TextOffset(int text) const;
    // Size of the whole file this header describes.
    std::uint64_t FileSize() const;
};

using SnapshotHeaderBytes = std::array<std::uint8_t, kSnapshotHeaderSize>;
SnapshotHeaderBytes EncodeSnapshotHeader(const SnapshotHeader& h);
SnapshotHeader DecodeSnapshotHeader(const std::uint8_t* in108);

// Header of a snapshot file; nullopt when it cannot be read.
std::optional<SnapshotHeader> ReadSnapshotHeader(const std::string& path);
// Text k (0 … 4) of a snapshot as UTF-8; empty when missing or unreadable.
std::string ReadSnapshotText(const std::string& path, int k);

} // namespace quorvel
