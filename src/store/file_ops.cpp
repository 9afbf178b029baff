/*
 * Gives the store small file helpers: joining a folder and a name, file sizes, copying blocks
 * between stdio streams, positional reads, listing folders and deleting files by mask, renames,
 * writes that replace a file through a temporary one, creating folders, and wrappers for zip work.
 * Failures come back as false, 0 or 1 rather than as exceptions. Filesystem calls use the
 * error_code overloads, and the zip wrappers catch everything. The delete and zip helpers build on
 * ListFilesInFolder, whose sorted bare names are joined to the folder with WithSlash.
 */
#include "store/file_ops.h"

#include "core/user_prompt.h"
#include "store/zip_archive.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fnmatch.h>
#include <unistd.h>

namespace quorvel {

namespace fs = std::filesystem;

// "data" becomes "data/" and "data/" is unchanged; an empty folder stays empty instead of turning
// into the root "/".
std::string WithSlash(std::string folder) {
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

std::uint64_t FileSizeOf(const std::string& path) {
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    // A missing or unreadable file reads as 0, the same as an empty file.
    return ec ? 0 : static_cast<std::uint64_t>(size);
}

// Copies exactly n bytes from the streams' current positions. If the source ends early the result
// is false, and the bytes copied so far stay written.
bool CopyFileBlock(std::FILE* target, std::FILE* source, std::uint64_t n) {
    if (!target || !source) return false;
    char buffer[4096];
    while (n > 0) {
        const std::size_t piece = n < sizeof buffer ? static_cast<std::size_t>(n) : sizeof buffer;
        if (std::fread(buffer, 1, piece, source) != piece) return false;
        if (std::fwrite(buffer, 1, piece, target) != piece) return false;
        n -= piece;
    }
    return true;
}

bool ReadAtOffset(const std::string& path, void* buffer, std::uint64_t offset, std::size_t n) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    auto* out = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < n) {
        // pread takes an explicit offset of offset + done, so a partial read simply continues from
        // where it stopped.
        const ssize_t got = ::pread(fd, out + done, n - done, static_cast<off_t>(offset + done));
        // An interrupted call is retried; any other error, or 0 at end of file, ends the loop and
        // makes the result false.
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        done += static_cast<std::size_t>(got);
    }
    ::close(fd);
    return done == n;
}

std::vector<std::string> ListFilesInFolder(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    // With the error_code form, a missing folder gives an empty list, and an error part way
    // through keeps the names already collected.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeEc;
        // Subfolders are skipped, as are entries whose type cannot be read.
        if (it->is_regular_file(typeEc)) names.push_back(it->path().filename().string());
    }
    // Sorting makes the order independent of the order the directory returns.
    std::sort(names.begin(), names.end());
    return names;
}

void DeleteFilesFromFolder(const std::string& folder) {
    DeleteFilesFromFolderEx(folder, "*");
}

void DeleteFilesFromFolderEx(const std::string& folder, const std::string& mask) {
    try {
        const std::string base = WithSlash(folder);
        std::error_code ec;
        // An empty folder name or a path that is not a directory returns without deleting
        // anything.
        if (base.empty() || !fs::is_directory(base, ec)) return;
        for (const std::string& name : ListFilesInFolder(base)) {
            // With flags 0, "*" also matches names starting with a dot. Failed removals are
            // ignored through ec.
            if (::fnmatch(mask.c_str(), name.c_str(), 0) == 0) fs::remove(base + name, ec);
        }
    } catch (...) {
        ReportException("", "DeleteFilesFromFolder");
    }
}

bool MoveFileTo(const std::string& from, const std::string& to) {
    // On POSIX, rename replaces an existing target but fails across filesystems.
    return ::rename(from.c_str(), to.c_str()) == 0;
}

bool WriteFileReplacing(const std::string& path, const void* data, std::size_t size) {
    // The data goes to "<path>.part" and is renamed over path only at the end, so path holds
    // either the old content or the complete new content.
    const std::string temp = path + ".part";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const auto* bytes = static_cast<const char*>(data);
    std::size_t done = 0;
    bool ok = true;
    while (done < size) {
        const ssize_t put = ::write(fd, bytes + done, size - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) {
            ok = false;
            break;
        }
        done += static_cast<std::size_t>(put);
    }
    // fsync before rename makes sure the data is on disk before the name points at it.
    ok = ok && ::fsync(fd) == 0;
    // close runs even after an earlier failure, and its result counts too.
    ok = (::close(fd) == 0) && ok;
    ok = ok && ::rename(temp.c_str(), path.c_str()) == 0;
    // On any failure the temporary file is removed and the original is left as it was.
    if (!ok) ::unlink(temp.c_str());
    return ok;
}

bool EnsureFolder(const std::string& folder) {
    std::error_code ec;
    // Missing parent folders are created as well. The final check succeeds as long as the folder
    // exists afterwards, whoever created it.
    if (fs::is_directory(folder, ec)) return true;
    fs::create_directories(folder, ec);
    return fs::is_directory(folder, ec);
}

int ExtractOneFromZip(const std::string& zipPath, const std::string& entryName,
                      const std::string& folder) {
    try {
        // 0 means success; 1 means failure, including any exception.
        return ExtractZipEntry(zipPath, entryName, folder) ? 0 : 1;
    } catch (...) {
        return 1;
    }
}

int ExtractAllFromZip(const std::string& zipPath, const std::string& folder) {
    try {
        const ZipExtractResult result = ExtractZipEntries(zipPath, folder);
        return result.ok ? 0 : 1;
    } catch (...) {
        return 1;
    }
}

int ZipFolderContents(const std::string& zipPath, const std::string& folder) {
    try {
        const std::string base = WithSlash(folder);
        std::vector<ZipSource> sources;
        for (const std::string& name : ListFilesInFolder(base)) {
            // Names that IsPlainEntryName rejects are left out without any notice.
            if (!IsPlainEntryName(name)) continue;
            sources.push_back({base + name, name, ZipMethod::Deflate});
        }
        return WriteZip(zipPath, sources) ? 0 : 1;
    } catch (...) {
        return 1;
    }
}

} // namespace quorvel
