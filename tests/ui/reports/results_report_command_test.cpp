// The Print Report command's report of the Meas and Reg tables: the row
// range and its question, the lines with their own comments, the column
// arithmetic from the table's widths, an empty table, the status text.

#include "../result_tables_fixture.h"
#include "report/report_layout.h"
#include "store/comments.h"
#include "ui/reports/results_report_command.h"
#include "ui/tables/result_grid.h"

#include <gtest/gtest.h>

namespace quorvel::testing {
namespace {

// Records each question and returns the answer the test sets, Yes by default.
class AnsweringPrompt : public UserPrompt {
public:
    PromptAnswer Ask(const PromptRequest& request) override {
        asked.push_back(request);
        return answer;
    }
    PromptAnswer answer = PromptAnswer::Yes;
    std::vector<PromptRequest> asked;
};

class ResultsReportCommandTest : public ResultTablesFixture {
protected:
    void SetUp() override {
        ResultTablesFixture::SetUp();
        // This replaces the recording prompt the base fixture installed; the base TearDown
        // restores the prompt that was there before.
        SetPrompt(&answering);
        OpenEmptyProject();
    }

    // n Meas results numbered 1..n, result i commented "note i", in the table.
    void FillMeas(int n) {
        for (int i = 1; i <= n; ++i) {
            ResultHeader h = MakeResultHeader(ResultKind::Meas, i, i);
            // Only 64 samples per channel keep the signal files small.
            h.SampleCount = 64;
            AddWithSignals(ResultKind::Meas, h);
            headers.push_back(h);
        }
        for (int i = 0; i < n; ++i)
            ASSERT_TRUE(
                WriteResultComment(store, ResultKind::Meas, i, "note " + std::to_string(i + 1)));
        grid.Retranslate();
        grid.SetResultCount(n);
        // Each header goes to grid row i + 1, as row 0 holds the titles.
        for (int i = 0; i < n; ++i)
            grid.AddLine(headers[i], i + 1);
        const int widths[] = {60, 70, 60, 90, 70, 80};
        for (int c = 0; c < 6; ++c)
            grid.setColumnWidth(c, widths[c]);
    }

    // Meas tab, no project comment and per-line comments on, so the report has a comment column;
    // the caption reappears in the status text.
    ReportCommandInput Input() {
        ReportCommandInput in;
        in.store = &store;
        in.tab = ReportTab::Meas;
        in.table = &grid;
        in.tabCaption = QStringLiteral("Vibro measurements");
        in.addProjComment = false;
        in.addComments = true;
        return in;
    }

    // Only MasterData texts are kept, across all pages; a text with a new top edge starts a new
    // line, so titles and page footers never count as lines.
    static std::vector<QStringList> Lines(report::Report& model) {
        const report::PreparedReport r = report::PrepareReport(model);
        std::vector<QStringList> lines;
        for (const report::PreparedPage& p : r.Pages) {
            double top = -1;
            for (const report::PreparedText& t : p.Texts) {
                if (t.Band != report::BandKind::MasterData) continue;
                if (t.Rect.top() != top) lines.emplace_back();
                top = t.Rect.top();
                lines.back() << t.DisplayText(r.TotalPages());
            }
        }
        return lines;
    }

    AnsweringPrompt answering;
    ResultGrid grid{ResultKind::Meas};
    std::vector<ResultHeader> headers;
};

// A selection of a single row is not treated as a block: no question is asked and all 12 rows are
// printed.
TEST_F(ResultsReportCommandTest, OneSelectedRowPrintsTheWholeTableWithoutAsking) {
    FillMeas(12);
    grid.SetSelection({0, 3, 5, 3});
    const ResultsReportRun run = BuildResultsReport(Input());
    EXPECT_TRUE(answering.asked.empty());
    EXPECT_EQ(run.rows.FirstRow, 1);
    EXPECT_EQ(run.rows.RowCount, 12);
    EXPECT_EQ(Lines(run.report->Model()).size(), 12u);
}

TEST_F(ResultsReportCommandTest, SelectedBlockWithYesPrintsItsLinesWithTheirOwnComments) {
    FillMeas(12);
    // The block covers rows 5 to 9, so Yes prints five lines numbered 5 to 9, each with its own
    // "note n"; No prints the whole table of 12.
    grid.SetSelection({0, 5, 5, 9});
    const ResultsReportRun run = BuildResultsReport(Input());
    ASSERT_EQ(answering.asked.size(), 1u);
    EXPECT_EQ(answering.asked[0].text,
              "Generate a report on the selected block? (\"No\" - for the entire archive)");
    EXPECT_EQ(answering.asked[0].buttons, PromptButtons::YesNo);
    const std::vector<QStringList> lines = Lines(run.report->Model());
    ASSERT_EQ(lines.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(lines[i].front(), QString::number(5 + i));
        EXPECT_EQ(lines[i][1], QStringLiteral("%1.05.2023").arg(5 + i, 2, 10, QChar('0')));
        EXPECT_EQ(lines[i].back(), QStringLiteral("note %1").arg(5 + i));
    }
    EXPECT_EQ(
        run.statusText,
        QStringLiteral("Generated a report on the project \"Test\". Tab \"Vibro measurements\""));

    answering.answer = PromptAnswer::No;
    const ResultsReportRun whole = BuildResultsReport(Input());
    EXPECT_EQ(Lines(whole.report->Model()).size(), 12u);
}

TEST_F(ResultsReportCommandTest, ColumnsComeFromTheTableWidths) {
    FillMeas(2);
    ResultsReportRun run = BuildResultsReport(Input());
    // 60+70+60+90+70+80 = 430, comment 143, scaled by 693 / 573 on A4.
    std::vector<int> expected;
    // 60 gives 60*693/573 = 72 and the comment 143 gives 99099/573 = 172, with integer division
    // dropping fractions.
    for (int w : {60, 70, 60, 90, 70, 80, 143})
        expected.push_back(w * 693 / 573);
    EXPECT_EQ(run.report->ColumnWidths(), expected);

    grid.setColumnWidth(0, 12); // narrower than 20: printed as 20
    ReportCommandInput in = Input();
    in.addComments = false;
    run = BuildResultsReport(in);
    // Without the comment column and with the first column raised to 20, the total is
    // 20+70+60+90+70+80 = 390, so it prints 20*693/390 = 35.
    EXPECT_EQ(run.report->ColumnWidths()[0], 20 * 693 / 390);
    EXPECT_EQ(run.report->ColumnWidths().size(), 6u);
}

// A cleared table still yields one master line of seven empty texts: six columns plus the comment
// column.
TEST_F(ResultsReportCommandTest, EmptyTablePrintsOneEmptyLine) {
    grid.Retranslate();
    grid.Clear();
    const ResultsReportRun run = BuildResultsReport(Input());
    const std::vector<QStringList> lines = Lines(run.report->Model());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], QStringList(7, QString()));
}

} // namespace
} // namespace quorvel::testing
