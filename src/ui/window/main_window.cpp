/*
 * Builds the main window: named actions, menus, a toolbar, four tabs of nested splitters around
 * result tables and memos, and a status line with a history window docked to it. Every action,
 * menu and most widgets are registered by name in named_, and Action and Menu look them up there.
 * NewAction also stores each action named in kActionMembers into its actions_ field, so the Create
 * steps must run in the constructor's order. Stored splitter sizes and column widths are applied
 * once, after the window has reached its final size, through showEvent, resizeEvent and
 * PlaceSplittersOnce. The window also writes status text, opens help and about, and asks about
 * unsaved changes before closing.
 */
#include "ui/window/main_window.h"

#include "ui/tables/result_grid.h"

#include "app/app_settings.h"
#include "core/events.h"
#include "core/messages.h"
#include "core/program_texts.h"
#include "core/user_prompt.h"
#include "store/project.h"
#include "ui/window/flag_icons.h"
#include "ui/window/help_window.h"
#include "ui/window/status_history_window.h"
#include "ui/window/window_title.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QHeaderView>
#include <QMenuBar>
#include <QMessageBox>
#include <QMoveEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScreen>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>
#include <QTime>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <cstring>

namespace quorvel {
namespace {

// An area that the charts and readouts will fill.
QWidget* NamedPanel(const char* name) {
    // An empty, named, framed area.
    auto* w = new QFrame;
    w->setObjectName(name);
    w->setFrameShape(QFrame::StyledPanel);
    return w;
}

QSplitter* NamedSplitter(const char* name, Qt::Orientation o) {
    auto* s = new QSplitter(o);
    s->setObjectName(name);
    // A stored size of 0 must be able to close a panel completely.
    s->setChildrenCollapsible(true);
    return s;
}

// A panel that holds exactly one child filling it.
QWidget* Holder(const char* name, QWidget* child) {
    // Zero margins let the child fill the panel completely.
    QWidget* w = NamedPanel(name);
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(child);
    return w;
}

// The result tables draw their rows themselves and carry their own context
// menus (copy, sort, delete).
ResultGrid* NewResultTable(const char* name, ResultKind kind) {
    auto* t = new ResultGrid(kind);
    t->setObjectName(name);
    return t;
}

} // namespace

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
    setObjectName("Form1");
    // Set first, so the help paths built from the folder are valid from the start.
    SetProgramFolder(QCoreApplication::applicationDirPath());
    // Actions come first: the menus and the toolbar add them through actions_ and Action(name),
    // which must already hold them.
    CreateActions();
    CreateMenus();
    CreateToolBar();
    CreateTabs();
    CreateStatusLine();
    // Created after the status line, whose relaidOut handler checks for it.
    statusHistory_ = new StatusHistoryWindow(this);
    Register("frmStatus", statusHistory_);
    resize(500, 400);
    ShowOptions();
    WatchTableLayout();
    MenuFill();
    // A project file dropped on the window opens (project_commands.cpp).
    setAcceptDrops(true);
}

MainWindow::~MainWindow() = default;

void MainWindow::Register(const QString& name, QObject* object) {
    // One object may be registered under two names, as NewAction does with menuEntryName.
    named_.insert(name, object);
}

QAction* MainWindow::Action(const QString& name) const {
    // Null when no object is registered under the name or the object there is not a QAction.
    return qobject_cast<QAction*>(named_.value(name));
}

QMenu* MainWindow::Menu(const QString& name) const {
    return qobject_cast<QMenu*>(named_.value(name));
}

// The member of MainWindowActions each named command is kept in.
constexpr std::pair<const char*, QAction * MainWindowActions::*> kActionMembers[] = {
    {"ANewFile", &MainWindowActions::newProject},
    {"AOpen", &MainWindowActions::openProject},
    {"AHistoryClear", &MainWindowActions::clearRecentProjects},
    {"ASave", &MainWindowActions::saveProject},
    {"ASaveAs", &MainWindowActions::saveProjectAs},
    {"AClose", &MainWindowActions::closeProject},
    {"ADeleteProject", &MainWindowActions::deleteProject},
    {"AReport", &MainWindowActions::printReport},
    {"AExportValues", &MainWindowActions::exportValues},
    {"AExportSignals", &MainWindowActions::exportSignals},
    {"AExit", &MainWindowActions::exit},
    {"AUndo", &MainWindowActions::undo},
    {"ARedo", &MainWindowActions::redo},
    {"AGaugeRead", &MainWindowActions::readMeter},
    {"AObjectName", &MainWindowActions::objectNames},
    {"AScreenshot", &MainWindowActions::screenshot},
    {"ASyncDateTime", &MainWindowActions::syncClock},
    {"ALangRus", &MainWindowActions::russian},
    {"ALangEng", &MainWindowActions::english},
    {"itmNoSkin", &MainWindowActions::noSkin},
    {"itmExtraBorder", &MainWindowActions::windowBorder},
    {"itmSpectrSeriesTypeHist", &MainWindowActions::spectrumHistogram},
    {"itmSpectrSeriesTypeLine", &MainWindowActions::spectrumLinear},
    {"itmSpectrSeriesTypeMix", &MainWindowActions::spectrumMixed},
    {"itmConfReportAddProjComment", &MainWindowActions::reportProjectComment},
    {"itmConfReportAddComments", &MainWindowActions::reportComments},
    {"itmConfReportAutoWidth", &MainWindowActions::reportAutoWidth},
    {"AClockSynchroAuto", &MainWindowActions::autoClockSync},
    {"AHelpChm", &MainWindowActions::help},
    {"AAbout", &MainWindowActions::about},
};

