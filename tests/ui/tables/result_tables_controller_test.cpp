// The three result tables on a real project: the fill protocol with its
// events and timer, row order, the selection that unpacks a result and fills
// the tab state (checked against the spectrum engine called directly), the
// re-selection after refills, and emptying everything.

#include "dsp/tab_setup.h"
#include "dsp/tab_spectrum.h"
#include "store/comments.h"
#include "ui/tables/result_grid.h"
#include "ui/tables/result_tables_controller.h"
#include "ui/window/comment_memos.h"

#include "qstring_printer.h"
#include "tables_controller_fixture.h"

#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <fstream>
#include <thread>

namespace quorvel {
namespace {

using testing::MakeResultHeader;

// Adds a shortcut that tells whether one of the controller's events is set.
class ResultTablesControllerTest : public testing::TablesControllerFixture {
protected:
    bool IsEventSet(EventId id) const { return events->Get(id)->IsSet(); }
};

TEST_F(ResultTablesControllerTest, RequestSetsTheKindsEventsAndStartsTheOneShotTimer) {
    // The mask asks for Meas and Reg, so only those two events are set, and the single-shot timer
    // is started at 20 ms.
    controller->RequestFill(kFillMeas | kFillReg);
    EXPECT_TRUE(IsEventSet(EventId::FillMeas));
    EXPECT_FALSE(IsEventSet(EventId::FillDecr));
    EXPECT_TRUE(IsEventSet(EventId::FillReg));
    QTimer* timer = controller->TimerFillTables();
    EXPECT_TRUE(timer->isActive());
    EXPECT_TRUE(timer->isSingleShot());
    EXPECT_EQ(timer->interval(), 20);
}

TEST_F(ResultTablesControllerTest, FillShowsRowsInArchiveOrderAndClearsTheEvents) {
    OpenEmptyProject();
    // Results are added with numbers 5, 2 and 9, and the table keeps that order instead of sorting
    // by number.
    for (int number : {5, 2, 9})
        AddWithSignals(ResultKind::Meas, MakeResultHeader(ResultKind::Meas, number, number));
    // The Decr row's signal is built with 1.5 and 0.05.
    AddWithSignals(ResultKind::Decr, MakeResultHeader(ResultKind::Decr, 7, 3), 1.5f, 0.05f);
    QSignalSpy changed(controller.get(), &ResultTablesController::currentResultChanged);

    FillNow(kFillAllTables);

    ASSERT_EQ(Grid(ResultKind::Meas).rowCount(), 3);
    EXPECT_EQ(Grid(ResultKind::Meas).Cell(1, 0), "5");
    EXPECT_EQ(Grid(ResultKind::Meas).Cell(2, 0), "2");
    EXPECT_EQ(Grid(ResultKind::Meas).Cell(3, 0), "9");
    EXPECT_EQ(Grid(ResultKind::Meas).Cell(3, 1), "09.05.2023");
    EXPECT_EQ(Grid(ResultKind::Decr).DataRowCount(), 1);
    // Reg has no results, so it shows a single empty row.
    EXPECT_EQ(Grid(ResultKind::Reg).rowCount(), 1);
    EXPECT_FALSE(Grid(ResultKind::Reg).HasData());
    for (EventId id : {EventId::FillMeas, EventId::FillDecr, EventId::FillReg})
        EXPECT_FALSE(IsEventSet(id));
    // A finished fill leaves no fill event set and the timer stopped.
    EXPECT_FALSE(controller->TimerFillTables()->isActive());

    // Every table with data got its current row (row 1) re-selected.
    EXPECT_EQ(controller->MeasTab().Header.Number, 5);
    EXPECT_EQ(controller->DecrTab().Header.Number, 7);
    // One currentResultChanged arrives for each table with data, Meas first with 0 and then Decr
    // with 1, while the empty Reg table gives none.
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed[0][0].toInt(), 0);
    EXPECT_TRUE(changed[0][1].toBool()); // the timer resets the zoom
    EXPECT_EQ(changed[1][0].toInt(), 1);
    EXPECT_EQ(Grid(ResultKind::Meas).CurrentRow(), 1);
}

TEST_F(ResultTablesControllerTest, TheTimerFillsOnItsOwn) {
    OpenEmptyProject();
    AddWithSignals(ResultKind::Meas, MakeResultHeader(ResultKind::Meas, 1, 1));
    // Without FillNow, the 20 ms timer fills the table by itself within the 5 s wait.
    controller->RequestFill(kFillMeas);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Grid(ResultKind::Meas).HasData(); }, 5000));
    EXPECT_FALSE(IsEventSet(EventId::FillMeas));
}

