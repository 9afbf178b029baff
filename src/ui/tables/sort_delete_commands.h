#pragma once
// The sort and delete entries of the three result tables' context menus.
// Sorting orders the whole table or the selected block by the column the
// context menu was opened over (or, outside the cells, by date, time and
// number) and makes that order the order of the kind's archive; deleting
// removes the selected results. Each takes an undo step first and refills
// the table afterwards.
//
// Plugging it into the main window: construct it once the tables controller
// exists, with the store and the undo history; it connects the grids' own
// ASortUp, ASortDn, ASortBlockUp, ASortBlockDn and ADeleteSelect… actions and
// enables them whenever their table holds results. SetStatusField gives it
// the first field of the status bar for the progress of a long sort.

#include "store/result_order.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace quorvel {

class EventSet;
class ResultGrid;
class ResultTablesController;
class UndoHistory;
struct ProjectStore;

enum class SortCommand { Up, Dn, BlockUp, BlockDn };

// Longest wait for a table to be refilled after a deletion.
inline constexpr int kDeleteRefillWaitMs = 6000;

class SortDeleteCommands : public QObject {
public:
    SortDeleteCommands(ProjectStore& store, UndoHistory& history, ResultTablesController& tables,
                       std::shared_ptr<EventSet> events, QObject* parent = nullptr);

    // Where the running percentage of a sort goes (the status bar's first
    // field); without it the percentage is not shown.
    void SetStatusField(std::function<void(const QString&)> setField) {
        statusField_ = std::move(setField);
    }

    // The four sort entries of the table of kind.
    void Sorting(ResultKind kind, SortCommand command);
    // The delete entries: removes the selected rows of the table.
    void deleteSelected(ResultKind kind);
    void deleteSelectedMeas() { deleteSelected(ResultKind::Meas); }
    void deleteSelectedDecr() { deleteSelected(ResultKind::Decr); }
    void deleteSelectedReg() { deleteSelected(ResultKind::Reg); }

    // The column the last press on the grid's cells or column heads chose;
    // kCompositeKeyColumn when the press lay outside every column.
    static int ColumnAt(const ResultGrid& grid);

    // Enables the entries of every table that holds results.
    void UpdateEnabled();

private:
    void ConnectGrid(ResultGrid* grid);
    std::vector<RowCells> ReadRows(ResultKind kind, int n) const;
    QString DoneText(const ResultGrid& grid, int column, bool block) const;

    ProjectStore& store_;
    UndoHistory& history_;
    ResultTablesController& tables_;
    std::shared_ptr<EventSet> events_;
    std::function<void(const QString&)> statusField_;
};

} // namespace quorvel