// Registers the action under its name and, when given, a second menu-entry name, so "ASaveAs" is
// also found as "itmSaveAs". The scan over kActionMembers then copies the pointer into the
// matching actions_ field; names absent from the table are only registered.
QAction* MainWindow::NewAction(const char* name, const char* menuEntryName) {
    auto* a = new QAction(this);
    a->setObjectName(name);
    Register(name, a);
    if (menuEntryName) Register(menuEntryName, a);
    for (const auto& [actionName, member] : kActionMembers)
        if (std::strcmp(actionName, name) == 0) actions_.*member = a;
    return a;
}

QMenu* MainWindow::NewMenu(QWidget* parent, const char* name) {
    auto* m = new QMenu(parent);
    m->setObjectName(name);
    Register(name, m);
    return m;
}

void MainWindow::CreateActions() {
    QStyle* st = style();
    // File.
    NewAction("ANewFile")->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    // NewAction has just filled actions_.newProject from the table, so it can be used on the next
    // line.
    actions_.newProject->setIcon(st->standardIcon(QStyle::SP_FileIcon));
    NewAction("AOpen")->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    actions_.openProject->setIcon(st->standardIcon(QStyle::SP_DialogOpenButton));
    NewAction("AHistoryClear", "itmHistoryClear");
    // Eight recent-project slots, itmProject1 to itmProject8, all hidden at the start.
    for (int k = 1; k <= 8; ++k) {
        const QByteArray name = "itmProject" + QByteArray::number(k);
        QAction* item = NewAction(name.constData());
        item->setVisible(false);
        // Slot k goes to index k - 1, so items 1 to 8 fill indices 0 to 7.
        actions_.recentProjects[static_cast<std::size_t>(k - 1)] = item;
    }
    NewAction("ASave")->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    actions_.saveProject->setIcon(st->standardIcon(QStyle::SP_DialogSaveButton));
    NewAction("ASaveAs", "itmSaveAs");
    NewAction("AClose")->setIcon(st->standardIcon(QStyle::SP_DialogCloseButton));
    NewAction("ADeleteProject");
    NewAction("AReport")->setIcon(st->standardIcon(QStyle::SP_FileDialogDetailedView));
    // The values table; the program shell enables it once the tables exist.
    NewAction("AExportValues")->setEnabled(false);
    // The selected rows' signals for other programs; enabled by the program shell.
    NewAction("AExportSignals")->setEnabled(false);
    NewAction("AExit");
    // Exit closes the window, so it passes through closeEvent and its save question.
    connect(actions_.exit, &QAction::triggered, this, &QWidget::close);

    connect(actions_.newProject, &QAction::triggered, this, &MainWindow::onNewProject);
    connect(actions_.openProject, &QAction::triggered, this, &MainWindow::onOpenProject);
    connect(actions_.saveProject, &QAction::triggered, this, &MainWindow::onSaveProject);
    connect(actions_.saveProjectAs, &QAction::triggered, this, &MainWindow::onSaveProjectAs);
    connect(actions_.closeProject, &QAction::triggered, this, &MainWindow::onCloseProject);
    connect(actions_.deleteProject, &QAction::triggered, this, &MainWindow::onDeleteProject);
    connect(actions_.printReport, &QAction::triggered, this, &MainWindow::onPrintReport);
    connect(actions_.clearRecentProjects, &QAction::triggered, this,
            &MainWindow::clearRecentProjects);
    // k is captured by value, so each slot opens its own number, 1 to 8.
    for (int k = 1; k <= 8; ++k)
        connect(actions_.recentProjects[k - 1], &QAction::triggered, this,
                [this, k] { openRecentProject(k); });
    // The project commands stay off until the project store is given.
    for (const char* name : {"ANewFile", "AOpen", "AHistoryClear", "ASave", "ASaveAs", "AClose",
                             "ADeleteProject", "AReport"})
        Action(name)->setEnabled(false);

    // Undo and redo start disabled; the history enables them. They stay
    // visible: Qt keeps a hidden action disabled and deaf to its shortcut.
    NewAction("AUndo")->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    // Set after NewAction has stored the undo action in actions_.undo.
    actions_.undo->setIcon(st->standardIcon(QStyle::SP_ArrowBack));
    NewAction("ARedo")->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Y));
    actions_.redo->setIcon(st->standardIcon(QStyle::SP_ArrowForward));
    actions_.undo->setEnabled(false);
    actions_.redo->setEnabled(false);
    connect(actions_.undo, &QAction::triggered, this, &MainWindow::onUndo);
    connect(actions_.redo, &QAction::triggered, this, &MainWindow::onRedo);

    // Instrument: served by the device worker.
    NewAction("AGaugeRead")->setIcon(st->standardIcon(QStyle::SP_ArrowDown));
    NewAction("AObjectName");
    NewAction("AScreenshot");
    NewAction("ASyncDateTime");
    for (const char* name : {"AGaugeRead", "AObjectName", "AScreenshot", "ASyncDateTime"})
        Action(name)->setEnabled(false);

    // Parameters.
    NewAction("ALangRus", "itmLangRus")->setIcon(LanguageFlagIcon(Lang::Russian));
    NewAction("ALangEng", "itmLangEng")->setIcon(LanguageFlagIcon(Lang::English));
    connect(actions_.russian, &QAction::triggered, this, [this] { setRussian(true); });
    connect(actions_.english, &QAction::triggered, this, [this] { setEnglish(true); });

    auto* skinGroup = new QActionGroup(this);
    // The skins and "no skin" share one exclusive group, so exactly one of them is checked;
    // selectSkin gets a number from 1, for example index 0 gives selectSkin(1).
    for (int i = 0; i < kSkinCount; ++i) {
        const QByteArray name = "itmSkin" + QByteArray::number(i + 1);
        QAction* a = NewAction(name.constData());
        actions_.skins[static_cast<std::size_t>(i)] = a;
        a->setText(kSkinNames[i]);
        a->setCheckable(true);
        skinGroup->addAction(a);
        connect(a, &QAction::triggered, this, [this, i] { selectSkin(i + 1); });
    }
    NewAction("itmNoSkin")->setText(kNoSkinName);
    actions_.noSkin->setCheckable(true);
    // No skin is the checked entry at the start.
    actions_.noSkin->setChecked(true);
    skinGroup->addAction(actions_.noSkin);
    connect(actions_.noSkin, &QAction::triggered, this, &MainWindow::selectNoSkin);
    NewAction("itmExtraBorder")->setCheckable(true);
    connect(actions_.windowBorder, &QAction::triggered, this, [this] { toggleExtraBorder(true); });

    auto* seriesGroup = new QActionGroup(this);
    // The three series types form an exclusive group, so checking one unchecks the others.
    for (const char* name :
         {"itmSpectrSeriesTypeHist", "itmSpectrSeriesTypeLine", "itmSpectrSeriesTypeMix"}) {
        QAction* a = NewAction(name);
        a->setCheckable(true);
        seriesGroup->addAction(a);
    }
    // The spectrum charts redraw from the checked entry.
    actions_.spectrumHistogram->setChecked(true);

    NewAction("itmConfReportAddProjComment");
    NewAction("itmConfReportAddComments");
    // The auto-width entry exists and is checkable but is never shown in its menu.
    NewAction("itmConfReportAutoWidth")->setVisible(false);
    NewAction("AClockSynchroAuto", "itmAutoTimeSynchro");
    const std::pair<const char*, void (MainWindow::*)(bool)> toggles[] = {
        {"itmConfReportAddProjComment", &MainWindow::toggleReportProjectComment},
        {"itmConfReportAddComments", &MainWindow::toggleReportComments},
        {"itmConfReportAutoWidth", &MainWindow::toggleReportAutoWidth},
        {"AClockSynchroAuto", &MainWindow::toggleClockSynchro}};
    // Each entry becomes checkable, and triggering it calls its handler with true whatever its
    // checked state; h copies the member pointer for each lambda.
    for (const auto& [name, handler] : toggles) {
        Action(name)->setCheckable(true);
        connect(Action(name), &QAction::triggered, this, [this, h = handler] { (this->*h)(true); });
    }

    // Help.
    NewAction("AHelpChm")->setShortcut(QKeySequence::HelpContents);
    NewAction("AAbout");
    connect(actions_.help, &QAction::triggered, this, &MainWindow::showHelp);
    connect(actions_.about, &QAction::triggered, this, &MainWindow::showAbout);

    // The charts' and readout tables' commands of the Meas and Decr tabs and
    // of the registration chart: captioned here, given work by the panels,
    // which the window keeps disabled until they do.
    auto view = [this](const char* name) {
        // Each chart or readout command is registered under its name and starts disabled.
        QAction* a = NewAction(name);
        a->setEnabled(false);
        return a;
    };
    // Designated initializers must follow the order in which the struct declares its fields.
    actions_.measCharts = {.copySignalImage = view("ACopyChartMeasSignal"),
                           .copySignalData = view("ACopyChartDataMeasSignal"),
                           .printSignal = view("APrintChartMeas"),
                           .showPoints = view("APointsMeas"),
                           .copySpectrumImage = view("ACopyChartMeasSpectr"),
                           .copySpectrumData = view("ACopyChartDataMeasSpectr"),
                           .printSpectrum = view("APrintChartSpectrMeas"),
                           .synthesis = view("itmSignalSyntMeas"),
                           .copyAllSpectrum = view("ACopyAllSpectrMeas"),
                           .copySelectedSpectrum = view("ACopySelectSpectrMeas"),
                           .copyAllInfo = view("ACopyAllInfoMeas")};
    actions_.decrCharts = {.copySignalImage = view("ACopyChartDecrSignal"),
                           .copySignalData = view("ACopyChartDataDecrSignal"),
                           .printSignal = view("APrintChartDecr"),
                           .showPoints = view("APointsDecr"),
                           .copySpectrumImage = view("ACopyChartDecrSpectr"),
                           .copySpectrumData = view("ACopyChartDataDecrSpectr"),
                           .printSpectrum = view("APrintChartSpectrDecr"),
                           .synthesis = view("itmSignalSyntDecr"),
                           .copyAllSpectrum = view("ACopyAllSpectrDecr"),
                           .copySelectedSpectrum = view("ACopySelectSpectrDecr"),
                           .copyAllInfo = view("ACopyAllInfoDecr")};
    actions_.regChart = {.copyImage = view("ACopyChartRegSignal"),
                         .copyData = view("ACopyChartDataRegSignal"),
                         .print = view("APrintChartReg")};
    // Captioned for the menus; each result table shows its own sort entries
    // (ResultGrid::ContextActions).
    actions_.sortTableAscending = view("ASortUp");
    actions_.sortTableDescending = view("ASortDn");
    actions_.sortBlockAscending = view("ASortBlockUp");
    actions_.sortBlockDescending = view("ASortBlockDn");
}