TEST_F(ResultTablesControllerTest, TheVisibleTabIsFilledFirst) {
    OpenEmptyProject();
    for (ResultKind kind : kResultKinds)
        AddWithSignals(kind, MakeResultHeader(kind, 1, 1),
                       kind == ResultKind::Decr ? 1.5f : 100.0f);
    std::vector<ResultKind> order;
    for (ResultKind kind : kResultKinds)
        QObject::connect(Grid(kind).model(), &QAbstractItemModel::dataChanged, [&order, kind] {
            if (order.empty() || order.back() != kind) order.push_back(kind);
        });
    // With the Reg tab visible, Reg must fill first, followed by Meas and Decr.
    activeTab = kTabReg;
    FillNow(kFillAllTables);
    EXPECT_EQ(order,
              (std::vector<ResultKind>{ResultKind::Reg, ResultKind::Meas, ResultKind::Decr}));
}

TEST_F(ResultTablesControllerTest, SelectingAMeasRowUnpacksItAndComputesLikeTheEngine) {
    OpenEmptyProject();
    AddWithSignals(ResultKind::Meas, MakeResultHeader(ResultKind::Meas, 1, 1));
    const ResultHeader h = MakeResultHeader(ResultKind::Meas, 2, 2, 0b0101); // channels 1 and 3
    AddWithSignals(ResultKind::Meas, h);
    FillNow(kFillMeas);
    // Leftovers of an earlier selection must not survive.
    const std::string folder = store.Folder.MeasFolder();
    // Removed beforehand, so finding the file afterwards shows that the selection wrote it.
    testing::fs::remove(folder + "TmpSignal3.wav");
    std::ofstream(folder + "Stale.wav") << "x";
    std::ofstream(folder + "Stale.bin") << "x";
    controller->SetPressedChannel(ResultKind::Meas, 2); // its button is about to be disabled

    QSignalSpy changed(controller.get(), &ResultTablesController::currentResultChanged);
    Grid(ResultKind::Meas).setCurrentCell(1, 2); // the user clicks row 2
    ASSERT_EQ(changed.count(), 1);
    // The controller counts rows from 1: widget row 1 is table row 2.
    EXPECT_EQ(controller->CurrentRow(ResultKind::Meas), 2);
    EXPECT_TRUE(testing::fs::exists(folder + "TmpSignal1.wav"));
    EXPECT_TRUE(testing::fs::exists(folder + "TmpSignal3.wav"));
    EXPECT_FALSE(testing::fs::exists(folder + "Stale.wav"));
    EXPECT_FALSE(testing::fs::exists(folder + "Stale.bin"));

    const MeasTabState& tab = controller->MeasTab();
    EXPECT_EQ(tab.Header, h);
    EXPECT_EQ(tab.SampleCount, 2048u);
    EXPECT_FLOAT_EQ(tab.FreqStep, 1.25f);
    EXPECT_EQ(tab.FreqFormat, "0.00");
    EXPECT_EQ(tab.PeakFreqFormat, "0.000");
    EXPECT_EQ(tab.SignalKind, kShowAcceleration);
    EXPECT_EQ(tab.ChannelColumn[2], 2); // channel 3 is the second present one
    EXPECT_EQ(tab.SelectedChannel, 1);  // channel 2 gave way to channel 1

    const TabViewState& view = controller->View(ResultKind::Meas);
    // Only the channels in the header's mask are enabled, and the pressed button follows
    // SelectedChannel, 1.
    EXPECT_EQ(view.EnabledChannels, 0b0101);
    EXPECT_EQ(view.PressedChannel, 1);
    EXPECT_EQ(view.TrackBarMax, 1000);
    EXPECT_EQ(view.TrackBarMin, 998);
    EXPECT_FLOAT_EQ(view.SpectrumAxisMax, 1000.0f);
    EXPECT_EQ(view.OriginCaption, "Vibration acceleration");
    EXPECT_EQ(view.OriginHint, "The vibration acceleration signal was initially digitized");
    EXPECT_EQ(view.SignalAxisTitle, "Vibration acceleration, m/s2");
    EXPECT_TRUE(view.UnitSelectorEnabled);

    // The same result through the engine directly.
    auto ref = std::make_unique<MeasTabState>();
    SetupMeasTab(*ref, h);
    for (int k : {1, 3}) {
        ASSERT_EQ(
            SignalWavToFloat(CopyPath(ResultKind::Meas, h, k), h, k, ref->Signal[k - 1].data()), 0);
        ASSERT_EQ(CalcSpectrMeas(*ref, k), 0);
    }
    ComputeMeasReadouts(*ref);
    // Indices 0 and 2 are channels 1 and 3; signals and spectra must match exactly, readouts to
    // float precision.
    for (int k : {0, 2}) {
        EXPECT_EQ(tab.Signal[k], ref->Signal[k]);
        EXPECT_EQ(tab.SpectrA[k], ref->SpectrA[k]);
        EXPECT_EQ(tab.SpectrV[k], ref->SpectrV[k]);
        EXPECT_FLOAT_EQ(tab.PeakFreq[k], ref->PeakFreq[k]);
        EXPECT_FLOAT_EQ(tab.Vrms[k], ref->Vrms[k]);
    }
    // And what the signals were made of: 100 Hz on channel 1, 300 Hz on 3.
    EXPECT_NEAR(tab.PeakFreq[0], 100.0f, 1.25f);
    EXPECT_NEAR(tab.PeakFreq[2], 300.0f, 1.25f);
    EXPECT_EQ(tab.MaxPeakChannel, ref->MaxPeakChannel);
}

