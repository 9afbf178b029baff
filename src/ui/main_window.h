#pragma once
// TForm1: the main window with its menus, tool bar, four tabs and status line.

#include "ui/status_line.h"

#include <QHash>
#include <QMainWindow>
#include <QString>

#include <array>
#include <functional>
#include <string>

class QAction;
class QMenu;
class QTabWidget;
class QTableWidget;

namespace quorvel {

class TfrmStatus;

// What the window asks of the rest of the program. Unset members do nothing.
struct MainWindowHooks {
    // Record an undo step: texts after undo, after redo, undo hint, redo hint.
    std::function<void(const std::array<std::string, 4>&)> undoSave;
    // A language was applied (0 Russian, 1 English): keep it in the settings.
    std::function<void(int language)> languageApplied;
};

class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    void SetHooks(MainWindowHooks hooks) { hooks_ = std::move(hooks); }

    // Any named control, action or menu of the window (actions also answer
    // to the name of their menu entry, e.g. "itmSaveAs"); null if unknown.
    QObject* Named(const QString& name) const { return named_.value(name); }
    QAction* Action(const QString& name) const;
    QMenu* Menu(const QString& name) const;
    QTabWidget* PageControl() const { return pageControl_; }
    StatusLine* StatusBarLine() const { return statusLine_; }
    TfrmStatus* frmStatus() const { return frmStatus_; }

    // Language. byUser: chosen from the menu (records an undo step and
    // reports the change); false from start-up, undo and redo.
    void ALangRusExecute(bool byUser);
    void ALangEngExecute(bool byUser);
    // Writes every language-dependent caption and hint of the window.
    void MenuFill();

    // The open project as the title shows it (path empty: none open).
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

    void sbStatusClick();
    void sbAbortClick();

    // Help file of the current language beside the program.
    QString HelpFilePath() const;
    void SetProgramFolder(const QString& folder);
    QString ProgramFolder() const { return programFolder_; }
    void AHelpChmExecute();
    void AAboutExecute();

    // Splitter positions before the settings give any: halves, a quarter
    // for comment boxes, two thirds for the Reg table. Run at the first show.
    void ApplyDefaultSplitterSizes();

protected:
    void showEvent(QShowEvent* event) override;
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
    void CreateStatusLine();
    void ApplyLanguage(int language, bool byUser);
    void ApplyCaptionTable();
    void FormResize();

    MainWindowHooks hooks_;
    QHash<QString, QObject*> named_;
    QTabWidget* pageControl_ = nullptr;
    StatusLine* statusLine_ = nullptr;
    TfrmStatus* frmStatus_ = nullptr;
    QTableWidget* sgMeas_ = nullptr;
    QTableWidget* sgDecr_ = nullptr;
    QTableWidget* sgReg_ = nullptr;
    QString programFolder_;
    QString helpFileName_ = QStringLiteral("Quorvel_Eng.chm");
    std::string projectPath_;
    bool modified_ = false;
    bool simulated_ = false;
    bool splittersPlaced_ = false;
};

} // namespace quorvel
