#pragma once
// The windowed program's start-up and shut-down around the main window:
// folders, settings, working folder, undo history, events, and what is saved
// when the window closes.

#include "app/app_settings.h"
#include "app/settings_file.h"
#include "store/project.h"

#include <QPointer>
#include <QStringList>

#include <array>
#include <memory>
#include <string>

class QPushButton;

namespace quorvel {

class ModesWindow;

class ChartsPanel;
class CommentMemos;
class EventSet;
class ResultTablesController;
class MessageBoxPrompt;
class USBThread;
class UsbLog;
class WindowWorkerObserver;
class QtProjectDialogs;
class RegChartPanel;
class RegSpectrumWindows;
class RegAnalysisCommands;
class MainWindow;
class UndoHistory;
class WindowStatusSink;
class WindowUndoClient;

struct ShellPlaces {
    std::string programFolder;
    std::string documentsFolder; // empty: the home-folder fallback
    std::string homeFolder;
    std::string tempBase; // where the working folder is made
};

// The places of this user and this executable.
ShellPlaces DefaultShellPlaces();

class ProgramShell {
public:
    // installUserInterface: make the window's message boxes and status line
    // the core's prompt and status sink (tests install their own).
    ProgramShell(ShellPlaces places, LanguageChooser chooseLanguage,
                 bool installUserInterface = true);
    ~ProgramShell();
    ProgramShell(const ProgramShell&) = delete;
    ProgramShell& operator=(const ProgramShell&) = delete;

    // Runs the start-up up to showing the window and opening a project named
    // by the arguments. False when the working folder cannot be made
    // (msg::CannotCreateTempFolder was shown): the program must end with exit code 1.
    // usbLibrary: the file that provides the libusb 0.1 interface; empty
    // starts no device worker (tests of the window alone).
    bool Start(const QStringList& arguments, bool simulatedMeter,
               const std::string& usbLibrary = {});

    MainWindow& Form() { return *form_; }
    ProjectStore& Store() { return store_; }
    SettingsFile& Settings() { return *settings_; }
    const std::string& DataFolder() const { return dataFolder_; }

    // This copy's named events (null before they are made).
    const std::shared_ptr<EventSet>& Events() const { return events_; }

    // The device worker; null when none was started.
    USBThread* Worker() { return worker_.get(); }
    ResultTablesController& Tables() { return *tables_; }
    CommentMemos& Memos() { return *memos_; }
    // The charts and readouts of the Meas (0) and Decr (1) tabs.
    ChartsPanel* Charts(ResultKind kind) { return charts_[KindIndex(kind)]; }
    // The registration chart of the Reg tab with its worker.
    RegChartPanel* RegChart() { return regChart_; }
    RegSpectrumWindows* RegSpectr() { return regSpectr_; }
    // Averaged spectrum windows and the spectrogram pane of the Reg tab.
    RegAnalysisCommands* RegAnalysis() { return regAnalysis_; }
    // "Calculating the spectrum": a registration spectrum window on the
    // registration table's current row.
    void openRegSpectrumWindow();
    // "Modes": a modes window on the registration table's current row over
    // the registration chart's visible range; the window (or nullptr).
    ModesWindow* openModesWindow();

private:
    void Closing();
    void StartDeviceWorker(const std::string& usbLibrary);
    void StopDeviceWorker();
    void StopRegChartWorker();
    void ReadFromInstrument();
    void CreateTablesAndComments();

    ShellPlaces places_;
    LanguageChooser chooseLanguage_;
    bool installUserInterface_;
    std::string dataFolder_;
    AppSettings loaded_;
    ProjectStore store_;
    std::unique_ptr<SettingsFile> settings_;
    std::unique_ptr<MainWindow> form_;
    std::unique_ptr<MessageBoxPrompt> prompt_;
    std::unique_ptr<WindowStatusSink> sink_;
    std::unique_ptr<WindowUndoClient> undoClient_;
    std::unique_ptr<UndoHistory> history_;
    std::unique_ptr<QtProjectDialogs> dialogs_;
    std::shared_ptr<EventSet> events_;
    std::unique_ptr<CommentMemos> memos_;
    std::unique_ptr<ResultTablesController> tables_;
    std::array<ChartsPanel*, 2> charts_{};       // owned by the window
    RegChartPanel* regChart_ = nullptr;          // owned by the window
    RegSpectrumWindows* regSpectr_ = nullptr;    // owned by the window
    RegAnalysisCommands* regAnalysis_ = nullptr; // owned by the window
    QPointer<QPushButton> regSpectrButton_;      // "Calculating the spectrum" of the Reg tab
    std::unique_ptr<UsbLog> usbLog_;
    std::unique_ptr<WindowWorkerObserver> bridge_;
    std::unique_ptr<USBThread> worker_;
};

} // namespace quorvel
