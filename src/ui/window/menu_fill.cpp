// Captions of the main window in the current language, and switching it.

#include "core/messages.h"
#include "core/program_texts.h"
#include "core/user_prompt.h"
#include "ui/registration/modes_window.h"
#include "ui/tables/result_grid.h"
#include "ui/window/export_signals_command.h"
#include "ui/window/export_values_command.h"
#include "ui/window/flag_icons.h"
#include "ui/window/main_window.h"
#include "ui/window/qt_translations.h"
#include "ui/window/status_history_window.h"

#include <QAbstractButton>
#include <QAction>
#include <QMenu>
#include <QTabWidget>
#include <QTableWidget>

#include <string>
#include <utility>

namespace quorvel {
namespace {

// Decides which texts a rule writes. Caption sets the visible text, Hint sets the tooltip (and the
// status tip for actions), and CaptionAndHint writes the same message to both. ApplyCaptionTable
// checks for Hint and for Caption separately, so CaptionAndHint passes both checks.
enum class Target { Caption, Hint, CaptionAndHint };

// The name is looked up in the window's name registry through Named, and the message id is turned
// into text by T. Several rules share one message: for example, every copy-table action gets
// msg::CopyTable.
struct CaptionRule {
    const char* name;
    Target target;
    int message;
};

// Which message-table entry captions which control.
constexpr CaptionRule kCaptionRules[] = {
    {"itmFile", Target::Caption, msg::FileMenu},
    {"ANewFile", Target::CaptionAndHint, msg::NewProject},
    {"AOpen", Target::CaptionAndHint, msg::OpenProject},
    {"itmLastOpened", Target::Caption, msg::LastOpenedProject},
    {"AHistoryClear", Target::Caption, msg::ClearRecentList},
    {"AClose", Target::CaptionAndHint, msg::CloseProject},
    {"ADeleteProject", Target::Caption, msg::DeleteProject},
    {"ASave", Target::CaptionAndHint, msg::SaveProject},
    {"itmSaveAs", Target::Caption, msg::SaveProjectAs},
    {"AReport", Target::CaptionAndHint, msg::PrintReport},
    {"AExit", Target::CaptionAndHint, msg::Exit},
    {"AUndo", Target::Hint, msg::UndoLastAction},
    {"ARedo", Target::Hint, msg::Redo},
    {"sbStatus", Target::Hint, msg::HistoryButtonHint},
    {"sbAbort", Target::Hint, msg::AbortReadingHint},
    {"sbCopyAbort", Target::Hint, msg::StopCopyingHint},
    {"itmDevice", Target::Caption, msg::InstrumentMenu},
    {"AGaugeRead", Target::CaptionAndHint, msg::Read},
    {"AObjectName", Target::Caption, msg::ChangeObjectNames},
    {"AScreenshot", Target::CaptionAndHint, msg::Screenshot},
    {"ASyncDateTime", Target::CaptionAndHint, msg::SyncTimeWithPc},
    {"itmParam", Target::Caption, msg::ParametersMenu},
    {"itmLanguage", Target::Caption, msg::LanguageMenu},
    {"itmLangRus", Target::Caption, msg::Russian},
    {"itmLangEng", Target::Caption, msg::English},
    {"itmReportParam", Target::Caption, msg::Report},
    {"itmConfReportAddProjComment", Target::Caption, msg::AddProjectComment},
    {"itmConfReportAddComments", Target::Caption, msg::AddResultComments},
    {"itmConfReportAutoWidth", Target::Caption, msg::AutoColumnWidth},
    {"itmSpectrSeriesType", Target::Caption, msg::SpectrumChartType},
    {"itmSpectrSeriesTypeHist", Target::Caption, msg::Histogram},
    {"itmSpectrSeriesTypeLine", Target::Caption, msg::Linear},
    {"itmSpectrSeriesTypeMix", Target::Caption, msg::Mixed},
    {"itmAutoTimeSynchro", Target::Caption, msg::AutoClockSetting},
    {"itmHelp", Target::Caption, msg::HelpMenu},
    {"AHelpChm", Target::CaptionAndHint, msg::Help},
    {"AAbout", Target::Caption, msg::About},
    {"ACopyAllMeas", Target::Caption, msg::CopyTable},
    {"ACopyAllDecr", Target::Caption, msg::CopyTable},
    {"ACopyAllReg", Target::Caption, msg::CopyTable},
    {"ACopyAllSpectrMeas", Target::Caption, msg::CopyTable},
    {"ACopyAllSpectrDecr", Target::Caption, msg::CopyTable},
    {"ACopyAllInfoMeas", Target::Caption, msg::CopyTable},
    {"ACopyAllInfoDecr", Target::Caption, msg::CopyTable},
    {"ACopySelectMeas", Target::Caption, msg::CopySelected},
    {"ACopySelectDecr", Target::Caption, msg::CopySelected},
    {"ACopySelectReg", Target::Caption, msg::CopySelected},
    {"ACopySelectSpectrMeas", Target::Caption, msg::CopySelected},
    {"ACopySelectSpectrDecr", Target::Caption, msg::CopySelected},
    {"ASortUp", Target::Caption, msg::SortTableAscending},
    {"ASortDn", Target::Caption, msg::SortTableDescending},
    {"ASortBlockUp", Target::Caption, msg::SortBlockAscending},
    {"ASortBlockDn", Target::Caption, msg::SortBlockDescending},
    {"ADeleteSelectMeas", Target::Caption, msg::DeleteSelectedRows},
    {"ADeleteSelectDecr", Target::Caption, msg::DeleteSelectedRows},
    {"ADeleteSelectReg", Target::Caption, msg::DeleteSelectedRows},
    {"ACopyChartMeasSignal", Target::Caption, msg::CopyChartImage},
    {"ACopyChartMeasSpectr", Target::Caption, msg::CopyChartImage},
    {"ACopyChartDecrSignal", Target::Caption, msg::CopyChartImage},
    {"ACopyChartDecrSpectr", Target::Caption, msg::CopyChartImage},
    {"ACopyChartRegSignal", Target::Caption, msg::CopyChartImage},
    {"ACopyChartDataMeasSignal", Target::Caption, msg::CopyChartData},
    {"ACopyChartDataMeasSpectr", Target::Caption, msg::CopyChartData},
    {"ACopyChartDataDecrSignal", Target::Caption, msg::CopyChartData},
    {"ACopyChartDataDecrSpectr", Target::Caption, msg::CopyChartData},
    {"ACopyChartDataRegSignal", Target::Caption, msg::CopyVisibleChartData},
    {"APrintChartMeas", Target::Caption, msg::PrintChart},
    {"APrintChartSpectrMeas", Target::Caption, msg::PrintChart},
    {"APrintChartDecr", Target::Caption, msg::PrintChart},
    {"APrintChartSpectrDecr", Target::Caption, msg::PrintChart},
    {"APrintChartReg", Target::Caption, msg::PrintChart},
    {"APointsMeas", Target::Caption, msg::ShowPoints},
    {"APointsDecr", Target::Caption, msg::ShowPoints},
    {"itmSkinSelect", Target::Caption, msg::SkinSelection},
    {"itmExtraBorder", Target::Caption, msg::WindowBorder},
    {"itmSignalSyntMeas", Target::Caption, msg::SynthesisTitle},
    {"itmSignalSyntDecr", Target::Caption, msg::SynthesisTitle},
    {"TabSheetComment", Target::Caption, msg::CommentTab},
    {"TabSheetMeas", Target::Caption, msg::MeasTab},
    {"TabSheetDecr", Target::Caption, msg::DecrTab},
    {"TabSheetReg", Target::Caption, msg::RegTab},
    {"cbMeasRange", Target::Caption, msg::RangeHz},
    {"cbDecrRange", Target::Caption, msg::RangeHz},
    {"sbMeasChanAll", Target::Caption, msg::All},
    {"sbDecrChanAll", Target::Caption, msg::All},
    {"sbRegChanAll", Target::Caption, msg::All},
    {"btnSpectrCalc", Target::Caption, msg::CalculateSpectrum},
    {"PanelMeasSpectrTitle", Target::Caption, msg::SignalSpectrum},
    {"PanelDecrSpectrTitle", Target::Caption, msg::SignalSpectrum},
    {"frmStatus", Target::Caption, msg::StatusHistoryTitle},
};

// Fetches the message text for id m through Msg and converts it with fromStdString, which reads
// the std::string as UTF-8.
QString T(int m) {
    return QString::fromStdString(Msg(m));
}

// The order of the casts matters because menus and buttons are widgets too. Without their own
// branches, a QMenu would get a dynamic "text" property instead of its title, and a button would
// never get setText. A null or non-widget, non-action object falls through every branch and is
// left unchanged.
void SetCaption(QObject* o, const QString& text, QTabWidget* tabs) {
    if (auto* a = qobject_cast<QAction*>(o)) {
        a->setText(text);
    } else if (auto* m = qobject_cast<QMenu*>(o)) {
        m->setTitle(text);
    } else if (auto* b = qobject_cast<QAbstractButton*>(o)) {
        b->setText(text);
    } else if (auto* w = qobject_cast<QWidget*>(o)) {
        // When tabs is null, or w is not one of its pages, the index is -1. In that case a
        // top-level window such as the status history window gets its title set instead.
        const int tab = tabs ? tabs->indexOf(w) : -1;
        if (tab >= 0)
            tabs->setTabText(tab, text);
        else if (w->isWindow())
            w->setWindowTitle(text);
        else
            w->setProperty("text", text); // labels and panels with a caption
    }
}

// An action gets both a tooltip and a status tip, so the hint also shows in the status bar while
// the entry is hovered. Any other widget, including a menu, gets only a tooltip.
void SetHint(QObject* o, const QString& text) {
    if (auto* a = qobject_cast<QAction*>(o)) {
        a->setToolTip(text);
        a->setStatusTip(text);
    } else if (auto* w = qobject_cast<QWidget*>(o)) {
        w->setToolTip(text);
    }
}

} // namespace

// Any exception is caught and reported with the class and method names. Captions written before
// the failure stay, and the later steps are skipped.
void MainWindow::MenuFill() {
    try {
        NewApplicationTitle();
        ApplyCaptionTable();
        // The Undo and Redo hints name the steps they would take, not the
        // generic texts of the caption table.
        if (history_) UndoCommandsChanged(actions_.undo->isEnabled(), actions_.redo->isEnabled());
        // Column heads and the tables' own context-menu entries.
        for (QTableWidget* t : {sgMeas_, sgDecr_, sgReg_})
            if (auto* grid = qobject_cast<ResultGrid*>(t)) grid->Retranslate();
        // Writing the simulated-meter note again lets the language-dependent status-line text
        // follow the new language. When no meter is simulated, nothing is written.
        if (simulated_) SetSimulatedMeter(true);
        FormResize();
    } catch (...) {
        ReportException("MainWindow", "MenuFill");
    }
}

// Runs in table order, then writes the two export commands' own texts, then the Modes button. It
// can be rerun at any time: each pass overwrites the same properties.
void MainWindow::ApplyCaptionTable() {
    for (const CaptionRule& r : kCaptionRules) {
        QObject* o = Named(QString::fromLatin1(r.name));
        if (!o) continue; // controls of views that are not built yet
        // The text is fetched again for each rule, so rules that share a message each call T
        // separately.
        const QString text = T(r.message);
        // For a CaptionAndHint rule such as ANewFile, both this test and the next one hold, and
        // one text fills both places.
        if (r.target != Target::Hint) SetCaption(o, text, pageControl_);
        if (r.target != Target::Caption) SetHint(o, text);
    }
    // Commands whose texts live with them rather than in the message table.
    const std::pair<QAction*, std::string> ownTexts[] = {
        {actions_.exportValues, ExportValuesCaption()},
        {actions_.exportSignals, ExportSignalsCaption()}};
    // Each export command uses the same text for its caption and its hint. A null action pointer
    // is skipped by SetCaption's and SetHint's casts.
    for (const auto& [action, caption] : ownTexts) {
        const QString text = QString::fromStdString(caption);
        SetCaption(action, text, pageControl_);
        SetHint(action, text);
    }
    // The Reg tab's "Modes" button is placed by the program shell.
    if (auto* o = findChild<QAbstractButton*>(QStringLiteral("btnModes"))) {
        SetCaption(o, ModesCommandText(), pageControl_);
        SetHint(o, ModesCommandHint());
    }
}

// Keeps exceptions from leaving the menu handler. They are reported, and the language may be only
// partly applied.
void MainWindow::setRussian(bool byUser) {
    try {
        ApplyLanguage(Lang::Russian, byUser);
    } catch (...) {
        ReportException("MainWindow", "setRussian");
    }
}

// Same as setRussian, for English.
void MainWindow::setEnglish(bool byUser) {
    try {
        ApplyLanguage(Lang::English, byUser);
    } catch (...) {
        ReportException("MainWindow", "setEnglish");
    }
}

// The order of steps matters. The undo step is saved before the language switches, so its texts
// come out in the old language. The status message asks ProgramTextIn for the chosen language
// explicitly, because the switch has not happened yet. When byUser is false (start-up, undo,
// redo), no undo step is recorded, so replaying a step does not add another, and no message is
// shown.
void MainWindow::ApplyLanguage(Lang language, bool byUser) {
    if (byUser) {
        // The undo texts are in the language the user is leaving.
        if (hooks_.undoSave)
            hooks_.undoSave({MainWindowText(wtext::LanguageChangeUndone),
                             MainWindowText(wtext::LanguageChangeRedone),
                             MainWindowText(wtext::UndoLanguageChange),
                             MainWindowText(wtext::RedoLanguageChange)});
        // Said in the language chosen.
        PrintStatusBarGeneral(
            QString::fromStdString(ProgramTextIn(ptext::LanguageSelectedRestart, language)));
    }
    // Switches the language before MenuFill runs below, which is what makes the captions written
    // there come out in the new language.
    SetLanguageFlag(language);
    // Message-box buttons, file dialogs and the other toolkit texts follow.
    ApplyQtTranslations(language);
    // Without an itmLanguage menu, the flag icon is skipped and the rest still runs.
    if (QMenu* m = Menu("itmLanguage")) m->setIcon(LanguageFlagIcon(language));
    // Lets the rest of the program keep the language in its settings. When the hook is unset,
    // nothing happens.
    if (hooks_.languageApplied) hooks_.languageApplied(language);
    // Rewrites the title, captions, hints, table heads and the Undo and Redo hints in the language
    // just set.
    MenuFill();
    // Only Lang::Russian selects the Russian help file; English, and any other value, gets
    // Quorvel_Eng.chm. HelpFilePath builds on this name, and it is set last, after MenuFill.
    helpFileName_ = language == Lang::Russian ? QStringLiteral("Quorvel_Rus.chm")
                                              : QStringLiteral("Quorvel_Eng.chm");
}

} // namespace quorvel
