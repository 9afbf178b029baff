// The values table of a project against the tabs: for a few rows of a
// generated project, selecting the row in the window and reading the tab
// state and its information table gives exactly the values of the table, for
// every quantity of the Meas unit selector and for Decr with and without the
// "Range, Hz" limits.

#include "dsp/cell_format.h"
#include "dsp/number_format.h"
#include "dsp/result_summary.h"
#include "dsp/tab_setup.h"
#include "dsp/text_format.h"
#include "store/comments.h"
#include "ui/charts/charts_panel.h"
#include "ui/charts/readout_tables.h"
#include "ui/tables/grid_clipboard.h"
#include "ui/tables/result_tables_controller.h"

#include "qstring_printer.h"
#include "result_tables_fixture.h"

#include <QCheckBox>
#include <QSlider>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace quorvel {
namespace {

using testing::MakeResultHeader;

// Converts the UTF-8 text built by FormatNumber into a QString, so it can be compared with the
// cell text that GridCell returns.
QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// Builds a project with four Meas records and two Decr records, then creates a controller and one
// ChartsPanel per kind on top of it. Each test then compares ComputeResultSummary for one row with
// what the controller's tab state and the panel's information table show for that row.
class ValuesTableMatchesTabTest : public testing::ResultTablesFixture {
protected:
    void SetUp() override {
        ResultTablesFixture::SetUp();
        // The project is opened empty, so the rows are exactly the records added below, in the
        // order they are added.
        OpenEmptyProject();
        // Meas: acceleration on channels 1 and 3, velocity on 2 and 4, a
        // voltage signal, a slow 256 Hz record.
        AddWithSignals(ResultKind::Meas, MakeResultHeader(ResultKind::Meas, 11, 3, 0b0101), 80.0f);
        // Mask 0b1010 gives channels 2 and 4. For this row the summary's first channel entry must
        // therefore be channel 2, not channel 1.
        ResultHeader velocity = MakeResultHeader(ResultKind::Meas, 12, 4, 0b1010);
        velocity.Quantity = kVelocity;
        velocity.Window = 1;
        AddWithSignals(ResultKind::Meas, velocity, 55.0f);
        // Only channel 1 is present, and the quantity is voltage. The test below checks only the
        // peak frequency of this row, because a voltage record has no vibration values.
        ResultHeader voltage = MakeResultHeader(ResultKind::Meas, 13, 5, 0b0001);
        voltage.Quantity = kVoltage;
        AddWithSignals(ResultKind::Meas, voltage, 120.0f);
        // Mask 0b0011 gives channels 1 and 2.
        ResultHeader slow = MakeResultHeader(ResultKind::Meas, 14, 6, 0b0011);
        slow.SampleRate = 256;
        slow.LineCount = 400;
        slow.SampleCount = 1024;
        AddWithSignals(ResultKind::Meas, slow, 9.0f);
        // Decr: 20.48 Hz and 204.8 Hz records of damped oscillations.
        AddWithSignals(ResultKind::Decr, MakeResultHeader(ResultKind::Decr, 21, 7, 0b0011), 1.5f,
                       0.08f);
        // Only channel 1 is present, so Channels[0] is channel 1 for both Decr rows, as the range
        // check at the end assumes.
        ResultHeader fast = MakeResultHeader(ResultKind::Decr, 22, 8, 0b0001);
        fast.SampleRate = 2560;
        AddWithSignals(ResultKind::Decr, fast, 12.0f, 0.4f);
        // The comment is written at index 1, and the first test expects it on summary row 2, the
        // velocity record.
        ASSERT_TRUE(WriteResultComment(store, ResultKind::Meas, 1, "second row"));

        // No grids are passed. Values are read from the controller's tab state and from the
        // panels' information tables instead.
        controller =
            std::make_unique<ResultTablesController>(store, events, nullptr, nullptr, nullptr);
        meas = std::make_unique<ChartsPanel>(ResultKind::Meas, *controller);
        decr = std::make_unique<ChartsPanel>(ResultKind::Decr, *controller);
    }
    // The panels are built on *controller, so they are destroyed before it.
    void TearDown() override {
        meas.reset();
        decr.reset();
        controller.reset();
        ResultTablesFixture::TearDown();
    }

