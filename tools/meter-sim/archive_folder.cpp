/*
 * Keeps the simulated meter's archive as plain files under a root folder: one folder per archive
 * kind, one decimal-named folder per cell inside it, and files within each cell. Reads return
 * nullopt when a file cannot be opened or read, instead of throwing. Counting walks folders with
 * error codes, so a missing kind folder counts as zero cells. Writes go to a ".new" file beside
 * the target, which is then renamed over it.
 */
#include "archive_folder.h"

#include <fstream>
#include <system_error>

namespace quorvel::metersim {

namespace fs = std::filesystem;

const char* ArchiveFolder::KindFolder(ArchiveKind kind) {
    switch (kind) {
    case ArchiveKind::Meas:
        return "meas";
    case ArchiveKind::Decr:
        return "decr";
    case ArchiveKind::Reg:
        return "reg";
    }
    // Reached only for a value outside the three enumerators.
    return "";
}

bool ArchiveFolder::IsCellName(const std::string& name) {
    // Accepts plain decimal names of at most 10 digits, with no leading zero except "0" itself,
    // that fit in 32 bits: "4294967295" passes, "4294967296" and "007" fail. The 10-digit cap
    // keeps stoull from overflowing.
    if (name.empty() || name.size() > 10) return false;
    if (name.size() > 1 && name[0] == '0') return false;
    for (char c : name)
        if (c < '0' || c > '9') return false;
    return std::stoull(name) <= 0xFFFFFFFFull;
}

std::optional<std::vector<std::uint8_t>> ArchiveFolder::Read(const fs::path& relative) const {
    std::ifstream in(root_ / relative, std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                    std::istreambuf_iterator<char>()};
    // Only bad() means failure: reading to the end always sets eof and fail.
    if (in.bad()) return std::nullopt;
    return bytes;
}

fs::path ArchiveFolder::CellFilePath(ArchiveKind kind, std::uint32_t cell,
                                     const std::string& name) const {
    return root_ / KindFolder(kind) / std::to_string(cell) / name;
}

std::optional<std::vector<std::uint8_t>>
ArchiveFolder::ReadCellFile(ArchiveKind kind, std::uint32_t cell, const std::string& name) const {
    return Read(fs::path(KindFolder(kind)) / std::to_string(cell) / name);
}

std::uint32_t ArchiveFolder::CellCount(ArchiveKind kind) const {
    std::error_code ec;
    std::uint32_t count = 0;
    // If the kind folder is missing, ec is set at construction and the loop never runs, so the
    // count is 0; an error during the walk stops it, keeping the count so far.
    for (fs::directory_iterator it(root_ / KindFolder(kind), ec), end; !ec && it != end;
         it.increment(ec)) {
        // Plain files and folders that are not cell names are not counted.
        if (it->is_directory(ec) && IsCellName(it->path().filename().string())) ++count;
    }
    return count;
}

std::uint64_t ArchiveFolder::RegTotalBytes() const {
    std::error_code ec;
    std::uint64_t total = 0;
    for (fs::directory_iterator it(root_ / "reg", ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_directory(ec) || !IsCellName(it->path().filename().string())) continue;
        std::error_code size_ec;
        // A cell with no data.bin, or whose size cannot be read, adds nothing to the total.
        auto size = fs::file_size(it->path() / "data.bin", size_ec);
        if (!size_ec) total += size;
    }
    return total;
}

bool ArchiveFolder::WriteAtomically(const fs::path& relative,
                                    const std::vector<std::uint8_t>& bytes) const {
    const fs::path target = root_ / relative;
    fs::path aside = target;
    aside += ".new";
    {
        std::ofstream out(aside, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        // The stream is flushed and checked inside the block, so a failed write returns before the
        // rename and the stream is closed before the file is renamed.
        if (!out.flush()) return false;
    }
    std::error_code ec;
    // The target is touched only by this rename, so any failure before it leaves the target's old
    // bytes; if the rename fails, the aside file is removed.
    fs::rename(aside, target, ec);
    if (ec) {
        fs::remove(aside, ec);
        return false;
    }
    return true;
}

} // namespace quorvel::metersim
