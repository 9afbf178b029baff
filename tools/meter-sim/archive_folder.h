#pragma once
// Read access to an archive folder laid out as the simulated meter's memory:
// top-level reply files plus one folder per cell under meas/, decr/ and reg/.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quorvel::metersim {

enum class ArchiveKind { Meas, Decr, Reg };

class ArchiveFolder {
public:
    explicit ArchiveFolder(std::filesystem::path root) : root_(std::move(root)) {}

    const std::filesystem::path& Root() const { return root_; }

    // Whole content of a file below the root; nullopt when it is missing or unreadable.
    std::optional<std::vector<std::uint8_t>> Read(const std::filesystem::path& relative) const;
    // Content of a file of one cell, e.g. CellFile(Meas, 3, "part2.bin").
    std::optional<std::vector<std::uint8_t>> ReadCellFile(ArchiveKind kind, std::uint32_t cell,
                                                          const std::string& name) const;
    std::filesystem::path CellFilePath(ArchiveKind kind, std::uint32_t cell,
                                       const std::string& name) const;

    // Number of cell folders (named by a decimal index without leading zeros).
    std::uint32_t CellCount(ArchiveKind kind) const;
    // Sum of the sizes of all reg/<i>/data.bin files of the counted cells.
    std::uint64_t RegTotalBytes() const;

    // Replaces a file below the root in one step (written aside, then renamed).
    bool WriteAtomically(const std::filesystem::path& relative,
                         const std::vector<std::uint8_t>& bytes) const;

    static const char* KindFolder(ArchiveKind kind);
    // True for "0", "1", ..., "42"; false for "007", "x", "".
    static bool IsCellName(const std::string& name);

private:
    std::filesystem::path root_;
};

} // namespace quorvel::metersim
