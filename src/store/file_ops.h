#pragma once
// File and zip helpers of the working folder.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace quorvel {

// Size in bytes; 0 when the file does not exist or cannot be examined.
std::uint64_t FileSizeOf(const std::string& path);

// Copies n bytes from the current position of source to the current position
// of target in pieces of at most 4096 bytes. False at the first short read or
// short write.
bool CopyFileBlock(std::FILE* target, std::FILE* source, std::uint64_t n);

// Reads exactly n bytes at offset of path into buffer. False when the file
// cannot be opened, the seek fails or fewer bytes are there.
bool ReadAtOffset(const std::string& path, void* buffer, std::uint64_t offset, std::size_t n);

// Deletes every regular file directly in folder (not in sub-folders); nothing
// when the folder does not exist. A missing trailing "/" is tolerated.
void DeleteFilesFromFolder(const std::string& folder);
// Deletes the files of folder whose names match the shell pattern mask
// (for example "*.wav").
void DeleteFilesFromFolderEx(const std::string& folder, const std::string& mask);

// Names of the regular files directly in folder, ascending byte order.
std::vector<std::string> ListFilesInFolder(const std::string& folder);

// Moves a file (rename within one file system). Replaces an existing target.
// False when it could not be moved; the file then stays where it was.
bool MoveFileTo(const std::string& from, const std::string& to);

// Writes bytes to a new file beside path, flushes it to disk and renames it
// into place: path then holds either the old or the new content, never a
// mixture. False on any failure (the old file stays as it was).
bool WriteFileReplacing(const std::string& path, const void* data, std::size_t size);

// Makes sure folder (and its parents) exist. False when it cannot.
bool EnsureFolder(const std::string& folder);

// Ensures a folder path ends in "/".
std::string WithSlash(std::string folder);

// Zip operations: 0 success, 1 failure. Only plain entry names are written,
// always inside folder; archives with a single entry are extracted too.
int ExtractOneFromZip(const std::string& zipPath, const std::string& entryName,
                      const std::string& folder);
int ExtractAllFromZip(const std::string& zipPath, const std::string& folder);
// Writes a new zip (Deflate) of every regular file directly in folder,
// replacing zipPath only once the new archive is complete.
int ZipFolderContents(const std::string& zipPath, const std::string& folder);

} // namespace quorvel
