/*
 * Writes a target file through a temporary path + ".part" beside it, so the target only ever
 * changes by one rename. Calls go Open, any number of Writes, then Commit or Discard. A failed
 * Write is remembered in failed_ and makes Commit fail. The destructor discards any temporary file
 * left behind.
 */
#include "store/replacing_file.h"

#include <cstdio>
#include <unistd.h>

namespace quorvel {

ReplacingFile::~ReplacingFile() {
    Discard();
}

bool ReplacingFile::Open(const std::string& path) {
    Discard();
    path_ = path;
    temp_ = path + ".part";
    failed_ = false;
    file_ = std::fopen(temp_.c_str(), "wb");
    if (!file_) {
        failed_ = true;
        return false;
    }
    // Large pieces: an export may write hundreds of megabytes.
    std::setvbuf(file_, nullptr, _IOFBF, 1 << 20);
    return true;
}

void ReplacingFile::Write(const void* data, std::size_t size) {
    if (!file_ || failed_ || size == 0) return;
    if (std::fwrite(data, 1, size, file_) != size) failed_ = true;
}

bool ReplacingFile::Commit() {
    if (!file_) return false;
    // fflush moves the stdio buffer to the system and fsync then forces it to the disk; the rename
    // below must not publish data still held in memory.
    bool ok = !failed_ && std::fflush(file_) == 0 && ::fsync(::fileno(file_)) == 0;
    // fclose is written first in the && so the file is closed even when an earlier step already
    // failed.
    ok = std::fclose(file_) == 0 && ok;
    file_ = nullptr;
    ok = ok && std::rename(temp_.c_str(), path_.c_str()) == 0;
    if (!ok) {
        std::remove(temp_.c_str());
        failed_ = true;
    }
    // Clearing the name stops a later Discard or the destructor from removing anything under it.
    temp_.clear();
    return ok;
}

void ReplacingFile::Discard() {
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
    if (!temp_.empty()) std::remove(temp_.c_str());
    temp_.clear();
}

} // namespace quorvel