void MainWindow::CreateMenus() {
    QMenuBar* bar = menuBar();

    QMenu* file = NewMenu(bar, "itmFile");
    file->addAction(actions_.newProject);
    file->addAction(actions_.openProject);
    // The recent-projects submenu: the eight slots, a separator, then the clear command.
    QMenu* last = NewMenu(file, "itmLastOpened");
    for (int k = 1; k <= 8; ++k)
        last->addAction(actions_.recentProjects[k - 1]);
    last->addSeparator();
    last->addAction(actions_.clearRecentProjects);
    file->addMenu(last);
    file->addAction(actions_.saveProject);
    file->addAction(actions_.saveProjectAs);
    file->addAction(actions_.closeProject);
    file->addAction(actions_.deleteProject);
    file->addSeparator();
    file->addAction(actions_.printReport);
    file->addAction(actions_.exportValues);
    file->addAction(actions_.exportSignals);
    file->addSeparator();
    file->addAction(actions_.exit);
    bar->addMenu(file);

    QMenu* device = NewMenu(bar, "itmDevice");
    for (const char* name : {"AGaugeRead", "AObjectName", "AScreenshot", "ASyncDateTime"})
        device->addAction(Action(name));
    bar->addMenu(device);

    QMenu* param = NewMenu(bar, "itmParam");
    QMenu* language = NewMenu(param, "itmLanguage");
    language->addAction(actions_.russian);
    language->addAction(actions_.english);
    param->addMenu(language);
    QMenu* skins = NewMenu(param, "itmSkinSelect");
    // The loop counts from 1, so i - 1 indexes the stored skin actions.
    for (int i = 1; i <= kSkinCount; ++i)
        skins->addAction(actions_.skins[i - 1]);
    skins->addSeparator();
    skins->addAction(actions_.noSkin);
    param->addMenu(skins);
    param->addAction(actions_.windowBorder);
    QMenu* series = NewMenu(param, "itmSpectrSeriesType");
    for (const char* name :
         {"itmSpectrSeriesTypeHist", "itmSpectrSeriesTypeLine", "itmSpectrSeriesTypeMix"})
        series->addAction(Action(name));
    param->addMenu(series);
    QMenu* report = NewMenu(param, "itmReportParam");
    for (const char* name :
         {"itmConfReportAddProjComment", "itmConfReportAddComments", "itmConfReportAutoWidth"})
        report->addAction(Action(name));
    param->addMenu(report);
    param->addAction(actions_.autoClockSync);
    bar->addMenu(param);

    QMenu* help = NewMenu(bar, "itmHelp");
    help->addAction(actions_.help);
    help->addAction(actions_.about);
    bar->addMenu(help);
}