TEST_F(ResultTablesControllerTest, SelectingADecrRowComputesPeakAndDecrement) {
    OpenEmptyProject();
    const ResultHeader h = MakeResultHeader(ResultKind::Decr, 3, 4);
    AddWithSignals(ResultKind::Decr, h, 1.5f, 0.05f);
    activeTab = kTabDecr;
    FillNow(kFillDecr);

    const DecrTabState& tab = controller->DecrTab();
    EXPECT_EQ(tab.Header, h);
    // 20.48 Hz / 0.01 Hz gives 2048, the number of spectrum steps per hertz of sample rate.
    EXPECT_FLOAT_EQ(tab.SampleRate, 20.48f);
    EXPECT_FLOAT_EQ(tab.FreqStep, 0.01f);
    EXPECT_EQ(tab.FreqFormat, "0.00");
    EXPECT_EQ(tab.PeakFreqFormat, "0.000");
    const TabViewState& view = controller->View(ResultKind::Decr);
    // The 10 Hz range shows in the track bar, the axis maximum and the table's range column.
    EXPECT_EQ(view.TrackBarMax, 10);
    EXPECT_EQ(view.TrackBarMin, 8);
    EXPECT_FLOAT_EQ(view.SpectrumAxisMax, 10.0f);
    EXPECT_EQ(Grid(ResultKind::Decr).Cell(1, 4), "10");

    auto ref = std::make_unique<DecrTabState>();
    SetupDecrTab(*ref, h);
    // The same reference path as for Meas, with its one channel.
    ASSERT_EQ(SignalWavToFloat(CopyPath(ResultKind::Decr, h, 1), h, 1, ref->Signal[0].data()), 0);
    ASSERT_EQ(CalcSpectrDecr(*ref, 1), 0);
    ComputeDecrReadouts(*ref);
    EXPECT_EQ(tab.SpectrP[0], ref->SpectrP[0]);
    EXPECT_FLOAT_EQ(tab.Decrement[0], ref->Decrement[0]);
    EXPECT_FLOAT_EQ(tab.Period[0], ref->Period[0]);
    EXPECT_FLOAT_EQ(tab.PeakFreq[0], ref->PeakFreq[0]);
    // The peak lies within 0.02 Hz of 1.5 Hz, two steps of 0.01 Hz.
    EXPECT_NEAR(tab.PeakFreq[0], 1.5f, 0.02f);
    EXPECT_GT(tab.Decrement[0], 0.0f);
}

