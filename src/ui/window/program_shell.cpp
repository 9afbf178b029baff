/*
 * Builds the main window and connects the parts of the program to it: settings, the working
 * folder, undo history, result tables, comment boxes, charts, registration windows and the USB
 * worker. Start runs in a fixed order: window placement, the temporary folder, undo history,
 * events, then tables, comments and charts; window hooks, options and language follow, and the
 * device worker starts last. The tables controller, comment memos and charts share store_ and
 * events_, and the window reaches the shell only through the hook lambdas. Closing and the
 * destructor stop both workers while still serving window events, and Closing then saves the
 * window's current state over the loaded settings.
 */
#include "ui/window/program_shell.h"

#include "app/data_folder.h"
#include "core/events.h"
#include "core/messages.h"
#include "core/status_sink.h"
#include "core/user_prompt.h"
#include "device/usb_log.h"
#include "device/usb_thread.h"
#include "store/results_archive.h"
#include "store/undo_redo.h"
#include "store/working_folder.h"
#include "ui/analysis/reg_analysis_commands.h"
#include "ui/charts/charts_panel.h"
#include "ui/registration/modes_window.h"
#include "ui/registration/reg_chart_panel.h"
#include "ui/registration/reg_spectrum_windows.h"
#include "ui/reports/decr_protocol_window.h"
#include "ui/tables/result_grid.h"
#include "ui/tables/result_tables_controller.h"
#include "ui/tables/sort_delete_commands.h"
#include "ui/tools/info_dialog.h"
#include "ui/tools/object_names_window.h"
#include "ui/tools/screenshot_window.h"
#include "ui/window/comment_memos.h"
#include "ui/window/export_signals_command.h"
#include "ui/window/export_values_command.h"
#include "ui/window/main_window.h"
#include "ui/window/message_box_prompt.h"
#include "ui/window/project_dialogs.h"
#include "ui/window/read_command.h"
#include "ui/window/status_history_window.h"
#include "ui/window/status_line.h"
#include "ui/window/window_status_sink.h"
#include "ui/window/window_undo_client.h"
#include "ui/window/worker_bridge.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace quorvel {
namespace {

// The protocol window's view of the main window: its settings, project, Decr
// selection and the Decr tab's range box.
DecrProtocolContext DecrProtocolContextOf(ProgramShell& shell) {
    // Rows come from the Decr selection. Example: with Top 0 and the current row 5, top becomes 5
    // and the range is 5..max(Bottom, 5).
    DecrProtocolContext c;
    c.parent = &shell.Form();
    c.settings = &shell.Settings();
    c.store = &shell.Store();
    if (ResultGrid* grid = shell.Tables().Grid(ResultKind::Decr)) {
        const TableSelection s = grid->Selection();
        const int top = s.Top >= 1 ? s.Top : shell.Tables().CurrentRow(ResultKind::Decr);
        c.rows = ProtocolRangeOfSelection(top, std::max(s.Bottom, top));
    }
    if (ChartsPanel* charts = shell.Charts(ResultKind::Decr)) c.range = charts->Range();
    return c;
}

// With no primary screen the size is default-built.
ScreenSize PrimaryScreenSize() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return {};
    return {screen->geometry().width(), screen->geometry().height()};
}

// Page order of the tabs: comment, Meas, Decr, Reg.
int TabIndexOf(OpenTab tab) {
    switch (tab) {
    case OpenTab::Meas:
        return 1;
    case OpenTab::Decr:
        return 2;
    case OpenTab::Reg:
        return 3;
    case OpenTab::Comment:
        break;
    }
    // The comment tab, and any value outside the enum, opens page 0.
    return 0;
}

// Size and position are set before maximising, so the stored geometry is what the window keeps for
// its normal state.
void PlaceWindow(MainWindow& form, const MainWindowSettings& w) {
    form.resize(w.width, w.height);
    form.move(w.left, w.top);
    if (w.maximized) form.setWindowState(Qt::WindowMaximized);
    form.PageControl()->setCurrentIndex(TabIndexOf(w.openTab));
    form.StatusHistory()->resize(form.StatusHistory()->width(), w.statusWindowHeight);
    // The splitters only store these sizes here; each tab page takes them the first time it is
    // shown.
    form.SetSplitterPositions(w.splitters);
    form.SetColumnProportions(w.columns);
}

