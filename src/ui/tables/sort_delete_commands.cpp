/*
 * Connects each result table's sort and delete context actions to handlers that take an undo step,
 * change the kind's archive, and ask the tables controller to refill the table. Sorting reads
 * every header of the kind, computes a new order over the whole table or the selected block, and
 * writes that order back to the headers file. Deleting removes the selected records, empties the
 * unpack folder, waits for the refill and then makes one row current again. UpdateEnabled runs
 * after every fill timer tick and every clearing of all tables, so the entries follow whether a
 * table holds results.
 */
#include "ui/tables/sort_delete_commands.h"

#include "core/events.h"
#include "core/messages.h"
#include "core/status_sink.h"
#include "core/user_prompt.h"
#include "store/file_ops.h"
#include "store/project.h"
#include "store/results_archive.h"
#include "store/undo_redo.h"
#include "ui/tables/result_grid.h"
#include "ui/tables/result_tables_controller.h"

#include <QAction>
#include <QCoreApplication>
#include <QTimer>

#include <algorithm>

namespace quorvel {

namespace {

// Both arrays are indexed by ResultKind cast to size_t, so their order must stay Meas, Decr, Reg.
constexpr std::array<EventId, 3> kFillEvents{EventId::FillMeas, EventId::FillDecr,
                                             EventId::FillReg};
constexpr std::array<const char*, 3> kDeleteOperations{"deleteSelectedMeas", "deleteSelectedDecr",
                                                       "deleteSelectedReg"};

QString Text(int w) {
    return QString::fromStdString(MainWindowText(w));
}

} // namespace

SortDeleteCommands::SortDeleteCommands(ProjectStore& store, UndoHistory& history,
                                       ResultTablesController& tables,
                                       std::shared_ptr<EventSet> events, QObject* parent)
    : QObject(parent), store_(store), history_(history), tables_(tables),
      events_(std::move(events)) {
    // ConnectGrid skips a null grid, so a missing table simply gets no connections.
    for (ResultKind kind : kResultKinds)
        ConnectGrid(tables_.Grid(kind));
    // Every refill and every emptying of the tables can change whether a
    // table holds results; the controller's own handler runs first.
    connect(tables_.TimerFillTables(), &QTimer::timeout, this, [this] { UpdateEnabled(); });
    connect(&tables_, &ResultTablesController::allTablesCleared, this, [this] { UpdateEnabled(); });
    UpdateEnabled();
}

void SortDeleteCommands::ConnectGrid(ResultGrid* grid) {
    if (!grid) return;
    const ResultKind kind = grid->Kind();
    // Each context entry maps to one SortCommand; the lambda copies command through an
    // init-capture because a C++17 lambda cannot capture a structured binding.
    const std::array<std::pair<ResultGrid::Entry, SortCommand>, 4> sorts{{
        {ResultGrid::Entry::SortUp, SortCommand::Up},
        {ResultGrid::Entry::SortDn, SortCommand::Dn},
        {ResultGrid::Entry::SortBlockUp, SortCommand::BlockUp},
        {ResultGrid::Entry::SortBlockDn, SortCommand::BlockDn},
    }};
    for (const auto& [entry, command] : sorts) {
        connect(grid->ContextAction(entry), &QAction::triggered, this,
                [this, kind, command = command] { Sorting(kind, command); });
    }
    connect(grid->ContextAction(ResultGrid::Entry::DeleteSelect), &QAction::triggered, this,
            [this, kind] { deleteSelected(kind); });
}

// An entry is enabled only when all three hold: the store is open, the archive has records of the
// kind, and the grid itself shows data.
void SortDeleteCommands::UpdateEnabled() {
    for (ResultKind kind : kResultKinds) {
        if (ResultGrid* grid = tables_.Grid(kind))
            grid->SetSortDeleteEnabled(store_.IsOpen() && store_.Record.Count(kind) > 0 &&
                                       grid->HasData());
    }
}

int SortDeleteCommands::ColumnAt(const ResultGrid& grid) {
    // A negative press column means the press lay outside every column.
    const int column = grid.LastPressColumn();
    return column >= 0 ? column : kCompositeKeyColumn;
}

std::vector<RowCells> SortDeleteCommands::ReadRows(ResultKind kind, int n) const {
    // The texts the table shows, taken from the archive itself so that the
    // order written back always matches its records.
    std::vector<RowCells> rows;
    rows.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        ResultHeader h;
        // One failed header read drops every row, because a partial list would no longer line up
        // with the archive's records; Sorting then sees the size mismatch and stops.
        if (HeaderRead(store_, kind, i, h) != 0) return {};
        rows.push_back(ResultRowTexts(kind, h, LanguageFlag()));
    }
    return rows;
}

QString SortDeleteCommands::DoneText(const ResultGrid& grid, int column, bool block) const {
    const QString done = Text(block ? wtext::BlockSortedBy : wtext::TableSortedBy);
    // The composite key gives a fixed text, the same for a block and for the whole table.
    if (column == kCompositeKeyColumn) return Text(wtext::BlockSortedByDateTime);
    // A sort by the date or the time orders by both, so both titles are named;
    // the number column of the Meas and Decr tables is named alone.
    const int dateColumn = grid.Kind() == ResultKind::Reg ? 0 : 1;
    if (column >= 2 || column < dateColumn) return done + grid.Cell(0, column) + QLatin1Char('"');
    return done + grid.Cell(0, dateColumn) + QLatin1Char('-') + grid.Cell(0, dateColumn + 1) +
           QLatin1Char('"');
}

