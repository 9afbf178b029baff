#pragma once
// Undo and redo of project changes through snapshot files in the working
// folder: "Undo01" … "Undo99" (newest first) and "Redo00" … "Redo99". A
// snapshot holds the project record, the comments file, the three headers
// files, the table selections, the active tab, the undoable options and the
// four texts of the change that followed it (see snapshot_file.h). Redo00,
// when present, is the current state carrying the texts of the step that
// Redo01 redoes.
//
// Result containers are not copied into snapshots. A container that the
// restored headers files list comes back from the working folder's Aside/
// folder, and one they no longer list goes there (ReconcileContainers), so a
// restored row always shows its result; Aside/ is emptied when the history
// is dropped. Opening a project drops the history: it cannot be undone.

#include "store/project.h"
#include "store/snapshot_file.h"

#include <array>
#include <string>

namespace quorvel {

inline constexpr int kMaxUndoSteps = 99;

// The undoable options, in the order a restore compares them.
enum class UndoOption {
    Language,
    ClockSynchro,
    ReportAddProjComment,
    ReportAddComments,
    ReportAutoWidth,
    Skin,
    Rim
};

// Selections and active tab of the main window.
struct ViewState {
    std::array<TableSelection, 3> Selection{}; // Meas, Decr, Reg
    std::int32_t ActiveTab = kTabOther;        // SnapshotTab
    bool operator==(const ViewState&) const = default;
};

// What the history needs from the main window. Every member has a harmless
// default, so a program without a window (or a test) overrides only what it
// uses.
class UndoClient {
public:
    virtual ~UndoClient() = default;
    // State written into a snapshot. The default language is the current one.
    virtual UndoSettings CurrentSettings() const;
    virtual ViewState CurrentView() const { return {}; }
    // Switch one option to its value in stored without recording an undo step
    // (the option's menu command run by the program, not by the user).
    virtual void ApplyOption(UndoOption /*option*/, const UndoSettings& /*stored*/) {}
    // Empty the three tables before they are refilled.
    virtual void ClearAllTables() {}
    // Refill tables and the project comment (FillRequest bits) and start the
    // table-filling timer.
    virtual void FillTables(unsigned /*requests*/) {}
    // Restore the selections, then the active tab, then run each table's
    // select handler with the top row of its selection.
    virtual void RestoreView(const ViewState& /*view*/) {}
    // Write comments still waiting in the editors (each becomes an undo step
    // through UndoSave). Called at the start of UndoSave, Undo and Redo, so it
    // must do nothing while such a write is already running (stop the
    // autosave timer before writing, as the editors do).
    virtual void WritePendingComments() {}
    // Project path or Modified changed.
    virtual void TitleChanged() {}
    // Enable or disable the Undo and Redo commands.
    virtual void CommandsChanged(bool /*undoEnabled*/, bool /*redoEnabled*/) {}
};

// The history of one working folder. It also serves as the project's
// observer: install it as ProjectStore::Observer so that every project
// operation records its step and a save marks the history.
class UndoHistory : public ProjectObserver {
public:
    UndoHistory(ProjectStore& store, UndoClient& client);

    // Records a new undo step of the current state before a change: the redo
    // stack is dropped, the oldest step falls off beyond 99.
    void UndoSave(const std::string& undone, const std::string& redone, const std::string& undoHint,
                  const std::string& redoHint);
    void UndoSave(const UndoTexts& texts) override;
    // Undoes the newest step / redoes the next one. False when nothing was
    // restored.
    bool Undo();
    bool Redo();

    // Hints of the two commands (msg::UndoLastAction / msg::Redo when there is no text).
    std::string GetUndoHint() const;
    std::string GetRedoHint() const;

    bool UndoEnabled() const { return undoEnabled_; }
    bool RedoEnabled() const { return redoEnabled_; }

    // After a save: every snapshot but Redo00 restores as modified, Redo00
    // (the saved state) as unmodified.
    void SetAllUndoRedoAsChanged();
    void SetRedo00AsUnchanged();
    // Sets the Modified byte of the project record in one snapshot (files
    // without a project record, or that cannot be opened, are skipped).
    static void Set1UndoRedoAsChanged(const std::string& snapshotPath, std::uint8_t modified = 1);

    // Drops the whole history, the containers kept aside for it, and
    // disables both commands.
    void DeleteUndoRedo();

    // "Undo" or "Redo" + two digits in the working folder.
    std::string SnapshotPath(const std::string& stack, int slot) const;
    // Renumbers a stack: direction 1 moves every slot up by one (the slot 99
    // falls off, slot 00 becomes free); any other direction moves every slot
    // down by one (slot 00 is deleted first).
    void ShiftSnapshots(const std::string& stack, int direction);
    // Writes a snapshot of the current state; on failure the history is
    // dropped and false returned.
    bool SaveSnapshot(const std::string& path, const UndoTexts& texts);
    // Restores the state from a snapshot. False, with nothing changed, when
    // the snapshot is unreadable or damaged or its files cannot be written.
    bool RestoreSnapshot(const std::string& path);

    // ProjectObserver.
    void ProjectSaved() override;
    void HistoryCleared() override;
    void WritePendingComments() override;
    void TitleChanged() override;
    void FillTables(unsigned requests) override;

private:
    void DeleteAllUndo();
    void DeleteAllRedo();
    bool WriteSnapshotFile(const std::string& path, const UndoTexts& texts);
    void SetCommands(bool undoEnabled, bool redoEnabled);

    ProjectStore& store_;
    UndoClient& client_;
    bool undoEnabled_ = false;
    bool redoEnabled_ = false;
};

} // namespace quorvel
