#pragma once
// The main window with its menus, tool bar, four tabs and status line.

#include "app/app_settings.h"
#include "ui/charts/charts_panel_actions.h"
#include "ui/common/help_host.h"
#include "ui/registration/reg_chart_actions.h"
#include "ui/window/recent_projects.h"
#include "ui/window/status_line.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QString>

#include <array>
#include <functional>
#include <optional>
#include <string>

class QAction;
class QMenu;
class QTabWidget;
class QTableWidget;

namespace quorvel {

class ResultGrid;
class ProjectDialogs;
class SettingsFile;
class StatusHistoryWindow;
class HelpWindow;
class UndoHistory;
struct ProjectStore;

// The on/off options of the "Parameters" menu.
struct WindowOptions {
    bool reportAddProjComment = true;
    bool reportAddComments = false;
    bool reportAutoWidth = false;
    bool clockSynchro = true;
    bool rim = true;
};

enum class WindowOption {
    ReportAddProjComment,
    ReportAddComments,
    ReportAutoWidth,
    ClockSynchro,
    Rim
};

// What the window asks of the rest of the program. Unset members do nothing.
struct MainWindowHooks {
    // Record an undo step: texts after undo, after redo, undo hint, redo hint.
    std::function<void(const std::array<std::string, 4>&)> undoSave;
    // A language was applied: keep it in the settings.
    std::function<void(Lang language)> languageApplied;
    // Empty the three result tables and forget their current rows.
    std::function<void()> clearAllTables;
    // Show the counts of the project just opened (the reading summary).
    std::function<void()> showReadSummary;
    // The window is closing for good (the modified question was answered):
    // save what has to be saved.
    std::function<void()> closing;
    // Print Report on the Decr tab: create the decrement protocol window,
    // show it modally and destroy it.
    std::function<void()> openDecrProtocol;
};

// The window's commands, each reached through its member. The object name
// after each member is the one settings, tests and the menus' entries know
// the action by.
struct MainWindowActions {
    QAction* newProject = nullptr;          // ANewFile: New project
    QAction* openProject = nullptr;         // AOpen: Open project...
    QAction* clearRecentProjects = nullptr; // AHistoryClear: clear the last opened list
    QAction* saveProject = nullptr;         // ASave: Save project
    QAction* saveProjectAs = nullptr;       // ASaveAs: Save project as...
    QAction* closeProject = nullptr;        // AClose: Close project
    QAction* deleteProject = nullptr;       // ADeleteProject: Delete project
    QAction* printReport = nullptr;         // AReport: Print Report...
    QAction* exportValues = nullptr;        // AExportValues: the values table
    QAction* exportSignals = nullptr;       // AExportSignals: the selected rows' signals
    QAction* exit = nullptr;                // AExit: Exit
    QAction* undo = nullptr;                // AUndo: Undo
    QAction* redo = nullptr;                // ARedo: Redo
    QAction* readMeter = nullptr;           // AGaugeRead: Read (the meter's archives)
    QAction* objectNames = nullptr;         // AObjectName: object names editor
    QAction* screenshot = nullptr;          // AScreenshot: Screenshot
    QAction* syncClock = nullptr;           // ASyncDateTime: Time Synchronization with PC
    QAction* russian = nullptr;             // ALangRus: Russian interface
    QAction* english = nullptr;             // ALangEng: English interface
    QAction* noSkin = nullptr;              // itmNoSkin: no skin
    QAction* windowBorder = nullptr;        // itmExtraBorder: the border around the window
    QAction* spectrumHistogram = nullptr; // itmSpectrSeriesTypeHist: spectrum chart type: histogram
    QAction* spectrumLinear = nullptr;    // itmSpectrSeriesTypeLine: linear
    QAction* spectrumMixed = nullptr;     // itmSpectrSeriesTypeMix: mixed
    QAction* reportProjectComment =
        nullptr; // itmConfReportAddProjComment: report: add the project comment
    QAction* reportComments = nullptr;  // itmConfReportAddComments: report: add the result comments
    QAction* reportAutoWidth = nullptr; // itmConfReportAutoWidth: report: automatic column width
    QAction* autoClockSync = nullptr;   // AClockSynchroAuto: automatic clock setting
    QAction* help = nullptr;            // AHelpChm: Help
    QAction* about = nullptr;           // AAbout: About...
    std::array<QAction*, 8> recentProjects{}; // itmProject1..itmProject8
    std::array<QAction*, 10> skins{};         // itmSkin1..itmSkin10
    // The charts' and readout tables' commands of each tab (ACopyChartMeasSignal,
    // ACopyAllSpectrDecr, APrintChartReg, itmSignalSyntMeas, ...).
    ChartsPanelActions measCharts;
    ChartsPanelActions decrCharts;
    RegChartActions regChart;
    QAction* sortTableAscending = nullptr;  // ASortUp
    QAction* sortTableDescending = nullptr; // ASortDn
    QAction* sortBlockAscending = nullptr;  // ASortBlockUp
    QAction* sortBlockDescending = nullptr; // ASortBlockDn
};

class MainWindow : public QMainWindow, public HelpHost {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    void SetHooks(MainWindowHooks hooks) { hooks_ = std::move(hooks); }

