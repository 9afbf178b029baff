/*
 * Encodes and decodes the fixed 108-byte snapshot header and reads single texts back from a
 * snapshot file. The header's block sizes and text lengths locate every part of the file.
 * BlockOffset and TextOffset add up the sizes of the parts before the one asked for, and FileSize
 * is the offset just past the last text. ReadSnapshotText decodes the header, checks the text
 * against the real file size and converts its UTF-16LE bytes to UTF-8.
 */
#include "store/snapshot_file.h"

#include "core/little_endian.h"
#include "store/file_ops.h"

#include <algorithm>

namespace quorvel {

namespace {

// Signed fields are stored as their unsigned 32-bit pattern, so -1 is written as FF FF FF FF and
// GetI32 turns it back into -1.
void PutI32(std::uint8_t* p, std::int32_t v) {
    WriteU32(p, static_cast<std::uint32_t>(v));
}
std::int32_t GetI32(const std::uint8_t* p) {
    return static_cast<std::int32_t>(ReadU32(p));
}

} // namespace

// Sums the sizes of all blocks before the given one. With sizes {16, 100, 0, 0, 0}, block 2 starts
// at 108 + 16 + 100 = 224. Because the loop is capped at the block count, an index past the last
// block gives the end of all blocks, and an index of 0 or less gives the end of the header.
std::uint64_t SnapshotHeader::BlockOffset(int block) const {
    std::uint64_t offset = kSnapshotHeaderSize;
    for (int i = 0; i < block && i < kSnapshotBlockCount; ++i)
        offset += Size[i];
    return offset;
}

// Texts start after all blocks, and each earlier text adds two bytes per UTF-16 code unit. A
// 10-unit text 0 therefore puts text 1 20 bytes further on.
std::uint64_t SnapshotHeader::TextOffset(int text) const {
    std::uint64_t offset = BlockOffset(kSnapshotBlockCount);
    for (int i = 0; i < text && i < kSnapshotTextCount; ++i)
        offset += 2ull * Length[i];
    return offset;
}

std::uint64_t SnapshotHeader::FileSize() const {
    return TextOffset(kSnapshotTextCount);
}

// Fixed offsets: sizes at 0, lengths at 20, three 16-byte selections at 40, the tab at 88, the
// language at 92, one byte per flag from 96 and the skin at 102. Byte 101 and bytes 105 to 107
// stay zero from the value-initialised array.
SnapshotHeaderBytes EncodeSnapshotHeader(const SnapshotHeader& h) {
    SnapshotHeaderBytes b{};
    for (int i = 0; i < kSnapshotBlockCount; ++i)
        WriteU32(&b[4 * i], h.Size[i]);
    for (int i = 0; i < kSnapshotTextCount; ++i)
        WriteU32(&b[20 + 4 * i], h.Length[i]);
    for (int t = 0; t < 3; ++t) {
        std::uint8_t* p = &b[40 + 16 * t];
        PutI32(p, h.Selection[t].Left);
        PutI32(p + 4, h.Selection[t].Top);
        PutI32(p + 8, h.Selection[t].Right);
        PutI32(p + 12, h.Selection[t].Bottom);
    }
    PutI32(&b[88], h.ActiveTab);
    PutI32(&b[92], h.Settings.Language);
    b[96] = h.Settings.ClockSynchro ? 1 : 0;
    // Modified is copied as a raw byte, not reduced to 0 or 1.
    b[97] = h.Modified;
    b[98] = h.Settings.ReportAddProjComment ? 1 : 0;
    b[99] = h.Settings.ReportAddComments ? 1 : 0;
    b[100] = h.Settings.ReportAutoWidth ? 1 : 0;
    const auto skin = static_cast<std::uint16_t>(h.Settings.Skin);
    b[102] = static_cast<std::uint8_t>(skin);
    b[103] = static_cast<std::uint8_t>(skin >> 8);
    b[104] = h.Settings.Rim ? 1 : 0;
    return b;
}

SnapshotHeader DecodeSnapshotHeader(const std::uint8_t* b) {
    SnapshotHeader h;
    for (int i = 0; i < kSnapshotBlockCount; ++i)
        h.Size[i] = ReadU32(b + 4 * i);
    for (int i = 0; i < kSnapshotTextCount; ++i)
        h.Length[i] = ReadU32(b + 20 + 4 * i);
    for (int t = 0; t < 3; ++t) {
        const std::uint8_t* p = b + 40 + 16 * t;
        h.Selection[t] = {GetI32(p), GetI32(p + 4), GetI32(p + 8), GetI32(p + 12)};
    }
    h.ActiveTab = GetI32(b + 88);
    h.Settings.Language = GetI32(b + 92);
    h.Settings.ClockSynchro = b[96] != 0;
    h.Modified = b[97];
    h.Settings.ReportAddProjComment = b[98] != 0;
    h.Settings.ReportAddComments = b[99] != 0;
    h.Settings.ReportAutoWidth = b[100] != 0;
    // The skin is read as unsigned and then reinterpreted as signed, so a negative skin written by
    // EncodeSnapshotHeader comes back unchanged.
    h.Settings.Skin = static_cast<std::int16_t>(static_cast<std::uint16_t>(b[102] | b[103] << 8));
    h.Settings.Rim = b[104] != 0;
    return h;
}

std::optional<SnapshotHeader> ReadSnapshotHeader(const std::string& path) {
    SnapshotHeaderBytes bytes{};
    if (!ReadAtOffset(path, bytes.data(), 0, bytes.size())) return std::nullopt;
    return DecodeSnapshotHeader(bytes.data());
}

std::string ReadSnapshotText(const std::string& path, int k) {
    if (k < 0 || k >= kSnapshotTextCount) return {};
    const auto header = ReadSnapshotHeader(path);
    if (!header || header->Length[k] == 0) return {};
    // A damaged length must not make us allocate more than the file holds.
    if (FileSizeOf(path) < header->TextOffset(k) + 2ull * header->Length[k]) return {};
    // Length counts code units, so the byte count is twice it.
    std::string units(2ull * header->Length[k], '\0');
    if (!ReadAtOffset(path, units.data(), header->TextOffset(k), units.size())) return {};
    // Undecodable code units are dropped by the conversion rather than failing the read.
    return Utf16LeToUtf8(units);
}

} // namespace quorvel