TEST_F(ResultTablesControllerTest, SelectingARegRowConvertsItsSignalsForTheChart) {
    OpenEmptyProject();
    const ResultHeader velocity = MakeResultHeader(ResultKind::Reg, 0, 1, 0b0011);
    ResultHeader seismic = MakeResultHeader(ResultKind::Reg, 0, 2, 0b0001);
    seismic.Quantity = kSeismicSignal;
    seismic.SampleRate = 256;
    AddWithSignals(ResultKind::Reg, velocity, 50.0f);
    AddWithSignals(ResultKind::Reg, seismic, 1.0f);
    activeTab = kTabReg;
    FillNow(kFillReg);

    const std::string folder = store.Folder.RegFolder();
    const RegTabState& reg = controller->RegTab();
    EXPECT_EQ(reg.Header, velocity);
    // Duration is sample count over rate: 5000 / 2560 ≈ 1.953 s.
    EXPECT_FLOAT_EQ(reg.Duration, 5000.0f / 2560.0f);
    // Float files are named by the quantity's letter and the channel: V for velocity, channels 1
    // and 2 from mask 0b0011.
    EXPECT_EQ(reg.FloatSignalFile[0], folder + "TmpFloatSignalV1.bin");
    EXPECT_EQ(reg.FloatSignalFile[1], folder + "TmpFloatSignalV2.bin");
    EXPECT_TRUE(testing::fs::exists(reg.FloatSignalFile[0]));
    EXPECT_TRUE(testing::fs::exists(reg.FloatSignalFile[1]));
    // The header of the converted file reports all 5000 samples.
    const auto info = ReadFloatSignalInfo(reg.FloatSignalFile[1]);
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->SampleCount, 5000u);
    EXPECT_TRUE(events->Get(EventId::FillRegChart)->IsSet());
    const TabViewState& view = controller->View(ResultKind::Reg);
    // The scroll range is 5000 - 2048 = 2952, the last start position of a 2048-sample view.
    EXPECT_EQ(view.ScrollMax, 5000u - 2048u);
    EXPECT_TRUE(view.ScrollEnabled);
    EXPECT_EQ(view.EnabledChannels, 0b0011);
    EXPECT_EQ(view.OriginCaption, "Vibration velocity");
    EXPECT_EQ(view.SignalAxisTitle, "Vibration velocity, mm/s");

    // Reset so that the next check sees only what the second selection sets.
    events->Get(EventId::FillRegChart)->Reset();
    Grid(ResultKind::Reg).setCurrentCell(1, 1);
    EXPECT_EQ(reg.Header, seismic);
    // The seismic result gives 5000 / 256 × 12.5 = 244.140625 s.
    EXPECT_FLOAT_EQ(reg.Duration, 5000.0f / 256.0f * 12.5f);
    EXPECT_EQ(reg.FloatSignalFile[0], folder + "TmpFloatSignalD1.bin");
    EXPECT_TRUE(testing::fs::exists(reg.FloatSignalFile[0]));
    EXPECT_FALSE(testing::fs::exists(folder + "TmpFloatSignalV1.bin")); // earlier files gone
    EXPECT_EQ(view.OriginCaption, "Seismic signal");
    EXPECT_EQ(view.OriginHint, "The signal from the seismic station was initially digitized");
    EXPECT_TRUE(events->Get(EventId::FillRegChart)->IsSet());
}

