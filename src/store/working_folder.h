#pragma once
// The per-run working folder: where an open project lives unpacked, with its
// staging and unpack sub-folders and the fixed files. Each run holds a lock
// on its folder for its whole life, so the start-up clean-up of another run
// never touches it.

#include "core/result_kind.h"

#include <string>

namespace quorvel {

inline constexpr const char* kWorkingFolderPrefix = "Quorvel_";
inline constexpr int kWorkingFolderSlots = 1000;
// Age in days after which files of an abandoned working folder are removed.
inline constexpr int kStaleFolderAgeDays = 7;

inline constexpr const char* kCommentsFileName = "TmpComment.arch";
inline constexpr const char* kHeaderFileName = "TmpHdr.bin";

class WorkingFolder {
public:
    WorkingFolder() = default;
    ~WorkingFolder(); // releases the lock; the folder itself stays
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;
    WorkingFolder(WorkingFolder&& other) noexcept;
    WorkingFolder& operator=(WorkingFolder&& other) noexcept;

    bool IsSet() const { return !path_.empty(); }
    // The folder, ending in "/"; empty when not created.
    const std::string& Path() const { return path_; }

    std::string PackFolder() const;                  // Path() + "Pack/": staging for zip work
    std::string MeasFolder() const;                  // Path() + "M/": unpacked selected Meas result
    std::string DecrFolder() const;                  // Path() + "D/"
    std::string RegFolder() const;                   // Path() + "R/"
    std::string UnpackFolder(ResultKind kind) const; // M/, D/ or R/; empty for an invalid kind
    // Path() + "Aside/": containers no headers file lists any more but that
    // the undo history may bring back (see project.h).
    std::string AsideFolder() const;
    std::string CommentsFile() const;               // Path() + "TmpComment.arch"
    std::string HeadersFile(ResultKind kind) const; // Path() + "TmpArch….arch"; empty if invalid
    std::string HeaderFile() const;                 // Path() + "TmpHdr.bin"

    // Takes over an existing folder (path normalised to end in "/") and the
    // descriptor of its lock (-1 for none). Used by CreateTempDir and tests.
    void Adopt(std::string path, int lockFd);
    // Releases the lock and forgets the folder.
    void Reset();

private:
    std::string path_;
    int lockFd_ = -1;
};

// The system's temporary folder: $TMPDIR when it names an existing folder,
// else /tmp; ends in "/".
std::string SystemTempFolder();

// Creates the working folder of this run under base (ends in "/" or not):
// clears stale "Quorvel_<n>" folders of earlier runs (files older than
// kStaleFolderAgeDays; folders locked by a running copy are skipped), takes
// the first free "Quorvel_<n>", locks it and creates Pack/, M/, D/, R/ and
// Aside/. Does nothing when folder is already set. A folder that cannot be
// created is offered again with a Retry/Cancel prompt (msg::CannotCreateFolder); Cancel
// leaves folder unset. Returns folder.IsSet().
bool CreateTempDir(WorkingFolder& folder, const std::string& base = SystemTempFolder());

// Deletes the working folder with its sub-folders at shut-down and unsets it.
void RemoveWorkingFolder(WorkingFolder& folder);

// Deletes the files of folder in listing order, then removes the folder.
// With ageDays > 0 it stops at the first file written less than ageDays
// before now, leaving that file, the rest and the folder in place. Removing
// the folder fails silently when sub-folders remain. False when it stopped
// early or the folder is still there.
bool DeleteDirAndFiles(const std::string& folder, int ageDays);

// True when another running copy holds the lock of folder.
bool IsWorkingFolderLocked(const std::string& folder);

} // namespace quorvel
