// The options of the "Parameters" menu: report options, automatic clock
// setting, window rim, skins and spectrum chart style.

#include "app/app_settings.h"
#include "core/messages.h"
#include "core/user_prompt.h"
#include "ui/window/main_window.h"
#include "ui/window/skins.h"

#include <QAction>

namespace quorvel {
namespace {

struct Pair {
    const char* russian;
    const char* english;
    std::string Text() const { return Tr(russian, english); }
};

// Status texts and undo hints of one on/off option.
struct ToggleTexts {
    Pair statusOn;
    Pair statusOff;
    Pair undoHintAfterOff;
    Pair redoHintAfterOff;
    Pair undoHintAfterOn;
    Pair redoHintAfterOn;
};

const ToggleTexts kReportProjComment{
    {"Разрешено добавление комментария в заголовок отчета",
     "It is allowed to add a comment to the report header"},
    {"Запрещено добавление комментария в заголовок отчета",
     "It is forbidden to add a comment to the title of the report"},
    {"Отмена запрета добавления комментария в заголовок отчета",
     "Lifting the ban on adding a comment to the report title"},
    {"Восстановление запрета добавления комментария в заголовок отчета",
     "Restoring the ban on adding comments to the report title"},
    {"Отмена добавления комментария в заголовок отчета",
     "Canceling adding a comment to the report header"},
    {"Восстановление добавления комментария в заголовок отчета",
     "Restoring adding a comment to the report header"}};

const ToggleTexts kReportComments{
    {"Разрешено добавление комментариев в отчет", "It is allowed to add comments to the report"},
    {"Запрещено добавление комментариев в отчет", "It is forbidden to add comments to the report"},
    {"Отмена запрета добавления комментариев в отчет",
     "Lifting the ban on adding comments to the report"},
    {"Восстановление запрета добавления комментариев в отчет",
     "Restoring the ban on adding comments to the report"},
    {"Отмена добавления комментариев в отчет", "Canceling adding comments to a report"},
    {"Восстановление добавления комментариев в отчет", "Restoring adding comments to a report"}};

const ToggleTexts kReportAutoWidth{
    {"Разрешена автоматическая установка ширины столбцов отчета",
     "Automatic setting of the width of the report columns is allowed"},
    {"Запрещена автоматическая установка ширины столбцов отчета",
     "Automatic setting of the width of the report columns is prohibited"},
    {"Отмена запрета автоустановки ширины столбцов отчета",
     "Canceling the ban on auto-setting the width of the report columns"},
    {"Восстановление запрета автоустановки ширины столбцов отчета",
     "Restoring the prohibition of auto-setting the width of report columns"},
    {"Отмена автоустановки ширины столбцов отчета",
     "Canceling the automatic setting of the width of the report columns"},
    {"Восстановление автоустановки ширины столбцов отчета",
     "Restoring the automatic setting of the width of the report columns"}};

const ToggleTexts kClockSynchro{
    {"Разрешена автоматическая установка часов при подключении прибора",
     "Automatic clock setting is allowed when the device is connected"},
    {"Запрещена автоматическая установка часов при подключении прибора",
     "Automatic setting of the clock is prohibited when the device is connected"},
    {"Отмена запрета автоустановки часов", "Lifting the ban on auto-setting the clock"},
    {"Восстановление запрета автоустановки часов", "Restoring the automatic clock setting ban"},
    {"Отмена разрешения автоустановки часов",
     "Revoking the permission to set the clock automatically"},
    {"Восстановление разрешения автоустановки часов",
     "Restoring the resolution of the automatic clock setting"}};

// The rim's texts live in the main window's own table.
ToggleTexts RimTexts() {
    auto w = [](int n) {
        return Pair{MainWindowTextIn(n, Lang::Russian).c_str(),
                    MainWindowTextIn(n, Lang::English).c_str()};
    };
    return {w(wtext::BorderOn),      w(wtext::BorderOff),    w(wtext::UndoBorderOff),
            w(wtext::RedoBorderOff), w(wtext::UndoBorderOn), w(wtext::RedoBorderOn)};
}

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

void MainWindow::ToggleOption(WindowOption option, bool byUser) {
    const ToggleTexts texts = option == WindowOption::ReportAddProjComment ? kReportProjComment
                              : option == WindowOption::ReportAddComments  ? kReportComments
                              : option == WindowOption::ReportAutoWidth    ? kReportAutoWidth
                              : option == WindowOption::ClockSynchro       ? kClockSynchro
                                                                           : RimTexts();
    bool& flag = FlagOf(options_, option);
    const bool on = !flag;
    if (byUser) {
        if (hooks_.undoSave) {
            if (on)
                hooks_.undoSave({texts.statusOff.Text(), texts.statusOn.Text(),
                                 texts.undoHintAfterOn.Text(), texts.redoHintAfterOn.Text()});
            else
                hooks_.undoSave({texts.statusOn.Text(), texts.statusOff.Text(),
                                 texts.undoHintAfterOff.Text(), texts.redoHintAfterOff.Text()});
        }
        PrintStatusBarGeneral(
            QString::fromStdString(on ? texts.statusOn.Text() : texts.statusOff.Text()));
    }
    flag = on;
    ShowOptions();
    // The rim reaches the file at exit; the others at once.
    if (!settings_) return;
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

void MainWindow::ShowOptions() {
    for (WindowOption o :
         {WindowOption::ReportAddProjComment, WindowOption::ReportAddComments,
          WindowOption::ReportAutoWidth, WindowOption::ClockSynchro, WindowOption::Rim})
        Action(ActionOf(o))->setChecked(FlagOf(options_, o));
}

void MainWindow::SetOptions(const WindowOptions& options) {
    options_ = options;
    ShowOptions();
}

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

void MainWindow::ActivateSkin(int number) {
    skinNumber_ = number >= 1 && number <= kSkinCount ? number : 0;
    ApplySkin(skinNumber_);
    Action(skinNumber_ == 0 ? QString("itmNoSkin") : QString("itmSkin%1").arg(skinNumber_))
        ->setChecked(true);
}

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

void MainWindow::SetSkinNumber(int number) {
    try {
        const bool known = number >= 1 && number <= kSkinCount;
        const std::string name = known ? kSkinNames[number - 1] : kNoSkinName;
        PrintStatusBarGeneral(
            QString::fromStdString(Tr("Выбрана шкурка ", "Skin selection: ") + name));
        ActivateSkin(known ? number : 0);
    } catch (...) {
        ReportException("MainWindow", "SetSkinNumber");
    }
}

void MainWindow::SetSpectrSeriesType(int type) {
    const char* name = type == 1   ? "itmSpectrSeriesTypeLine"
                       : type == 2 ? "itmSpectrSeriesTypeMix"
                                   : "itmSpectrSeriesTypeHist";
    Action(name)->setChecked(true);
}

int MainWindow::SpectrSeriesType() const {
    if (actions_.spectrumLinear->isChecked()) return 1;
    if (actions_.spectrumMixed->isChecked()) return 2;
    return 0;
}

} // namespace quorvel