// The channel, point-marker and unit choices of the Meas and Decr charts and
// the channel of the registration chart.
void ApplyChartChoices(const std::array<ChartsPanel*, 2>& charts, RegChartPanel* reg,
                       const MainWindowSettings& w) {
    // Either chart panel may be missing. Only Meas has a unit choice; Decr keeps just its channel
    // and point markers.
    if (ChartsPanel* meas = charts[0]) {
        meas->ChannelClicked(w.measSelectedChannel);
        meas->SetPointMarkers(w.pointsMeas);
        meas->SetUnitItem(w.measSelectParameter);
    }
    if (ChartsPanel* decr = charts[1]) {
        decr->ChannelClicked(w.decrSelectedChannel);
        decr->SetPointMarkers(w.pointsDecr);
    }
    if (reg) reg->selectChannel(w.regSelectedChannel);
}

void StoreChartChoices(const std::array<ChartsPanel*, 2>& charts, const RegChartPanel* reg,
                       MainWindowSettings& w) {
    if (const ChartsPanel* meas = charts[0]) {
        w.measSelectedChannel = meas->PressedChannel();
        w.pointsMeas = meas->PointMarkers();
        w.measSelectParameter = meas->UnitItem();
    }
    if (const ChartsPanel* decr = charts[1]) {
        w.decrSelectedChannel = decr->PressedChannel();
        w.pointsDecr = decr->PointMarkers();
    }
    if (reg) w.regSelectedChannel = reg->PressedChannel();
}

// The loaded settings updated with what the window shows now.
MainWindowSettings CurrentWindowSettings(const MainWindow& form, MainWindowSettings w) {
    // Geometry is read only when the window is not maximised; otherwise the loaded width, height
    // and place are kept for the next start.
    w.maximized = form.isMaximized();
    if (!w.maximized) {
        w.width = form.width();
        w.height = form.height();
        w.left = form.x();
        w.top = form.y();
    }
    static constexpr OpenTab kTabs[] = {OpenTab::Comment, OpenTab::Meas, OpenTab::Decr,
                                        OpenTab::Reg};
    const int tab = form.PageControl()->currentIndex();
    // An index outside 0..3 (-1 with no pages) keeps the loaded tab.
    if (tab >= 0 && tab < 4) w.openTab = kTabs[tab];
    w.skinNumber = form.GetSkinNumber();
    w.border = form.Options().rim;
    // The int from the window (0, 1 or 2) is cast straight to the enum.
    w.spectrSeriesType = static_cast<SpectrSeriesType>(form.SpectrSeriesType());
    w.splitters = form.SplitterPositions();
    w.columns = form.ColumnProportionsOfTables();
    w.statusWindowHeight = form.StatusHistory()->height();
    w.statusWindowWidth = form.StatusHistory()->width();
    return w;
}

// The tab the page control shows: page 0 is the comment page, pages 1, 2
// and 3 the Meas, Decr and Reg tables.
SnapshotTab ShownTab(MainWindow& form) {
    // Page 0 and any out-of-range index give kTabOther.
    static constexpr SnapshotTab kTabs[] = {kTabOther, kTabMeas, kTabDecr, kTabReg};
    const int page = form.PageControl()->currentIndex();
    return page >= 0 && page < 4 ? kTabs[page] : kTabOther;
}

} // namespace

ShellPlaces DefaultShellPlaces() {
    return {ProgramFolder(), UserDocumentsFolder(), HomeFolder(), SystemTempFolder()};
}

ProgramShell::ProgramShell(ShellPlaces places, LanguageChooser chooseLanguage,
                           bool installUserInterface)
    : places_(std::move(places)), chooseLanguage_(std::move(chooseLanguage)),
      installUserInterface_(installUserInterface) {
    // The form always exists. The message-box prompt and window status sink are made and
    // registered only with a user interface, and the destructor unregisters them.
    form_ = std::make_unique<MainWindow>();
    if (installUserInterface_) {
        prompt_ = std::make_unique<MessageBoxPrompt>(form_.get());
        sink_ = std::make_unique<WindowStatusSink>(form_.get());
        SetPrompt(prompt_.get());
        SetStatus(sink_.get());
    }
}

