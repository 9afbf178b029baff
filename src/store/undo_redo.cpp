/*
 * Keeps a file-based undo/redo history in the project's working folder, one snapshot file per
 * step, in slots Undo01 upward and Redo00 upward. WriteSnapshotFile stores the project record, the
 * comments file, the three headers files, five texts, the view and the undoable options.
 * RestoreSnapshot writes those files back and has the client rebuild its tables and view. UndoSave
 * pushes the current state onto the Undo stack and empties Redo. Undo and Redo move snapshots
 * between the stacks by renaming, and after an undo Redo00 holds the state being shown. A failure
 * to write any step discards the whole history.
 */
#include "store/undo_redo.h"

#include "core/messages.h"
#include "core/program_texts.h"
#include "core/status_sink.h"
#include "core/user_prompt.h"
#include "store/file_ops.h"

#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <limits>
#include <memory>
#include <unistd.h>
#include <vector>

namespace quorvel {

namespace fs = std::filesystem;

namespace {

// These names are also file-name prefixes, to which SnapshotPath adds a two-digit slot.
constexpr const char* kUndoStack = "Undo";
constexpr const char* kRedoStack = "Redo";
// Offset of the Modified byte: the project record follows the header.
constexpr std::uint64_t kModifiedOffset = kSnapshotHeaderSize + 12;

bool Exists(const std::string& path) {
    std::error_code ec;
    return fs::exists(path, ec);
}

void RemoveQuietly(const std::string& path) {
    std::error_code ec;
    fs::remove(path, ec);
}

// Returns whether the rename succeeded. The error_code overload keeps filesystem errors from
// throwing.
bool RenameQuietly(const std::string& from, const std::string& to) {
    std::error_code ec;
    fs::rename(from, to, ec);
    return !ec;
}

// Closes only a non-null stream, so a File may hold the result of a failed fopen.
struct FileCloser {
    void operator()(std::FILE* f) const {
        if (f) std::fclose(f);
    }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Appends n bytes of the file at path to out; a missing source counts as
// failure unless n is 0.
bool CopyWholeInto(std::FILE* out, const std::string& path, std::uint64_t n) {
    // A zero-size block needs no source, so a comments file that never existed still copies
    // successfully.
    if (n == 0) return true;
    File in(std::fopen(path.c_str(), "rb"));
    return in && CopyFileBlock(out, in.get(), n);
}

void ShowCannotRestoreWarning() {
    ShowMessage(ProgramText(ptext::TempFileFailed) + "\n\n" +
                    ProgramText(ptext::SaveUnderNewNameAdvice),
                PromptIcon::Warning);
}

} // namespace

// Fills only the language; every other field keeps the UndoSettings default.
UndoSettings UndoClient::CurrentSettings() const {
    UndoSettings s;
    s.Language = LangIndex(LanguageFlag());
    return s;
}

UndoHistory::UndoHistory(ProjectStore& store, UndoClient& client)
    : store_(store), client_(client) {}

// Slot 3 of the Undo stack gives the folder path followed by "Undo03".
std::string UndoHistory::SnapshotPath(const std::string& stack, int slot) const {
    char digits[8];
    std::snprintf(digits, sizeof digits, "%02d", slot);
    return store_.Folder.Path() + stack + digits;
}

// Caches both states so that Undo and Redo can keep the other command's state when they switch one
// off.
void UndoHistory::SetCommands(bool undoEnabled, bool redoEnabled) {
    undoEnabled_ = undoEnabled;
    redoEnabled_ = redoEnabled;
    client_.CommandsChanged(undoEnabled, redoEnabled);
}

// Direction 1 pushes: the top slot is deleted, then each slot d-1 is renamed to d from the top
// down, so no rename lands on a file not yet moved. Any other direction pops: slot 0 is deleted,
// then each slot i+1 is renamed to i from the bottom up. Missing slots are skipped.
void UndoHistory::ShiftSnapshots(const std::string& stack, int direction) {
    try {
        if (!store_.Folder.IsSet()) return;
        if (direction == 1) {
            RemoveQuietly(SnapshotPath(stack, kMaxUndoSteps));
            for (int d = kMaxUndoSteps; d >= 1; --d) {
                const std::string from = SnapshotPath(stack, d - 1);
                if (Exists(from)) RenameQuietly(from, SnapshotPath(stack, d));
            }
        } else {
            RemoveQuietly(SnapshotPath(stack, 0));
            for (int i = 0; i < kMaxUndoSteps; ++i) {
                const std::string from = SnapshotPath(stack, i + 1);
                if (Exists(from)) RenameQuietly(from, SnapshotPath(stack, i));
            }
        }
    } catch (...) {
        ReportException("", "__Shift");
    }
}

// Starts at slot 1, the lowest Undo slot this class writes.
void UndoHistory::DeleteAllUndo() {
    try {
        for (int i = 1; i <= kMaxUndoSteps; ++i)
            RemoveQuietly(SnapshotPath(kUndoStack, i));
    } catch (...) {
        ReportException("", "__AllUndoDelete");
    }
}

// Redo starts at slot 0, which holds the shown state after an undo.
void UndoHistory::DeleteAllRedo() {
    try {
        for (int i = 0; i <= kMaxUndoSteps; ++i)
            RemoveQuietly(SnapshotPath(kRedoStack, i));
    } catch (...) {
        ReportException("", "__AllRedoDelete");
    }
}

// The commands are switched off even when no folder is set.
void UndoHistory::DeleteUndoRedo() {
    try {
        if (store_.Folder.IsSet()) {
            DeleteAllUndo();
            DeleteAllRedo();
            // Nothing can bring those containers back any more.
            DropAsideContainers(store_);
        }
        SetCommands(false, false);
    } catch (...) {
        ReportException("", "DeleteUndoRedo");
    }
}

// Block sizes are measured before anything is written, so the header can come first. Each block is
// then copied with exactly its recorded size, so a file whose writes all succeed is as long as
// FileSize says. With no project open, every block size stays 0 and only the header and the texts
// are written.
bool UndoHistory::WriteSnapshotFile(const std::string& path, const UndoTexts& texts) {
    SnapshotHeader h;
    const bool open = store_.IsOpen();
    const std::string commentsPath = store_.Folder.CommentsFile();
    if (open) {
        h.Size[kBlockProjectRecord] = kProjectRecordSize;
        // A comments file that exists but cannot even be measured would
        // make the snapshot lose the comments: that is a failure too.
        std::error_code ec;
        if (fs::exists(commentsPath, ec)) {
            const auto size = fs::file_size(commentsPath, ec);
            // A size beyond 32 bits cannot be stored in the header, so it fails the step.
            if (ec || size > std::numeric_limits<std::uint32_t>::max()) return false;
            h.Size[kBlockComments] = static_cast<std::uint32_t>(size);
        }
        for (ResultKind kind : kResultKinds) {
            // The product is taken in 64 bits, so the row count times the header size cannot wrap
            // before the 32-bit check.
            const std::uint64_t bytes =
                static_cast<std::uint64_t>(store_.Record.Count(kind)) * kResultHeaderSize;
            if (bytes > std::numeric_limits<std::uint32_t>::max()) return false;
            h.Size[HeadersBlockOf(kind)] = static_cast<std::uint32_t>(bytes);
        }
    }
    const std::string units[kSnapshotTextCount] = {
        Utf8ToUtf16Le(texts.Undone), Utf8ToUtf16Le(texts.Redone), Utf8ToUtf16Le(texts.UndoHint),
        Utf8ToUtf16Le(texts.RedoHint), Utf8ToUtf16Le(store_.ProjectPath)};
    for (int i = 0; i < kSnapshotTextCount; ++i)
        h.Length[i] = static_cast<std::uint32_t>(units[i].size() / 2);
    const ViewState view = client_.CurrentView();
    h.Selection = view.Selection;
    h.ActiveTab = view.ActiveTab;
    h.Settings = client_.CurrentSettings();
    h.Modified = store_.Record.Modified;

    File out(std::fopen(path.c_str(), "wb"));
    if (!out) return false;
    const SnapshotHeaderBytes headerBytes = EncodeSnapshotHeader(h);
    if (std::fwrite(headerBytes.data(), 1, headerBytes.size(), out.get()) != headerBytes.size())
        return false;
    if (open) {
        const ProjectRecordBytes record = EncodeProjectRecord(store_.Record);
        if (std::fwrite(record.data(), 1, record.size(), out.get()) != record.size()) return false;
        // Copies with the size measured earlier. If the file disappears after a nonzero size was
        // measured, the copy fails.
        if (!CopyWholeInto(out.get(), commentsPath, h.Size[kBlockComments])) return false;
        for (ResultKind kind : kResultKinds)
            if (!CopyWholeInto(out.get(), store_.Folder.HeadersFile(kind),
                               h.Size[HeadersBlockOf(kind)]))
                return false;
    }
    // Empty texts are skipped, since their length of 0 is already in the header.
    for (const std::string& text : units)
        if (!text.empty() && std::fwrite(text.data(), 1, text.size(), out.get()) != text.size())
            return false;
    // fclose's result counts, because buffered data is only flushed there. release stops
    // FileCloser from closing the stream a second time.
    return std::fclose(out.release()) == 0;
}

bool UndoHistory::SaveSnapshot(const std::string& path, const UndoTexts& texts) {
    bool written = false;
    try {
        // An unset folder counts as a failed write, as does any exception from WriteSnapshotFile.
        written = store_.Folder.IsSet() && WriteSnapshotFile(path, texts);
    } catch (...) {
        ReportException("", "__UndoRedoSave");
    }
    if (written) return true;
    // A history with a half-written step could restore garbage: drop it.
    RemoveQuietly(path);
    DeleteUndoRedo();
    Status().PrintErrorToStatusBar(ProgramText(ptext::UndoStepNotWritten));
    return false;
}

bool UndoHistory::RestoreSnapshot(const std::string& path) {
    try {
        if (!store_.Folder.IsSet()) return false;
        const std::string snapshotPath = ReadSnapshotText(path, kTextProjectPath);
        const auto header = ReadSnapshotHeader(path);
        // The whole file is checked before the working folder is touched: the header must read,
        // and the file's size must equal the size the header describes.
        if (!header || FileSizeOf(path) != header->FileSize()) return false;
        const SnapshotHeader& h = *header;
        // Whether a project was open is taken from the project-path text, not from the block
        // sizes.
        const bool hadProject = h.Length[kTextProjectPath] != 0;

        ProjectRecord record;
        if (hadProject) {
            // The record block must be either empty or full size, and each headers block must hold
            // a whole number of rows.
            if (h.Size[kBlockProjectRecord] != 0 &&
                h.Size[kBlockProjectRecord] != kProjectRecordSize)
                return false;
            for (ResultKind kind : kResultKinds)
                if (h.Size[HeadersBlockOf(kind)] % kResultHeaderSize != 0) return false;

            File in(std::fopen(path.c_str(), "rb"));
            // Blocks are read in file order from just after the header, so the stream position
            // carries on from the record into the four files.
            if (!in || std::fseek(in.get(), static_cast<long>(kSnapshotHeaderSize), SEEK_SET) != 0)
                return false;
            if (h.Size[kBlockProjectRecord] != 0) {
                std::uint8_t bytes[kProjectRecordSize];
                if (std::fread(bytes, 1, sizeof bytes, in.get()) != sizeof bytes) return false;
                record = DecodeProjectRecord(bytes);
            }
            // The counts follow the restored headers files, whatever the
            // record says, so rows and counts always agree.
            for (ResultKind kind : kResultKinds)
                record.SetCount(kind, static_cast<std::uint32_t>(h.Size[HeadersBlockOf(kind)] /
                                                                 kResultHeaderSize));

            // Write all four files beside their places first, and only then
            // move them in: a failure leaves the working folder untouched.
            const std::string targets[4] = {store_.Folder.CommentsFile(),
                                            store_.Folder.HeadersFile(ResultKind::Meas),
                                            store_.Folder.HeadersFile(ResultKind::Decr),
                                            store_.Folder.HeadersFile(ResultKind::Reg)};
            std::vector<std::string> written;
            bool ok = true;
            // Blocks 1 to 4 follow the order of targets: comments, then the Meas, Decr and Reg
            // headers.
            for (int i = 0; i < 4 && ok; ++i) {
                const std::string tmp = targets[i] + ".restore";
                File out(std::fopen(tmp.c_str(), "wb"));
                ok = out && CopyFileBlock(out.get(), in.get(), h.Size[kBlockComments + i]) &&
                     std::fclose(out.release()) == 0;
                // The name is recorded even when opening failed, so the cleanup also removes
                // anything partly created.
                written.push_back(tmp);
            }
            if (!ok) {
                for (const std::string& tmp : written)
                    RemoveQuietly(tmp);
                ShowCannotRestoreWarning();
                return false;
            }
            // A failed rename only warns; the restore carries on with the files that did move.
            for (int i = 0; i < 4; ++i)
                if (!RenameQuietly(written[i], targets[i])) ok = false;
            if (!ok) ShowCannotRestoreWarning();
        } else {
            // A snapshot without a project clears the comments and headers files and leaves the
            // record at its defaults.
            RemoveQuietly(store_.Folder.CommentsFile());
            for (ResultKind kind : kResultKinds)
                RemoveQuietly(store_.Folder.HeadersFile(kind));
        }

        store_.Record = record;
        // Tables are cleared here and refilled only after the options, the path and the containers
        // are in place.
        client_.ClearAllTables();

        // Every option that differs goes back; normally it is at most one,
        // since each change of an option records its own step.
        const UndoSettings stored = h.Settings;
        const UndoSettings now = client_.CurrentSettings();
        if (stored.Language != now.Language) client_.ApplyOption(UndoOption::Language, stored);
        if (stored.ClockSynchro != now.ClockSynchro)
            client_.ApplyOption(UndoOption::ClockSynchro, stored);
        if (stored.ReportAddProjComment != now.ReportAddProjComment)
            client_.ApplyOption(UndoOption::ReportAddProjComment, stored);
        if (stored.ReportAddComments != now.ReportAddComments)
            client_.ApplyOption(UndoOption::ReportAddComments, stored);
        if (stored.ReportAutoWidth != now.ReportAutoWidth)
            client_.ApplyOption(UndoOption::ReportAutoWidth, stored);
        if (stored.Skin != now.Skin) client_.ApplyOption(UndoOption::Skin, stored);
        if (stored.Rim != now.Rim) client_.ApplyOption(UndoOption::Rim, stored);

        if (snapshotPath != store_.ProjectPath) {
            store_.ProjectPath = snapshotPath;
            // A restored non-empty path marks the project modified; an empty one clears the flag.
            store_.Record.Modified = snapshotPath.empty() ? 0 : 1;
            client_.TitleChanged();
        }

        // Containers follow the restored headers files (in from Aside/,
        // unlisted ones out to it), so every restored row has its result.
        ReconcileContainers(store_);

        client_.FillTables(kFillAllTables | kFillMemoComment);
        // The view is restored last, after the tables are refilled, so the selections apply to the
        // restored rows.
        client_.RestoreView({h.Selection, h.ActiveTab});
        return true;
    } catch (...) {
        // Any exception fails the restore. Files already renamed stay in place.
        ReportException("", "__UndoRedoRead");
        return false;
    }
}

void UndoHistory::UndoSave(const std::string& undone, const std::string& redone,
                           const std::string& undoHint, const std::string& redoHint) {
    try {
        if (!store_.Folder.IsSet()) return;
        // Pending comment edits become their own step first, so this step
        // starts from the state the user sees.
        client_.WritePendingComments();
        // A new step makes every redo step unreachable, Redo00 included.
        DeleteAllRedo();
        ShiftSnapshots(kUndoStack, 1);
        // Undo01 receives the current state with the four texts that Undo and GetUndoHint read
        // later. On failure, SaveSnapshot has already cleared the history and switched both
        // commands off.
        if (!SaveSnapshot(SnapshotPath(kUndoStack, 1), {undone, redone, undoHint, redoHint}))
            return;
        SetCommands(true, false);
    } catch (...) {
        ReportException("", "UndoSave");
    }
}

void UndoHistory::UndoSave(const UndoTexts& texts) {
    UndoSave(texts.Undone, texts.Redone, texts.UndoHint, texts.RedoHint);
}

bool UndoHistory::Undo() {
    try {
        if (!store_.Folder.IsSet()) return false;
        client_.WritePendingComments();
        const std::string undo01 = SnapshotPath(kUndoStack, 1);
        if (!Exists(undo01)) {
            // With no Undo01, only the Undo command is switched off; the Redo state is kept.
            SetCommands(false, redoEnabled_);
            return false;
        }
        // Redo00 already exists right after an undo, because it then holds the shown state. Only
        // the first undo after a new step has to save it.
        const std::string redo00 = SnapshotPath(kRedoStack, 0);
        // The current state, so that the step can be redone.
        if (!Exists(redo00) && !SaveSnapshot(redo00, {})) return false;
        // The step's text is shown first, then the state is restored.
        const std::string status = ReadSnapshotText(undo01, kTextUndone);
        if (!status.empty()) Status().PrintStatusBarGeneral(status);
        if (!RestoreSnapshot(undo01)) return false;
        // Checked before the stacks move, while Undo02 still has its old name.
        const bool moreUndo = Exists(SnapshotPath(kUndoStack, 2));
        // The renames turn the stacks over. Redo00, the state before this undo, moves to Redo01;
        // Undo01, just restored, becomes Redo00; Undo02 and up drop one slot. For example, Undo01
        // and Undo02 with no Redo files end as Undo01 (old Undo02), Redo00 (old Undo01) and
        // Redo01.
        ShiftSnapshots(kRedoStack, 1);
        RenameQuietly(undo01, redo00);
        ShiftSnapshots(kUndoStack, -1);
        SetCommands(moreUndo, true);
        client_.TitleChanged();
        return true;
    } catch (...) {
        ReportException("", "Undo");
        return false;
    }
}

bool UndoHistory::Redo() {
    try {
        if (!store_.Folder.IsSet()) return false;
        client_.WritePendingComments();
        const std::string redo01 = SnapshotPath(kRedoStack, 1);
        if (!Exists(redo01)) {
            SetCommands(undoEnabled_, false);
            return false;
        }
        const std::string redo00 = SnapshotPath(kRedoStack, 0);
        // The status comes from Redo00, the step that was undone; its Redone text describes this
        // redo.
        const std::string status = ReadSnapshotText(redo00, kTextRedone);
        if (!status.empty()) Status().PrintStatusBarGeneral(status);
        if (!RestoreSnapshot(redo01)) return false;
        // This mirrors Undo. The Undo slots move up and Redo00 becomes Undo01. The pop then
        // deletes the emptied Redo00 slot and moves Redo01, the state just restored, down into
        // Redo00.
        ShiftSnapshots(kUndoStack, 1);
        RenameQuietly(redo00, SnapshotPath(kUndoStack, 1));
        ShiftSnapshots(kRedoStack, -1);
        // Checked after the shift, so this is the old Redo02.
        SetCommands(true, Exists(redo01));
        client_.TitleChanged();
        return true;
    } catch (...) {
        ReportException("", "Redo");
        return false;
    }
}

std::string UndoHistory::GetUndoHint() const {
    try {
        if (!store_.Folder.IsSet()) return Msg(msg::UndoLastAction);
        // Reads Undo01's hint; an empty or unreadable text falls back to the standard wording.
        const std::string text = ReadSnapshotText(SnapshotPath(kUndoStack, 1), kTextUndoHint);
        return text.empty() ? Msg(msg::UndoLastAction) : text;
    } catch (...) {
        ReportException("", "GetUndoHint");
        return Msg(msg::UndoLastAction);
    }
}

std::string UndoHistory::GetRedoHint() const {
    try {
        if (!store_.Folder.IsSet()) return Msg(msg::Redo);
        // Redo00 is the step last undone, so its redo hint names the next redo.
        const std::string text = ReadSnapshotText(SnapshotPath(kRedoStack, 0), kTextRedoHint);
        return text.empty() ? Msg(msg::Redo) : text;
    } catch (...) {
        ReportException("", "GetUndoHint");
        return Msg(msg::Redo);
    }
}

// Patches one byte in place at kModifiedOffset, the Modified byte of the project record. Snapshots
// without a full-size record are left alone, and the header's own byte 97 is not touched.
// RestoreSnapshot takes Modified from the decoded record.
void UndoHistory::Set1UndoRedoAsChanged(const std::string& snapshotPath, std::uint8_t modified) {
    try {
        const auto header = ReadSnapshotHeader(snapshotPath);
        if (!header || header->Size[kBlockProjectRecord] != kProjectRecordSize) return;
        const int fd = ::open(snapshotPath.c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0) return;
        [[maybe_unused]] const auto n =
            ::pwrite(fd, &modified, 1, static_cast<off_t>(kModifiedOffset));
        ::close(fd);
    } catch (...) {
        ReportException("", "Set1UndoRedoAsChanged");
    }
}

void UndoHistory::SetAllUndoRedoAsChanged() {
    try {
        if (!store_.Folder.IsSet()) return;
        // Every step, not only the nearest ones: a far step restored as
        // "unmodified" would let unsaved changes be closed without a question.
        for (int i = 1; i <= kMaxUndoSteps; ++i) {
            // Slot 0 of Redo is not covered by this loop; SetRedo00AsUnchanged handles it.
            const std::string undo = SnapshotPath(kUndoStack, i);
            if (Exists(undo)) Set1UndoRedoAsChanged(undo, 1);
            const std::string redo = SnapshotPath(kRedoStack, i);
            if (Exists(redo)) Set1UndoRedoAsChanged(redo, 1);
        }
    } catch (...) {
        ReportException("", "SetAllUndoRedoAsChanged");
    }
}

void UndoHistory::SetRedo00AsUnchanged() {
    try {
        if (!store_.Folder.IsSet()) return;
        const std::string redo00 = SnapshotPath(kRedoStack, 0);
        if (Exists(redo00)) Set1UndoRedoAsChanged(redo00, 0);
    } catch (...) {
        ReportException("", "SetRedo00AsUnchanged");
    }
}

// The order matters: every step is first marked modified, then Redo00, which holds the shown and
// now saved state, is set back to unmodified.
void UndoHistory::ProjectSaved() {
    SetAllUndoRedoAsChanged();
    SetRedo00AsUnchanged();
}

void UndoHistory::HistoryCleared() {
    DeleteUndoRedo();
}

// This and the methods below only forward to the client.
void UndoHistory::WritePendingComments() {
    client_.WritePendingComments();
}

void UndoHistory::TitleChanged() {
    client_.TitleChanged();
}

void UndoHistory::FillTables(unsigned requests) {
    client_.FillTables(requests);
}

} // namespace quorvel
