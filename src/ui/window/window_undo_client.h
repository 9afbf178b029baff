#pragma once
// What the undo history asks of the main window, answered by MainWindow.

#include "store/undo_redo.h"

#include <QObject>
#include <QPointer>

#include <array>
#include <functional>

namespace quorvel {

class MainWindow;

class WindowUndoClient : public UndoClient {
public:
    // Made on the window's thread.
    explicit WindowUndoClient(MainWindow& form);

    UndoSettings CurrentSettings() const override;
    ViewState CurrentView() const override;
    void ApplyOption(UndoOption option, const UndoSettings& stored) override;
    void ClearAllTables() override;
    void FillTables(unsigned requests) override;
    void TitleChanged() override;
    void CommandsChanged(bool undoEnabled, bool redoEnabled) override;
    void RestoreView(const ViewState& view) override;
    void WritePendingComments() override;

    // What the result tables and comment boxes answer.
    std::function<void(unsigned)> fillTables;
    std::function<void()> clearAllTables;
    std::function<std::array<TableSelection, 3>()> selections;
    std::function<void(const ViewState&)> restoreView;
    std::function<void()> writePendingComments;

private:
    MainWindow& form_;
    // On the window's thread: receives what other threads post, and checks
    // the window there (a worker never looks at it).
    QObject gate_;
    QPointer<MainWindow> window_;
};

} // namespace quorvel