void MainWindow::CreateToolBar() {
    // An empty title; the toolbar cannot be moved.
    QToolBar* tb = addToolBar(QString());
    tb->setObjectName("ToolBar");
    tb->setMovable(false);
    for (const char* name : {"ANewFile", "AOpen", "ASave", "AClose", "AReport"})
        tb->addAction(Action(name));
    tb->addSeparator();
    tb->addAction(actions_.undo);
    tb->addAction(actions_.redo);
    tb->addSeparator();
    tb->addAction(actions_.readMeter);
}

// Builds one result tab and returns its outermost horizontal splitter, giving the table back
// through the out-parameter. name() replaces % with the kind, so "Splitter%LeftRight" becomes
// "SplitterMeasLeftRight". The right side holds the table over its memo above an empty panel, and
// the left side holds two empty panels; any kind other than "Meas" makes a Decr table.
QWidget* MainWindow::CreateResultTab(const char* kind, QTableWidget** table) {
    const QByteArray k(kind);
    auto name = [&](const char* pattern) { return QByteArray(pattern).replace("%", k); };

    *table = NewResultTable(name("sg%"), k == "Meas" ? ResultKind::Meas : ResultKind::Decr);
    // The cast back is valid because NewResultTable created a ResultGrid.
    RegisterResultTable(static_cast<ResultGrid*>(*table));

    auto* memo = new QPlainTextEdit;
    // The names are ASCII byte arrays, so Latin-1 conversion keeps them unchanged.
    memo->setObjectName(QString::fromLatin1(name("MemoComment%")));
    memo->setEnabled(false);
    Register(memo->objectName(), memo);

    QSplitter* tableSplit = NamedSplitter(name("Splitter%MemoComment"), Qt::Vertical);
    tableSplit->addWidget(*table);
    tableSplit->addWidget(memo);

    QSplitter* right = NamedSplitter(name("Splitter%RightTopBottom"), Qt::Vertical);
    right->addWidget(Holder(name("Panel%RightTop"), tableSplit));
    right->addWidget(NamedPanel(name("Panel%RightBottom")));

    QSplitter* left = NamedSplitter(name("Splitter%LeftTopBottom"), Qt::Vertical);
    left->addWidget(NamedPanel(name("Panel%LeftTop")));
    left->addWidget(NamedPanel(name("Panel%LeftBottom")));

    QSplitter* leftRight = NamedSplitter(name("Splitter%LeftRight"), Qt::Horizontal);
    leftRight->addWidget(Holder(name("Panel%Left"), left));
    leftRight->addWidget(Holder(name("Panel%Right"), right));
    // Only the splitters are registered here; the panels are reached through them.
    for (QSplitter* s : {tableSplit, right, left, leftRight})
        Register(s->objectName(), s);
    return leftRight;
}

