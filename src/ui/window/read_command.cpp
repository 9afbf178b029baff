/*
 * Runs one Read command as a fixed sequence: flush a pending comment, confirm the project may
 * change, take the device busy flag, and create a project if none is open. It then records an undo
 * step, signals the device worker, and pumps events until the worker reports the data read. The
 * busy flag is released after the wait or in the catch block. Optional callbacks are checked
 * before use, except processEvents, which falls back to QCoreApplication.
 */
#include "ui/window/read_command.h"

#include "core/messages.h"
#include "core/program_texts.h"
#include "core/user_prompt.h"
#include "store/project.h"
#include "store/undo_redo.h"
#include "ui/tools/info_dialog.h"
#include "ui/window/main_window.h"

#include <QCoreApplication>
#include <QFile>

namespace quorvel {

namespace {

// The CheckModifyProject result that makes the command stop before it touches the device.
constexpr int kModifyCancelled = 2;

UndoTexts ReadUndoTexts() {
    return {ProgramText(ptext::ReadingUndone), ProgramText(ptext::ReadingRedone),
            ProgramText(ptext::UndoReading), ProgramText(ptext::RedoReading)};
}

} // namespace

ReadOutcome ReadFromMeter(ReadCommandContext& c) {
    try {
        if (c.writePendingComment) c.writePendingComment();
        if (CheckModifyProject(*c.store) == kModifyCancelled) return ReadOutcome::Cancelled;
        if (!c.events->TryTakeBusy(DeviceConnected())) return ReadOutcome::NotAvailable;

        bool newProject = false;
        if (!c.store->IsOpen()) {
            const std::string path = GetNewProjName(*c.store);
            if (CreateProject(*c.store, path)) {
                // The project exists only in the working folder until it is saved.
                QFile::remove(QString::fromStdString(path));
                const std::string title = c.form->NewApplicationTitle();
                c.form->PrintStatusBarGeneral(QString::fromStdString(Msg(msg::NewProjectCreated)) +
                                              QString::fromStdString(title) + "\"");
                if (c.clearAllTables) c.clearAllTables();
                newProject = true;
            }
        }

        c.form->PrintStatusBarGeneral(
            QString::fromStdString(ProgramText(ptext::ReadFromInstrument)));
        if (c.history) c.history->UndoSave(ReadUndoTexts());

        const EventHandle done = c.events->Get(EventId::DataReaded);
        // DataReaded is reset before DataRd is set, so a completion left over from an earlier read
        // cannot end this wait at once.
        done->Reset();
        c.events->Get(EventId::DataRd)->Set();
        const PendingWorkFn pump =
            c.processEvents ? c.processEvents : [] { QCoreApplication::processEvents(); };
        WaitSignalledPumping(done, kWaitInfinite, pump);
        c.events->ReleaseBusy();
        c.form->NewApplicationTitle();

        if (c.showInfo) {
            InfoDialog info(c.store->Counts, c.form);
            // Pending events are processed before and after the modal counts window so the window
            // stays responsive around it.
            pump();
            info.exec();
            pump();
        }
        // Save-as is offered only for a project created by this call.
        if (newProject && c.saveAs) c.saveAs();
        return ReadOutcome::Done;
    } catch (...) {
        c.events->ReleaseBusy();
        ReportException("MainWindow", "ReadFromMeter");
        return ReadOutcome::NotAvailable;
    }
}

} // namespace quorvel