    // Any named control, action or menu of the window (actions also answer
    // to the name of their menu entry, e.g. "itmSaveAs"); null if unknown.
    QObject* Named(const QString& name) const { return named_.value(name); }
    QAction* Action(const QString& name) const;
    // The window's commands by member (actions_.undo, ...).
    const MainWindowActions& Actions() const { return actions_; }
    QMenu* Menu(const QString& name) const;
    QTabWidget* PageControl() const { return pageControl_; }
    StatusLine* StatusBarLine() const { return statusLine_; }
    StatusHistoryWindow* StatusHistory() const { return statusHistory_; }

    // Language. byUser: chosen from the menu (records an undo step and
    // reports the change); false from start-up, undo and redo.
    void setRussian(bool byUser);
    void setEnglish(bool byUser);
    // Writes every language-dependent caption and hint of the window.
    void MenuFill();

    // Options. byUser: chosen from the menu (records an undo step and
    // reports the change); false from start-up, undo and redo.
    void toggleReportProjectComment(bool byUser);
    void toggleReportComments(bool byUser);
    void toggleReportAutoWidth(bool byUser);
    void toggleClockSynchro(bool byUser);
    void toggleExtraBorder(bool byUser);
    const WindowOptions& Options() const { return options_; }
    // Start-up: the stored states, shown without writing or reporting.
    void SetOptions(const WindowOptions& options);

    // Skins: 1..10 in menu order, 0 "Windows".
    void selectSkin(int number);
    void selectNoSkin();
    // From undo and redo: no undo step.
    void SetSkinNumber(int number);
    int GetSkinNumber() const { return skinNumber_; }
    // Start-up: activates and checks the skin without reporting it.
    void ActivateSkin(int number);

    // Spectrum chart style: 0 histogram, 1 line, 2 mixed.
    void SetSpectrSeriesType(int type);
    int SpectrSeriesType() const;

    // The project, the settings file (recent list, last folder) and the
    // dialogs the project commands work with. Until they are given, the
    // commands stay disabled. None is owned.
    void SetProjectContext(ProjectStore* store, SettingsFile* settings, ProjectDialogs* dialogs);
    void SetUndoHistory(UndoHistory* history) { history_ = history; }

    // Project commands.
    void onNewProject();
    void onOpenProject();
    // Files dropped on the window: one project file opens as File → Open
    // would open it; anything else is refused with a message.
    void OpenDroppedFiles(const QStringList& paths);
    // The "Open project..." command without its dialog: the program's
    // arguments joined with blanks are the project path.
    void CommandString(const QStringList& arguments);
    void openRecentProject(int item); // 1..8
    void onSaveProject();
    void onSaveProjectAs();
    void onCloseProject();
    void onDeleteProject();
    void clearRecentProjects();
    void onUndo();
    void onRedo();
    // Print Report: the results report of the current tab in the preview, or
    // the decrement protocol window on the Decr tab.
    void onPrintReport();
    // Enable the Undo / Redo commands and refresh their hints.
    void UndoCommandsChanged(bool undoEnabled, bool redoEnabled);

    // The recent list from the settings file (start-up).
    void FillLastOpened();
    void NewLastOpened(const std::string& path);
    void DelLastOpened(const std::string& path);
    const RecentProjectList& RecentList() const { return recent_; }

    // The open project as the title shows it (path empty: none open); only
    // used while no project store is set.
    void SetProjectState(const std::string& projectPath, bool modified);
    // Rebuilds the window title; returns the project's name.
    std::string NewApplicationTitle();

    // Status line. Window thread only; other threads go through
    // WindowStatusSink.
    void PrintStatusBarGeneral(const QString& text);
    void PrintErrorToStatusBar(const QString& text);
    void SetStatusBarLink(const QString& text);
    // 0..100 shows the progress bar, a negative value hides it.
    void SetProgress(int percent);
    void ShowAbortButton(bool visible);
    void LampGreen();
    void LampYellow();
    void LampRed();
    // Shows "(simulated meter)" in the status line.
    void SetSimulatedMeter(bool simulated);