void MainWindow::RegisterResultTable(ResultGrid* grid) {
    Register(grid->objectName(), grid);
    // The table's own copy and delete entries are the window's actions of
    // those names; the sort entries are shared by the three tables.
    for (ResultGrid::Entry e : {ResultGrid::Entry::CopyAll, ResultGrid::Entry::CopySelect,
                                ResultGrid::Entry::DeleteSelect}) {
        // Only these three entries are registered by name; the sort entries are left out.
        QAction* a = grid->ContextAction(e);
        Register(a->objectName(), a);
    }
}

void MainWindow::CreateTabs() {
    pageControl_ = new QTabWidget(this);
    pageControl_->setObjectName("PageControl");

    auto* comment = new QPlainTextEdit;
    comment->setObjectName("MemoComment");
    comment->setEnabled(false);
    Register("MemoComment", comment);
    QWidget* tabComment = Holder("TabSheetComment", comment);

    // Meas and Decr tabs come from the same builder and differ only in the names and table kind.
    QWidget* tabMeas = Holder("TabSheetMeas", CreateResultTab("Meas", &sgMeas_));
    QWidget* tabDecr = Holder("TabSheetDecr", CreateResultTab("Decr", &sgDecr_));

    // The Reg tab has no left side: its table over its memo, then an empty panel below.
    sgReg_ = NewResultTable("sgReg", ResultKind::Reg);
    RegisterResultTable(static_cast<ResultGrid*>(sgReg_));
    auto* memoReg = new QPlainTextEdit;
    memoReg->setObjectName("MemoCommentReg");
    memoReg->setEnabled(false);
    Register("MemoCommentReg", memoReg);
    QSplitter* regTable = NamedSplitter("SplitterMemoCommentReg", Qt::Vertical);
    regTable->addWidget(sgReg_);
    regTable->addWidget(memoReg);

    QSplitter* reg = NamedSplitter("SplitterRegTopBottom", Qt::Vertical);
    reg->addWidget(Holder("PanelRegTop", regTable));
    reg->addWidget(NamedPanel("PanelRegBottom"));

    for (QSplitter* s : {regTable, reg})
        Register(s->objectName(), s);
    QWidget* tabReg = Holder("TabSheetReg", reg);

    // Tabs are added with empty captions and each page is registered by its object name.
    for (QWidget* page : {tabComment, tabMeas, tabDecr, tabReg}) {
        pageControl_->addTab(page, QString());
        Register(page->objectName(), page);
    }
    // The Meas tab is the one shown at start.
    pageControl_->setCurrentWidget(tabMeas);
    setCentralWidget(pageControl_);
    // A page is laid out in full only once it is shown: its stored splitter
    // sizes are applied then.
    for (QWidget* page : {tabMeas, tabDecr, tabReg})
        page->installEventFilter(this);
}

