/*
 * Answers the undo history from TForm1: the active tab for a snapshot, the language as the only
 * option it re-applies, and table calls forwarded to optional hooks. Every call, TitleChanged
 * included, acts on the form directly on the calling thread.
 */
#include "ui/window_undo_client.h"

#include "core/messages.h"
#include "ui/main_window.h"

#include <QTabWidget>

namespace quorvel {

ViewState WindowUndoClient::CurrentView() const {
    ViewState v;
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
    default:
        // Index 0 and any index past 3 give kTabOther.
        v.ActiveTab = kTabOther;
        break;
    }
    return v;
}

void WindowUndoClient::ApplyOption(UndoOption option, const UndoSettings& stored) {
    // Every other option returns here without any change.
    if (option != UndoOption::Language) return;
    if (stored.Language == kLangRussian)
        form_.ALangRusExecute(false);
    else
        form_.ALangEngExecute(false);
}

void WindowUndoClient::ClearAllTables() {
    if (clearAllTables) clearAllTables();
}

void WindowUndoClient::FillTables(unsigned requests) {
    if (fillTables) fillTables(requests);
}

void WindowUndoClient::TitleChanged() {
    form_.NewApplicationTitle();
}

void WindowUndoClient::CommandsChanged(bool undoEnabled, bool redoEnabled) {
    form_.UndoCommandsChanged(undoEnabled, redoEnabled);
}

} // namespace quorvel