// Both workers stop first, because they may call into the window. The tables and memos go next,
// then the store's observer is cleared before history_ is destroyed, the working folder is removed
// and events are closed. The global prompt and status sink are cleared last.
ProgramShell::~ProgramShell() {
    StopDeviceWorker();
    StopRegChartWorker();
    tables_.reset();
    memos_.reset();
    store_.Observer = nullptr;
    if (form_) form_->SetUndoHistory(nullptr);
    RemoveWorkingFolder(store_.Folder);
    CloseEvents();
    if (installUserInterface_) {
        SetStatus(nullptr);
        SetPrompt(nullptr);
    }
}

bool ProgramShell::Start(const QStringList& arguments, bool simulatedMeter,
                         const std::string& usbLibrary) {
    MainWindow& form = *form_;
    try {
        form.SetProgramFolder(QString::fromStdString(places_.programFolder));
        dataFolder_ = CheckAndCreateMyDoc(
            {places_.programFolder, places_.documentsFolder, places_.homeFolder});
        settings_ = std::make_unique<SettingsFile>(SettingsFilePath(dataFolder_));
        loaded_ = LoadAppSettings(*settings_, PrimaryScreenSize(), dataFolder_, chooseLanguage_);
        PlaceWindow(form, loaded_.window);
    } catch (...) {
        ReportException("MainWindow", "FormCreate");
        if (!settings_) settings_ = std::make_unique<SettingsFile>();
    }

    // Without a working folder nothing can be done.
    store_.LastProjectDir = loaded_.lastProjectDir;
    // Without a temporary working folder, Start shows the error and returns false; nothing after
    // this point is built.
    if (!CreateTempDir(store_.Folder, places_.tempBase)) {
        ShowMessage(Msg(msg::CannotCreateTempFolder), PromptIcon::Error);
        return false;
    }

    try {
        // The history needs the undo client, and the store reports to the history through
        // Observer.
        undoClient_ = std::make_unique<WindowUndoClient>(form);
        history_ = std::make_unique<UndoHistory>(store_, *undoClient_);
        store_.Observer = history_.get();
        dialogs_ = std::make_unique<QtProjectDialogs>(&form);

        // Events must exist first, because CreateTablesAndComments reads them for the tables
        // controller and the registration chart.
        CreateEvents();
        CreateTablesAndComments();

        MainWindowHooks hooks;
        hooks.clearAllTables = [this] { tables_->ClearAllTables(); };
        // The four texts are passed to UndoSave in array order.
        hooks.undoSave = [this](const std::array<std::string, 4>& t) {
            history_->UndoSave(t[0], t[1], t[2], t[3]);
        };
        // Stores the language, then retranslates every chart, the registration windows, each
        // direct ModesWindow child and the spectrum button.
        hooks.languageApplied = [this](Lang language) {
            WriteLanguage(*settings_, language);
            for (ChartsPanel* panel : charts_)
                if (panel) panel->Retranslate();
            if (regChart_) regChart_->Retranslate();
            if (regSpectr_) regSpectr_->Retranslate();
            if (regAnalysis_) regAnalysis_->Retranslate();
            for (ModesWindow* modes : form_->findChildren<ModesWindow*>(Qt::FindDirectChildrenOnly))
                modes->Retranslate();
            if (regSpectrButton_)
                regSpectrButton_->setText(QString::fromStdString(Msg(msg::CalculateSpectrum)));
        };
        hooks.closing = [this] { Closing(); };
        // Print Report on the Decr tab: the protocols of the selected rows.
        hooks.openDecrProtocol = [this] { ShowDecrProtocol(DecrProtocolContextOf(*this)); };
        // After a project is opened: what it holds, in the reading's counts window.
        hooks.showReadSummary = [this] {
            InfoDialog info(store_.Counts, form_.get());
            info.exec();
        };
        form.SetHooks(hooks);
        form.SetUndoHistory(history_.get());
        form.SetProjectContext(&store_, settings_.get(), dialogs_.get());

        WindowOptions options;
        options.reportAddProjComment = loaded_.config.reportAddProjComment;
        options.reportAddComments = loaded_.config.reportAddComments;
        options.clockSynchro = loaded_.config.clockSynchro;
        options.rim = loaded_.window.border;
        form.SetOptions(options);
        form.SetSpectrSeriesType(static_cast<int>(loaded_.window.spectrSeriesType));
        form.ActivateSkin(loaded_.window.skinNumber);

        // The language the settings chose, applied silently; it captions everything.
        if (LanguageFlagFor(loaded_.config.language) == Lang::Russian)
            form.setRussian(false);
        else
            form.setEnglish(false);
        // Chart choices are applied after the language, on panels that CreateTablesAndComments has
        // made.
        ApplyChartChoices(charts_, regChart_, loaded_.window);
        form.FillLastOpened();
        // The worker starts after tables_ exists, because the bridge's table-fill callback uses
        // it.
        StartDeviceWorker(usbLibrary);
        if (regChart_) regChart_->StartWorker();

        form.SetSimulatedMeter(simulatedMeter);
        form.StatusBarLine()->SetFieldText(0, QString());
        form.show();
    } catch (...) {
        ReportException("MainWindow", "FormCreate");
    }
    // A project named on the command line opens once the window exists.
    form.CommandString(arguments);
    return true;
}