    void toggleStatusHistory();
    void onAbortReading();

    // Help file of the current language beside the program.
    QString HelpFilePath() const;
    // The user manual of the current language shipped with the program
    // (opened when there is no help file); empty when it is not there.
    QString ManualPath() const;
    void SetProgramFolder(const QString& folder);
    QString ProgramFolder() const { return programFolder_; }
    // F1 and Help → Help: the help file beside the program through the
    // desktop; without one, the manual in the program's help window.
    void showHelp() override;
    HelpWindow* HelpWindowShown() const;
    void showAbout();

    // Panel sizes kept by the ten splitters (Splitter order; nullopt: the
    // default of its rule). Applied at once when the window is shown, else
    // at its first show.
    using SplitterSizes = std::array<std::optional<int>, kSplitterCount>;
    void SetSplitterPositions(const SplitterSizes& stored);
    SplitterSizes SplitterPositions() const;
    // A double-click on a splitter: back to its default.
    void resetSplitter(Splitter splitter);

    // Column proportions of the three result tables and their layout.
    void SetColumnProportions(const std::array<ColumnProportions, 3>& proportions);
    const std::array<ColumnProportions, 3>& ColumnProportionsOfTables() const { return columns_; }
    void SetColWidthMeas();
    void SetColWidthDecr();
    void SetColWidthReg();
    // After the user dragged column borders: the widths become the proportions.
    void TableColumnsDragged(ResultKind table);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QAction* NewAction(const char* name, const char* menuEntryName = nullptr);
    QMenu* NewMenu(QWidget* parent, const char* name);
    void Register(const QString& name, QObject* object);
    void CreateActions();
    void CreateMenus();
    void CreateToolBar();
    void CreateTabs();
    QWidget* CreateResultTab(const char* kind, QTableWidget** table);
    void RegisterResultTable(ResultGrid* grid);
    void CreateStatusLine();
    void ApplyLanguage(Lang language, bool byUser);
    void ApplyCaptionTable();
    void FormResize();
    void ToggleOption(WindowOption option, bool byUser);
    void ApplySplitterPositions(int page);
    // The stored splitter sizes of the tab shown, once the window has the
    // size it starts with (a maximised window grows after it is shown).
    void PlaceSplittersOnce();
    void LayoutTable(ResultKind table);
    QTableWidget* TableOf(ResultKind table) const;
    void WatchTableLayout();
    void ShowOptions();
    void OpenProjectPath(const std::string& path);
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void ShowRecentItems();
    void WriteRecentList();
    void ClearAllTables();
    void ReportStatus(const std::string& text);
    bool ProjectReady() const { return store_ && settings_ && dialogs_; }

    MainWindowHooks hooks_;
    QHash<QString, QObject*> named_;
    QTabWidget* pageControl_ = nullptr;
    StatusLine* statusLine_ = nullptr;
    MainWindowActions actions_;
    StatusHistoryWindow* statusHistory_ = nullptr;
    QTableWidget* sgMeas_ = nullptr;
    QTableWidget* sgDecr_ = nullptr;
    QTableWidget* sgReg_ = nullptr;
    QString programFolder_;
    QString helpFileName_ = QStringLiteral("Quorvel_Eng.chm");
    QPointer<HelpWindow> helpWindow_;
    std::string projectPath_;
    bool modified_ = false;
    bool simulated_ = false;
    bool splittersPlaced_ = false;
    bool awaitingFinalSize_ = false; // shown maximised, not yet grown
    QSize sizeAtShow_;
    // The stored splitters were applied before the window reached the size
    // it was shown maximised for; they are applied again when it gets there.
    bool placedBeforeFinalSize_ = false;
    SplitterSizes pendingSplitters_{};
    std::array<bool, 4> pagesPlaced_{}; // per tab page: stored splitters applied
    std::array<ColumnProportions, 3> columns_{DefaultColumnProportions(ResultKind::Meas),
                                              DefaultColumnProportions(ResultKind::Decr),
                                              DefaultColumnProportions(ResultKind::Reg)};
    bool layingOutColumns_ = false;
    std::array<bool, 3> columnsDragged_{};
    ProjectStore* store_ = nullptr;
    SettingsFile* settings_ = nullptr;
    ProjectDialogs* dialogs_ = nullptr;
    UndoHistory* history_ = nullptr;
    RecentProjectList recent_;
    WindowOptions options_;
    int skinNumber_ = 0;
};

} // namespace quorvel