void MainWindow::CreateStatusLine() {
    statusLine_ = new StatusLine(this);
    statusLine_->setObjectName("StatusBar");
    setStatusBar(statusLine_);
    // The status line's three buttons are registered under their own names.
    Register("sbStatus", statusLine_->HistoryButton());
    Register("sbAbort", statusLine_->AbortButton());
    Register("sbCopyAbort", statusLine_->CopyAbortButton());
    connect(statusLine_, &StatusLine::historyClicked, this, &MainWindow::toggleStatusHistory);
    connect(statusLine_, &StatusLine::abortClicked, this, &MainWindow::onAbortReading);
    // When the status line is laid out again, a docked history window snaps back to the window; a
    // free one stays where it is.
    connect(statusLine_, &StatusLine::relaidOut, this, [this] {
        if (statusHistory_ && statusHistory_->DockCode() != kDockFree)
            statusHistory_->snapToMainWindow();
    });
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Only the first show places the panels; later shows, or a show while waiting for the
    // maximised size, return here.
    if (splittersPlaced_ || awaitingFinalSize_) return;
    // A window shown maximised first appears at its normal size; the stored
    // sizes would be clamped to that and then scaled when it grows. They are
    // applied once it has grown (or after a second, should it never grow).
    const QScreen* s = screen();
    // Grown means within 64 pixels of the screen's available width, for example at least 1856 of
    // 1920; without a screen the window counts as grown.
    const bool grown = !s || width() >= s->availableGeometry().width() - 64;
    if ((windowState() & Qt::WindowMaximized) && !grown) {
        awaitingFinalSize_ = true;
        sizeAtShow_ = size();
        // Not grown within a second (no window manager, a slow or a tiling
        // one): laid out at the present size for now, and again once grown.
        QTimer::singleShot(1000, this, [this] {
            // Nothing to do when resizeEvent has already placed the panels.
            if (!awaitingFinalSize_) return;
            // Marks the layout as made at the smaller size, so resizeEvent applies the stored
            // sizes again once the window grows.
            placedBeforeFinalSize_ = true;
            PlaceSplittersOnce();
        });
        return;
    }
    PlaceSplittersOnce();
}

void MainWindow::PlaceSplittersOnce() {
    // Runs at most once; clearing awaitingFinalSize_ also stops both the timer and resizeEvent
    // from placing the panels again.
    if (splittersPlaced_) return;
    awaitingFinalSize_ = false;
    splittersPlaced_ = true;
    // Only the current page's splitters are set here; the column widths are set for all three
    // tables.
    ApplySplitterPositions(pageControl_->currentIndex());
    SetColWidthMeas();
    SetColWidthDecr();
    SetColWidthReg();
}

