/*
 * Manages a project: a zip file whose content is unpacked into a working folder of result
 * containers (.zip files whose names start with M, D or R), a comments file and one headers file
 * per result kind, made of fixed-size records that list that kind's containers. Create, open,
 * save, close and delete keep the folder, the counts and the Modified flag of store.Record in
 * step, then tell the observer through Events(). Closing and creating move containers to the Aside
 * folder instead of deleting them, and ReconcileContainers moves them back or aside to match the
 * headers files; opening and deleting empty Aside. Every public operation catches exceptions and
 * reports them.
 */
#include "store/project.h"

#include "core/little_endian.h"
#include "core/messages.h"
#include "core/program_texts.h"
#include "core/status_sink.h"
#include "core/user_prompt.h"
#include "store/file_ops.h"
#include "store/results_archive.h"
#include "store/zip_archive.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <set>

namespace quorvel {

namespace fs = std::filesystem;

namespace {

// The fallback used when store.Observer is null, so that Events() always returns a usable
// reference.
ProjectObserver g_silentObserver;

std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

bool EndsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Kind of a file of the working folder by its name: result containers are
// "M…", "D…" or "R…" with the extension ".zip"; none for anything else.
std::optional<ResultKind> ContainerKindOf(const std::string& name) {
    // The test is case-sensitive and needs the ".zip" suffix. Example: "M001.zip" is Meas, while
    // "m001.zip" and "M001.ZIP" are not containers.
    if (!EndsWith(name, ".zip") || name.empty()) return std::nullopt;
    switch (name.front()) {
    case 'M':
        return ResultKind::Meas;
    case 'D':
        return ResultKind::Decr;
    case 'R':
        return ResultKind::Reg;
    default:
        return std::nullopt;
    }
}

bool CreateEmptyFile(const std::string& path) {
    // Zero bytes written with the replace helper leave an existing file empty.
    return WriteFileReplacing(path, "", 0);
}

// Moves every result container of the working folder into Aside/.
void SetAsideAllContainers(ProjectStore& store) {
    // The results of EnsureFolder and MoveFileTo are ignored, so a container that cannot be moved
    // stays where it is.
    const WorkingFolder& wf = store.Folder;
    const std::string aside = wf.AsideFolder();
    EnsureFolder(aside);
    for (const std::string& name : ListFilesInFolder(wf.Path())) {
        if (ContainerKindOf(name)) MoveFileTo(wf.Path() + name, aside + name);
    }
}

// Container names of one kind present in the working folder, name order.
std::vector<std::string> ContainersOfKind(const WorkingFolder& wf, ResultKind kind) {
    // The result is sorted because ListFilesInFolder returns names in ascending byte order.
    std::vector<std::string> names;
    for (const std::string& name : ListFilesInFolder(wf.Path())) {
        if (ContainerKindOf(name) == kind) names.push_back(name);
    }
    return names;
}

bool ListsExactlyItsContainers(const ProjectStore& store, ResultKind kind) {
    const std::string path = store.Folder.HeadersFile(kind);
    // A size that is not a whole number of records fails at once. Otherwise the listed names are
    // sorted and compared with the containers present. Example: a headers file listing M2 and then
    // M1, with M1.zip and M2.zip in the folder, passes and keeps its saved order. A name listed
    // twice never passes, because file names are unique.
    if (FileSizeOf(path) % kResultHeaderSize != 0) return false;
    std::vector<std::string> listed;
    for (const std::string& record : ListedRecordNames(store, kind))
        listed.push_back(record + ".zip");
    std::sort(listed.begin(), listed.end());
    return listed == ContainersOfKind(store.Folder, kind);
}

void RebuildHeadersFile(ProjectStore& store, ResultKind kind) {
    const std::string path = store.Folder.HeadersFile(kind);
    // The file is emptied first, then one header is added per container present, in name order.
    CreateEmptyFile(path);
    for (const std::string& name : ContainersOfKind(store.Folder, kind)) {
        AddHdrToHdrsFile(store, store.Folder.Path() + name, path);
    }
}

UndoTexts CreateUndoTexts() {
    return {ProgramText(ptext::ProjectCreationUndone), ProgramText(ptext::ProjectCreationRedone),
            ProgramText(ptext::UndoProjectCreation), ProgramText(ptext::RedoProjectCreation)};
}

} // namespace

std::uint32_t ProjectRecord::Count(ResultKind kind) const {
    switch (kind) {
    case ResultKind::Meas:
        return MeasCount;
    case ResultKind::Decr:
        return DecrCount;
    case ResultKind::Reg:
        return RegCount;
    default:
        return 0;
    }
}

// A kind outside the three is ignored here, and Count returns 0 for it.
void ProjectRecord::SetCount(ResultKind kind, std::uint32_t value) {
    switch (kind) {
    case ResultKind::Meas:
        MeasCount = value;
        break;
    case ResultKind::Decr:
        DecrCount = value;
        break;
    case ResultKind::Reg:
        RegCount = value;
        break;
    default:
        break;
    }
}

ProjectRecordBytes EncodeProjectRecord(const ProjectRecord& r) {
    // The counts go at byte offsets 0, 4 and 8 and Modified at 12; the rest stays zero because out
    // is value-initialised.
    ProjectRecordBytes out{};
    WriteU32(out.data(), r.MeasCount);
    WriteU32(out.data() + 4, r.DecrCount);
    WriteU32(out.data() + 8, r.RegCount);
    out[12] = r.Modified;
    return out;
}

// Reads the same offsets, so the caller must supply at least 13 bytes.
ProjectRecord DecodeProjectRecord(const std::uint8_t* in16) {
    ProjectRecord r;
    r.MeasCount = ReadU32(in16);
    r.DecrCount = ReadU32(in16 + 4);
    r.RegCount = ReadU32(in16 + 8);
    r.Modified = in16[12];
    return r;
}

ProjectObserver& ProjectStore::Events() {
    return Observer ? *Observer : g_silentObserver;
}

std::string GetNewProjName(const ProjectStore& store) {
    const std::string folder = WithSlash(store.LastProjectDir);
    std::string path;
    std::error_code ec;
    // Tries NewProject0, NewProject1 and so on, and takes the first that does not exist; an error
    // while checking counts as free. When all 10000 exist, the last one tried is returned anyway.
    for (int n = 0; n <= 9999; ++n) {
        path = folder + "NewProject" + std::to_string(n) + kProjectExtension;
        if (!fs::exists(path, ec)) break;
    }
    return path;
}

std::vector<std::string> ListedRecordNames(const ProjectStore& store, ResultKind kind) {
    std::vector<std::string> names;
    const std::string path = store.Folder.HeadersFile(kind);
    if (path.empty()) return names;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return names;
    std::uint8_t record[kResultHeaderSize];
    // Whole records are read until a short read, so a partial record at the end is ignored.
    while (std::fread(record, 1, sizeof record, f) == sizeof record) {
        names.push_back(GetRecordFileName(kind, DecodeResultHeader(record)));
    }
    std::fclose(f);
    return names;
}

bool CreateProject(ProjectStore& store, const std::string& path) {
    try {
        // The undo point is saved before anything changes. The overwrite prompt appears only for
        // an existing file that is not empty, and an early false return keeps the steps already
        // done.
        store.Events().UndoSave(CreateUndoTexts());
        if (FileSizeOf(path) > 0 && AskYesNo(ProgramText(ptext::FileExistsOverwrite),
                                             PromptAnswer::No) != PromptAnswer::Yes) {
            return false;
        }
        const WorkingFolder& wf = store.Folder;
        if (!wf.IsSet()) return false;
        const ProjectRecordBytes placeholder = EncodeProjectRecord(ProjectRecord{});
        // The new project file holds only an encoded empty record until it is saved.
        if (!WriteFileReplacing(path, placeholder.data(), placeholder.size())) return false;
        store.Record = ProjectRecord{};
        // The previous project's containers wait aside so that undoing the
        // creation can bring them back; they never reach the new file.
        SetAsideAllContainers(store);
        if (!CreateEmptyFile(wf.CommentsFile())) return false;
        for (ResultKind kind : kResultKinds) {
            if (!CreateEmptyFile(wf.HeadersFile(kind))) return false;
        }
        store.Index.Invalidate();
        store.Record.Modified = 0;
        store.ProjectPath = path;
        store.OpenedCleanly = true;
        store.Events().TitleChanged();
        store.Events().FillTables(kFillMemoComment | kFillAllTables);
        return true;
    } catch (...) {
        ReportException("", "CreateProject");
        return false;
    }
}

bool OpenProject(ProjectStore& store, const std::string& path) {
    try {
        std::error_code ec;
        if (!fs::is_regular_file(path, ec)) {
            ShowMessage(Msg(msg::ProjectFileNotFound), PromptIcon::Warning);
            return false;
        }
        const WorkingFolder& wf = store.Folder;
        if (!wf.IsSet()) return false;
        // Replacing the folder's content removes the snapshots too: opening
        // starts a new history.
        DeleteFilesFromFolder(wf.Path());
        DropAsideContainers(store);
        store.Events().HistoryCleared();
        const std::string pack = wf.PackFolder();
        EnsureFolder(pack);
        DeleteFilesFromFolder(pack);
        store.Record = ProjectRecord{};
        store.Counts = ReadCounts{};
        store.Index.Invalidate();

        const ZipExtractResult extracted = ExtractZipEntries(path, pack);
        // A clean open needs a successful extraction with no skipped entries.
        store.OpenedCleanly = extracted.ok && extracted.skipped.empty();
        for (const std::string& name : extracted.skipped) {
            Status().PrintErrorToStatusBar(Msg(msg::UnpackError) + Quoted(path + ": " + name));
        }
        if (!extracted.ok)
            ShowMessage(Msg(msg::CannotOpenFile) + Quoted(path), PromptIcon::Warning);

        // A headers file the project carried keeps the order it was saved in,
        // provided it lists exactly the project's containers of its kind; the
        // others are rebuilt from the containers in ascending name order.
        std::array<bool, kResultKindCount> carried{};
        for (ResultKind kind : kResultKinds) {
            // Checked in the pack folder before anything is moved; a kind with no carried headers
            // file starts from an empty one.
            carried[KindIndex(kind)] = fs::is_regular_file(pack + HeadersFileName(kind), ec);
            if (!carried[KindIndex(kind)]) CreateEmptyFile(wf.HeadersFile(kind));
        }
        // Names arrive in ascending order, so the containers of a kind without a carried headers
        // file are listed in name order.
        for (const std::string& name : ListFilesInFolder(pack)) {
            const bool isHeaders =
                std::any_of(std::begin(kResultKinds), std::end(kResultKinds),
                            [&](ResultKind kind) { return name == HeadersFileName(kind); });
            if (!EndsWith(name, ".zip") && name != kCommentsFileName && !isHeaders) {
                fs::remove(pack + name, ec); // nothing else of a project file is used
                continue;
            }
            const std::string target = wf.Path() + name;
            // A file that cannot be moved is skipped and is then deleted with the rest of the pack
            // folder.
            if (!MoveFileTo(pack + name, target)) continue;
            const std::optional<ResultKind> kind = ContainerKindOf(name);
            if (kind && !carried[KindIndex(*kind)])
                AddHdrToHdrsFile(store, target, wf.HeadersFile(*kind));
        }
        DeleteFilesFromFolder(pack);
        for (ResultKind kind : kResultKinds) {
            if (carried[KindIndex(kind)] && !ListsExactlyItsContainers(store, kind)) {
                RebuildHeadersFile(store, kind);
            }
        }
        if (!fs::exists(wf.CommentsFile(), ec)) CreateEmptyFile(wf.CommentsFile());

        // The counts are what the headers files hold, so the two never differ
        // even when a container had no readable header.
        for (ResultKind kind : kResultKinds) {
            // Example: a 3-record headers file gives a count of 3; integer division drops any
            // partial record.
            const auto count =
                static_cast<std::uint32_t>(FileSizeOf(wf.HeadersFile(kind)) / kResultHeaderSize);
            store.Record.SetCount(kind, count);
            store.Counts.Checked[KindIndex(kind)] = count;
            store.Counts.Added[KindIndex(kind)] = count;
        }
        store.Index.Invalidate();
        store.ProjectPath = path;
        store.Record.Modified = 0;
        store.Events().FillTables(kFillMemoComment | kFillAllTables);
        store.Events().TitleChanged();
        return true;
    } catch (...) {
        ReportException("", "OpenProject");
        return false;
    }
}

bool SaveProject(ProjectStore& store, const std::string& path) {
    try {
        const WorkingFolder& wf = store.Folder;
        // Without a set working folder or a path nothing is written and Modified stays.
        if (!wf.IsSet() || path.empty()) return false;
        std::error_code ec;
        if (!fs::exists(wf.CommentsFile(), ec)) CreateEmptyFile(wf.CommentsFile());

        // Containers are zips already: they are stored, not deflated again.
        std::vector<ZipSource> sources;
        std::set<std::string> packed;
        for (ResultKind kind : kResultKinds) {
            for (const std::string& record : ListedRecordNames(store, kind)) {
                const std::string name = record + ".zip";
                // A container is added once even when it is listed more than once, and a listed
                // container missing from the folder is skipped. Containers that are present but
                // not listed are not saved.
                if (packed.count(name) || !fs::is_regular_file(wf.Path() + name, ec)) continue;
                packed.insert(name);
                sources.push_back({wf.Path() + name, name, ZipMethod::Store});
            }
        }
        // Zips that are not result containers travel on as the project had them.
        for (const std::string& name : ListFilesInFolder(wf.Path())) {
            if (EndsWith(name, ".zip") && !ContainerKindOf(name) && IsPlainEntryName(name)) {
                sources.push_back({wf.Path() + name, name, ZipMethod::Store});
            }
        }
        sources.push_back({wf.CommentsFile(), kCommentsFileName, ZipMethod::Deflate});
        // Opening rebuilds rows in container-name order; a table put in any
        // other order (sorted, or rows read out of order) keeps it by
        // travelling with its headers file.
        for (ResultKind kind : kResultKinds) {
            const std::vector<std::string> names = ListedRecordNames(store, kind);
            // Example: M1, M3, M2 is unsorted, so the headers file is packed to keep that order;
            // M1, M2 is left out, because opening rebuilds the same order from the names.
            if (!std::is_sorted(names.begin(), names.end())) {
                sources.push_back(
                    {wf.HeadersFile(kind), HeadersFileName(kind), ZipMethod::Deflate});
            }
        }

        if (!WriteZip(path, sources)) {
            const std::string text = Msg(msg::CannotSaveFile) + Quoted(path);
            Status().PrintErrorToStatusBar(text);
            ShowMessage(text, PromptIcon::Error);
            return false;
        }
        // Modified is cleared only after the zip was written.
        store.Record.Modified = 0;
        store.Events().ProjectSaved();
        store.Events().TitleChanged();
        return true;
    } catch (...) {
        ReportException("", "SaveProject");
        return false;
    }
}

int CheckModifyProject(ProjectStore& store) {
    try {
        // Gives 7 when no project is open or nothing is modified, and for any answer other than
        // Yes or Cancel; 2 for Cancel, a failed save or an exception; 6 after a successful save.
        // Pending comments are written before the question, so a save includes them.
        if (!store.IsOpen() || store.Record.Modified == 0) return 7;
        store.Events().WritePendingComments();
        const PromptAnswer answer =
            AskYesNoCancel(ProgramText(ptext::SaveChangesQuestion), PromptAnswer::Yes);
        if (answer == PromptAnswer::Cancel) return 2;
        if (answer != PromptAnswer::Yes) return 7;
        // A failed save cancels the command that asked, so nothing is lost.
        return SaveProject(store, store.ProjectPath) ? 6 : 2;
    } catch (...) {
        ReportException("", "CheckModifyProject");
        return 2;
    }
}

bool CloseProject(ProjectStore& store) {
    try {
        // The path is cleared first, so the store counts as closed even if a later step throws.
        store.ProjectPath.clear();
        const WorkingFolder& wf = store.Folder;
        if (wf.IsSet()) {
            // Containers go aside so that undoing the closure shows its rows
            // with their results again.
            SetAsideAllContainers(store);
            std::error_code ec;
            for (const std::string& name : ListFilesInFolder(wf.Path())) {
                // Containers have already gone aside, so the .zip test here removes the other zips
                // and any container that could not be moved.
                if (EndsWith(name, ".bin") || EndsWith(name, ".arch") || EndsWith(name, ".zip")) {
                    fs::remove(wf.Path() + name, ec);
                }
            }
        }
        store.Index.Invalidate();
        store.Record.Modified = 0;
        store.Events().TitleChanged();
    } catch (...) {
        ReportException("", "CloseProject");
    }
    // Returns true in every case, even after an exception.
    return true;
}

void DeleteProject(ProjectStore& store) {
    try {
        if (store.Folder.IsSet()) {
            // The working folder and Aside are emptied and the history is cleared before the
            // project file itself is removed.
            DeleteFilesFromFolder(store.Folder.Path());
            DropAsideContainers(store);
            store.Events().HistoryCleared();
        }
        std::error_code ec;
        if (!store.ProjectPath.empty()) fs::remove(store.ProjectPath, ec);
        store.ProjectPath.clear();
        store.Record.Modified = 0;
        store.Index.Invalidate();
        store.Events().TitleChanged();
    } catch (...) {
        ReportException("", "DeleteProject");
    }
}

void SetModified(ProjectStore& store) {
    // The observer hears only of a change to 1, not of every call.
    if (store.Record.Modified == 1) return;
    store.Record.Modified = 1;
    store.Events().TitleChanged();
}

void ReconcileContainers(ProjectStore& store) {
    try {
        const WorkingFolder& wf = store.Folder;
        if (!wf.IsSet()) return;
        const std::string aside = wf.AsideFolder();
        EnsureFolder(aside);
        std::set<std::string> listed;
        // When no project is open, nothing is listed, so every container goes aside.
        if (store.IsOpen()) {
            for (ResultKind kind : kResultKinds) {
                for (const std::string& record : ListedRecordNames(store, kind)) {
                    listed.insert(record + ".zip");
                }
            }
        }
        std::error_code ec;
        // Listed containers come back from Aside first, then unlisted ones go there. Example:
        // listed M1 and M2, folder holding M1 and M3, Aside holding M2: M2 comes back and M3 goes
        // aside.
        for (const std::string& name : listed) {
            if (!fs::exists(wf.Path() + name, ec) && fs::exists(aside + name, ec)) {
                MoveFileTo(aside + name, wf.Path() + name);
            }
        }
        for (const std::string& name : ListFilesInFolder(wf.Path())) {
            if (ContainerKindOf(name) && !listed.count(name)) {
                MoveFileTo(wf.Path() + name, aside + name);
            }
        }
        store.Index.Invalidate();
    } catch (...) {
        ReportException("", "ReconcileContainers");
    }
}

void DropAsideContainers(ProjectStore& store) {
    if (store.Folder.IsSet()) DeleteFilesFromFolder(store.Folder.AsideFolder());
}

} // namespace quorvel