// Needs events, undoClient_ and history_ to exist already; it fills in the undo client's callbacks
// and builds the sort and delete commands on history_.
void ProgramShell::CreateTablesAndComments() {
    MainWindow& form = *form_;
    // events_ is taken again here, because Start creates the events only just before this call.
    events_ = ProgramEvents();
    auto grid = [&form](const char* name) { return static_cast<ResultGrid*>(form.Named(name)); };
    auto memo = [&form](const char* name) {
        return qobject_cast<QPlainTextEdit*>(form.Named(name));
    };
    std::array<QPlainTextEdit*, 4> boxes{memo("MemoComment"), memo("MemoCommentMeas"),
                                         memo("MemoCommentDecr"), memo("MemoCommentReg")};
    for (QPlainTextEdit* box : boxes)
        box->setEnabled(true);
    memos_ = std::make_unique<CommentMemos>(store_, boxes[0], boxes[1], boxes[2], boxes[3]);
    tables_ = std::make_unique<ResultTablesController>(store_, events_, grid("sgMeas"),
                                                       grid("sgDecr"), grid("sgReg"));
    tables_->SetCommentMemos(memos_.get());
    // The memos ask the tables controller for each kind's current row through this callback.
    memos_->SetCurrentRowSource([this](ResultKind kind) { return tables_->CurrentRow(kind); });
    tables_->SetActiveTabSource([&form] { return ShownTab(form); });

    // The charts, spectrum tables and readouts of the Meas and Decr tabs draw
    // what the tables controller makes current.
    auto find = [&form](const QString& name) { return form.findChild<QWidget*>(name); };
    for (ResultKind kind : {ResultKind::Meas, ResultKind::Decr}) {
        const QString k =
            kind == ResultKind::Meas ? QStringLiteral("Meas") : QStringLiteral("Decr");
        // Each panel is a Qt child of the form; charts_ keeps plain pointers indexed by KindIndex.
        auto* panel = new ChartsPanel(kind, *tables_, &form);
        panel->Place(find("Panel" + k + "LeftTop"), find("Panel" + k + "LeftBottom"),
                     find("Panel" + k + "RightBottom"));
        panel->UseActions(kind == ResultKind::Meas ? form.Actions().measCharts
                                                   : form.Actions().decrCharts);
        panel->SetSettings(settings_.get());
        panel->SetSpectrSeriesType(form.SpectrSeriesType());
        panel->SetCommentSource(
            [this, kind] { return memos_->Memo(KindIndex(kind))->toPlainText(); });
        SynthesisHost synthesis;
        synthesis.parent = &form;
        synthesis.settings = settings_.get();
        synthesis.progressBar = form.StatusBarLine()->ProgressBar();
        synthesis.abortButton = form.StatusBarLine()->CopyAbortButton();
        panel->SetSynthesisHost(synthesis);
        charts_[KindIndex(kind)] = panel;
    }
    // The registration chart in the lower part of the Reg tab.
    regChart_ = new RegChartPanel(*tables_, events_, &form);
    regChart_->Place(find("PanelRegBottom"));
    regChart_->UseActions(form.Actions().regChart);
    regChart_->SetSettings(settings_.get());
    if (StatusLine* line = form.StatusBarLine()) {
        regChart_->SetCopyProgress(line->ProgressBar(), line->CopyAbortButton());
        // The status line's abort button stops the registration chart's copy.
        QObject::connect(line, &StatusLine::copyAbortClicked, regChart_, &RegChartPanel::AbortCopy);
    }
    regChart_->SetCommentSource([this] { return memos_->Memo(2)->toPlainText(); });
    // The registration spectrum windows and the button that opens one.
    regSpectr_ = new RegSpectrumWindows(&form);
    // The spectrum and modes buttons are made only when the Reg bottom panel exists; they go at
    // the top of its column, at positions 0 and 1.
    if (QWidget* bottom = find("PanelRegBottom")) {
        auto* open = new QPushButton(QString::fromStdString(Msg(msg::CalculateSpectrum)), bottom);
        open->setObjectName(QStringLiteral("btnSpectrCalc"));
        regSpectrButton_ = open;
        if (auto* column = qobject_cast<QBoxLayout*>(bottom->layout()))
            column->insertWidget(0, open);
        QObject::connect(open, &QPushButton::clicked, &form, [this] { openRegSpectrumWindow(); });
        // A change of language renews its texts with the window's captions.
        auto* modes = new QPushButton(ModesCommandText(), bottom);
        modes->setObjectName(QStringLiteral("btnModes"));
        modes->setToolTip(ModesCommandHint());
        if (auto* column = qobject_cast<QBoxLayout*>(bottom->layout()))
            column->insertWidget(1, modes);
        QObject::connect(modes, &QPushButton::clicked, &form, [this] { openModesWindow(); });
    }
    // Averaged spectrum, coherence and the spectrogram pane.
    regAnalysis_ = new RegAnalysisCommands(form, *regChart_, *tables_, settings_.get(), &form);
    for (const char* style :
         {"itmSpectrSeriesTypeHist", "itmSpectrSeriesTypeLine", "itmSpectrSeriesTypeMix"}) {
        // A toggle that unchecks a style is ignored, so only the style being checked is pushed to
        // the panels and the spectrum windows.
        QObject::connect(form.Action(style), &QAction::toggled, &form, [this](bool on) {
            if (!on) return;
            for (ChartsPanel* panel : charts_)
                panel->SetSpectrSeriesType(form_->SpectrSeriesType());
            // The open registration spectrum windows follow the menu too.
            if (regSpectr_) regSpectr_->SetSpectrStyle(form_->SpectrSeriesType());
        });
    }

    // The undo history reaches the tables and memos only through these callbacks.
    undoClient_->fillTables = [this](unsigned requests) { tables_->RequestFill(requests); };
    undoClient_->clearAllTables = [this] { tables_->ClearAllTables(); };
    undoClient_->selections = [this] { return tables_->Selections(); };
    undoClient_->writePendingComments = [this] { memos_->WritePendingComments(); };
    // Selections are restored before the page switch, and rows are selected after it. Example:
    // ActiveTab 2 opens the Decr page; a value that KindOfTab does not map opens page 0.
    undoClient_->restoreView = [this, &form](const ViewState& view) {
        tables_->RestoreSelections(view.Selection);
        // 1 Meas, 2 Decr, 3 Reg are the pages of those numbers; any other
        // value is the comment page.
        const bool resultTab = KindOfTab(view.ActiveTab).has_value();
        form.PageControl()->setCurrentIndex(resultTab ? view.ActiveTab : 0);
        tables_->SelectRestoredRows(view.Selection);
        memos_->FillMemoComment();
    };

    // The tables' sort and delete entries; owned by the tables controller.
    auto* sortDelete = new SortDeleteCommands(store_, *history_, *tables_, events_, tables_.get());
    sortDelete->SetStatusField(
        [&form](const QString& text) { form.StatusBarLine()->SetFieldText(0, text); });

    // "Export values table...": the shown tab's rows with its unit and band.
    QAction* exportValues = form.Actions().exportValues;
    exportValues->setEnabled(true);
    // The context is built anew each time the action fires, so it reads the current tab, selection
    // and ranges.
    QObject::connect(exportValues, &QAction::triggered, &form, [this, &form] {
        ExportValuesContext context;
        context.form = &form;
        context.store = &store_;
        context.activeTab = [&form] { return ShownTab(form); };
        context.selection = [this](ResultKind kind) { return tables_->Grid(kind)->Selection(); };
        context.measUnitItem = [this] {
            return charts_[KindIndex(ResultKind::Meas)]->UnitSelector()->currentIndex();
        };
        context.range = [this](ResultKind kind) { return charts_[KindIndex(kind)]->Range(); };
        context.savePath = [&form](const std::string& folder,
                                   const std::string& name) -> std::optional<std::string> {
            // Cancelling gives no path. Example: "out" becomes "out.csv"; "out.txt" is kept as it
            // is.
            const QString chosen = QFileDialog::getSaveFileName(
                &form, QString::fromStdString(ExportValuesCaption()),
                QString::fromStdString(folder + "/" + name), QStringLiteral("CSV (*.csv)"));
            if (chosen.isEmpty()) return std::nullopt;
            return QFileInfo(chosen).suffix().isEmpty() ? chosen.toStdString() + ".csv"
                                                        : chosen.toStdString();
        };
        context.writePendingComments = [this] { memos_->WritePendingComments(); };
        ExportValues(context);
    });

    // "Export signals...": the selected rows of the shown table, one file each.
    QAction* exportSignals = form.Actions().exportSignals;
    exportSignals->setEnabled(true);
    QObject::connect(exportSignals, &QAction::triggered, &form, [this, &form] {
        ExportSignalsContext context;
        context.parent = &form;
        context.statusLine = form.StatusBarLine();
        context.store = &store_;
        context.settings = settings_.get();
        context.shownKind = [&form] { return KindOfTab(ShownTab(form)); };
        context.selection = [this](ResultKind kind) { return tables_->Grid(kind)->Selection(); };
        ExportSignalsExecute(context);
    });
}

