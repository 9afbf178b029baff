#pragma once
// The three result tables of the main window and the current result of each
// tab: refilling the tables from the stored headers through the Fill events
// and the one-shot TimerFillTables, and making a selected row the current
// result (its container unpacked into the tab's unpack folder, its signals
// loaded, its spectra and readouts computed into the tab state).
//
// Plugging it into the main window:
// - construct it with the project store, the program's event set and the
//   three ResultGrid tables (see result_grid.h); give it the comment boxes (a ResultCommentView,
//   the window's CommentMemos) (SetCommentMemos) and a function naming the visible tab
//   (SetActiveTabSource, SnapshotTab values);
// - route every table refill request to RequestFill (WindowUndoClient's
//   fillTables) and the device worker's StartTableFill to StartFillTimer;
// - WindowUndoClient's clearAllTables and the window's ClearAllTables hook
//   call ClearAllTables; its CurrentView takes Selections(), and RestoreView
//   runs RestoreSelections, switches the tab, then SelectRestoredRows;
// - the chart side connects resultCleared (empty the tab's charts, spectrum
//   and information tables), tabViewChanged (channel buttons, track bars,
//   origin indicator, scroll bar from View()), currentResultChanged (draw the
//   tab state) and allTablesCleared; it reports the pressed channel buttons
//   and the Meas unit selector through SetPressedChannel / SetMeasUnitItem.

#include "core/events.h"
#include "dsp/tab_state.h"
#include "store/snapshot_file.h"
#include "ui/tables/tab_view_state.h"

#include <QObject>

#include <array>
#include <functional>
#include <memory>

class QTimer;

namespace quorvel {

class ResultCommentView;
class ResultGrid;
struct ProjectStore;

inline constexpr int kFillTimerIntervalMs = 20;

// Who asked for a row to become current: the user on the table, the fill
// timer re-selecting after a refill, or another command of the program.
// The first two also reset the charts' zoom.
enum class SelectSender { Table, Timer, Program };

class ResultTablesController : public QObject {
    Q_OBJECT
public:
    ResultTablesController(ProjectStore& store, std::shared_ptr<EventSet> events, ResultGrid* meas,
                           ResultGrid* decr, ResultGrid* reg, QObject* parent = nullptr);
    ~ResultTablesController() override;

    ResultGrid* Grid(ResultKind kind) const;
    QTimer* TimerFillTables() const { return timerFillTables_; }

    void SetCommentMemos(ResultCommentView* memos) { memos_ = memos; }
    // Returns the visible tab as kTabMeas, kTabDecr, kTabReg or kTabOther.
    void SetActiveTabSource(std::function<int()> activeTab) { activeTab_ = std::move(activeTab); }

    // Sets the Fill events of the requests (FillRequest bits) and starts the
    // fill timer.
    void RequestFill(unsigned requests);
    // Starts the fill timer (the events are already set).
    void StartFillTimer();
    // Performs every pending fill, visible tab first, then re-selects the
    // current row of every table with data.
    void onFillTimer();

    // Rebuilds one table from its headers file and resets its Fill event.
    void FillStringGrid(ResultKind kind);
    void FillStringGridMeas() { FillStringGrid(ResultKind::Meas); }
    void FillStringGridDecr() { FillStringGrid(ResultKind::Decr); }
    void FillStringGridReg() { FillStringGrid(ResultKind::Reg); }

    // Makes result row (1-based) of kind current.
    void SelectCell(ResultKind kind, SelectSender sender, int column, int row);
    void sgMeasSelectCell(SelectSender sender, int column, int row) {
        SelectCell(ResultKind::Meas, sender, column, row);
    }
    void sgDecrSelectCell(SelectSender sender, int column, int row) {
        SelectCell(ResultKind::Decr, sender, column, row);
    }
    void sgRegSelectCell(SelectSender sender, int column, int row) {
        SelectCell(ResultKind::Reg, sender, column, row);
    }

    // Stops a running registration chart fill and waits for it to end.
    void GrFillAbort();
    // Empties the tables, the comment boxes and the tab states; the charts
    // follow allTablesCleared.
    void ClearAllTables();

    // Undo and redo of the table selections.
    std::array<TableSelection, 3> Selections() const;
    void RestoreSelections(const std::array<TableSelection, 3>& selections);
    void SelectRestoredRows(const std::array<TableSelection, 3>& selections);

    // Current row of each table (1-based), as comments, sorting and deleting
    // need it.
    int CurrentRow(ResultKind kind) const;

    ProjectStore& Store() { return store_; }
    MeasTabState& MeasTab() { return *meas_; }
    DecrTabState& DecrTab() { return *decr_; }
    RegTabState& RegTab() { return reg_; }
    const TabViewState& View(ResultKind kind) const;

    // Channel buttons and the Meas unit selector as the user set them.
    void SetPressedChannel(ResultKind kind, int channel);
    void SetMeasUnitItem(int item) { measUnitItem_ = item; }

signals:
    // The tab's charts, spectrum and information tables are to be emptied.
    void resultCleared(ResultKind kind);
    // View(kind) changed: channel buttons, track bars, origin, scroll bar.
    void tabViewChanged(ResultKind kind);
    // The tab state holds a new current result; draw it.
    void currentResultChanged(ResultKind kind, bool resetZoom);
    // Every chart, spectrum and information table is to be emptied.
    void allTablesCleared();

private:
    void SelectMeas(SelectSender sender, int row);
    void SelectDecr(SelectSender sender, int row);
    void SelectReg(SelectSender sender, int row);
    // Steps every selection shares: save the comment being typed, take the
    // row, show its comment, empty the unpack folder.
    void TakeRow(ResultKind kind, SelectSender sender, int row);
    // Unpacks the result's container into the kind's unpack folder.
    bool UnpackContainer(ResultKind kind, const ResultHeader& h) const;
    // False, with the reason on the status line, for a header the Meas or
    // Decr view cannot serve; the row stays listed but shows nothing.
    bool ShowableHeader(ResultKind kind, const ResultHeader& h) const;
    void FillMemoComment();
    bool IsFillSignalled(EventId id) const;
    void FillByEvent(EventId id);

    ProjectStore& store_;
    std::shared_ptr<EventSet> events_;
    std::array<ResultGrid*, 3> grids_{};
    QTimer* timerFillTables_ = nullptr;
    ResultCommentView* memos_ = nullptr;
    std::function<int()> activeTab_;
    std::unique_ptr<MeasTabState> meas_;
    std::unique_ptr<DecrTabState> decr_;
    RegTabState reg_;
    std::array<TabViewState, 3> views_{};
    std::array<int, 3> currentRow_{1, 1, 1};
    std::array<int, 3> pressedChannel_{};
    int measUnitItem_ = 0;
};

} // namespace quorvel
