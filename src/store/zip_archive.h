#pragma once
// Thin, safe layer over libzip: list, read and extract entries, write a zip
// from files. Only plain entry names (no folder part, no "..", not absolute)
// are ever written to disk.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorvel {

// True when name is a bare file name that can be written into a folder.
bool IsPlainEntryName(const std::string& name);

// Entry names in archive order; nullopt when the file is not a readable zip.
std::optional<std::vector<std::string>> ListZipEntries(const std::string& zipPath);

// Largest entry ReadZipEntry reads into memory unless the caller names a
// tighter bound.
constexpr std::uint64_t kZipEntryReadLimit = 256ull << 20;

enum class ZipReadError { None, NotZip, Missing, TooLarge, Damaged };

// Whole content of one entry; nullopt when the zip or entry cannot be read,
// or when the entry claims more than maxBytes (a size field is never trusted
// for an allocation: the data is read in bounded chunks up to its real end).
// *error, when given, tells why.
std::optional<std::vector<std::uint8_t>> ReadZipEntry(const std::string& zipPath,
                                                      const std::string& entryName,
                                                      std::uint64_t maxBytes = kZipEntryReadLimit,
                                                      ZipReadError* error = nullptr);

// Every plain-named entry of the archive with its content, in archive order,
// read with one opening of the archive (as extracting all of it would read
// it). nullopt when the archive cannot be opened; an entry that cannot be
// read back intact (its checksum included) or claims more than maxBytes has
// no content.
struct ZipEntryContent {
    std::string name;
    std::optional<std::vector<std::uint8_t>> bytes;
};
std::optional<std::vector<ZipEntryContent>>
ReadAllZipEntries(const std::string& zipPath, std::uint64_t maxBytes = kZipEntryReadLimit);

struct ZipExtractResult {
    bool ok = false;                    // the archive opened and every kept entry was written
    std::vector<std::string> extracted; // names written
    std::vector<std::string> skipped;   // unsafe names, never written
};
// Extracts every plain-named entry of the archive into folder (which must
// exist), overwriting files. Unsafe names are skipped and listed.
ZipExtractResult ExtractZipEntries(const std::string& zipPath, const std::string& folder);
// Extracts one entry (must be plain-named) into folder. False on any failure.
bool ExtractZipEntry(const std::string& zipPath, const std::string& entryName,
                     const std::string& folder);

enum class ZipMethod { Store, Deflate };
struct ZipSource {
    std::string path;      // file on disk
    std::string entryName; // plain name inside the zip
    ZipMethod method = ZipMethod::Deflate;
};
// Durable: the new file is flushed to the disk before it replaces the old one
// (project files). Scratch: files of the working folder, which does not
// outlive the program anyway; flushing each of them would make a reading
// wait on the disk for every result.
enum class ZipDurability { Durable, Scratch };

// Writes a new zip at zipPath (replacing it) from the given files. The zip is
// written to a temporary file beside zipPath and renamed into place, so a
// failure leaves an existing zipPath untouched. False on any failure.
bool WriteZip(const std::string& zipPath, const std::vector<ZipSource>& sources,
              ZipDurability durability = ZipDurability::Durable);

} // namespace quorvel
