#pragma once
// The Read command: prepares the project, asks the device worker to read the
// meter's archives, keeps the window alive while it waits, shows the counts
// and offers to save a project it had to create.

#include "core/events.h"

#include <functional>
#include <memory>

namespace quorvel {

struct ProjectStore;
class MainWindow;
class UndoHistory;

struct ReadCommandContext {
    MainWindow* form = nullptr;
    ProjectStore* store = nullptr;
    UndoHistory* history = nullptr; // may be null: no undo step
    std::shared_ptr<EventSet> events;
    std::function<void()> writePendingComment; // comment timer running: write now
    std::function<void()> clearAllTables;
    std::function<void()> saveAs;        // "Save project as..."
    std::function<void()> processEvents; // the window's message pump
    bool showInfo = true;                // the counts window (tests turn it off)
};

// Outcome of one Read command.
enum class ReadOutcome { Cancelled, NotAvailable, Done };

ReadOutcome ReadFromMeter(ReadCommandContext& context);

} // namespace quorvel
