/*
 * Answers the undo history's questions from MainWindow: the current settings and tab for a
 * snapshot, and the re-applying of a stored option. Table work is forwarded to std::function hooks
 * that the owner fills in and that are skipped while empty. Only TitleChanged posts: it goes to
 * gate_ and checks window_ once it runs there. The other calls use form_ directly on the calling
 * thread.
 */
#include "ui/window/window_undo_client.h"

#include "core/messages.h"
#include "ui/common/gui_thread.h"
#include "ui/window/main_window.h"

#include <QTabWidget>

namespace quorvel {

WindowUndoClient::WindowUndoClient(MainWindow& form) : form_(form), window_(&form) {}

ViewState WindowUndoClient::CurrentView() const {
    ViewState v;
    // Without a selections hook, the snapshot keeps ViewState's default selection.
    if (selections) v.Selection = selections();
    // Tabs in page order: comment, Meas, Decr, Reg.
    switch (form_.PageControl()->currentIndex()) {
    case 1:
        v.ActiveTab = kTabMeas;
        break;
    case 2:
        v.ActiveTab = kTabDecr;
        break;
    case 3:
        v.ActiveTab = kTabReg;
        break;
    // Index 0 (the comment page) and any index past 3 both count as kTabOther.
    default:
        v.ActiveTab = kTabOther;
        break;
    }
    return v;
}

UndoSettings WindowUndoClient::CurrentSettings() const {
    const WindowOptions& o = form_.Options();
    UndoSettings s;
    s.Language = LangIndex(LanguageFlag());
    s.ClockSynchro = o.clockSynchro;
    s.ReportAddProjComment = o.reportAddProjComment;
    s.ReportAddComments = o.reportAddComments;
    s.ReportAutoWidth = o.reportAutoWidth;
    // The skin number is narrowed to std::int16_t to fit UndoSettings.
    s.Skin = std::int16_t(form_.GetSkinNumber());
    s.Rim = o.rim;
    return s;
}

void WindowUndoClient::ApplyOption(UndoOption option, const UndoSettings& stored) {
    // Each option switches through its own command, without a new step.
    switch (option) {
    case UndoOption::Language:
        // Only Language and Skin read the stored value. The other options call their command with
        // just false, as the Language branch also does.
        if (LangOfFlag(stored.Language) == Lang::Russian)
            form_.setRussian(false);
        else
            form_.setEnglish(false);
        break;
    case UndoOption::ClockSynchro:
        form_.toggleClockSynchro(false);
        break;
    case UndoOption::ReportAddProjComment:
        form_.toggleReportProjectComment(false);
        break;
    case UndoOption::ReportAddComments:
        form_.toggleReportComments(false);
        break;
    case UndoOption::ReportAutoWidth:
        form_.toggleReportAutoWidth(false);
        break;
    case UndoOption::Skin:
        form_.SetSkinNumber(stored.Skin);
        break;
    case UndoOption::Rim:
        form_.toggleExtraBorder(false);
        break;
    }
}

void WindowUndoClient::RestoreView(const ViewState& view) {
    if (restoreView) restoreView(view);
}

void WindowUndoClient::WritePendingComments() {
    if (writePendingComments) writePendingComments();
}

void WindowUndoClient::ClearAllTables() {
    if (clearAllTables) clearAllTables();
}

void WindowUndoClient::FillTables(unsigned requests) {
    if (fillTables) fillTables(requests);
}

void WindowUndoClient::TitleChanged() {
    // The first result a reading adds marks the project modified on the
    // device worker's thread: the title is then renewed on the window's.
    RunOnObjectThread(
        &gate_,
        [this] {
            if (MainWindow* form = window_.data()) form->NewApplicationTitle();
        },
        false);
}

void WindowUndoClient::CommandsChanged(bool undoEnabled, bool redoEnabled) {
    // This runs on the caller's thread without posting, unlike TitleChanged.
    form_.UndoCommandsChanged(undoEnabled, redoEnabled);
}

} // namespace quorvel