    // Asks for a summary of exactly one row (FirstRow equals LastRow). If the count is not one,
    // the failure is recorded and an empty SummaryRow is returned, so the caller does not index
    // past the end of Rows.
    SummaryRow SummaryOf(ResultKind kind, int row, int unitItem, BandRange range) {
        SummaryRequest r;
        r.Kind = kind;
        r.FirstRow = r.LastRow = row;
        r.UnitItem = unitItem;
        r.Range = range;
        const ResultSummary s = ComputeResultSummary(store, r);
        EXPECT_EQ(s.Rows.size(), 1u);
        return s.Rows.empty() ? SummaryRow{} : s.Rows[0];
    }

    // Rows 1 to 3 of the information table hold the peak frequency, then Vrms and Sam for Meas, or
    // Decrement and Period for Decr.
    static QString Info(const ChartsPanel& panel, int row, int column) {
        return GridCell(*panel.Tables()->InfoTable(), row, column);
    }

    std::unique_ptr<ResultTablesController> controller;
    std::unique_ptr<ChartsPanel> meas, decr;
};

TEST_F(ValuesTableMatchesTabTest, MeasRowsEqualTheTabForEveryQuantity) {
    for (int row : {1, 2, 3, 4}) {
        for (int item : {kUnitItemA, kUnitItemV, kUnitItemS}) {
            SCOPED_TRACE("row " + std::to_string(row) + " item " + std::to_string(item));
            // The unit item is set before the cell is selected, so the tab state read next belongs
            // to this quantity.
            meas->SetUnitItem(item);
            controller->sgMeasSelectCell(SelectSender::Table, 1, row);
            const MeasTabState& tab = controller->MeasTab();
            const SummaryRow s = SummaryOf(ResultKind::Meas, row, item, {});
            ASSERT_TRUE(s.Error.empty()) << s.Error;
            EXPECT_EQ(s.RecordFileName, GetRecordFileName(ResultKind::Meas, tab.Header));
            EXPECT_EQ(s.Cells[0], NumberText(tab.Header));
            EXPECT_EQ(s.Comment, row == 2 ? "second row" : "");
            // Channels are expected in ascending channel order. For row 2 (mask 0b1010), present
            // is {2, 4}.
            std::vector<int> present;
            for (int k = 1; k <= 4; ++k)
                if (tab.Header.HasChannel(k)) present.push_back(k);
            ASSERT_EQ(s.Channels.size(), present.size());
            for (std::size_t i = 0; i < present.size(); ++i) {
                const int k = present[i];
                const ChannelValues& v = s.Channels[i];
                EXPECT_EQ(v.Channel, k);
                EXPECT_EQ(v.PeakFreq, tab.PeakFreq[k - 1]);
                // The information table shows these very numbers.
                const int column = tab.ChannelColumn[k - 1];
                EXPECT_EQ(Info(*meas, 1, column), Q(FormatNumber(v.PeakFreq, tab.PeakFreqFormat)));
                const bool voltage = tab.Header.Quantity == kVoltage;
                EXPECT_EQ(v.HasVibration, !voltage);
                // For the voltage row only the peak frequency is compared.
                if (voltage) continue;
                EXPECT_EQ(v.Vrms, tab.Vrms[k - 1]);
                EXPECT_EQ(v.Sam, tab.Sam[k - 1]);
                // Vrms and Sam are shown with ValueFormat(4, value), which depends on the value
                // itself.
                EXPECT_EQ(Info(*meas, 2, column), Q(FormatNumber(v.Vrms, ValueFormat(4, v.Vrms))));
                EXPECT_EQ(Info(*meas, 3, column), Q(FormatNumber(v.Sam, ValueFormat(4, v.Sam))));
            }
        }
    }
    // The quantity chooses the spectrum of the peak only; the vibration
    // values stay.
    const SummaryRow a = SummaryOf(ResultKind::Meas, 1, kUnitItemA, {});
    // Row 1 carries the 80 Hz signal. The peak must stay within 0.7 Hz of it for both quantities.
    const SummaryRow v = SummaryOf(ResultKind::Meas, 1, kUnitItemV, {});
    EXPECT_NEAR(a.Channels[0].PeakFreq, 80.0f, 0.7f);
    EXPECT_NEAR(v.Channels[0].PeakFreq, 80.0f, 0.7f);
    // Exact equality: the quantity does not alter Vrms.
    EXPECT_EQ(a.Channels[0].Vrms, v.Channels[0].Vrms);
}

// The full-band pass runs first, then the limited pass, for each Decr row.
TEST_F(ValuesTableMatchesTabTest, DecrRowsEqualTheTabWithAndWithoutTheRange) {
    for (bool limited : {false, true}) {
        for (int row : {1, 2}) {
            SCOPED_TRACE("row " + std::to_string(row) + (limited ? " limited" : " full band"));
            controller->sgDecrSelectCell(SelectSender::Table, 1, row);
            if (limited) {
                // Bands that leave channel 1's peak out: 2 Hz to 8 Hz of a
                // 10 Hz record (peak 1.5 Hz), 15 Hz to 60 Hz of a 100 Hz one
                // (peak 12 Hz).
                decr->TrackBarMax()->setValue(row == 1 ? 8 : 60);
                decr->TrackBarMin()->setValue(row == 1 ? 2 : 15);
                // click() toggles the box, so it is clicked only when unchecked.
                if (!decr->RangeBox()->isChecked()) decr->RangeBox()->click();
                ASSERT_TRUE(decr->Range().Enabled);
            } else if (decr->RangeBox()->isChecked()) {
                decr->RangeBox()->click();
                controller->sgDecrSelectCell(SelectSender::Table, 1, row);
            }
            // The same limits go to the summary, so both sides use one band.
            const BandRange range = decr->Range();
            ASSERT_EQ(range.Enabled, limited);
            const DecrTabState& tab = controller->DecrTab();
            const SummaryRow s = SummaryOf(ResultKind::Decr, row, kUnitItemA, range);
            ASSERT_TRUE(s.Error.empty()) << s.Error;
            // i walks the summary's channels in step with the present channels. The check after
            // the loop rejects extra entries.
            std::size_t i = 0;
            for (int k = 1; k <= 4; ++k) {
                if (!tab.Header.HasChannel(k)) continue;
                ASSERT_LT(i, s.Channels.size());
                const ChannelValues& v = s.Channels[i++];
                EXPECT_EQ(v.Channel, k);
                EXPECT_EQ(v.PeakFreq, tab.PeakFreq[k - 1]);
                EXPECT_EQ(v.Decrement, tab.Decrement[k - 1]);
                EXPECT_EQ(v.Period, tab.Period[k - 1]);
                const int column = tab.ChannelColumn[k - 1];
                EXPECT_EQ(Info(*decr, 1, column), Q(FormatNumber(v.PeakFreq, tab.PeakFreqFormat)));
                EXPECT_EQ(Info(*decr, 2, column),
                          Q(FormatNumber(v.Decrement, ValueFormat(6, v.Decrement))));
                // The period is always shown with four decimals. The decrement uses ValueFormat(6,
                // value).
                EXPECT_EQ(Info(*decr, 3, column), Q(FormatNumber(v.Period, "0.0000")));
            }
            EXPECT_EQ(i, s.Channels.size());
            // The limits really changed what the tab shows.
            const SummaryRow full = SummaryOf(ResultKind::Decr, row, kUnitItemA, {});
            const float peak = row == 1 ? 1.5f : 12.0f;
            EXPECT_NEAR(full.Channels[0].PeakFreq, peak, 0.05f);
            if (limited) {
                // With the limits on, the peak found must lie more than 0.3 Hz away from the
                // full-band peak.
                EXPECT_GT(std::abs(s.Channels[0].PeakFreq - peak), 0.3f);
            }
        }
    }
}

} // namespace
} // namespace quorvel
