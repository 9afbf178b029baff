/*
 * Gives each run its own working folder under a temp base and removes it at shut-down. A folder
 * belongs to a run while that run holds an exclusive flock on an open descriptor of it;
 * WorkingFolder keeps that descriptor, and closing it drops the lock. CreateTempDir first clears
 * old files from slots no running copy has locked, then creates, locks and checks the first absent
 * "Quorvel_<n>" slot and adopts it. RemoveWorkingFolder deletes the sub-folders and then the
 * folder without any age limit, and unsets the object even when deleting throws.
 */
#include "store/working_folder.h"

#include "core/messages.h"
#include "core/user_prompt.h"
#include "store/file_ops.h"
#include "store/result_header.h"

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace quorvel {

namespace fs = std::filesystem;

// Reset closes the lock descriptor and clears the path; the files on disk are left in place.
WorkingFolder::~WorkingFolder() {
    Reset();
}

// std::exchange leaves -1 in other, so its destructor does not close the descriptor this object
// now owns; clearing its path makes other.IsSet() false.
WorkingFolder::WorkingFolder(WorkingFolder&& other) noexcept
    : path_(std::move(other.path_)), lockFd_(std::exchange(other.lockFd_, -1)) {
    other.path_.clear();
}

WorkingFolder& WorkingFolder::operator=(WorkingFolder&& other) noexcept {
    if (this != &other) {
        // This object's own lock is released before it takes over other's, so no descriptor leaks.
        Reset();
        path_ = std::move(other.path_);
        other.path_.clear();
        lockFd_ = std::exchange(other.lockFd_, -1);
    }
    return *this;
}

void WorkingFolder::Adopt(std::string path, int lockFd) {
    // Any folder held before is released first, so adopting twice does not leak a descriptor.
    Reset();
    path_ = WithSlash(std::move(path));
    lockFd_ = lockFd;
}

void WorkingFolder::Reset() {
    if (lockFd_ >= 0) ::close(lockFd_); // closing releases the flock
    lockFd_ = -1;
    path_.clear();
}

std::string WorkingFolder::PackFolder() const {
    // Each accessor returns an empty string while no folder is set, so callers never get a path
    // relative to "Pack/" at the current directory.
    return IsSet() ? path_ + "Pack/" : std::string();
}
std::string WorkingFolder::MeasFolder() const {
    return IsSet() ? path_ + "M/" : std::string();
}
std::string WorkingFolder::DecrFolder() const {
    return IsSet() ? path_ + "D/" : std::string();
}
std::string WorkingFolder::RegFolder() const {
    return IsSet() ? path_ + "R/" : std::string();
}
std::string WorkingFolder::AsideFolder() const {
    return IsSet() ? path_ + "Aside/" : std::string();
}

std::string WorkingFolder::UnpackFolder(ResultKind kind) const {
    switch (kind) {
    case ResultKind::Meas:
        return MeasFolder();
    case ResultKind::Decr:
        return DecrFolder();
    case ResultKind::Reg:
        return RegFolder();
    default:
        return {};
    }
}

std::string WorkingFolder::CommentsFile() const {
    return IsSet() ? path_ + kCommentsFileName : std::string();
}

std::string WorkingFolder::HeadersFile(ResultKind kind) const {
    const std::string name = HeadersFileName(kind);
    // Empty when no folder is set or when HeadersFileName gives no name for kind.
    return IsSet() && !name.empty() ? path_ + name : std::string();
}

std::string WorkingFolder::HeaderFile() const {
    return IsSet() ? path_ + kHeaderFileName : std::string();
}

std::string SystemTempFolder() {
    // TMPDIR counts only when it is set, non-empty and names an existing directory; the error_code
    // overload keeps a bad value from throwing.
    if (const char* env = std::getenv("TMPDIR"); env && *env) {
        std::error_code ec;
        if (fs::is_directory(env, ec)) return WithSlash(env);
    }
    return "/tmp/";
}

namespace {

std::string SlotFolder(const std::string& base, int n) {
    // For example base "/tmp/" and n 3 give "/tmp/Quorvel_3", with no trailing slash.
    return base + kWorkingFolderPrefix + std::to_string(n);
}

// Opens the folder and takes its lock without waiting. -1 when the folder
// cannot be opened or another run holds the lock.
int TryLockFolder(const std::string& folder) {
    // O_DIRECTORY makes the open fail for anything but a folder; O_CLOEXEC keeps started child
    // processes from inheriting the descriptor and with it the lock.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// True when fd still refers to the folder at path (nobody removed it between
// creating and locking).
bool SameFolder(int fd, const std::string& path) {
    struct stat a {
    }, b{};
    return ::fstat(fd, &a) == 0 && ::stat(path.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
           a.st_ino == b.st_ino;
}

void CleanUpEarlierRuns(const std::string& base) {
    for (int n = 0; n < kWorkingFolderSlots; ++n) {
        const std::string folder = SlotFolder(base, n);
        std::error_code ec;
        // The scan ends at the first missing slot number, so slots after a gap are not visited.
        if (!fs::is_directory(folder, ec)) break;
        const int fd = TryLockFolder(folder);
        if (fd < 0) continue; // a running copy owns it
        // Holding the lock keeps another starting copy from choosing it
        // while its stale files go.
        for (const char* sub : {"Pack", "M", "D", "R", "Aside"}) {
            const std::string subFolder = folder + "/" + sub;
            // Sub-folders go first because DeleteDirAndFiles removes only files, and a folder that
            // still has sub-folders cannot be removed.
            if (fs::is_directory(subFolder, ec)) DeleteDirAndFiles(subFolder, kStaleFolderAgeDays);
        }
        DeleteDirAndFiles(folder, kStaleFolderAgeDays);
        ::close(fd);
    }
}

} // namespace

bool IsWorkingFolderLocked(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    // If the lock was free this briefly takes it; closing the descriptor at once releases it
    // again. A folder that cannot be opened counts as unlocked.
    const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return locked;
}

bool CreateTempDir(WorkingFolder& folder, const std::string& baseIn) {
    // An already created folder is kept and reported as success.
    if (folder.IsSet()) return true;
    try {
        std::string base = WithSlash(baseIn.empty() ? SystemTempFolder() : baseIn);
        std::error_code ec;
        // Errors here are ignored; a base that still does not exist makes mkdir fail below, which
        // leads to the Retry/Cancel prompt.
        if (!fs::is_directory(base, ec)) fs::create_directories(base, ec);

        CleanUpEarlierRuns(base);

        std::string chosen;
        int lockFd = -1;
        for (int n = 0; n < kWorkingFolderSlots && chosen.empty(); ++n) {
            const std::string candidate = SlotFolder(base, n);
            // Slots that already exist are skipped, whether a running copy owns them or stale
            // files remained after the clean-up.
            if (fs::exists(candidate, ec)) continue;
            for (;;) {
                // mkdir fails when another copy created the same slot first.
                if (::mkdir(candidate.c_str(), 0700) == 0) break;
                // On EEXIST the slot is still tried: whichever copy gets the flock first keeps it,
                // and the other moves on.
                if (errno == EEXIST) break;
                const std::string text = Msg(msg::CannotCreateFolder) + "\"" + candidate + "\"";
                // Any answer but Retry, including the Cancel default, leaves the folder unset.
                if (AskRetryCancel(text, PromptAnswer::Cancel) != PromptAnswer::Retry) {
                    folder.Reset();
                    return false;
                }
            }
            const int fd = TryLockFolder(candidate);
            if (fd < 0) continue;
            if (!SameFolder(fd, candidate) || !ListFilesInFolder(candidate).empty()) {
                ::close(fd); // taken or emptied by someone else meanwhile
                continue;
            }
            chosen = candidate;
            lockFd = fd;
        }
        if (chosen.empty()) return false; // every slot is in use by a running copy

        // Adopt appends the "/" that the sub-folder accessors rely on.
        folder.Adopt(chosen, lockFd);
        for (const std::string& sub :
             {folder.PackFolder(), folder.MeasFolder(), folder.DecrFolder(), folder.RegFolder(),
              folder.AsideFolder()}) {
            fs::create_directory(sub, ec);
        }
        return true;
    } catch (...) {
        ReportException("", "CreateTempDir");
        // When the exception comes after Adopt, the folder stays set and this reports success.
        return folder.IsSet();
    }
}

bool DeleteDirAndFiles(const std::string& folderIn, int ageDays) {
    try {
        std::error_code ec;
        const fs::path folder(folderIn);
        // A folder that does not exist counts as already deleted.
        if (!fs::is_directory(folder, ec)) return true;
        const auto now = fs::file_time_type::clock::now();
        // The limit is 24 hours per day, so kStaleFolderAgeDays 7 gives 168 hours.
        const auto limit = std::chrono::hours(24) * ageDays;
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            // Only files and symlinks are deleted; a sub-folder is left, so the removal of the
            // folder below fails.
            if (!it->is_regular_file(ec) && !it->is_symlink(ec)) continue;
            if (ageDays != 0) {
                const auto written = fs::last_write_time(it->path(), ec);
                // A file exactly at the limit also stops the run, as does a write time that cannot
                // be read.
                if (ec || now - written <= limit) return false;
            }
            fs::remove(it->path(), ec);
        }
        fs::remove(folder, ec); // fails when sub-folders remain
        return !fs::exists(folder, ec);
    } catch (...) {
        ReportException("", "DeleteDirAndFiles");
        return false;
    }
}

void RemoveWorkingFolder(WorkingFolder& folder) {
    if (!folder.IsSet()) return;
    try {
        std::error_code ec;
        for (const std::string& sub : {folder.MeasFolder(), folder.DecrFolder(), folder.RegFolder(),
                                       folder.PackFolder(), folder.AsideFolder()}) {
            // Age 0 skips the age check, so every file goes no matter how recent.
            if (fs::is_directory(sub, ec)) DeleteDirAndFiles(sub, 0);
        }
        DeleteDirAndFiles(folder.Path(), 0);
    } catch (...) {
        ReportException("", "RemoveWorkingFolder");
    }
    // Reset runs even after an exception, so the lock is always released.
    folder.Reset();
}

} // namespace quorvel