TEST_F(ResultTablesControllerTest, RegSelectionStopsARunningChartFillFirst) {
    OpenEmptyProject();
    AddWithSignals(ResultKind::Reg, MakeResultHeader(ResultKind::Reg, 0, 1));
    // With GrFillProc set, the selection finds a chart fill in progress.
    events->Get(EventId::GrFillProc)->Set();
    bool abortSeen = false;
    // The thread waits up to 10 s for GrFillAbort and then clears GrFillProc, so the selection's
    // wait for the chart fill to stop can end.
    std::thread chartWorker([&] {
        abortSeen = events->Get(EventId::GrFillAbort)->Wait(10000);
        events->Get(EventId::GrFillProc)->Reset();
    });
    FillNow(kFillReg);
    // Joined before the checks so abortSeen has been written.
    chartWorker.join();
    EXPECT_TRUE(abortSeen);
    // The abort event is cleared again, and the selection then goes on to the row of day 1.
    EXPECT_FALSE(events->Get(EventId::GrFillAbort)->IsSet());
    EXPECT_EQ(controller->RegTab().Header.Day, 1);
}

TEST_F(ResultTablesControllerTest, AMissingContainerStopsTheSelectionQuietly) {
    OpenEmptyProject();
    const ResultHeader h = MakeResultHeader(ResultKind::Meas, 4, 4);
    AddWithSignals(ResultKind::Meas, h);
    // Deleting the result's zip leaves its row in the table but nothing to unpack.
    testing::fs::remove(wf() + GetRecordFileName(ResultKind::Meas, h) + ".zip");
    QSignalSpy changed(controller.get(), &ResultTablesController::currentResultChanged);
    QSignalSpy cleared(controller.get(), &ResultTablesController::resultCleared);
    FillNow(kFillMeas);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(cleared.count(), 1);
    // The tab keeps the header it had already read before the unpacking failed.
    EXPECT_EQ(controller->MeasTab().Header, h); // as far as it got
    EXPECT_TRUE(prompt.asked.empty());
}

// Headers a damaged or foreign file may carry: each row is listed, and
// selecting it says why nothing is shown instead of reading past the views'
// 2048-value buffers (a line count of 65535 once did, from the readouts).
TEST_F(ResultTablesControllerTest, RowsWhoseHeaderTheViewCannotServeShowNothingAndSayWhy) {
    // what names the trace, spoil damages a good header, and reason is the text the status line
    // must contain.
    struct Case {
        const char* what;
        void (*spoil)(ResultHeader&);
        const char* reason;
    };
    const Case cases[] = {
        {"line count 65535", [](ResultHeader& h) { h.LineCount = 65535; }, "spectrum line count"},
        {"line count 1600", [](ResultHeader& h) { h.LineCount = 1600; }, "spectrum line count"},
        {"line count 0", [](ResultHeader& h) { h.LineCount = 0; }, "spectrum line count"},
        {"no samples", [](ResultHeader& h) { h.SampleCount = 0; }, "no samples"},
        {"quantity 7", [](ResultHeader& h) { h.Quantity = 7; }, "unknown quantity 7"},
        {"window 9", [](ResultHeader& h) { h.Window = 9; }, "unknown window 9"},
        {"rate 0", [](ResultHeader& h) { h.SampleRate = 0; }, "sample rate 0"},
    };
    OpenEmptyProject();
    AddWithSignals(ResultKind::Meas, MakeResultHeader(ResultKind::Meas, 1, 1)); // a good row first
    // Each spoiled header gets its own day and number, counting up from 2, so its row can be found
    // by number.
    int day = 2;
    for (const Case& c : cases) {
        ResultHeader h = MakeResultHeader(ResultKind::Meas, day, day);
        c.spoil(h);
        AddWithSignals(ResultKind::Meas, h);
        ++day;
    }
    FillNow(kFillMeas);
    // Every row is listed, spoiled or not.
    ASSERT_EQ(Grid(ResultKind::Meas).DataRowCount(), 1 + static_cast<int>(std::size(cases)));

    int number = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int row = 1;
        // Searches the data rows for the one whose number cell matches; Cell counts data rows from
        // 1.
        while (row <= Grid(ResultKind::Meas).DataRowCount() &&
               Grid(ResultKind::Meas).Cell(row, 0) != QString::number(number))
            ++row;
        ++number;
        QSignalSpy changed(controller.get(), &ResultTablesController::currentResultChanged);
        QSignalSpy cleared(controller.get(), &ResultTablesController::resultCleared);
        status.lines.clear();
        Grid(ResultKind::Meas).setCurrentCell(row - 1, 2); // the widget counts from 0
        EXPECT_EQ(changed.count(), 0);
        EXPECT_EQ(cleared.count(), 1); // the charts are emptied
        ASSERT_FALSE(status.lines.empty());
        EXPECT_NE(status.lines.back().find("The result cannot be shown: "), std::string::npos)
            << status.lines.back();
        EXPECT_NE(status.lines.back().find(c.reason), std::string::npos) << status.lines.back();
        const MeasTabState& tab = controller->MeasTab();
        // The tab is left with a line count of zero and zeroed peaks, not with values taken from
        // the spoiled header.
        EXPECT_EQ(tab.LineCount, 0);
        EXPECT_EQ(tab.PeakBin[0], 0);
        EXPECT_EQ(tab.PeakFreq[0], 0.0f);
    }

    // The good row still shows after the bad ones.
    QSignalSpy changed(controller.get(), &ResultTablesController::currentResultChanged);
    int good = 1;
    // Searches for the good result by its number, 1.
    while (Grid(ResultKind::Meas).Cell(good, 0) != QStringLiteral("1"))
        ++good;
    Grid(ResultKind::Meas).setCurrentCell(good - 1, 2);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_GT(controller->MeasTab().PeakFreq[0], 0.0f);
}

