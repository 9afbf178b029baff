/*
 * Reads, lists, extracts and writes zip archives through libzip. Archive and entry handles are
 * owned by unique_ptr deleters, so every early return closes them. An entry name must pass
 * IsPlainEntryName before it can become a file on disk. Reads are bounded by the declared size and
 * a caller's limit, then checked by reading to the end. WriteZip builds a ".part" file next to the
 * target and renames it only after the whole archive is written, optionally synced to disk first.
 */
#include "store/zip_archive.h"

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <unistd.h>
#include <zip.h>

namespace quorvel {

namespace fs = std::filesystem;

namespace {

struct ZipCloser {
    void operator()(zip_t* z) const {
        // zip_discard frees the handle without writing, so a handle dropped during WriteZip leaves
        // no changes.
        if (z) zip_discard(z);
    }
};
using ZipPtr = std::unique_ptr<zip_t, ZipCloser>;

struct ZipFileCloser {
    void operator()(zip_file_t* f) const {
        if (f) zip_fclose(f);
    }
};
using ZipFilePtr = std::unique_ptr<zip_file_t, ZipFileCloser>;

ZipPtr OpenForReading(const std::string& zipPath) {
    int err = 0;
    // The libzip error code is not passed on; a null pointer means only that the archive could not
    // be opened.
    return ZipPtr(zip_open(zipPath.c_str(), ZIP_RDONLY, &err));
}

std::string WithSlash(std::string folder) {
    // "out" becomes "out/"; an empty string stays empty, so names appended to it stay relative.
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

// Streams one entry into a file; false on any read or write failure, and
// for an entry that inflates past its declared size (a zip bomb must not
// fill the disk).
bool WriteEntryToFile(zip_t* z, zip_uint64_t index, const std::string& target) {
    zip_stat_t st;
    zip_stat_init(&st);
    // An entry whose uncompressed size is unknown is refused, because that size is the bound
    // checked below.
    if (zip_stat_index(z, index, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) return false;
    ZipFilePtr entry(zip_fopen_index(z, index, 0));
    if (!entry) return false;
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    char buf[65536];
    zip_uint64_t written = 0;
    for (;;) {
        const zip_int64_t n = zip_fread(entry.get(), buf, sizeof buf);
        if (n < 0) return false;
        if (n == 0) break;
        written += static_cast<zip_uint64_t>(n);
        if (written > st.size) return false;
        out.write(buf, n);
        if (!out) return false;
    }
    // close flushes the buffer, so the final check also catches a failure at that flush.
    out.close();
    return static_cast<bool>(out);
}

bool SyncFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) return false;
    // The file is opened read-only only to get a descriptor for fsync; a failed open or fsync
    // gives false.
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

} // namespace

bool IsPlainEntryName(const std::string& name) {
    // Rejecting "/", "\", ":", NUL, "." and ".." means an extracted name can only land directly in
    // the target folder; "a/b.txt" and "..", for example, are refused.
    if (name.empty() || name == "." || name == "..") return false;
    return name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
           name.find(':') == std::string::npos && name.find('\0') == std::string::npos;
}

std::optional<std::vector<std::string>> ListZipEntries(const std::string& zipPath) {
    ZipPtr z = OpenForReading(zipPath);
    if (!z) return std::nullopt;
    const zip_int64_t count = zip_get_num_entries(z.get(), 0);
    if (count < 0) return std::nullopt;
    std::vector<std::string> names;
    names.reserve(static_cast<std::size_t>(count));
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(z.get(), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
        // Names come back as raw bytes and unfiltered, unsafe ones included; an entry whose name
        // cannot be read is listed as "".
        names.emplace_back(name ? name : "");
    }
    return names;
}

namespace {

// Whole content of one entry; nullopt when it cannot be read back intact or
// claims more than maxBytes (*error tells why).
std::optional<std::vector<std::uint8_t>> ReadEntryAt(zip_t* z, const std::string& entryName,
                                                     std::uint64_t maxBytes, ZipReadError* error) {
    const auto fail = [error](ZipReadError why) {
        if (error) *error = why;
        return std::nullopt;
    };
    if (error) *error = ZipReadError::None;
    zip_stat_t st;
    zip_stat_init(&st);
    // ZIP_FL_ENC_RAW makes the lookup compare the name byte for byte.
    if (zip_stat(z, entryName.c_str(), ZIP_FL_ENC_RAW, &st) != 0 || !(st.valid & ZIP_STAT_INDEX)) {
        return fail(ZipReadError::Missing);
    }
    if (!(st.valid & ZIP_STAT_SIZE)) return fail(ZipReadError::Damaged);
    // The limit is checked before anything is allocated.
    if (st.size > maxBytes) return fail(ZipReadError::TooLarge);
    ZipFilePtr entry(zip_fopen_index(z, st.index, 0));
    if (!entry) return fail(ZipReadError::Damaged);
    // The declared size is only an upper bound here: memory grows with the
    // data that really arrives, chunk by chunk.
    constexpr std::size_t kChunk = 64 * 1024;
    std::vector<std::uint8_t> data;
    const auto declared = static_cast<std::size_t>(st.size);
    // For a declared size of 150 KiB, reads ask for 64, 64 and then 22 KiB; a short read grows the
    // buffer only by what arrived, and a read of zero or less before the declared size is reached
    // means the entry is damaged.
    while (data.size() < declared) {
        const std::size_t done = data.size();
        const std::size_t want = std::min(kChunk, declared - done);
        data.resize(done + want);
        const zip_int64_t n = zip_fread(entry.get(), data.data() + done, want);
        if (n <= 0) return fail(ZipReadError::Damaged);
        data.resize(done + static_cast<std::size_t>(n));
    }
    // Reading on to the end makes libzip compare the checksum, so damaged
    // data is never handed out as good.
    char beyond = 0;
    // A byte still arriving after the declared size also means the entry is damaged.
    if (zip_fread(entry.get(), &beyond, 1) != 0) return fail(ZipReadError::Damaged);
    return data;
}

} // namespace

std::optional<std::vector<std::uint8_t>> ReadZipEntry(const std::string& zipPath,
                                                      const std::string& entryName,
                                                      std::uint64_t maxBytes, ZipReadError* error) {
    ZipPtr z = OpenForReading(zipPath);
    if (!z) {
        // Only a failure to open the archive is NotZip; every other reason comes from ReadEntryAt.
        if (error) *error = ZipReadError::NotZip;
        return std::nullopt;
    }
    return ReadEntryAt(z.get(), entryName, maxBytes, error);
}

std::optional<std::vector<ZipEntryContent>> ReadAllZipEntries(const std::string& zipPath,
                                                              std::uint64_t maxBytes) {
    ZipPtr z = OpenForReading(zipPath);
    if (!z) return std::nullopt;
    const zip_int64_t count = zip_get_num_entries(z.get(), 0);
    if (count < 0) return std::nullopt;
    std::vector<ZipEntryContent> out;
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(z.get(), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
        // Entries with unsafe names are left out silently; each remaining entry carries its own
        // optional content, so one damaged entry does not fail the others.
        if (!name || !IsPlainEntryName(name)) continue;
        out.push_back({name, ReadEntryAt(z.get(), name, maxBytes, nullptr)});
    }
    return out;
}

ZipExtractResult ExtractZipEntries(const std::string& zipPath, const std::string& folder) {
    ZipExtractResult result;
    ZipPtr z = OpenForReading(zipPath);
    if (!z) return result;
    const zip_int64_t count = zip_get_num_entries(z.get(), 0);
    if (count < 0) return result;
    const std::string base = WithSlash(folder);
    bool ok = true;
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        const char* raw = zip_get_name(z.get(), index, ZIP_FL_ENC_RAW);
        const std::string name = raw ? raw : "";
        // Unsafe names are recorded as skipped rather than treated as failures.
        if (!IsPlainEntryName(name)) {
            result.skipped.push_back(name);
            continue;
        }
        if (WriteEntryToFile(z.get(), index, base + name)) {
            result.extracted.push_back(name);
        } else {
            // A failed entry clears ok, but the remaining entries are still extracted.
            ok = false;
        }
    }
    result.ok = ok;
    return result;
}

bool ExtractZipEntry(const std::string& zipPath, const std::string& entryName,
                     const std::string& folder) {
    // The name is checked before the archive is even opened.
    if (!IsPlainEntryName(entryName)) return false;
    ZipPtr z = OpenForReading(zipPath);
    if (!z) return false;
    const zip_int64_t index = zip_name_locate(z.get(), entryName.c_str(), ZIP_FL_ENC_RAW);
    if (index < 0) return false;
    return WriteEntryToFile(z.get(), static_cast<zip_uint64_t>(index),
                            WithSlash(folder) + entryName);
}

bool WriteZip(const std::string& zipPath, const std::vector<ZipSource>& sources,
              ZipDurability durability) {
    const std::string temp = zipPath + ".part";
    std::error_code ec;
    // A leftover ".part" from an earlier write is removed so that ZIP_TRUNCATE starts from
    // nothing.
    fs::remove(temp, ec);
    int err = 0;
    zip_t* raw = zip_open(temp.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!raw) return false;
    ZipPtr z(raw);
    for (const ZipSource& s : sources) {
        if (!IsPlainEntryName(s.entryName)) return false;
        // The file is only read when zip_close writes the archive, so it must still exist at that
        // point.
        zip_source_t* src = zip_source_file(z.get(), s.path.c_str(), 0, -1);
        if (!src) return false;
        const zip_int64_t idx =
            zip_file_add(z.get(), s.entryName.c_str(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
        if (idx < 0) {
            // The source was not taken over by the archive, so it is freed here.
            zip_source_free(src);
            return false;
        }
        const zip_int32_t method = s.method == ZipMethod::Store ? ZIP_CM_STORE : ZIP_CM_DEFLATE;
        if (zip_set_file_compression(z.get(), static_cast<zip_uint64_t>(idx), method, 0) != 0) {
            return false;
        }
    }
    // zip_close writes the archive; on failure it leaves the handle open.
    if (zip_close(z.get()) != 0) {
        fs::remove(temp, ec);
        return false;
    }
    // After a successful zip_close libzip has freed the handle, so the deleter must not discard it
    // again.
    z.release();
    if (sources.empty() && !fs::exists(temp)) {
        // libzip writes nothing for an empty archive; write the 22-byte
        // end-of-central-directory record so the file is a valid empty zip.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        const char eocd[22] = {'P', 'K', 5, 6};
        out.write(eocd, sizeof eocd);
        if (!out) return false;
    }
    // With Durable the data reaches the disk before the rename makes it visible under zipPath.
    if (durability == ZipDurability::Durable && !SyncFile(temp)) {
        fs::remove(temp, ec);
        return false;
    }
    // The rename replaces any existing zipPath, so readers see either the old archive or the
    // complete new one.
    fs::rename(temp, zipPath, ec);
    if (ec) {
        fs::remove(temp, ec);
        return false;
    }
    return true;
}

} // namespace quorvel
