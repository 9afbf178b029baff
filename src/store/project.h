#pragma once
// The open project: its record of counts, its file and the operations that
// create, open, save, close and delete it.
//
// Containers and the undo history. The working folder holds the result
// containers of the open project. A container that no headers file lists any
// more (rows deleted, the project closed or replaced by a new one) is not
// deleted but moved into WorkingFolder::AsideFolder(), where an undo step can
// find it again. After the history restores headers files it calls
// ReconcileContainers(): every listed container missing from the working
// folder comes back from Aside/, every result container the headers files no
// longer list moves to Aside/. When the history is dropped, DropAsideContainers()
// empties Aside/. SaveProject packs exactly the containers the headers files
// list (plus any foreign ".zip" entries the project file carried), so a saved
// file never holds containers of other projects or of deleted rows.
//
// Opening a project cannot be undone: it replaces the working folder's
// content and drops the whole history (ProjectObserver::HistoryCleared).

#include "store/result_header.h"
#include "store/result_index.h"
#include "store/working_folder.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace quorvel {

inline constexpr std::size_t kProjectRecordSize = 16;
inline constexpr const char* kProjectExtension = ".qrvl";

struct ProjectRecord {
    std::uint32_t MeasCount = 0;
    std::uint32_t DecrCount = 0;
    std::uint32_t RegCount = 0;
    std::uint8_t Modified = 0; // 1 = changes not yet saved

    std::uint32_t Count(ResultKind kind) const;
    void SetCount(ResultKind kind, std::uint32_t value); // ignores an invalid kind
    bool operator==(const ProjectRecord&) const = default;
};
using ProjectRecordBytes = std::array<std::uint8_t, kProjectRecordSize>;
ProjectRecordBytes EncodeProjectRecord(const ProjectRecord& r);
ProjectRecord DecodeProjectRecord(const std::uint8_t* in16);

// Reading statistics shown after a reading; opening a project fills Checked
// and Added with the counts.
struct ReadCounts {
    std::array<std::uint32_t, kResultKindCount> Checked{};
    std::array<std::uint32_t, kResultKindCount> Added{};
    std::array<std::uint32_t, kResultKindCount> Matched{};
    bool operator==(const ReadCounts&) const = default;
};

// The four texts of an undo step: status after undo, status after redo, the
// Undo command's hint and the Redo command's hint (current language).
struct UndoTexts {
    std::string Undone;
    std::string Redone;
    std::string UndoHint;
    std::string RedoHint;
};

// Bits of ProjectObserver::FillTables.
enum FillRequest : unsigned {
    kFillMemoComment = 1u,
    kFillMeas = 2u,
    kFillDecr = 4u,
    kFillReg = 8u,
    kFillAllTables = kFillMeas | kFillDecr | kFillReg,
};
inline unsigned FillRequestOfKind(ResultKind kind) {
    return IsValidKind(KindIndex(kind)) ? (2u << KindIndex(kind)) : 0u;
}

// What the project operations ask of the rest of the program. Every member
// has a no-op default; the program wires the history and the window in.
class ProjectObserver {
public:
    virtual ~ProjectObserver() = default;
    // Record an undo step of the current state before a change.
    virtual void UndoSave(const UndoTexts& /*texts*/) {}
    // The project was saved: mark the history relative to the saved state.
    virtual void ProjectSaved() {}
    // The snapshots were deleted with the working folder's files.
    virtual void HistoryCleared() {}
    // Write comments still waiting in the editors.
    virtual void WritePendingComments() {}
    // Path or Modified changed: refresh the window title.
    virtual void TitleChanged() {}
    // Refill tables / the project comment (FillRequest bits).
    virtual void FillTables(unsigned /*requests*/) {}
};

// Everything about the open project. One per running copy in the program;
// tests make as many as they like, each with its own working folder.
struct ProjectStore {
    WorkingFolder Folder;
    std::string ProjectPath; // empty = no project open
    ProjectRecord Record;
    ReadCounts Counts;
    std::string LastProjectDir;          // ends in "/"
    ProjectObserver* Observer = nullptr; // not owned; nullptr = no-op
    ResultIndex Index;                   // CheckNewResult's look-up, kept in step
    // Set by OpenProject: the file was a readable zip and every entry came out.
    bool OpenedCleanly = false;

    ProjectStore() = default;
    ProjectStore(const ProjectStore&) = delete;
    ProjectStore& operator=(const ProjectStore&) = delete;

    bool IsOpen() const { return !ProjectPath.empty(); }
    ProjectObserver& Events();
};

// Free "NewProject<n>.qrvl" in store.LastProjectDir (n = 0 … 9999; the last
// name when all exist), with the folder in front.
std::string GetNewProjName(const ProjectStore& store);

// New empty project at path: undo step, overwrite question for a non-empty
// existing file (default No), a 16-byte placeholder written at path, empty
// comments and headers files. Containers of a previous project go aside.
bool CreateProject(ProjectStore& store, const std::string& path);

// Opens a project file into the working folder. A missing file: msg::ProjectFileNotFound,
// false. A file that is not a readable zip (the placeholder of a never-saved
// project included): msg::CannotOpenFile with the path, an empty project with that
// path, true. Rows come in ascending container-name order.
bool OpenProject(ProjectStore& store, const std::string& path);

// Packs the listed containers and the comments file into path. The new file
// is written beside path and renamed into place; on failure msg::CannotSaveFile with
// the path, the old file intact, Modified left set and false returned.
bool SaveProject(ProjectStore& store, const std::string& path);

// 7 nothing to save or not saved, 2 cancelled, 6 saved (Yes/No/Cancel).
int CheckModifyProject(ProjectStore& store);

// Closes the project: containers aside, ".bin" and ".arch" files removed,
// the history kept. Always true.
bool CloseProject(ProjectStore& store);

// Deletes the project file and every file of the working folder.
void DeleteProject(ProjectStore& store);

// Sets Modified (and refreshes the title) when not yet set.
void SetModified(ProjectStore& store);

// Brings the containers in line with the headers files after they were
// restored (see the top of this file) and brings the CheckNewResult index
// in step with the restored headers files.
void ReconcileContainers(ProjectStore& store);
// Deletes every container set aside (the history that could need it is gone).
void DropAsideContainers(ProjectStore& store);

// The record file names of all results listed in the headers files of kind.
std::vector<std::string> ListedRecordNames(const ProjectStore& store, ResultKind kind);

} // namespace quorvel