// With no USB library name, or no events, the worker is not started and these actions are not
// enabled here.
void ProgramShell::StartDeviceWorker(const std::string& usbLibrary) {
    events_ = ProgramEvents();
    if (usbLibrary.empty() || !events_) return;
    MainWindow& form = *form_;

    usbLog_ = std::make_unique<UsbLog>();
    usbLog_->SetDataFolder(dataFolder_);
    // Logging is started with the value of LogUSB from the Debug section of the settings.
    usbLog_->LogBegin(settings_->ReadString("Debug", "LogUSB"));

    // The bridge is made before the worker, which holds a reference to it.
    bridge_ = std::make_unique<WindowWorkerObserver>(&form);
    bridge_->startTableFill = [this] { tables_->StartFillTimer(); };
    USBThreadOptions options;
    options.LibraryPath = usbLibrary;
    options.Log = usbLog_.get();
    worker_ = std::make_unique<USBThread>(events_, store_, *bridge_, options);
    worker_->Start();
    // Look for the meter at once.
    events_->Get(EventId::CheckDeviceConnect)->Set();

    QAction* read = form.Actions().readMeter;
    QAction* clock = form.Actions().syncClock;
    read->setEnabled(true);
    clock->setEnabled(true);
    QObject::connect(read, &QAction::triggered, &form, [this] { ReadFromInstrument(); });
    QObject::connect(clock, &QAction::triggered, &form, [this] {
        if (events_) events_->Get(EventId::SyncDateTime)->Set();
    });

    // The object names editor and the screenshot window reach the meter
    // through the same worker; its command set is gone once it has ended.
    DeviceUtilityContext utility;
    utility.parent = &form;
    utility.events = events_;
    // Gives null once the worker is gone, so the utility windows can tell that the meter is
    // unreachable.
    utility.commands = [this]() -> DeviceCommands* {
        return worker_ ? &worker_->Commands() : nullptr;
    };
    utility.settings = settings_.get();
    utility.dataFolder = dataFolder_;
    QAction* names = form.Actions().objectNames;
    QAction* screen = form.Actions().screenshot;
    names->setEnabled(true);
    screen->setEnabled(true);
    // Each slot holds its own copy of utility.
    QObject::connect(names, &QAction::triggered, &form,
                     [utility] { OpenObjectNamesWindow(utility); });
    QObject::connect(screen, &QAction::triggered, &form, [utility] { TakeScreenshot(utility); });
}

