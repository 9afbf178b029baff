// Captions of the main window in the current language, and switching it.

#include "core/messages.h"
#include "core/user_prompt.h"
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

namespace quorvel {
namespace {

enum class Target { Caption, Hint, CaptionAndHint };

struct CaptionRule {
    const char* name;
    Target target;
    int message;
};

// Which message-table entry captions which control.
constexpr CaptionRule kCaptionRules[] = {
    {"itmFile", Target::Caption, 1},
    {"ANewFile", Target::CaptionAndHint, 2},
    {"AOpen", Target::CaptionAndHint, 3},
    {"itmLastOpened", Target::Caption, 4},
    {"AHistoryClear", Target::Caption, 5},
    {"AClose", Target::CaptionAndHint, 8},
    {"ADeleteProject", Target::Caption, 9},
    {"ASave", Target::CaptionAndHint, 6},
    {"itmSaveAs", Target::Caption, 7},
    {"AReport", Target::CaptionAndHint, 10},
    {"AExit", Target::CaptionAndHint, 11},
    {"AUndo", Target::Hint, 12},
    {"ARedo", Target::Hint, 13},
    {"sbStatus", Target::Hint, 91},
    {"sbAbort", Target::Hint, 92},
    {"sbCopyAbort", Target::Hint, 93},
    {"itmDevice", Target::Caption, 14},
    {"AGaugeRead", Target::CaptionAndHint, 15},
    {"AObjectName", Target::Caption, 16},
    {"AScreenshot", Target::CaptionAndHint, 17},
    {"ASyncDateTime", Target::CaptionAndHint, 18},
    {"itmParam", Target::Caption, 19},
    {"itmLanguage", Target::Caption, 20},
    {"itmLangRus", Target::Caption, 21},
    {"itmLangEng", Target::Caption, 22},
    {"itmReportParam", Target::Caption, 100},
    {"itmConfReportAddProjComment", Target::Caption, 101},
    {"itmConfReportAddComments", Target::Caption, 102},
    {"itmConfReportAutoWidth", Target::Caption, 103},
    {"itmSpectrSeriesType", Target::Caption, 23},
    {"itmSpectrSeriesTypeHist", Target::Caption, 24},
    {"itmSpectrSeriesTypeLine", Target::Caption, 25},
    {"itmSpectrSeriesTypeMix", Target::Caption, 26},
    {"itmAutoTimeSynchro", Target::Caption, 27},
    {"itmHelp", Target::Caption, 28},
    {"AHelpChm", Target::CaptionAndHint, 29},
    {"AAbout", Target::Caption, 30},
    {"ACopyAllMeas", Target::Caption, 43},
    {"ACopyAllDecr", Target::Caption, 43},
    {"ACopyAllReg", Target::Caption, 43},
    {"ACopyAllSpectrMeas", Target::Caption, 43},
    {"ACopyAllSpectrDecr", Target::Caption, 43},
    {"ACopyAllInfoMeas", Target::Caption, 43},
    {"ACopyAllInfoDecr", Target::Caption, 43},
    {"ACopySelectMeas", Target::Caption, 44},
    {"ACopySelectDecr", Target::Caption, 44},
    {"ACopySelectReg", Target::Caption, 44},
    {"ACopySelectSpectrMeas", Target::Caption, 44},
    {"ACopySelectSpectrDecr", Target::Caption, 44},
    {"ASortUp", Target::Caption, 45},
    {"ASortDn", Target::Caption, 46},
    {"ASortBlockUp", Target::Caption, 47},
    {"ASortBlockDn", Target::Caption, 48},
    {"ADeleteSelectMeas", Target::Caption, 49},
    {"ADeleteSelectDecr", Target::Caption, 49},
    {"ADeleteSelectReg", Target::Caption, 49},
    {"ACopyChartMeasSignal", Target::Caption, 50},
    {"ACopyChartMeasSpectr", Target::Caption, 50},
    {"ACopyChartDecrSignal", Target::Caption, 50},
    {"ACopyChartDecrSpectr", Target::Caption, 50},
    {"ACopyChartRegSignal", Target::Caption, 50},
    {"ACopyChartDataMeasSignal", Target::Caption, 51},
    {"ACopyChartDataMeasSpectr", Target::Caption, 51},
    {"ACopyChartDataDecrSignal", Target::Caption, 51},
    {"ACopyChartDataDecrSpectr", Target::Caption, 51},
    {"ACopyChartDataRegSignal", Target::Caption, 52},
    {"APrintChartMeas", Target::Caption, 53},
    {"APrintChartSpectrMeas", Target::Caption, 53},
    {"APrintChartDecr", Target::Caption, 53},
    {"APrintChartSpectrDecr", Target::Caption, 53},
    {"APrintChartReg", Target::Caption, 53},
    {"APointsMeas", Target::Caption, 54},
    {"APointsDecr", Target::Caption, 54},
    {"itmSkinSelect", Target::Caption, 88},
    {"itmExtraBorder", Target::Caption, 89},
    {"itmSignalSyntMeas", Target::Caption, 169},
    {"itmSignalSyntDecr", Target::Caption, 169},
    {"TabSheetComment", Target::Caption, 31},
    {"TabSheetMeas", Target::Caption, 32},
    {"TabSheetDecr", Target::Caption, 33},
    {"TabSheetReg", Target::Caption, 34},
    {"cbMeasRange", Target::Caption, 40},
    {"cbDecrRange", Target::Caption, 40},
    {"sbMeasChanAll", Target::Caption, 167},
    {"sbDecrChanAll", Target::Caption, 167},
    {"sbRegChanAll", Target::Caption, 167},
    {"btnSpectrCalc", Target::Caption, 163},
    {"PanelMeasSpectrTitle", Target::Caption, 58},
    {"PanelDecrSpectrTitle", Target::Caption, 58},
    {"frmStatus", Target::Caption, 86},
};

QString T(int m) {
    return QString::fromStdString(Msg(m));
}

void SetCaption(QObject* o, const QString& text, QTabWidget* tabs) {
    if (auto* a = qobject_cast<QAction*>(o)) {
        a->setText(text);
    } else if (auto* m = qobject_cast<QMenu*>(o)) {
        m->setTitle(text);
    } else if (auto* b = qobject_cast<QAbstractButton*>(o)) {
        b->setText(text);
    } else if (auto* w = qobject_cast<QWidget*>(o)) {
        const int tab = tabs ? tabs->indexOf(w) : -1;
        if (tab >= 0)
            tabs->setTabText(tab, text);
        else if (w->isWindow())
            w->setWindowTitle(text);
        else
            w->setProperty("text", text); // labels and panels with a caption
    }
}

void SetHint(QObject* o, const QString& text) {
    if (auto* a = qobject_cast<QAction*>(o)) {
        a->setToolTip(text);
        a->setStatusTip(text);
    } else if (auto* w = qobject_cast<QWidget*>(o)) {
        w->setToolTip(text);
    }
}

} // namespace

void MainWindow::MenuFill() {
    try {
        NewApplicationTitle();
        ApplyCaptionTable();
        // The Undo and Redo hints name the steps they would take, not the
        // generic texts of the caption table.
        if (history_)
            UndoCommandsChanged(Action("AUndo")->isEnabled(), Action("ARedo")->isEnabled());
        // Column heads and the tables' own context-menu entries.
        for (QTableWidget* t : {sgMeas_, sgDecr_, sgReg_})
            if (auto* grid = qobject_cast<ResultGrid*>(t)) grid->Retranslate();
        if (simulated_) SetSimulatedMeter(true);
        FormResize();
    } catch (...) {
        ReportException("MainWindow", "MenuFill");
    }
}

void MainWindow::ApplyCaptionTable() {
    for (const CaptionRule& r : kCaptionRules) {
        QObject* o = Named(QString::fromLatin1(r.name));
        if (!o) continue; // controls of views that are not built yet
        const QString text = T(r.message);
        if (r.target != Target::Hint) SetCaption(o, text, pageControl_);
        if (r.target != Target::Caption) SetHint(o, text);
    }
    // Commands whose texts live with them rather than in the message table.
    if (QObject* o = Named(QStringLiteral("AExportValues"))) {
        const QString text = QString::fromStdString(ExportValuesCaption());
        SetCaption(o, text, pageControl_);
        SetHint(o, text);
    }
    if (QObject* o = Named(QStringLiteral("AExportSignals"))) {
        const QString text = QString::fromStdString(ExportSignalsCaption());
        SetCaption(o, text, pageControl_);
        SetHint(o, text);
    }
}

void MainWindow::setRussian(bool byUser) {
    try {
        ApplyLanguage(kLangRussian, byUser);
    } catch (...) {
        ReportException("MainWindow", "setRussian");
    }
}

void MainWindow::setEnglish(bool byUser) {
    try {
        ApplyLanguage(kLangEnglish, byUser);
    } catch (...) {
        ReportException("MainWindow", "setEnglish");
    }
}

void MainWindow::ApplyLanguage(int language, bool byUser) {
    if (byUser) {
        // The undo texts are in the language the user is leaving.
        if (hooks_.undoSave)
            hooks_.undoSave(
                {MainWindowText(1), MainWindowText(2), MainWindowText(3), MainWindowText(4)});
        PrintStatusBarGeneral(
            language == kLangRussian
                ? QString::fromUtf8("Выбран русский язык. Перезапустите программу")
                : QStringLiteral("English is selected. Restart the program"));
    }
    SetLanguageFlag(language);
    // Message-box buttons, file dialogs and the other toolkit texts follow.
    ApplyQtTranslations(language);
    if (QMenu* m = Menu("itmLanguage")) m->setIcon(LanguageFlagIcon(language));
    if (hooks_.languageApplied) hooks_.languageApplied(language);
    MenuFill();
    helpFileName_ = language == kLangRussian ? QStringLiteral("Quorvel_Rus.chm")
                                             : QStringLiteral("Quorvel_Eng.chm");
}

} // namespace quorvel
