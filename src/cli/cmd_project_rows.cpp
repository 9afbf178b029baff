/*
 * Builds the six cell texts and column titles of each kind's result table and reads a kind's rows
 * from the store. Registrations have no number column: their cells are date, time, object, signal,
 * range and duration, while the other kinds start with the number.
 */
#include "cli/cmd_project_rows.h"

#include "core/messages.h"
#include "dsp/cell_format.h"
#include "store/comments.h"
#include "store/results_archive.h"

#include <utility>

namespace quorvel {

RowCells CellTexts(ResultKind kind, const ResultHeader& h, Lang lang) {
    if (kind == ResultKind::Reg) {
        return {DateText(h),         TimeText(h),  ObjectText(h, lang),
                SignalText(h, lang), RangeText(h), RegDurationText(h, lang)};
    }
    return {NumberText(h),       DateText(h),  TimeText(h),
            ObjectText(h, lang), RangeText(h), DurationText(h)};
}

// The titles are in the same order as CellTexts, so title c names cell c.
RowCells ColumnTitles(ResultKind kind, Lang lang) {
    if (kind == ResultKind::Reg) {
        return {MsgIn(msg::Date, lang),   MsgIn(msg::Time, lang),    MsgIn(msg::Object, lang),
                MsgIn(msg::Signal, lang), MsgIn(msg::RangeHz, lang), MsgIn(msg::Duration, lang)};
    }
    return {MsgIn(msg::Number, lang), MsgIn(msg::Date, lang),    MsgIn(msg::Time, lang),
            MsgIn(msg::Object, lang), MsgIn(msg::RangeHz, lang), MsgIn(msg::DurationSec, lang)};
}

std::vector<TableRow> ReadTableRows(const ProjectStore& store, ResultKind kind, Lang lang) {
    std::vector<TableRow> rows;
    const int n = static_cast<int>(store.Record.Count(kind));
    for (int i = 0; i < n; ++i) {
        ResultHeader h;
        // Reading stops at the first header that fails, so fewer rows than the stored count can
        // come back.
        if (HeaderRead(store, kind, i, h) != 0) break;
        TableRow row;
        row.Row = i + 1;
        row.RecordFileName = GetRecordFileName(kind, h);
        row.Cells = CellTexts(kind, h, lang);
        row.Comment = GetCommentOf(store, kind, h);
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace quorvel
