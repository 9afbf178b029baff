/*
 * Keeps the three result tables and the views of their current results in step with the project
 * store. A fill request sets a per-kind event and starts a single-shot timer. When the timer
 * fires, onFillTimer refills the signalled tables, the visible tab first, then reselects each
 * table's current row. A row selection comes from the user through rowSelected, from the timer or
 * from the program. It passes through SelectCell to a per-kind routine that saves pending
 * comments, reads the result header, sets up the tab state and view ranges, unpacks the result
 * container, loads the channel signals and emits the view signals. currentRow_, pressedChannel_,
 * views_ and grids_ are all indexed by KindIndex.
 */
#include "ui/tables/result_tables_controller.h"

#include "core/status_sink.h"
#include "core/user_prompt.h"
#include "dsp/tab_setup.h"
#include "dsp/tab_spectrum.h"
#include "store/comments.h"
#include "store/file_ops.h"
#include "store/project.h"
#include "store/results_archive.h"
#include "store/signal_file.h"
#include "ui/tables/result_comment_view.h"
#include "ui/tables/result_grid.h"

#include <QCoreApplication>
#include <QTimer>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

namespace quorvel {

namespace {

// These arrays are indexed by KindIndex, like grids_. The two name arrays label exceptions from
// the matching fill and select routines.
constexpr std::array<EventId, 3> kFillEvents{EventId::FillMeas, EventId::FillDecr,
                                             EventId::FillReg};
constexpr std::array<const char*, 3> kFillNames{"FillStringGridMeas", "FillStringGridDecr",
                                                "FillStringGridReg"};
constexpr std::array<const char*, 3> kSelectNames{"sgMeasSelectCell", "sgDecrSelectCell",
                                                  "sgRegSelectCell"};

std::string SignalWavPath(const std::string& folder, int channel) {
    return folder + SignalFileName(channel);
}

// Reads the whole file. A missing or unreadable file gives an empty vector, and the fill loop then
// writes no rows.
std::vector<std::uint8_t> ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The error_code overload makes a failed status check return false instead of throwing.
bool FileExists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

// Events that are not table fills give nullopt.
std::optional<ResultKind> KindOfFillEvent(EventId id) {
    for (ResultKind k : kResultKinds)
        if (kFillEvents[KindIndex(k)] == id) return k;
    return std::nullopt;
}

} // namespace

// Any grid may be null; a null grid is skipped by the connections here and by the fill, clear and
// selection paths.
ResultTablesController::ResultTablesController(ProjectStore& store,
                                               std::shared_ptr<EventSet> events, ResultGrid* meas,
                                               ResultGrid* decr, ResultGrid* reg, QObject* parent)
    : QObject(parent), store_(store), events_(std::move(events)), grids_{meas, decr, reg},
      meas_(std::make_unique<MeasTabState>()), decr_(std::make_unique<DecrTabState>()) {
    timerFillTables_ = new QTimer(this);
    timerFillTables_->setObjectName(QStringLiteral("TimerFillTables"));
    timerFillTables_->setSingleShot(true);
    // Single-shot: each RequestFill restarts the timer, so requests made before it fires are
    // handled in one pass.
    timerFillTables_->setInterval(kFillTimerIntervalMs);
    connect(timerFillTables_, &QTimer::timeout, this, &ResultTablesController::onFillTimer);
    for (ResultKind k : kResultKinds) {
        if (!grids_[KindIndex(k)]) continue;
        connect(
            grids_[KindIndex(k)], &ResultGrid::rowSelected, this,
            [this, k](int column, int row) { SelectCell(k, SelectSender::Table, column, row); });
    }
    // The Meas origin hint starts as one space rather than empty; ClearAllTables sets it back the
    // same way.
    views_[0].OriginHint = " ";
}

ResultTablesController::~ResultTablesController() = default;

ResultGrid* ResultTablesController::Grid(ResultKind kind) const {
    return IsValidKind(kind) ? grids_[KindIndex(kind)] : nullptr;
}

const TabViewState& ResultTablesController::View(ResultKind kind) const {
    // An invalid kind gets the Meas view rather than failing.
    return views_[IsValidKind(kind) ? KindIndex(kind) : 0];
}

int ResultTablesController::CurrentRow(ResultKind kind) const {
    return IsValidKind(kind) ? currentRow_[KindIndex(kind)] : 0;
}

void ResultTablesController::SetPressedChannel(ResultKind kind, int channel) {
    if (!IsValidKind(kind)) return;
    // Channels 1 to 4 are kept and anything else becomes 0. The Meas and Decr tab states get the
    // same value; Reg has no tab state here.
    pressedChannel_[KindIndex(kind)] = (channel >= 1 && channel <= 4) ? channel : 0;
    views_[KindIndex(kind)].PressedChannel = pressedChannel_[KindIndex(kind)];
    if (kind == ResultKind::Meas)
        meas_->SelectedChannel = static_cast<std::uint8_t>(pressedChannel_[0]);
    if (kind == ResultKind::Decr)
        decr_->SelectedChannel = static_cast<std::uint8_t>(pressedChannel_[1]);
}

// ---- Fill protocol ---------------------------------------------------------

void ResultTablesController::RequestFill(unsigned requests) {
    // The events record what to fill, and the timer decides when, so repeated requests merge.
    if (requests & kFillMemoComment) events_->Get(EventId::FillMemoComment)->Set();
    for (ResultKind k : kResultKinds)
        if (requests & FillRequestOfKind(k)) events_->Get(kFillEvents[KindIndex(k)])->Set();
    StartFillTimer();
}

void ResultTablesController::StartFillTimer() {
    timerFillTables_->start();
}

bool ResultTablesController::IsFillSignalled(EventId id) const {
    return IsSignalled(events_->Get(id));
}

void ResultTablesController::FillByEvent(EventId id) {
    if (id == EventId::FillMemoComment)
        FillMemoComment();
    else if (const std::optional<ResultKind> kind = KindOfFillEvent(id))
        FillStringGrid(*kind);
}

void ResultTablesController::onFillTimer() {
    try {
        timerFillTables_->stop();
        // The visible tab first, so what the user looks at is ready soonest.
        EventId visible = EventId::FillMemoComment;
        // With no active-tab callback, or on any other tab, visible stays FillMemoComment, so the
        // memo comment goes first.
        switch (activeTab_ ? activeTab_() : kTabOther) {
        case kTabMeas:
            visible = EventId::FillMeas;
            break;
        case kTabDecr:
            visible = EventId::FillDecr;
            break;
        case kTabReg:
            visible = EventId::FillReg;
            break;
        default:
            break;
        }
        if (IsFillSignalled(visible)) FillByEvent(visible);
        // The full pass follows. A table fill resets its event, so the visible table is not filled
        // twice. A fill that throws leaves its event set.
        for (EventId id :
             {EventId::FillMemoComment, EventId::FillMeas, EventId::FillDecr, EventId::FillReg})
            if (IsFillSignalled(id)) FillByEvent(id);

        // Reload the current result of every table after the refill.
        for (ResultKind k : kResultKinds) {
            ResultGrid* grid = grids_[KindIndex(k)];
            if (!grid || !grid->HasData()) continue;
            // The saved row is clamped to 1 through DataRowCount: row 12 becomes 9 after a refill
            // to 9 results, and row 0 becomes 1. Using Timer as the sender makes the grid's
            // current row follow.
            int row = std::max(currentRow_[KindIndex(k)], 1);
            row = std::min(row, grid->DataRowCount());
            SelectCell(k, SelectSender::Timer, 1, row);
        }
    } catch (...) {
        ReportException("MainWindow", "onFillTimer");
    }
}

void ResultTablesController::FillStringGrid(ResultKind kind) {
    if (!IsValidKind(kind) || !grids_[KindIndex(kind)]) return;
    try {
        ResultGrid& grid = *grids_[KindIndex(kind)];
        // A closed store counts as no results.
        const int n = store_.IsOpen() ? static_cast<int>(store_.Record.Count(kind)) : 0;
        if (n > 0) {
            grid.SetResultCount(n);
            // One reading of the headers file instead of one per row.
            const std::vector<std::uint8_t> records =
                ReadWholeFile(store_.Folder.HeadersFile(kind));
            for (int i = 0; i < n; ++i) {
                // Record i starts i times kResultHeaderSize bytes into the file. A file shorter
                // than the count stops the loop, and rows past its end are not written.
                const std::size_t offset = static_cast<std::size_t>(i) * kResultHeaderSize;
                if (offset + kResultHeaderSize > records.size()) break;
                grid.AddLine(DecodeResultHeader(records.data() + offset), i + 1);
            }
        } else {
            grid.SetResultCount(0);
        }
        // The pending selection is applied once the rows exist. The event is reset last, so a
        // throw earlier leaves the fill requested.
        grid.ApplyPendingSelection();
        events_->Get(kFillEvents[KindIndex(kind)])->Reset();
    } catch (...) {
        ReportException("MainWindow", kFillNames[KindIndex(kind)]);
    }
}

void ResultTablesController::FillMemoComment() {
    if (memos_) memos_->FillMemoComment();
}

// ---- Selection -------------------------------------------------------------

void ResultTablesController::SelectCell(ResultKind kind, SelectSender sender, int /*column*/,
                                        int row) {
    if (!IsValidKind(kind)) return;
    try {
        switch (kind) {
        case ResultKind::Meas:
            SelectMeas(sender, row);
            break;
        case ResultKind::Decr:
            SelectDecr(sender, row);
            break;
        default:
            SelectReg(sender, row);
            break;
        }
    } catch (...) {
        ReportException("MainWindow", kSelectNames[KindIndex(kind)]);
    }
}

// Order matters here. Pending comments are written before currentRow_ changes, so they go to the
// row being left; then the new row's comment is shown, read at the 0-based index. Program and
// timer selections move the grid's current row quietly, while a user selection has moved it
// already. The .wav and .bin files in the kind's unpack folder are deleted before the new result
// is unpacked.
void ResultTablesController::TakeRow(ResultKind kind, SelectSender sender, int row) {
    // The comment typed for the previous row goes to that row's result.
    if (memos_) memos_->WritePendingComments();
    currentRow_[KindIndex(kind)] = row;
    if (sender != SelectSender::Table && grids_[KindIndex(kind)])
        grids_[KindIndex(kind)]->MakeRowCurrent(row);
    if (memos_) memos_->ShowResultComment(kind, GetResultComment(store_, kind, row - 1));
    const std::string folder = store_.Folder.UnpackFolder(kind);
    DeleteFilesFromFolderEx(folder, "*.wav");
    DeleteFilesFromFolderEx(folder, "*.bin");
}

bool ResultTablesController::ShowableHeader(ResultKind kind, const ResultHeader& h) const {
    const std::string why = ViewHeaderProblem(kind, h);
    // An empty problem text means the header can be shown; otherwise the problem and the record's
    // file name go to the status bar.
    if (why.empty()) return true;
    Status().PrintErrorToStatusBar(why + " (" + GetRecordFileName(kind, h) + ")");
    return false;
}

bool ResultTablesController::UnpackContainer(ResultKind kind, const ResultHeader& h) const {
    // The container is the record's file name plus .zip in the project folder. A missing container
    // or a nonzero extract result gives false.
    const std::string container = store_.Folder.Path() + GetRecordFileName(kind, h) + ".zip";
    if (!FileExists(container)) return false;
    return ExtractAllFromZip(container, store_.Folder.UnpackFolder(kind)) == 0;
}

void ResultTablesController::SelectMeas(SelectSender sender, int row) {
    // resultCleared is emitted first, even when the store is closed or holds no Meas results. Only
    // Program selections keep the zoom.
    emit resultCleared(ResultKind::Meas);
    if (!store_.IsOpen() || store_.Record.MeasCount == 0) return;
    const bool resetZoom = sender != SelectSender::Program;
    TakeRow(ResultKind::Meas, sender, row);

    MeasTabState& tab = *meas_;
    TabViewState& view = views_[0];
    ResultHeader h;
    // HeaderRead takes a 0-based index. A failed read or an unshowable header empties the tab
    // state.
    if (HeaderRead(store_, ResultKind::Meas, row - 1, h) != 0) {
        tab.Clear();
        return;
    }
    if (!ShowableHeader(ResultKind::Meas, h)) {
        tab.Clear();
        return;
    }
    SetupMeasTab(tab, h, measUnitItem_);

    // The upper bound is LineCount times FreqStep rounded half up: 401 lines at 2.5 gives 1002.5,
    // which becomes 1003. The lower bound is RangeGap below it.
    view.TrackBarMax =
        static_cast<int>(std::trunc(static_cast<float>(tab.LineCount) * tab.FreqStep + 0.5f));
    view.TrackBarMin = view.TrackBarMax - tab.RangeGap;
    // Only the low four bits are channel flags. The pressed channel is passed through
    // ChannelAfterMask with that mask, then copied to pressedChannel_, the view and the tab.
    view.EnabledChannels = tab.ChannelMask & 0x0F;
    pressedChannel_[0] = ChannelAfterMask(pressedChannel_[0], view.EnabledChannels);
    view.PressedChannel = pressedChannel_[0];
    tab.SelectedChannel = static_cast<std::uint8_t>(pressedChannel_[0]);
    view.SpectrumAxisMax = static_cast<float>(tab.LineCount) * tab.FreqStep;
    // This first update goes out before the unpack and the signal load, so the view shows the
    // ranges even when those later steps fail.
    emit tabViewChanged(ResultKind::Meas);

    if (!UnpackContainer(ResultKind::Meas, h)) return;
    const std::string folder = store_.Folder.MeasFolder();
    // Channels missing from the header are skipped. The first conversion that does not finish
    // stops loading, and no result change is emitted.
    for (int k = 1; k <= kChannelCount; ++k) {
        if (!h.HasChannel(k)) continue;
        if (SignalWavToFloat(SignalWavPath(folder, k), h, k, tab.Signal[k - 1].data(),
                             kTabBufferSize) != kWavToFloatDone)
            return;
    }

    // The unit selector is updated only when OriginTexts succeeds, and is enabled then for any
    // quantity other than voltage.
    if (OriginTexts(ResultKind::Meas, h.Quantity, view.OriginCaption, view.OriginHint,
                    view.SignalAxisTitle))
        view.UnitSelectorEnabled = h.Quantity != kVoltage;
    emit tabViewChanged(ResultKind::Meas);

    // A spectrum failure on any present channel clears the whole tab state.
    for (int k = 1; k <= kChannelCount; ++k) {
        if (h.HasChannel(k) && CalcSpectrMeas(tab, k) != 0) {
            tab.Clear();
            return;
        }
    }
    ComputeMeasReadouts(tab);
    emit currentResultChanged(ResultKind::Meas, resetZoom);
}

void ResultTablesController::SelectDecr(SelectSender sender, int row) {
    emit resultCleared(ResultKind::Decr);
    if (!store_.IsOpen() || store_.Record.DecrCount == 0) return;
    const bool resetZoom = sender != SelectSender::Program;
    TakeRow(ResultKind::Decr, sender, row);

    DecrTabState& tab = *decr_;
    TabViewState& view = views_[1];
    ResultHeader h;
    if (HeaderRead(store_, ResultKind::Decr, row - 1, h) != 0) {
        tab.Clear();
        return;
    }
    if (!ShowableHeader(ResultKind::Decr, h)) {
        tab.Clear();
        return;
    }
    SetupDecrTab(tab, h);

    // A sample rate of 256 gives the bar range 8 to 10; any other rate gives 98 to 100.
    const bool slow = h.SampleRate == 256;
    view.TrackBarMax = slow ? 10 : 100;
    view.TrackBarMin = slow ? 8 : 98;
    view.EnabledChannels = tab.ChannelMask & 0x0F;
    pressedChannel_[1] = ChannelAfterMask(pressedChannel_[1], view.EnabledChannels);
    view.PressedChannel = pressedChannel_[1];
    tab.SelectedChannel = static_cast<std::uint8_t>(pressedChannel_[1]);
    view.SpectrumAxisMax = static_cast<float>(tab.LineCount) * tab.FreqStep;
    emit tabViewChanged(ResultKind::Decr);

    if (!UnpackContainer(ResultKind::Decr, h)) return;
    const std::string folder = store_.Folder.DecrFolder();
    for (int k = 1; k <= kChannelCount; ++k) {
        if (!h.HasChannel(k)) continue;
        if (SignalWavToFloat(SignalWavPath(folder, k), h, k, tab.Signal[k - 1].data(),
                             kTabBufferSize) != kWavToFloatDone)
            return;
    }
    for (int k = 1; k <= kChannelCount; ++k) {
        if (h.HasChannel(k) && CalcSpectrDecr(tab, k) != 0) {
            tab.Clear();
            return;
        }
    }
    ComputeDecrReadouts(tab);
    emit currentResultChanged(ResultKind::Decr, resetZoom);
}

// Unlike Meas and Decr, no resultCleared is emitted and there is no tab state to clear. A running
// chart fill is aborted before any Reg state changes.
void ResultTablesController::SelectReg(SelectSender sender, int row) {
    if (!store_.IsOpen() || store_.Record.RegCount == 0) return;
    GrFillAbort();
    const bool resetZoom = sender != SelectSender::Program;
    TakeRow(ResultKind::Reg, sender, row);

    TabViewState& view = views_[2];
    ResultHeader h;
    if (HeaderRead(store_, ResultKind::Reg, row - 1, h) != 0) return;
    reg_.Header = h;
    // A header without a rate has no length rather than an infinite one.
    reg_.Duration = h.SampleRate != 0
                        ? static_cast<float>(h.SampleCount) / static_cast<float>(h.SampleRate)
                        : 0.0f;
    // For the seismic quantity the duration is scaled by 12.5.
    if (h.Quantity == kSeismicSignal) reg_.Duration *= 12.5f;

    // Up to 2048 samples the scroll range is the sample count itself; above that it is the count
    // less 2048, so 5000 samples give 2952.
    view.ScrollMax = h.SampleCount <= 2048 ? h.SampleCount : h.SampleCount - 2048;
    view.ScrollEnabled = true;
    view.EnabledChannels = h.ChannelMask & 0x0F;
    emit tabViewChanged(ResultKind::Reg);

    if (!UnpackContainer(ResultKind::Reg, h)) return;
    const std::string folder = store_.Folder.RegFolder();
    for (int k = 1; k <= kChannelCount; ++k) {
        if (!h.HasChannel(k)) continue;
        if (SignalWavToFloatFile(SignalWavPath(folder, k), h, k) != kWavToFloatDone) return;
    }
    // The float signal file paths are set only when OriginTexts succeeds.
    if (OriginTexts(ResultKind::Reg, h.Quantity, view.OriginCaption, view.OriginHint,
                    view.SignalAxisTitle)) {
        for (int k = 1; k <= kChannelCount; ++k)
            reg_.FloatSignalFile[k - 1] = RegFloatSignalFile(folder, h.Quantity, k);
    }
    emit tabViewChanged(ResultKind::Reg);
    // The chart fill is started through its event after the view update.
    events_->Get(EventId::FillRegChart)->Set();
    emit currentResultChanged(ResultKind::Reg, resetZoom);
}

// Returns at once when GrFillProc is not set. Otherwise it sets the abort event, waits with no
// time limit on the running event while processing Qt events, then resets the abort event so the
// next fill is not aborted. Exceptions are reported.
void ResultTablesController::GrFillAbort() {
    try {
        const EventHandle& running = events_->Get(EventId::GrFillProc);
        if (!running->IsSet()) return;
        events_->Get(EventId::GrFillAbort)->Set();
        WaitClearedPumping(running, kWaitInfinite, [] { QCoreApplication::processEvents(); });
        events_->Get(EventId::GrFillAbort)->Reset();
    } catch (...) {
        ReportException("MainWindow", "GrFillAbort");
    }
}

void ResultTablesController::ClearAllTables() {
    try {
        if (memos_) memos_->ClearAll();
        for (ResultGrid* grid : grids_)
            if (grid) grid->Clear();
        // An emptied table starts again from its first row.
        currentRow_ = {1, 1, 1};
        // Tab states, the Reg state and the origin texts are reset, with the Meas hint back to one
        // space and Reg scrolling off. Every view is then announced again.
        meas_->Clear();
        decr_->Clear();
        reg_ = {};
        for (TabViewState& view : views_) {
            view.OriginCaption.clear();
            view.OriginHint.clear();
        }
        views_[0].OriginHint = " ";
        views_[2].ScrollEnabled = false;
        emit allTablesCleared();
        for (ResultKind k : kResultKinds)
            emit tabViewChanged(k);
    } catch (...) {
        ReportException("MainWindow", "ClearAllTables");
    }
}

std::array<TableSelection, 3> ResultTablesController::Selections() const {
    std::array<TableSelection, 3> s{};
    for (std::size_t k = 0; k < grids_.size(); ++k)
        s[k] = grids_[k] ? grids_[k]->Selection() : TableSelection{-1, -1, -1, -1};
    return s;
}

// A grid that does not hold the rows yet keeps the selection pending until its next fill.
void ResultTablesController::RestoreSelections(const std::array<TableSelection, 3>& selections) {
    for (std::size_t k = 0; k < grids_.size(); ++k)
        if (grids_[k]) grids_[k]->SetSelection(selections[k]);
}

// Loads each table's result at its restored top row, or row 1 when Top is -1. Program as the
// sender keeps the zoom.
void ResultTablesController::SelectRestoredRows(const std::array<TableSelection, 3>& selections) {
    for (ResultKind k : kResultKinds)
        SelectCell(k, SelectSender::Program, 1, std::max(selections[KindIndex(k)].Top, 1));
}

} // namespace quorvel