void MainWindow::SetProjectState(const std::string& projectPath, bool modified) {
    projectPath_ = projectPath;
    modified_ = modified;
    // The title is rebuilt at once from the new path and flag.
    NewApplicationTitle();
}

// With a project store, the path and modified flag are read from it and override those given by
// SetProjectState. Returns the project name from MakeWindowTitle; any exception is reported, the
// title stays unchanged and an empty name is returned.
std::string MainWindow::NewApplicationTitle() {
    try {
        if (store_) {
            projectPath_ = store_->ProjectPath;
            // Any nonzero Modified value counts as modified.
            modified_ = store_->Record.Modified != 0;
        }
        const WindowTitle t = MakeWindowTitle(projectPath_, modified_, GetVersionString());
        setWindowTitle(QString::fromStdString(t.caption));
        return t.projectName;
    } catch (...) {
        ReportException("MainWindow", "NewApplicationTitle");
        return {};
    }
}

void MainWindow::PrintStatusBarGeneral(const QString& text) {
    statusLine_->SetFieldText(0, text);
    // The same text goes to the history window with the current time.
    if (statusHistory_) statusHistory_->AddLine(HistoryLine(QTime::currentTime(), text));
    // Let the text show even while a long command keeps this thread busy.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void MainWindow::PrintErrorToStatusBar(const QString& text) {
    statusLine_->SetFieldText(0, text);
    // Errors go to field 0 only, not to the history, and hide the progress bar.
    statusLine_->ProgressBar()->hide();
}

