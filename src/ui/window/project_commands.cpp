// The File menu's project commands and the list of recent projects.

#include "app/window_settings.h"
#include "core/messages.h"
#include "core/program_texts.h"
#include "core/user_prompt.h"
#include "dsp/text_format.h"
#include "store/project.h"
#include "store/undo_redo.h"
#include "ui/window/main_window.h"
#include "ui/window/project_dialogs.h"
#include "ui/window/window_title.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include <filesystem>

namespace quorvel {
namespace {

// Puts double quotes around a name for status messages, so a project called Alpha shows as
// "Alpha".
std::string Quoted(const std::string& name) {
    return "\"" + name + "\"";
}

// Folder of path, ending in "/".
std::string FolderOf(const std::string& path) {
    // Only '/' counts as a separator: "/data/p/a.qrvl" gives "/data/p/", and a path with no slash
    // gives an empty string.
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

} // namespace

// Keeps the three pointers for later commands, then enables or disables the seven project actions
// together from ProjectReady(), so the recent list and the title already reflect the new context.
void MainWindow::SetProjectContext(ProjectStore* store, SettingsFile* settings,
                                   ProjectDialogs* dialogs) {
    store_ = store;
    settings_ = settings;
    dialogs_ = dialogs;
    const bool ready = ProjectReady();
    for (const char* name :
         {"ANewFile", "AOpen", "ASave", "ASaveAs", "AClose", "ADeleteProject", "AReport"})
        Action(name)->setEnabled(ready);
    ShowRecentItems();
    NewApplicationTitle();
}

void MainWindow::ReportStatus(const std::string& text) {
    PrintStatusBarGeneral(QString::fromStdString(text));
}

void MainWindow::ClearAllTables() {
    if (hooks_.clearAllTables) hooks_.clearAllTables();
}

// A result of 2 from CheckModifyProject is treated as a cancel and stops the command. The tables
// are cleared even when CreateProject fails. Only the closing quote of the name is appended after
// the message text.
void MainWindow::onNewProject() {
    try {
        if (!ProjectReady()) return;
        if (CheckModifyProject(*store_) == 2) return;
        const auto path = AskProjectSavePath(*dialogs_, store_->LastProjectDir, ".qrvl");
        if (!path) return;
        if (CreateProject(*store_, *path)) {
            NewLastOpened(*path);
            const std::string name = NewApplicationTitle();
            ReportStatus(Msg(msg::NewProjectCreated) + name + "\"");
        }
        ClearAllTables();
    } catch (...) {
        ReportException("MainWindow", "onNewProject");
    }
}

void MainWindow::onOpenProject() {
    try {
        if (!ProjectReady()) return;
        if (CheckModifyProject(*store_) == 2) return;
        const auto path = dialogs_->OpenPath(store_->LastProjectDir, ".qrvl");
        if (!path) return;
        OpenProjectPath(*path);
    } catch (...) {
        ReportException("MainWindow", "onOpenProject");
    }
}

// Exactly one path ending in ".qrvl" (in any letter case) is accepted. Two files, or a single
// "a.txt", get the warning before any question about unsaved changes is asked.
void MainWindow::OpenDroppedFiles(const QStringList& paths) {
    try {
        if (!ProjectReady()) return;
        const bool oneProject =
            paths.size() == 1 && paths[0].endsWith(QLatin1String(".qrvl"), Qt::CaseInsensitive);
        if (!oneProject) {
            ShowMessage(ProgramText(ptext::DropOneProjectFile), PromptIcon::Warning);
            return;
        }
        if (CheckModifyProject(*store_) == 2) return;
        OpenProjectPath(paths[0].toStdString());
    } catch (...) {
        ReportException("MainWindow", "OpenDroppedFiles");
    }
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    // Files are taken in; which of them can open is told on the drop.
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void MainWindow::dragMoveEvent(QDragMoveEvent* event) {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

// Local URLs become file paths and any other URL is passed on in its string form. The action is
// accepted before the queued open runs.
void MainWindow::dropEvent(QDropEvent* event) {
    if (!event->mimeData()->hasUrls()) return;
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls())
        paths << (url.isLocalFile() ? url.toLocalFile() : url.toString());
    event->acceptProposedAction();
    // Opened after the drop has finished, so that the source program is not
    // held while a question is asked.
    QMetaObject::invokeMethod(
        this, [this, paths] { OpenDroppedFiles(paths); }, Qt::QueuedConnection);
}

// The arguments are joined with single blanks, so {"/my", "data/x.qrvl"} becomes "/my
// data/x.qrvl". Unlike the menu commands, this path asks nothing about unsaved changes.
void MainWindow::CommandString(const QStringList& arguments) {
    try {
        if (!ProjectReady() || arguments.isEmpty()) return;
        // A path with blanks may arrive split into several arguments.
        OpenProjectPath(arguments.join(' ').toStdString());
    } catch (...) {
        ReportException("MainWindow", "onOpenProject");
    }
}

void MainWindow::OpenProjectPath(const std::string& path) {
    // Clearing comes before the open, so a failed open leaves the tables empty and the previous
    // project's rows are not shown.
    ClearAllTables();
    ReportStatus(ProgramText(ptext::ProjectOpening));
    if (!OpenProject(*store_, path)) return;
    NewLastOpened(path);
    const std::string name = NewApplicationTitle();
    const ProjectRecord& r = store_->Record;
    // The three counts are widened to 64 bits before they are added. For example, 10 Meas, 5 Decr
    // and 2 Reg records give 17 in the status text.
    const std::int64_t total = std::int64_t(r.MeasCount) + r.DecrCount + r.RegCount;
    ReportStatus(ProgramText(ptext::OpenedProject) + Quoted(name) + " (" + RecordCountText(total) +
                 ")");
    if (hooks_.showReadSummary) hooks_.showReadSummary();
}

void MainWindow::openRecentProject(int item) {
    try {
        // Items are numbered from 1 and the list is indexed from 0. Anything outside
        // 1..kRecentItemCount, or an empty slot, does nothing.
        if (!ProjectReady() || item < 1 || item > kRecentItemCount) return;
        std::string path = recent_.Items()[item - 1];
        if (path.empty()) return;
        if (CheckModifyProject(*store_) == 2) return;
        std::error_code ec;
        if (!std::filesystem::exists(path, ec)) {
            // The file has gone: let the user look for it. Cancelling keeps
            // the open project as it is shown.
            const auto chosen = dialogs_->OpenPath("", path);
            if (!chosen) return;
            path = *chosen;
        }
        // Empties the tables and comment boxes only now that a project opens.
        OpenProjectPath(path);
    } catch (...) {
        ReportException("MainWindow", "openRecentProject");
    }
}

void MainWindow::onSaveProject() {
    try {
        if (!ProjectReady() || store_->ProjectPath.empty()) return;
        // Pending comment edits are written into the store first so that they are part of the
        // saved file.
        store_->Events().WritePendingComments();
        ReportStatus(ProgramText(ptext::SavingProject));
        const bool saved = SaveProject(*store_, store_->ProjectPath);
        // The title is rebuilt whether or not the save worked, so it shows the store's current
        // state.
        NewApplicationTitle();
        // A failed save has shown its own message; it is not reported as saved.
        if (saved) ReportStatus(ProgramText(ptext::ProjectSaved));
    } catch (...) {
        ReportException("MainWindow", "onSaveProject");
    }
}

void MainWindow::onSaveProjectAs() {
    try {
        if (!ProjectReady() || store_->ProjectPath.empty()) return;
        store_->Events().WritePendingComments();
        // The old name is taken before the dialog, because a successful save replaces ProjectPath.
        const std::string oldName = ProjectNameOf(store_->ProjectPath);
        const auto path =
            AskProjectSavePath(*dialogs_, store_->LastProjectDir, store_->ProjectPath);
        if (!path) return;
        ReportStatus(ProgramText(ptext::SavingProject));
        // The project takes the new name only once it was written there: a
        // failed save keeps it on the file it came from, still modified, and
        // the failed name stays out of the recent list.
        const bool saved = SaveProject(*store_, *path);
        if (saved) {
            store_->ProjectPath = *path;
            NewLastOpened(*path);
        }
        const std::string newName = NewApplicationTitle();
        if (saved)
            ReportStatus(ProgramText(ptext::ProjectPrefix) + Quoted(oldName) +
                         ProgramText(ptext::SavedAs) + Quoted(newName));
    } catch (...) {
        ReportException("MainWindow", "onSaveProjectAs");
    }
}

void MainWindow::onCloseProject() {
    try {
        if (!ProjectReady()) return;
        // Pending comments are written before the modification check so that it sees them as
        // changes.
        store_->Events().WritePendingComments();
        if (CheckModifyProject(*store_) == 2) return;
        // The undo record is taken before CloseProject, while the project still exists, so that
        // the closing can be undone and redone with these four texts.
        store_->Events().UndoSave(
            {ProgramText(ptext::ProjectClosingUndone), ProgramText(ptext::ProjectClosingRedone),
             ProgramText(ptext::UndoProjectClosing), ProgramText(ptext::RedoProjectClosing)});
        CloseProject(*store_);
        ReportStatus(ProgramText(ptext::ProjectClosed));
        NewApplicationTitle();
        ClearAllTables();
    } catch (...) {
        ReportException("MainWindow", "onCloseProject");
    }
}

void MainWindow::onDeleteProject() {
    try {
        if (!ProjectReady() || store_->ProjectPath.empty()) return;
        store_->Events().WritePendingComments();
        PromptRequest q;
        q.text = ProgramText(ptext::DeleteProjectQuestion);
        q.caption = windowTitle().toStdString();
        q.buttons = PromptButtons::YesNo;
        // No is the default answer, so pressing Enter keeps the project.
        q.defaultAnswer = PromptAnswer::No;
        q.icon = PromptIcon::Warning;
        if (Prompt().Ask(q) != PromptAnswer::Yes) return;
        // The path is dropped from the recent list and the name is read before DeleteProject,
        // because deletion may clear ProjectPath.
        DelLastOpened(store_->ProjectPath);
        const std::string name = ProjectNameOf(store_->ProjectPath);
        DeleteProject(*store_);
        ReportStatus(ProgramText(ptext::ProjectPrefix) + Quoted(name) +
                     ProgramText(ptext::ProjectDeletedSuffix));
        NewApplicationTitle();
        ClearAllTables();
    } catch (...) {
        ReportException("MainWindow", "onDeleteProject");
    }
}

void MainWindow::FillLastOpened() {
    try {
        if (!settings_) return;
        // Without settings there is nothing to read, and the menu keeps its current items.
        recent_.Fill(ReadRecentProjects(*settings_));
        ShowRecentItems();
    } catch (...) {
        ReportException("MainWindow", "FillLastOpened");
    }
}

void MainWindow::NewLastOpened(const std::string& path) {
    try {
        recent_.Add(path);
        WriteRecentList();
        ShowRecentItems();
        const std::string folder = FolderOf(path);
        // The store's last folder follows every added path. The settings file is written only when
        // that folder exists as a directory.
        if (store_) store_->LastProjectDir = folder;
        std::error_code ec;
        if (settings_ && !folder.empty() && std::filesystem::is_directory(folder, ec))
            settings_->WriteString("Projects", "LastProjectDir", folder);
    } catch (...) {
        ReportException("MainWindow", "NewLastOpened");
    }
}

void MainWindow::DelLastOpened(const std::string& path) {
    try {
        recent_.Remove(path);
        WriteRecentList();
        ShowRecentItems();
    } catch (...) {
        ReportException("MainWindow", "DelLastOpened");
    }
}

void MainWindow::clearRecentProjects() {
    try {
        recent_.Clear();
        WriteRecentList();
        ShowRecentItems();
        ReportStatus(ProgramText(ptext::RecentProjectsCleared));
    } catch (...) {
        ReportException("MainWindow", "clearRecentProjects");
    }
}

void MainWindow::WriteRecentList() {
    if (!settings_) return;
    // Copies all kRecentItemCount slots, empty ones included, so a removed or cleared entry is
    // also cleared in the settings.
    RecentProjects list;
    for (int i = 0; i < kRecentItemCount; ++i)
        list[i] = recent_.Items()[i];
    WriteRecentProjects(*settings_, list);
}

void MainWindow::ShowRecentItems() {
    for (int k = 1; k <= kRecentItemCount; ++k) {
        QAction* item = actions_.recentProjects[k - 1];
        const QString path = QString::fromStdString(recent_.Items()[k - 1]);
        // "&" would mark a menu accelerator; doubled it shows as itself.
        item->setText(QString(path).replace('&', "&&"));
        item->setData(path);
        // An item is shown only when it holds a path and a project can be opened.
        item->setVisible(!path.isEmpty() && ProjectReady());
    }
    // Clearing is offered only when the list has something to clear and there is a settings file
    // to write to.
    actions_.clearRecentProjects->setEnabled(recent_.CanClear() && settings_);
}

void MainWindow::onUndo() {
    try {
        if (!history_) return;
        history_->Undo();
        // The title is rebuilt after the step, because undoing or redoing can change the project
        // the title describes.
        NewApplicationTitle();
    } catch (...) {
        ReportException("MainWindow", "onUndo");
    }
}

void MainWindow::onRedo() {
    try {
        if (!history_) return;
        history_->Redo();
        NewApplicationTitle();
    } catch (...) {
        ReportException("MainWindow", "onRedo");
    }
}

// The enabled states are applied even without a history. The tooltip and status-bar hints are read
// from the history only when there is one.
void MainWindow::UndoCommandsChanged(bool undoEnabled, bool redoEnabled) {
    actions_.undo->setEnabled(undoEnabled);
    actions_.redo->setEnabled(redoEnabled);
    if (!history_) return;
    const QString undoHint = QString::fromStdString(history_->GetUndoHint());
    const QString redoHint = QString::fromStdString(history_->GetRedoHint());
    actions_.undo->setToolTip(undoHint);
    actions_.undo->setStatusTip(undoHint);
    actions_.redo->setToolTip(redoHint);
    actions_.redo->setStatusTip(redoHint);
}

} // namespace quorvel