void SortDeleteCommands::Sorting(ResultKind kind, SortCommand command) {
    try {
        // The undo step is saved before the archive is touched.
        history_.UndoSave(MainWindowText(wtext::SortingUndone),
                          MainWindowText(wtext::SortingRedone), MainWindowText(wtext::UndoSorting),
                          MainWindowText(wtext::RedoSorting));
        ResultGrid* grid = tables_.Grid(kind);
        if (!grid || !store_.IsOpen()) return;
        const int n = static_cast<int>(store_.Record.Count(kind));
        if (n < 2) return;

        const bool block = command == SortCommand::BlockUp || command == SortCommand::BlockDn;
        const bool descending = command == SortCommand::Dn || command == SortCommand::BlockDn;
        int first = 0;
        int last = n - 1;
        if (block) {
            const TableSelection s = grid->Selection();
            // Selection rows are 1-based; they are turned into 0-based indices and clamped to the
            // archive. Example: rows 3..7 in a five-record table give first 2, last 4.
            first = std::max(s.Top - 1, 0);
            last = std::min(s.Bottom - 1, n - 1);
        }
        // A block of one row, or an empty one, has nothing to order.
        if (first >= last) return;
        const int column = ColumnAt(*grid);

        std::vector<RowCells> rows = ReadRows(kind, n);
        if (static_cast<int>(rows.size()) != n) return;

        const QString progress = Text(block ? wtext::SortingBlock : wtext::SortingTable);
        Status().PrintStatusBarGeneral(progress.toStdString());
        // The progress callback pumps the event loop, so the window keeps repainting and the
        // status field shows the percentage during a long sort.
        const std::vector<int> order =
            SortOrder(kind, column, descending, std::move(rows), first, last, [&](int percent) {
                if (statusField_)
                    statusField_(progress + QString::number(percent) + QLatin1Char('%'));
                QCoreApplication::processEvents();
            });

        // The order covers all n records; rows outside the block keep their places as SortOrder
        // returns them.
        ReorderResults(store_, store_.Folder.HeadersFile(kind), order, n);
        // The table is rebuilt from the archive, so it shows the order the
        // archive really holds even when the reorder failed.
        tables_.RequestFill(FillRequestOfKind(kind));
        Status().PrintStatusBarGeneral(DoneText(*grid, column, block).toStdString());
    } catch (...) {
        ReportException("MainWindow", "Sorting");
    }
}

void SortDeleteCommands::deleteSelected(ResultKind kind) {
    // The kind check also keeps the kDeleteOperations index in the catch handler in range.
    if (!IsValidKind(kind)) return;
    try {
        history_.UndoSave(
            MainWindowText(wtext::DeleteRowsUndone), MainWindowText(wtext::DeleteRowsRedone),
            MainWindowText(wtext::UndoDeleteRows), MainWindowText(wtext::RedoDeleteRows));
        ResultGrid* grid = tables_.Grid(kind);
        if (!grid || !store_.IsOpen()) return;
        // The registration chart worker reads the result being deleted.
        if (kind == ResultKind::Reg) tables_.GrFillAbort();

        const TableSelection selection = grid->Selection();
        const int n = static_cast<int>(store_.Record.Count(kind));
        // Example: Top 2, Bottom 10 and five records give first 1, last 4, so rows 2..5 are
        // deleted; a Top of 0 or less makes first negative and nothing is deleted.
        const int first = selection.Top - 1;
        const int last = std::min(selection.Bottom - 1, n - 1);
        if (first < 0 || first > last) return;
        DeleteResults(store_, kind, first, last);

        // The deleted result may be the one unpacked, so the folder is emptied and the tab's
        // charts are cleared before the refill.
        DeleteFilesFromFolder(store_.Folder.UnpackFolder(kind));
        emit tables_.resultCleared(kind);

        tables_.RequestFill(FillRequestOfKind(kind));
        // Waits up to kDeleteRefillWaitMs for the kind's Fill event to be cleared by the refill,
        // pumping events so the fill timer can run; DataRowCount below then counts the rebuilt
        // table.
        WaitClearedPumping(events_->Get(kFillEvents[static_cast<std::size_t>(kind)]),
                           kDeleteRefillWaitMs, [] { QCoreApplication::processEvents(); });

        // One row: the first one selected before, or the new last row.
        const int rows = grid->DataRowCount();
        if (rows > 0) {
            // Example: Top 4 with two rows left selects row 2, the new last row.
            const int row = std::min(selection.Top, rows);
            // The single selection spans every column of that one row.
            const TableSelection single{0, row, kResultColumnCount - 1, row};
            if (kind == ResultKind::Reg) {
                tables_.SelectCell(kind, SelectSender::Program, 1, row);
                grid->SetSelection(single);
            } else {
                grid->SetSelection(single);
                tables_.SelectCell(kind, SelectSender::Program, 1, row);
            }
        }
        // The deletion may have emptied the table, so the entries are re-evaluated.
        UpdateEnabled();
        Status().PrintStatusBarGeneral(Msg(msg::SelectedResultsDeleted));
    } catch (...) {
        ReportException("MainWindow", kDeleteOperations[static_cast<std::size_t>(kind)]);
    }
}

} // namespace quorvel