TEST_F(ResultTablesControllerTest, ADecrRowWithoutSamplesIsRefusedWithItsReason) {
    OpenEmptyProject();
    ResultHeader h = MakeResultHeader(ResultKind::Decr, 1, 1);
    h.SampleCount = 0;
    AddWithSignals(ResultKind::Decr, h);
    QSignalSpy changed(controller.get(), &ResultTablesController::currentResultChanged);
    activeTab = kTabDecr;
    FillNow(kFillDecr);
    EXPECT_EQ(changed.count(), 0);
    ASSERT_FALSE(status.lines.empty());
    // The Decr tab refuses zero samples the same way and names the reason in the status line.
    EXPECT_NE(status.lines.back().find("no samples"), std::string::npos) << status.lines.back();
}

TEST_F(ResultTablesControllerTest, RefillKeepsTheCurrentRowWithinTheTable) {
    OpenEmptyProject();
    for (int n = 1; n <= 3; ++n)
        AddWithSignals(ResultKind::Meas, MakeResultHeader(ResultKind::Meas, n, n));
    FillNow(kFillMeas);
    // Widget row 2 is table row 3.
    Grid(ResultKind::Meas).setCurrentCell(2, 1);
    ASSERT_EQ(controller->CurrentRow(ResultKind::Meas), 3);

    // A fourth result is appended at the end, so row 3 stays current and still shows number 3.
    AddWithSignals(ResultKind::Meas, MakeResultHeader(ResultKind::Meas, 4, 4));
    FillNow(kFillMeas);
    EXPECT_EQ(Grid(ResultKind::Meas).DataRowCount(), 4);
    EXPECT_EQ(controller->CurrentRow(ResultKind::Meas), 3);
    EXPECT_EQ(Grid(ResultKind::Meas).CurrentRow(), 3);
    EXPECT_EQ(controller->MeasTab().Header.Number, 3);

    ASSERT_EQ(DeleteResults(store, ResultKind::Meas, 1, 3), kDeleteDone);
    // After the delete only one row is left, so the current row 3 is pulled back to 1, which shows
    // number 1.
    FillNow(kFillMeas);
    EXPECT_EQ(Grid(ResultKind::Meas).DataRowCount(), 1);
    EXPECT_EQ(controller->CurrentRow(ResultKind::Meas), 1);
    EXPECT_EQ(controller->MeasTab().Header.Number, 1);
}

