/*
 * Maintains each kind's results archive: a headers file of fixed-size records in display order,
 * plus one zip container per result in the working folder. Adding a result packs the scratch files
 * into a container and appends the scratch header. Deleting and reordering write a new headers
 * file, flush it to disk and rename it over the old one before anything else changes. Every change
 * to a headers file either updates the store's ResultIndex in place or invalidates it, so later
 * CheckNewResult look-ups see the file as it is. Failures surface as status codes, and exceptions
 * go through ReportException.
 */
#include "store/results_archive.h"

#include "core/messages.h"
#include "core/status_sink.h"
#include "core/user_prompt.h"
#include "store/file_ops.h"
#include "store/profile_ini.h"
#include "store/signal_file.h"
#include "store/zip_archive.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvel {

namespace fs = std::filesystem;

namespace {

std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// Closes a stdio file when it goes out of scope.
struct FileCloser {
    void operator()(std::FILE* f) const {
        if (f) std::fclose(f);
    }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Opens path with mode, offering Retry/Cancel (Cancel the default) with
// msg::CannotOpenFile while it fails. nullptr after Cancel.
FilePtr OpenWithRetry(const std::string& path, const char* mode) {
    // Each failed attempt closes its handle through FilePtr before the prompt. The loop ends only
    // on success or when the answer is not Retry.
    for (;;) {
        FilePtr f{std::fopen(path.c_str(), mode)};
        struct stat st {};
        // Opening may succeed on something that is not a regular file, such as a folder, so fstat
        // must also report a regular file.
        if (f && ::fstat(::fileno(f.get()), &st) == 0 && S_ISREG(st.st_mode)) return f;
        if (AskRetryCancel(Msg(msg::CannotOpenFile) + Quoted(path), PromptAnswer::Cancel) !=
            PromptAnswer::Retry) {
            return nullptr;
        }
    }
}

// Replaces target by source in one step, offering Retry/Cancel with
// msg::CannotRenameFile and msg::RenameTo while it fails. False after Cancel.
bool ReplaceWithRetry(const std::string& source, const std::string& target) {
    for (;;) {
        // std::rename replaces an existing target in one step on POSIX, so readers see either the
        // old file or the new one.
        if (std::rename(source.c_str(), target.c_str()) == 0) return true;
        const std::string text =
            Msg(msg::CannotRenameFile) + "\"" + source + Msg(msg::RenameTo) + target + "\"";
        if (AskRetryCancel(text, PromptAnswer::Cancel) != PromptAnswer::Retry) return false;
    }
}

// Number of whole records in an open headers file; -1 when it has no size.
int RecordCountOf(std::FILE* f) {
    struct stat st {};
    if (::fstat(::fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    // Whole records only: a size of 2.5 records counts as 2, matching the reads in DeleteResults.
    return static_cast<int>(static_cast<std::uint64_t>(st.st_size) / kResultHeaderSize);
}

// Flushes a file written through stdio down to the disk.
bool FlushToDisk(std::FILE* f) {
    // fflush empties stdio's buffer to the kernel, and fsync then writes it to the disk before the
    // rename makes the file current.
    return std::fflush(f) == 0 && ::fsync(::fileno(f)) == 0;
}

const char* AddOperationName(ResultKind kind) {
    switch (kind) {
    case ResultKind::Meas:
        return "AddResultMeas";
    case ResultKind::Decr:
        return "AddResultDecr";
    // Any kind other than Meas and Decr is reported as AddResultReg.
    default:
        return "AddResultReg";
    }
}

} // namespace

int CheckNewResult(ProjectStore& store, ResultKind kind, const std::array<std::uint8_t, 6>& stamp,
                   std::uint16_t number) {
    try {
        if (!IsValidKind(kind)) return 0;
        // Inverts Contains: 0 when the stamp is present, 1 when it is new.
        return store.Index.Contains(kind, store.Folder.HeadersFile(kind), stamp, number) ? 0 : 1;
    } catch (...) {
        ReportException("", "CheckNewResult");
        // An exception answers 1, as if the result were new.
        return 1;
    }
}

bool AddResult(ProjectStore& store, ResultKind kind, const ResultHeader& header) {
    try {
        const WorkingFolder& wf = store.Folder;
        if (!IsValidKind(kind) || !wf.IsSet()) return false;
        std::error_code ec;
        std::vector<std::string> names = {kHeaderFileName};
        for (int ch = 1; ch <= 4; ++ch)
            names.push_back(SignalFileName(ch));
        if (kind != ResultKind::Reg) {
            for (int ch = 1; ch <= 4; ++ch) {
                names.push_back("TmpSpectrum" + std::to_string(ch) + ".bin");
            }
        }
        std::vector<ZipSource> sources;
        for (const std::string& name : names) {
            // Only files that exist are packed, so a reading with fewer channels still gives a
            // container.
            if (fs::is_regular_file(wf.Path() + name, ec)) {
                sources.push_back({wf.Path() + name, name, ZipMethod::Deflate});
            }
        }

        const std::string container = wf.Path() + GetRecordFileName(kind, header) + ".zip";
        // A container lives in the working folder until the project is saved.
        if (!WriteZip(container, sources, ZipDurability::Scratch)) {
            const std::string text = Msg(msg::CannotSaveFile) + Quoted(container);
            Status().PrintErrorToStatusBar(text);
            ShowMessage(text, PromptIcon::Error);
        }

        // The record appended is the one the reading wrote, whole or not at all.
        bool appended = false;
        std::uint8_t record[kResultHeaderSize];
        // The appended record comes from the scratch header file, not from header. header only
        // names the container.
        if (ReadAtOffset(wf.HeaderFile(), record, 0, sizeof record)) {
            const std::string headersPath = wf.HeadersFile(kind);
            // Appending with "ab" writes at the end whatever the position. The stream closes when
            // out leaves this block.
            if (FilePtr out{std::fopen(headersPath.c_str(), "ab")}) {
                appended = std::fwrite(record, 1, sizeof record, out.get()) == sizeof record &&
                           std::fflush(out.get()) == 0;
            }
            if (appended) {
                // The index is extended in place only after a complete, flushed write. A short
                // write may have left part of a record, so the kind is reread instead.
                store.Index.Appended(kind, headersPath, DecodeResultHeader(record));
            } else {
                store.Index.Invalidate(kind);
            }
        }
        // The scratch files and the pack folder are cleared whether or not the append worked.
        for (const ZipSource& s : sources)
            fs::remove(s.path, ec);
        DeleteFilesFromFolder(wf.PackFolder());
        return appended;
    } catch (...) {
        ReportException("", AddOperationName(kind));
        return false;
    }
}

bool AddResultMeas(ProjectStore& store, const ResultHeader& header) {
    return AddResult(store, (ResultKind::Meas), header);
}
bool AddResultDecr(ProjectStore& store, const ResultHeader& header) {
    return AddResult(store, (ResultKind::Decr), header);
}
bool AddResultReg(ProjectStore& store, const ResultHeader& header) {
    return AddResult(store, (ResultKind::Reg), header);
}

int HeaderRead(const ProjectStore& store, ResultKind kind, int index, ResultHeader& header) {
    try {
        if (!IsValidKind(kind) || index < 0) return 1;
        std::uint8_t record[kResultHeaderSize];
        // Records have fixed size, so with 104-byte records index 3 starts at byte 312. An index
        // past the end fails the read and gives 1.
        const std::uint64_t offset = static_cast<std::uint64_t>(index) * kResultHeaderSize;
        if (!ReadAtOffset(store.Folder.HeadersFile(kind), record, offset, sizeof record)) return 1;
        header = DecodeResultHeader(record);
        return 0;
    } catch (...) {
        ReportException("", "HeaderRead");
        return 100;
    }
}

int DeleteResults(ProjectStore& store, ResultKind kind, int first, int last) {
    // Declared outside try, so the catch block can remove a partly written file.
    std::string newPath;
    try {
        if (!store.IsOpen() || !IsValidKind(kind) || !store.Folder.IsSet())
            return kDeleteCannotRead;
        const WorkingFolder& wf = store.Folder;
        const std::string headersPath = wf.HeadersFile(kind);
        if (first < 0 || last < first) return kDeleteCannotRead;
        newPath = headersPath + ".new";

        std::vector<std::string> removedNames;
        int n = 0;
        {
            FilePtr in = OpenWithRetry(headersPath, "rb");
            if (!in) return kDeleteCannotRead;
            n = RecordCountOf(in.get());
            // Example: a file of 10 records accepts last up to 9.
            if (last >= n) return kDeleteCannotRead;
            FilePtr out = OpenWithRetry(newPath, "wb");
            if (!out) return kDeleteCannotWrite;
            std::uint8_t record[kResultHeaderSize];
            for (int i = 0; i < n; ++i) {
                if (std::fread(record, 1, sizeof record, in.get()) != sizeof record) {
                    fs::remove(newPath);
                    return kDeleteCannotRead;
                }
                // Skipped records keep only their names, so their comments and containers can be
                // handled after the replace succeeds.
                if (i >= first && i <= last) {
                    removedNames.push_back(GetRecordFileName(kind, DecodeResultHeader(record)));
                    continue;
                }
                if (std::fwrite(record, 1, sizeof record, out.get()) != sizeof record) {
                    out.reset();
                    fs::remove(newPath);
                    return kDeleteCannotWrite;
                }
            }
            // Without the flush and fsync, the rename could make a file current whose data has not
            // reached the disk.
            if (!FlushToDisk(out.get())) {
                out.reset();
                fs::remove(newPath);
                return kDeleteCannotWrite;
            }
        }
        // The new headers file replaces the old one in one step; until then
        // nothing else of the archive has changed.
        if (!ReplaceWithRetry(newPath, headersPath)) {
            std::error_code ec;
            fs::remove(newPath, ec);
            return kDeleteCannotRename;
        }
        // The replaced file may have the same size and change time as before, so the index is
        // cleared outright.
        store.Index.Invalidate(kind);

        ProfileIni comments = ProfileIni::Load(wf.CommentsFile());
        bool commentsChanged = false;
        const std::string section = CommentSectionName(kind);
        const std::string aside = wf.AsideFolder();
        EnsureFolder(aside);
        std::error_code ec;
        for (const std::string& name : removedNames) {
            // Each name is removed, and commentsChanged is kept in second place so the removal
            // always runs. The file is saved once, and only if something changed.
            commentsChanged = comments.Remove(section, name) || commentsChanged;
            const std::string container = wf.Path() + name + ".zip";
            // Containers are moved to the aside folder, not deleted.
            if (fs::exists(container, ec)) MoveFileTo(container, aside + name + ".zip");
        }
        if (commentsChanged) comments.Save(wf.CommentsFile());
        // Example: 10 records, deleting 2…4 leaves 10 − 3 = 7.
        store.Record.SetCount(kind, static_cast<std::uint32_t>(n - (last - first + 1)));
        SetModified(store);
        return kDeleteDone;
    } catch (...) {
        std::error_code ec;
        if (!newPath.empty()) fs::remove(newPath, ec);
        ReportException("", "DeleteResults");
        return kDeleteException;
    }
}

int ReorderResults(ProjectStore& store, const std::string& headersPath,
                   const std::vector<int>& order, int count) {
    const std::string tmpPath = headersPath + ".tmp";
    try {
        {
            FilePtr in = OpenWithRetry(headersPath, "rb");
            if (!in) return kReorderCannotRead;
            const int n = RecordCountOf(in.get());
            // Anything but a permutation of all records would lose or double
            // results, leaving containers no row names.
            if (count != n || order.size() != static_cast<std::size_t>(count)) {
                return kReorderCannotRead;
            }
            std::vector<bool> seen(static_cast<std::size_t>(n), false);
            for (int index : order) {
                // Example: {2,0,1} with count 3 passes, and new record 0 becomes old record 2.
                // {2,2,1} is refused because 2 appears twice.
                if (index < 0 || index >= n || seen[static_cast<std::size_t>(index)]) {
                    return kReorderCannotRead;
                }
                seen[static_cast<std::size_t>(index)] = true;
            }
            FilePtr out = OpenWithRetry(tmpPath, "wb");
            if (!out) return kReorderCannotWrite;
            // One read of the whole file; the records are then written in order.
            std::vector<std::uint8_t> all(static_cast<std::size_t>(n) * kResultHeaderSize);
            // With n 0 the file is empty and nothing is read, so the empty file is written and
            // replaces the old one.
            if (!all.empty() && std::fread(all.data(), 1, all.size(), in.get()) != all.size()) {
                out.reset();
                fs::remove(tmpPath);
                return kReorderCannotRead;
            }
            for (int index : order) {
                const std::uint8_t* record =
                    all.data() + static_cast<std::size_t>(index) * kResultHeaderSize;
                if (std::fwrite(record, 1, kResultHeaderSize, out.get()) != kResultHeaderSize) {
                    out.reset();
                    fs::remove(tmpPath);
                    return kReorderCannotWrite;
                }
            }
            if (!FlushToDisk(out.get())) {
                out.reset();
                fs::remove(tmpPath);
                return kReorderCannotWrite;
            }
        }
        if (!ReplaceWithRetry(tmpPath, headersPath)) {
            std::error_code ec;
            fs::remove(tmpPath, ec);
            return kReorderCannotReplace;
        }
        // headersPath is not tied to one kind here, so every kind is invalidated.
        store.Index.Invalidate();
        SetModified(store);
        return kReorderDone;
    } catch (...) {
        std::error_code ec;
        fs::remove(tmpPath, ec);
        ReportException("", "ReorderResults");
        return kReorderException;
    }
}

void AddHdrToHdrsFile(ProjectStore& store, const std::string& containerPath,
                      const std::string& headersPath) {
    try {
        // At most one header's worth of bytes is read from the container's header entry. A shorter
        // entry counts as unreadable.
        const auto header = ReadZipEntry(containerPath, kHeaderFileName, kResultHeaderSize);
        if (!header || header->size() < kResultHeaderSize) {
            Status().PrintErrorToStatusBar(Msg(msg::UnpackError) + Quoted(containerPath));
            return;
        }
        FilePtr out{std::fopen(headersPath.c_str(), "ab")};
        // A headers file that cannot be opened is left as it is, with no message.
        if (!out) return;
        if (std::fwrite(header->data(), 1, kResultHeaderSize, out.get()) != kResultHeaderSize) {
            Status().PrintErrorToStatusBar(Msg(msg::CannotSaveFile) + Quoted(headersPath));
        }
        // Closing first pushes the record into the file before the index is told to reread.
        out.reset();
        store.Index.Invalidate();
    } catch (...) {
        ReportException("", "AddHdrToHdrsFile");
    }
}

std::string GetCommentName(const ProjectStore& store, ResultKind kind, int index) {
    try {
        ResultHeader header;
        // Any failure, including an exception, gives an empty name.
        if (HeaderRead(store, kind, index, header) != 0) return {};
        return GetRecordFileName(kind, header);
    } catch (...) {
        return {};
    }
}

std::string ContainerPathOf(const ProjectStore& store, ResultKind kind, int index) {
    const std::string name = GetCommentName(store, kind, index);
    // An empty name gives an empty path rather than a path to ".zip" in the working folder.
    return name.empty() ? std::string() : store.Folder.Path() + name + ".zip";
}

} // namespace quorvel
