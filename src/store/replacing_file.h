#pragma once
// A file written piece by piece under a temporary name beside its target and
// renamed into place only when complete, so that the target holds either its
// old content or the whole new one, and a failed or abandoned write leaves
// nothing behind.

#include <cstddef>
#include <cstdio>
#include <string>

namespace quorvel {

class ReplacingFile {
public:
    ReplacingFile() = default;
    // Removes the temporary file unless Commit succeeded.
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // Creates the temporary file (path + ".part"). False when it cannot.
    bool Open(const std::string& path);
    // Appends bytes; a failure is remembered and makes Commit fail.
    void Write(const void* data, std::size_t size);
    void Write(const std::string& text) { Write(text.data(), text.size()); }
    bool Failed() const { return failed_; }
    // Flushes the file to the disk and renames it onto the target. False on
    // any failure, the target then untouched and the temporary file removed.
    bool Commit();
    // Abandons the write: the temporary file is removed.
    void Discard();

private:
    std::FILE* file_ = nullptr;
    std::string path_, temp_;
    bool failed_ = false;
};

} // namespace quorvel