TEST_F(ResultTablesControllerTest, KindsWithoutResultsAreNeitherSelectedNorCopied) {
    OpenEmptyProject();
    QSignalSpy changed(controller.get(), &ResultTablesController::currentResultChanged);
    FillNow(kFillAllTables | kFillMemoComment);
    EXPECT_EQ(changed.count(), 0);
    // A program selection in the empty Decr table announces nothing.
    controller->sgDecrSelectCell(SelectSender::Program, 1, 1);
    EXPECT_EQ(changed.count(), 0);
    for (ResultKind k : kResultKinds) {
        EXPECT_EQ(Grid(k).rowCount(), 1);
        EXPECT_FALSE(Grid(k).CopyAll());
    }
    // Each failed CopyAll asks once: three prompts for three kinds.
    EXPECT_EQ(prompt.asked.size(), 3u);
}

TEST_F(ResultTablesControllerTest, SelectionShowsTheRowsComment) {
    OpenEmptyProject();
    AddWithSignals(ResultKind::Meas, MakeResultHeader(ResultKind::Meas, 1, 1));
    AddWithSignals(ResultKind::Meas, MakeResultHeader(ResultKind::Meas, 2, 2));
    ASSERT_TRUE(WriteResultComment(store, ResultKind::Meas, 1, "first line\nsecond line"));
    FillNow(kFillMeas);
    // Filling makes table row 1 current, and its comment box stays empty.
    EXPECT_TRUE(memoBoxes[1]->toPlainText().isEmpty());
    // Moving to table row 2 loads the comment that was written with index 1.
    Grid(ResultKind::Meas).setCurrentCell(1, 1);
    EXPECT_EQ(memoBoxes[1]->toPlainText(), "first line\nsecond line");
    EXPECT_FALSE(memos->Changed(0)); // loading is not an edit
    // Loading does not start the write timer either.
    EXPECT_FALSE(memos->TimerWriteComment()->isActive());
}

TEST_F(ResultTablesControllerTest, ClearAllTablesEmptiesTablesBoxesAndStates) {
    OpenEmptyProject();
    AddWithSignals(ResultKind::Meas, MakeResultHeader(ResultKind::Meas, 1, 1));
    AddWithSignals(ResultKind::Meas, MakeResultHeader(ResultKind::Meas, 2, 2));
    AddWithSignals(ResultKind::Reg, MakeResultHeader(ResultKind::Reg, 0, 1));
    ASSERT_TRUE(WriteProjectComment(store, "project"));
    // A tab of no result kind is the one visible.
    activeTab = kTabOther;
    FillNow(kFillAllTables | kFillMemoComment);
    Grid(ResultKind::Meas).setCurrentCell(1, 1);
    ASSERT_EQ(memoBoxes[0]->toPlainText(), "project");
    // Typed text with the write timer stopped leaves an unsaved edit for the clearing to wipe.
    memoBoxes[1]->setPlainText("typed");
    memos->TimerWriteComment()->stop();

    QSignalSpy cleared(controller.get(), &ResultTablesController::allTablesCleared);
    controller->ClearAllTables();
    EXPECT_EQ(cleared.count(), 1);
    for (ResultKind k : kResultKinds) {
        EXPECT_EQ(Grid(k).rowCount(), 1);
        EXPECT_FALSE(Grid(k).HasData());
        // Cleared tables put the current row back to 1.
        EXPECT_EQ(controller->CurrentRow(k), 1);
    }
    for (auto& box : memoBoxes)
        EXPECT_TRUE(box->toPlainText().isEmpty());
    EXPECT_EQ(controller->MeasTab().Header, ResultHeader{});
    EXPECT_EQ(controller->RegTab().Header, ResultHeader{});
    EXPECT_EQ(controller->View(ResultKind::Meas).OriginCaption, "");
    // The Meas hint clears to a single space, the Reg hint to an empty string.
    EXPECT_EQ(controller->View(ResultKind::Meas).OriginHint, " ");
    EXPECT_EQ(controller->View(ResultKind::Reg).OriginHint, "");
    EXPECT_FALSE(controller->View(ResultKind::Reg).ScrollEnabled);
    EXPECT_FALSE(memos->TimerWriteComment()->isActive()); // clearing is no edit
}