void MainWindow::SetStatusBarLink(const QString& text) {
    // Link text goes to field 3 and is kept in the history too.
    statusLine_->SetFieldText(3, text);
    if (statusHistory_) statusHistory_->AddLine(HistoryLine(QTime::currentTime(), text));
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void MainWindow::SetProgress(int percent) {
    QProgressBar* bar = statusLine_->ProgressBar();
    // A negative percent hides the bar; values above 100 are clamped, so 130 shows 100.
    if (percent < 0) {
        bar->hide();
        return;
    }
    bar->setValue(std::min(percent, 100));
    bar->show();
}

void MainWindow::ShowAbortButton(bool visible) {
    statusLine_->AbortButton()->setVisible(visible);
}

void MainWindow::LampGreen() {
    // Each lamp call flashes the status line's lamp in one state.
    statusLine_->FlashLamp(LampState::Transfer);
}
void MainWindow::LampYellow() {
    statusLine_->FlashLamp(LampState::Checking);
}
void MainWindow::LampRed() {
    statusLine_->FlashLamp(LampState::Error);
}

void MainWindow::SetSimulatedMeter(bool simulated) {
    simulated_ = simulated;
    // The note is cleared when the meter is not simulated.
    statusLine_->SetNote(simulated ? QString::fromStdString(ProgramText(ptext::SimulatedMeter))
                                   : QString());
}

void MainWindow::toggleStatusHistory() {
    if (statusHistory_) statusHistory_->ToggleFromButton();
}

void MainWindow::onAbortReading() {
    try {
        PromptRequest q;
        q.text = ProgramText(ptext::AbortDataReading);
        q.caption = windowTitle().toStdString();
        q.buttons = PromptButtons::YesNo;
        q.defaultAnswer = PromptAnswer::No;
        q.icon = PromptIcon::Question;
        // Only an explicit Yes goes on; No is the default answer.
        if (Prompt().Ask(q) != PromptAnswer::Yes) return;
        // The abort event is set only when ProgramEvent gives a handle; the status message below
        // prints in either case.
        if (EventHandle abort = ProgramEvent(EventId::DataRdAbort)) abort->Set();
        PrintStatusBarGeneral(
            QString::fromUtf8(ProgramText(ptext::ReadingStopsAfterCurrentProcess)));
    } catch (...) {
        ReportException("MainWindow", "onAbortReading");
    }
}

void MainWindow::SetProgramFolder(const QString& folder) {
    // A trailing slash is ensured so later concatenations form paths: "/opt/q/bin" becomes
    // "/opt/q/bin/".
    programFolder_ = folder.endsWith('/') ? folder : folder + '/';
}

QString MainWindow::HelpFilePath() const {
    return programFolder_ + "Help/" + helpFileName_;
}

QString MainWindow::ManualPath() const {
    const QString page = QStringLiteral("/index.html");
    // Russian picks the "ru" manual; every other language picks "en".
    const QString language =
        LanguageFlag() == Lang::Russian ? QStringLiteral("ru") : QStringLiteral("en");
    // Installed in the program's share folder (or with its documents), or
    // copied beside the program in the build tree.
    for (const QString& folder :
         {programFolder_ + "../share/quorvel/manual/",
          programFolder_ + "../share/doc/quorvel/manual/", programFolder_ + "manual/"}) {
        // The three folders are tried in order and the first existing index.html wins; cleanPath
        // removes the "..", so "/opt/q/bin/../share/quorvel/manual/en/index.html" becomes
        // "/opt/q/share/quorvel/manual/en/index.html". Empty when none exists.
        const QString path = QDir::cleanPath(folder + language + page);
        if (QFileInfo::exists(path)) return path;
    }
    return {};
}

HelpWindow* MainWindow::HelpWindowShown() const {
    // Null until showHelp has created the window.
    return helpWindow_.data();
}

void MainWindow::showHelp() {
    try {
        const QString helpFile = HelpFilePath();
        // An existing help file opens with the desktop's handler and takes precedence over the
        // manual.
        if (QFileInfo::exists(helpFile)) {
            QDesktopServices::openUrl(QUrl::fromLocalFile(helpFile));
            return;
        }
        // Without the help file the manual shipped with the program opens in
        // a window of our own, which needs nothing from the desktop.
        const QString manual = ManualPath();
        if (manual.isEmpty()) {
            // With neither file nor manual, the status line names the help file path that was
            // looked for.
            PrintStatusBarGeneral(QString::fromStdString(ProgramText(ptext::HelpFileNotFound)) +
                                  QDir::toNativeSeparators(helpFile));
            return;
        }
        // Created once and reused, with this window as parent.
        if (!helpWindow_) helpWindow_ = new HelpWindow(this);
        helpWindow_->ShowPage(manual);
        helpWindow_->show();
        helpWindow_->raise();
        helpWindow_->activateWindow();
    } catch (...) {
        ReportException("MainWindow", "showHelp");
    }
}

void MainWindow::showAbout() {
    const QString name = QString::fromStdString(Msg(msg::ProgramName));
    // The About caption without its "..." is the box's title.
    QMessageBox::about(this, QString::fromStdString(Msg(msg::About)).remove("..."),
                       name + "\n" + QString::fromStdString(GetVersionString()));
}

void MainWindow::closeEvent(QCloseEvent* event) {
    try {
        // Cancel in the save question keeps the program running unchanged.
        if (store_) store_->Events().WritePendingComments();
        // Pending comments are written just before this check; a result of 2 leaves the window
        // open and the program unchanged.
        if (store_ && CheckModifyProject(*store_) == 2) {
            event->ignore();
            return;
        }
        hide();
        if (statusHistory_) statusHistory_->hide();
        // The closing hook runs after both windows are hidden.
        if (hooks_.closing) hooks_.closing();
    } catch (...) {
        ReportException("MainWindow", "FormClose");
    }
    // The event is accepted also after an exception above, so the window still closes.
    event->accept();
}

void MainWindow::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    // The history window gets the move as a delta, new minus old position; a move by (30, -10)
    // passes (30, -10).
    if (statusHistory_ && statusHistory_->isVisible())
        statusHistory_->MainWindowMoved(event->pos() - event->oldPos());
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // The docked history window follows every resize.
    FormResize();
    // Grown to its maximised size: the panels are laid out once the new
    // size has reached them.
    if (awaitingFinalSize_ && size() != sizeAtShow_)
        QMetaObject::invokeMethod(this, &MainWindow::PlaceSplittersOnce, Qt::QueuedConnection);
    // Grown at last after the panels were laid out on the smaller size: the
    // stored sizes are applied to the final one.
    if (placedBeforeFinalSize_ && size() != sizeAtShow_ && size().width() >= sizeAtShow_.width() &&
        size().height() >= sizeAtShow_.height()) {
        // Cleared so the stored sizes are applied again only once; the window must have grown in
        // both directions, for example from 800 by 600 at show to 1920 by 1040.
        placedBeforeFinalSize_ = false;
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Queued, so it runs after the new size has reached the panels; every page counts
                // as not yet placed again.
                pagesPlaced_.fill(false);
                ApplySplitterPositions(pageControl_->currentIndex());
                SetColWidthMeas();
                SetColWidthDecr();
                SetColWidthReg();
            },
            Qt::QueuedConnection);
    }
}

void MainWindow::FormResize() {
    // Only a visible, docked history window snaps to the main window.
    if (statusHistory_ && statusHistory_->isVisible() && statusHistory_->DockCode() != kDockFree)
        statusHistory_->snapToMainWindow();
}

} // namespace quorvel