// Does nothing unless both the worker and events exist.
void ProgramShell::ReadFromInstrument() {
    if (!worker_ || !events_) return;
    ReadCommandContext context;
    context.form = form_.get();
    context.store = &store_;
    context.history = history_.get();
    context.events = events_;
    context.saveAs = [this] { form_->onSaveProjectAs(); };
    context.writePendingComment = [this] { memos_->WritePendingComments(); };
    context.clearAllTables = [this] { tables_->ClearAllTables(); };
    ReadFromMeter(context);
}

// Called by both Closing and the destructor; the second call returns here because worker_ has
// already been reset.
void ProgramShell::StopDeviceWorker() {
    if (!worker_) return;
    // The worker may be blocked in a call to the window: the window's events
    // keep running while it ends.
    if (events_) {
        events_->ResetRequestEvents();
        events_->Get(EventId::GrFillAbort)->Set();
        events_->Get(EventId::USBTerminate)->Set();
    }
    // The bridge is detached before the worker is told to end, and it is destroyed only after the
    // worker.
    bridge_->Detach();
    worker_->RequestTermination();
    // Waits up to 6000 while still handling window events other than user input, so a worker
    // blocked on the window can finish.
    worker_->WaitFor(6000, [] { QApplication::processEvents(QEventLoop::ExcludeUserInputEvents); });
    worker_.reset();
    bridge_.reset();
}

