#pragma once
// What the undo history asks of the main window, answered by TForm1.

#include "store/undo_redo.h"

#include <functional>

namespace quorvel {

class TForm1;

class WindowUndoClient : public UndoClient {
public:
    explicit WindowUndoClient(TForm1& form) : form_(form) {}

    UndoSettings CurrentSettings() const override;
    ViewState CurrentView() const override;
    void ApplyOption(UndoOption option, const UndoSettings& stored) override;
    void ClearAllTables() override;
    void FillTables(unsigned requests) override;
    void TitleChanged() override;
    void CommandsChanged(bool undoEnabled, bool redoEnabled) override;

    // Table filling, until the tables do it themselves.
    std::function<void(unsigned)> fillTables;
    std::function<void()> clearAllTables;

private:
    TForm1& form_;
};

} // namespace quorvel
