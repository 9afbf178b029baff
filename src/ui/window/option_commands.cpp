// The options of the "Parameters" menu: report options, automatic clock
// setting, window rim, skins and spectrum chart style.

#include "app/app_settings.h"
#include "core/messages.h"
#include "core/program_texts.h"
#include "core/user_prompt.h"
#include "ui/window/main_window.h"
#include "ui/window/skins.h"

#include <QAction>

namespace quorvel {
namespace {

// Status texts and undo hints of one on/off option, in the current language.
struct ToggleTexts {
    // The status bar shows statusOn or statusOff after a toggle. Each undo entry pairs the status
    // text before the toggle with the one after, plus the undo and redo hints for the direction
    // taken.
    std::string statusOn;
    std::string statusOff;
    std::string undoHintAfterOff;
    std::string redoHintAfterOff;
    std::string undoHintAfterOn;
    std::string redoHintAfterOn;
};

// Reads all six texts from the program text table in the current language, in the field order of
// ToggleTexts.
ToggleTexts ProgramToggleTexts(ptext::Id statusOn, ptext::Id statusOff, ptext::Id undoHintAfterOff,
                               ptext::Id redoHintAfterOff, ptext::Id undoHintAfterOn,
                               ptext::Id redoHintAfterOn) {
    return {ProgramText(statusOn),         ProgramText(statusOff),
            ProgramText(undoHintAfterOff), ProgramText(redoHintAfterOff),
            ProgramText(undoHintAfterOn),  ProgramText(redoHintAfterOn)};
}

// Rim, and any value outside the enum, falls through to the main window's text table.
ToggleTexts TextsOf(WindowOption option) {
    switch (option) {
    case WindowOption::ReportAddProjComment:
        return ProgramToggleTexts(ptext::ProjCommentInReportAllowed,
                                  ptext::ProjCommentInReportForbidden,
                                  ptext::UndoProjCommentForbidden, ptext::RedoProjCommentForbidden,
                                  ptext::UndoProjCommentAllowed, ptext::RedoProjCommentAllowed);
    case WindowOption::ReportAddComments:
        return ProgramToggleTexts(ptext::CommentsInReportAllowed, ptext::CommentsInReportForbidden,
                                  ptext::UndoCommentsForbidden, ptext::RedoCommentsForbidden,
                                  ptext::UndoCommentsAllowed, ptext::RedoCommentsAllowed);
    case WindowOption::ReportAutoWidth:
        return ProgramToggleTexts(
            ptext::ReportAutoWidthAllowed, ptext::ReportAutoWidthForbidden,
            ptext::UndoReportAutoWidthForbidden, ptext::RedoReportAutoWidthForbidden,
            ptext::UndoReportAutoWidthAllowed, ptext::RedoReportAutoWidthAllowed);
    case WindowOption::ClockSynchro:
        return ProgramToggleTexts(ptext::ClockAutoSetAllowed, ptext::ClockAutoSetForbidden,
                                  ptext::UndoClockAutoSetForbidden,
                                  ptext::RedoClockAutoSetForbidden, ptext::UndoClockAutoSetAllowed,
                                  ptext::RedoClockAutoSetAllowed);
    case WindowOption::Rim:
        break;
    }
    // The rim's texts live in the main window's own table.
    return {MainWindowText(wtext::BorderOn),      MainWindowText(wtext::BorderOff),
            MainWindowText(wtext::UndoBorderOff), MainWindowText(wtext::RedoBorderOff),
            MainWindowText(wtext::UndoBorderOn),  MainWindowText(wtext::RedoBorderOn)};
}

// Object names of the menu actions that ShowOptions checks; Rim, and any unlisted value, maps to
// the extra-border item.
const char* ActionOf(WindowOption option) {
    switch (option) {
    case WindowOption::ReportAddProjComment:
        return "itmConfReportAddProjComment";
    case WindowOption::ReportAddComments:
        return "itmConfReportAddComments";
    case WindowOption::ReportAutoWidth:
        return "itmConfReportAutoWidth";
    case WindowOption::ClockSynchro:
        return "AClockSynchroAuto";
    case WindowOption::Rim:
        break;
    }
    return "itmExtraBorder";
}

// Returns a reference into o, so ToggleOption can write the flag and ShowOptions can read it
// through the same mapping.
bool& FlagOf(WindowOptions& o, WindowOption option) {
    switch (option) {
    case WindowOption::ReportAddProjComment:
        return o.reportAddProjComment;
    case WindowOption::ReportAddComments:
        return o.reportAddComments;
    case WindowOption::ReportAutoWidth:
        return o.reportAutoWidth;
    case WindowOption::ClockSynchro:
        return o.clockSynchro;
    case WindowOption::Rim:
        break;
    }
    return o.rim;
}

} // namespace

// Flips one option. Example: the flag is false, so on becomes true. With byUser set, an undo entry
// (statusOff, statusOn, undoHintAfterOn, redoHintAfterOn) is saved and statusOn goes to the status
// bar. With byUser false, only the flag, the menu checks and the settings file change.
void MainWindow::ToggleOption(WindowOption option, bool byUser) {
    const ToggleTexts texts = TextsOf(option);
    bool& flag = FlagOf(options_, option);
    const bool on = !flag;
    if (byUser) {
        // The undo hook is optional; without it the toggle still happens, just with no undo entry.
        if (hooks_.undoSave) {
            if (on)
                hooks_.undoSave({texts.statusOff, texts.statusOn, texts.undoHintAfterOn,
                                 texts.redoHintAfterOn});
            else
                hooks_.undoSave({texts.statusOn, texts.statusOff, texts.undoHintAfterOff,
                                 texts.redoHintAfterOff});
        }
        PrintStatusBarGeneral(QString::fromStdString(on ? texts.statusOn : texts.statusOff));
    }
    flag = on;
    // Refreshes the checkmarks of all five options from options_, not only the one just toggled.
    ShowOptions();
    // The rim reaches the file at exit; the others at once.
    if (!settings_) return;
    // Without a settings file nothing is written. Rim has no write here, matching the comment
    // above.
    switch (option) {
    case WindowOption::ReportAddProjComment:
        WriteReportAddProjComment(*settings_, on);
        break;
    case WindowOption::ReportAddComments:
        WriteReportAddComments(*settings_, on);
        break;
    case WindowOption::ReportAutoWidth:
        WriteReportAutoWidth(*settings_, on);
        break;
    case WindowOption::ClockSynchro:
        WriteClockSynchro(*settings_, on);
        break;
    case WindowOption::Rim:
        break;
    }
}

// Every option's menu action is set from its flag. Action must find each of these names.
void MainWindow::ShowOptions() {
    for (WindowOption o :
         {WindowOption::ReportAddProjComment, WindowOption::ReportAddComments,
          WindowOption::ReportAutoWidth, WindowOption::ClockSynchro, WindowOption::Rim})
        Action(ActionOf(o))->setChecked(FlagOf(options_, o));
}

// Replaces all flags at once, with no undo entry, no status text and no settings write; only the
// menu checks follow.
void MainWindow::SetOptions(const WindowOptions& options) {
    options_ = options;
    ShowOptions();
}

// This and the other four slots stop any exception at the slot, reporting it with the class and
// slot names instead.
void MainWindow::toggleReportProjectComment(bool byUser) {
    try {
        ToggleOption(WindowOption::ReportAddProjComment, byUser);
    } catch (...) {
        ReportException("MainWindow", "toggleReportProjectComment");
    }
}

void MainWindow::toggleReportComments(bool byUser) {
    try {
        ToggleOption(WindowOption::ReportAddComments, byUser);
    } catch (...) {
        ReportException("MainWindow", "toggleReportComments");
    }
}

void MainWindow::toggleReportAutoWidth(bool byUser) {
    try {
        ToggleOption(WindowOption::ReportAutoWidth, byUser);
    } catch (...) {
        ReportException("MainWindow", "toggleReportAutoWidth");
    }
}

void MainWindow::toggleClockSynchro(bool byUser) {
    try {
        ToggleOption(WindowOption::ClockSynchro, byUser);
    } catch (...) {
        ReportException("MainWindow", "toggleClockSynchro");
    }
}

void MainWindow::toggleExtraBorder(bool byUser) {
    try {
        ToggleOption(WindowOption::Rim, byUser);
    } catch (...) {
        ReportException("MainWindow", "toggleExtraBorder");
    }
}

// Numbers outside 1..kSkinCount become 0, the no-skin state. Example: 0 or kSkinCount+1 applies
// skin 0 and checks itmNoSkin; 3 checks itmSkin3.
void MainWindow::ActivateSkin(int number) {
    skinNumber_ = number >= 1 && number <= kSkinCount ? number : 0;
    ApplySkin(skinNumber_);
    Action(skinNumber_ == 0 ? QString("itmNoSkin") : QString("itmSkin%1").arg(skinNumber_))
        ->setChecked(true);
}

// An out-of-range number returns before the undo entry, so it leaves no trace. A valid one saves
// the undo entry, shows the skin's name followed by a closing quote, then applies the skin.
void MainWindow::selectSkin(int number) {
    try {
        if (number < 1 || number > kSkinCount) return;
        if (hooks_.undoSave)
            hooks_.undoSave({MainWindowText(wtext::SkinSelectionUndone),
                             MainWindowText(wtext::SkinSelectionRedone),
                             MainWindowText(wtext::UndoSkinSelection),
                             MainWindowText(wtext::RedoSkinSelection)});
        PrintStatusBarGeneral(QString::fromStdString(Msg(msg::SkinSelected) +
                                                     std::string(kSkinNames[number - 1]) + "\""));
        ActivateSkin(number);
    } catch (...) {
        ReportException("MainWindow", "selectSkin");
    }
}

// Same steps as selectSkin, with the no-skin name and skin 0.
void MainWindow::selectNoSkin() {
    try {
        if (hooks_.undoSave)
            hooks_.undoSave({MainWindowText(wtext::SkinSelectionUndone),
                             MainWindowText(wtext::SkinSelectionRedone),
                             MainWindowText(wtext::UndoSkinSelection),
                             MainWindowText(wtext::RedoSkinSelection)});
        PrintStatusBarGeneral(QString::fromStdString(Msg(msg::SkinSelected) + kNoSkinName + "\""));
        ActivateSkin(0);
    } catch (...) {
        ReportException("MainWindow", "selectNoSkin");
    }
}

// Sets a skin with no undo entry; an unknown number shows the no-skin name and applies skin 0.
void MainWindow::SetSkinNumber(int number) {
    try {
        const bool known = number >= 1 && number <= kSkinCount;
        const std::string name = known ? kSkinNames[number - 1] : kNoSkinName;
        PrintStatusBarGeneral(QString::fromStdString(ProgramText(ptext::SkinSelection) + name));
        ActivateSkin(known ? number : 0);
    } catch (...) {
        ReportException("MainWindow", "SetSkinNumber");
    }
}

// 1 is line, 2 is mixed, and any other value, 0 included, checks the histogram style.
void MainWindow::SetSpectrSeriesType(int type) {
    const char* name = type == 1   ? "itmSpectrSeriesTypeLine"
                       : type == 2 ? "itmSpectrSeriesTypeMix"
                                   : "itmSpectrSeriesTypeHist";
    Action(name)->setChecked(true);
}

// The inverse of SetSpectrSeriesType: 0 for histogram, and also when neither of the other two
// actions is checked.
int MainWindow::SpectrSeriesType() const {
    if (actions_.spectrumLinear->isChecked()) return 1;
    if (actions_.spectrumMixed->isChecked()) return 2;
    return 0;
}

} // namespace quorvel