TEST_F(ResultTablesControllerTest, RestoredSelectionsSurviveTheRefillThatFollows) {
    OpenEmptyProject();
    for (int n = 1; n <= 4; ++n)
        AddWithSignals(ResultKind::Meas, MakeResultHeader(ResultKind::Meas, n, n));
    FillNow(kFillMeas);
    // Columns 0 to 5 and rows 2 to 3 of the Meas table; Selections lists Meas first.
    Grid(ResultKind::Meas).SetSelection({0, 2, 5, 3});
    const auto saved = controller->Selections();
    EXPECT_EQ(saved[0], (TableSelection{0, 2, 5, 3}));

    // What an undo does: empty, ask for a refill, restore, select.
    controller->ClearAllTables();
    controller->RequestFill(kFillAllTables);
    // Restored while the tables are empty, the selection is held until the refill.
    controller->RestoreSelections(saved);
    // Selects the restored rows at once, so Meas shows result 2 before any refill has run.
    controller->SelectRestoredRows(saved);
    EXPECT_EQ(controller->MeasTab().Header.Number, 2);
    // Running the timer's slot by hand performs the requested fill, after which the held selection
    // is applied.
    controller->onFillTimer();
    EXPECT_EQ(Grid(ResultKind::Meas).Selection(), (TableSelection{0, 2, 5, 3}));
    EXPECT_EQ(controller->CurrentRow(ResultKind::Meas), 2);
    EXPECT_EQ(Grid(ResultKind::Meas).CurrentRow(), 2);
}

struct ChannelCase {
    int pressed;
    std::uint8_t mask;
    int expected;
};

TEST(ChannelAfterMask, PressedButtonGivesWayInPreferenceOrder) {
    // The pressed channel stays while its bit is set, otherwise the first set channel from 1 to 4
    // is taken; a pressed 0 stays 0 and an empty mask keeps the pressed channel.
    const ChannelCase cases[] = {
        {1, 0b1111, 1}, {1, 0b1110, 2}, {1, 0b1100, 3}, {1, 0b1000, 4}, {2, 0b1101, 1},
        {2, 0b1100, 3}, {3, 0b1011, 1}, {3, 0b1010, 2}, {3, 0b1000, 4}, {4, 0b0111, 1},
        {4, 0b0110, 2}, {4, 0b0100, 3}, {0, 0b0001, 0}, {2, 0b0000, 2},
    };
    for (const ChannelCase& c : cases)
        EXPECT_EQ(ChannelAfterMask(c.pressed, c.mask), c.expected)
            << "pressed " << c.pressed << " mask " << int(c.mask);
}

TEST(OriginTexts, ByQuantityAndTab) {
    SetLanguageFlag(Lang::Russian);
    std::string caption = "old", hint = "old", axis = "old";
    EXPECT_TRUE(OriginTexts(ResultKind::Meas, kVoltage, caption, hint, axis));
    EXPECT_EQ(caption, "Напряжение");
    EXPECT_EQ(axis, "Напряжение, мВ");
    EXPECT_EQ(hint, "Исходно оцифрован сигнал напряжения");
    caption = hint = axis = "old";
    EXPECT_FALSE(
        OriginTexts(ResultKind::Meas, kSeismicSignal, caption, hint, axis)); // Meas: unchanged
    // An unknown quantity 7 returns false and leaves the three texts as they were.
    EXPECT_FALSE(OriginTexts(ResultKind::Reg, 7, caption, hint, axis));
    EXPECT_EQ(caption, "old");
    SetLanguageFlag(Lang::English);
    // Displacement in Meas changes only the caption, while the hint and the axis still name
    // velocity.
    EXPECT_TRUE(OriginTexts(ResultKind::Meas, kDisplacement, caption, hint, axis));
    EXPECT_EQ(caption, "Vibration displacement");
    EXPECT_EQ(hint, "The vibration velocity signal was initially digitized");
    EXPECT_EQ(axis, "Vibration velocity, mm/s");
    // The name is the folder plus TmpFloatSignal, the quantity's letter and the channel; an
    // unknown quantity gives an empty name.
    EXPECT_EQ(RegFloatSignalFile("/w/R/", kAcceleration, 4), "/w/R/TmpFloatSignalA4.bin");
    EXPECT_EQ(RegFloatSignalFile("/w/R/", 9, 1), "");
}

} // namespace
} // namespace quorvel