void ProgramShell::StopRegChartWorker() {
    if (!regChart_) return;
    // A fill in progress stops at its next block; its calls to the window
    // are still served meanwhile.
    regChart_->StopWorker([] { QApplication::processEvents(QEventLoop::ExcludeUserInputEvents); });
}

// Rows are 1-based; with no current row, or a header that cannot be read, nothing opens.
void ProgramShell::openRegSpectrumWindow() {
    if (!regChart_ || !regSpectr_) return;
    const int row = tables_->CurrentRow(ResultKind::Reg);
    ResultHeader header;
    if (row < 1 || HeaderRead(store_, ResultKind::Reg, row - 1, header) != 0) return;
    // A window copies nothing, but it opens only on a registration that has
    // been read completely: serve the chart's fill until it is over.
    while (regChart_->Chart()->Data() && !regChart_->Chart()->Data()->Finished())
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
    // No window opens when the chart provides no opening.
    std::optional<RegSpectrOpening> opening = OpeningFromRegChart(*regChart_, header);
    if (!opening) return;
    opening->SpectrStyle = form_->SpectrSeriesType();
    opening->Settings = settings_.get();
    // The help callback holds the form through a QPointer and does nothing once the form is gone.
    opening->Help = [form = QPointer<MainWindow>(form_.get())] {
        if (form) form->showHelp();
    };
    regSpectr_->Open(*opening);
}

ModesWindow* ProgramShell::openModesWindow() {
    if (!regChart_) return nullptr;
    const int row = tables_->CurrentRow(ResultKind::Reg);
    ResultHeader header;
    if (row < 1 || HeaderRead(store_, ResultKind::Reg, row - 1, header) != 0) return nullptr;
    // As for a spectrum window: only on a registration read completely.
    while (regChart_->Chart()->Data() && !regChart_->Chart()->Data()->Finished())
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
    const RegSignalDataPtr& data = regChart_->Chart()->Data();
    const double period = regChart_->Chart()->SamplePeriod();
    // No window opens without finished data or with a sample period that is not positive.
    if (!data || !data->Finished() || !(period > 0)) return nullptr;
    ModesOpening o;
    o.Header = header;
    o.Source = SourceFromRegSignalData(data);
    // Example: a period of 0.001 gives a rate of 1000.
    o.SampleRate = 1.0 / period;
    o.Settings = settings_.get();
    // The length used is that of the longest channel.
    std::size_t count = 0;
    for (const RegChannelSamples& c : o.Source.Samples)
        count = std::max(count, c.Count);
    const AxisRange view = regChart_->Chart()->Range();
    // The start and length come from the chart's visible range, converted to samples.
    std::tie(o.Start, o.Length) = StretchOfView(view.Min, view.Max, period, count);
    auto* w = new ModesWindow(std::move(o), form_.get());
    // The window deletes itself when closed; the pointer returned is owned by the form.
    w->setAttribute(Qt::WA_DeleteOnClose, true);
    w->show();
    return w;
}

// The registration windows are closed and both workers and the events stopped before settings are
// taken. The saved state is the loaded settings updated with the window and chart choices as they
// stand now.
void ProgramShell::Closing() {
    if (regSpectr_) regSpectr_->CloseAll();
    if (regAnalysis_) regAnalysis_->CloseAll();
    StopDeviceWorker();
    StopRegChartWorker();
    CloseEvents();
    MainWindowSettings w = CurrentWindowSettings(*form_, loaded_.window);
    StoreChartChoices(charts_, regChart_, w);
    SaveMainWindowSettings(*settings_, w);
}

} // namespace quorvel
