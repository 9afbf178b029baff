// The windowed program: start-up, the main loop and shut-down.

#include "app/app_settings.h"
#include "app/data_folder.h"
#include "app/settings_file.h"
#include "core/events.h"
#include "core/messages.h"
#include "core/status_sink.h"
#include "core/user_prompt.h"
#include "store/project.h"
#include "store/undo_redo.h"
#include "store/working_folder.h"
#include "ui/language_window.h"
#include "ui/main_window.h"
#include "ui/message_box_prompt.h"
#include "ui/project_dialogs.h"
#include "ui/status_history.h"
#include "ui/window_status_sink.h"
#include "ui/window_undo_client.h"

#include <QApplication>
#include <QScreen>
#include <QTabWidget>

namespace {

using namespace quorvel;

ScreenSize PrimaryScreenSize() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return {};
    return {screen->geometry().width(), screen->geometry().height()};
}

void PlaceWindow(TForm1& form, const MainWindowSettings& w) {
    form.resize(w.width, w.height);
    form.move(w.left, w.top);
    if (w.maximized) form.setWindowState(Qt::WindowMaximized);
    const int tab = w.openTab == OpenTab::Meas   ? 1
                    : w.openTab == OpenTab::Decr ? 2
                    : w.openTab == OpenTab::Reg  ? 3
                                                 : 0;
    form.PageControl()->setCurrentIndex(tab);
    form.frmStatus()->resize(form.frmStatus()->width(), w.statusWindowHeight);
}

// The loaded settings with what the window now shows.
MainWindowSettings CurrentWindowSettings(const TForm1& form, MainWindowSettings w) {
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
    if (tab >= 0 && tab < 4) w.openTab = kTabs[tab];
    w.skinNumber = form.GetSkinNumber();
    w.border = form.Options().rim;
    w.spectrSeriesType = static_cast<SpectrSeriesType>(form.SpectrSeriesType());
    w.statusWindowHeight = form.frmStatus()->height();
    w.statusWindowWidth = form.frmStatus()->width();
    return w;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvel"));

    TForm1 form;
    MessageBoxPrompt prompt(&form);
    WindowStatusSink sink(&form);
    SetPrompt(&prompt);
    SetStatus(&sink);

    // Folders and settings.
    const std::string programFolder = ProgramFolder();
    form.SetProgramFolder(QString::fromStdString(programFolder));
    const std::string dataFolder =
        CheckAndCreateMyDoc({programFolder, UserDocumentsFolder(), HomeFolder()});
    SettingsFile settings(SettingsFilePath(dataFolder));
    const AppSettings loaded = LoadAppSettings(settings, PrimaryScreenSize(), dataFolder,
                                               [] { return AskFirstLanguage(); });
    PlaceWindow(form, loaded.window);

    // The working folder; without it nothing can be done.
    ProjectStore store;
    store.LastProjectDir = loaded.lastProjectDir;
    if (!CreateTempDir(store.Folder)) {
        ShowMessage(Msg(95), PromptIcon::Error);
        SetStatus(nullptr);
        SetPrompt(nullptr);
        return 1;
    }

    WindowUndoClient undoClient(form);
    UndoHistory history(store, undoClient);
    store.Observer = &history;
    QtProjectDialogs dialogs(&form);

    MainWindowHooks hooks;
    hooks.undoSave = [&history](const std::array<std::string, 4>& t) {
        history.UndoSave(t[0], t[1], t[2], t[3]);
    };
    hooks.languageApplied = [&settings](int language) { WriteLanguage(settings, language); };
    hooks.closing = [&] {
        CloseEvents();
        SaveMainWindowSettings(settings, CurrentWindowSettings(form, loaded.window));
    };
    form.SetHooks(hooks);
    form.SetUndoHistory(&history);
    form.SetProjectContext(&store, &settings, &dialogs);

    WindowOptions options;
    options.reportAddProjComment = loaded.config.reportAddProjComment;
    options.reportAddComments = loaded.config.reportAddComments;
    options.clockSynchro = loaded.config.clockSynchro;
    options.rim = loaded.window.border;
    form.SetOptions(options);
    form.SetSpectrSeriesType(static_cast<int>(loaded.window.spectrSeriesType));
    form.ActivateSkin(loaded.window.skinNumber);

    // The language the settings chose, silently; this captions everything.
    if (LanguageFlagFor(loaded.config.language) == kLangRussian)
        form.ALangRusExecute(false);
    else
        form.ALangEngExecute(false);
    form.FillLastOpened();
    CreateEvents();

    // scripts/run sets this when it starts the program on the meter simulator.
    form.SetSimulatedMeter(qEnvironmentVariable("QUORVEL_SIMULATED") == QLatin1String("1"));
    form.StatusBarLine()->SetFieldText(0, QString());
    form.show();

    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    form.CommandString(arguments);

    const int code = app.exec();
    store.Observer = nullptr;
    RemoveWorkingFolder(store.Folder);
    SetStatus(nullptr);
    SetPrompt(nullptr);
    return code;
}
