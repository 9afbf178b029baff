// "Export values table..." in the window: the File menu entry in both
// languages, the whole table or the selected block (the report's question),
// the CSV file it leaves, the status line's progress bar and abort button.

#include "core/messages.h"
#include "dsp/result_summary.h"
#include "dsp/result_summary_csv.h"
#include "ui/window/export_values_command.h"
#include "ui/window/main_window.h"

#include "qstring_printer.h"
#include "result_tables_fixture.h"

#include <QAction>
#include <QMenu>
#include <QProgressBar>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <fstream>

namespace quorvel {
namespace {

using testing::MakeResultHeader;

// Records the status line and every progress value.
class ProgressStatus : public StatusSink {
public:
    // Keeps every status text and every progress value in the order they arrive.
    void PrintStatusBarGeneral(const std::string& text) override { lines.push_back(text); }
    void SetProgress(int percent) override { progress.push_back(percent); }
    std::vector<std::string> lines;
    std::vector<int> progress;
};

// Answers every question with the next scripted answer and keeps the texts.
class AnsweringPrompt : public UserPrompt {
public:
    // Stores each question's text and returns the answer field, which a test may change between
    // runs.
    PromptAnswer Ask(const PromptRequest& request) override {
        asked.push_back(request.text);
        return answer;
    }
    PromptAnswer answer = PromptAnswer::No;
    std::vector<std::string> asked;
};

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Records of a CSV text: lines split at CR LF (no quoted line breaks here).
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find("\r\n", at);
        out.push_back(text.substr(at, end - at));
        at = end == std::string::npos ? text.size() : end + 2;
    }
    return out;
}

class ExportValuesCommandTest : public testing::ResultTablesFixture {
protected:
    void SetUp() override {
        ResultTablesFixture::SetUp();
        // The prompt and status sinks are swapped in before anything can ask or report.
        SetPrompt(&answers);
        SetStatus(&progress);
        OpenEmptyProject();
        // Five Decr results with one channel each, except result 3, which has two (0b0011). The
        // CSV therefore has six data rows.
        for (int n = 1; n <= 5; ++n)
            AddWithSignals(ResultKind::Decr,
                           MakeResultHeader(ResultKind::Decr, n, n, n == 3 ? 0b0011 : 0b0001), 1.0f,
                           0.2f);
        AddWithSignals(ResultKind::Meas, MakeResultHeader(ResultKind::Meas, 9, 1), 100.0f);
        form = std::make_unique<MainWindow>();
        context.form = form.get();
        context.store = &store;
        context.activeTab = [this] { return tab; };
        context.selection = [this](ResultKind) { return selection; };
        context.measUnitItem = [] { return 0; };
        context.range = [](ResultKind) { return BandRange{}; };
        // Records the folder and name offered and always answers base + "out.csv".
        context.savePath = [this](const std::string& folder, const std::string& name) {
            offeredFolder = folder;
            offeredName = name;
            return std::optional<std::string>(base + "out.csv");
        };
        // Counts the calls, so the test can check that pending comments are written before the
        // export.
        context.writePendingComments = [this] { ++pendingWrites; };
    }
    void TearDown() override {
        form.reset();
        ResultTablesFixture::TearDown();
    }

    AnsweringPrompt answers;
    ProgressStatus progress;
    std::unique_ptr<MainWindow> form;
    ExportValuesContext context;
    int tab = kTabDecr;
    // A single selected row, which exports the whole table.
    TableSelection selection{0, 2, 5, 2};
    std::string offeredFolder, offeredName;
    int pendingWrites = 0;
};

TEST_F(ExportValuesCommandTest, FileMenuEntryFollowsTheReportInBothLanguages) {
    QAction* a = form->Actions().exportValues;
    ASSERT_NE(a, nullptr);
    const QList<QAction*> entries = form->Menu("itmFile")->actions();
    const auto at = entries.indexOf(a);
    ASSERT_GT(at, 0);
    EXPECT_EQ(entries[at - 1], form->Actions().printReport);
    form->setEnglish(false);
    EXPECT_EQ(a->text(), "Export values table...");
    EXPECT_EQ(a->toolTip(), "Export values table...");
    form->setRussian(false);
    EXPECT_EQ(a->text(), QString::fromUtf8("Экспорт таблицы значений..."));
    EXPECT_EQ(a->statusTip(), QString::fromUtf8("Экспорт таблицы значений..."));
    SetLanguageFlag(Lang::English);
}

TEST_F(ExportValuesCommandTest, OneSelectedRowExportsTheWholeTableWithoutAsking) {
    ASSERT_EQ(ExportValues(context), ExportValuesOutcome::Written);
    EXPECT_TRUE(answers.asked.empty());
    EXPECT_EQ(offeredName, "Test_Decr.csv");
    EXPECT_EQ(offeredFolder + "/", base);
    EXPECT_EQ(pendingWrites, 1);
    const std::string text = ReadFile(base + "out.csv");
    // The three-byte prefix is checked and then skipped, so that only the CSV records are split.
    ASSERT_EQ(text.substr(0, 3), "\xEF\xBB\xBF");
    const auto lines = Lines(text.substr(3));
    // Header, then five results with one channel each but row 3 with two.
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0].substr(0, 30), "Row;RecordFileName;Number;Date");
    EXPECT_EQ(lines[3].substr(0, 2), "3;");
    EXPECT_EQ(lines[4].substr(0, 2), "3;");
    EXPECT_EQ(lines[6].substr(0, 2), "5;");
    // The file holds what the values table computes.
    SummaryRequest r;
    r.Kind = ResultKind::Decr;
    // The file must equal, byte for byte, what the summary code gives for the Decr table, prefix
    // included.
    EXPECT_EQ(text, SummaryCsvText(ComputeResultSummary(store, r), Lang::English));
    // Progress ran to 100 and the bar and abort button are gone again.
    ASSERT_FALSE(progress.progress.empty());
    EXPECT_EQ(progress.progress.back(), 100);
    EXPECT_TRUE(form->StatusBarLine()->ProgressBar()->isHidden());
    EXPECT_TRUE(form->StatusBarLine()->CopyAbortButton()->isHidden());
    // The status text counts results (5), not CSV rows (6).
    EXPECT_EQ(form->StatusBarLine()->FieldText(0),
              QString::fromStdString("The values table is saved to the file \"" + base +
                                     "out.csv\": 5 results"));
}

TEST_F(ExportValuesCommandTest, ABlockAsksTheReportQuestion) {
    selection = {0, 2, 5, 3};
    struct Case {
        PromptAnswer answer;
        std::vector<std::string> rows;
    };
    // Yes keeps rows 2 to 3, with row 3 twice for its two channels. No exports all six data rows.
    const Case cases[] = {{PromptAnswer::Yes, {"2;", "3;", "3;"}},
                          {PromptAnswer::No, {"1;", "2;", "3;", "3;", "4;", "5;"}}};
    for (const Case& c : cases) {
        answers.answer = c.answer;
        answers.asked.clear();
        ASSERT_EQ(ExportValues(context), ExportValuesOutcome::Written);
        ASSERT_EQ(answers.asked.size(), 1u);
        EXPECT_EQ(answers.asked[0], MainWindowText(wtext::ReportOnSelectionQuestion));
        const auto lines = Lines(ReadFile(base + "out.csv").substr(3));
        ASSERT_EQ(lines.size(), c.rows.size() + 1);
        for (std::size_t i = 0; i < c.rows.size(); ++i)
            EXPECT_EQ(lines[i + 1].substr(0, 2), c.rows[i]);
    }
}

TEST_F(ExportValuesCommandTest, TheAbortButtonStopsTheExportAndWritesNothing) {
    // One thread, so the export runs while the window's events are being processed and the queued
    // click can reach the abort button.
    context.threads = 1;
    bool buttonShown = false;
    // Runs at the first pumping of the window's events once the export runs.
    QTimer::singleShot(0, form.get(), [&] {
        QToolButton* abort = form->StatusBarLine()->CopyAbortButton();
        buttonShown = !abort->isHidden() && !form->StatusBarLine()->ProgressBar()->isHidden();
        abort->click();
    });
    EXPECT_EQ(ExportValues(context), ExportValuesOutcome::Aborted);
    EXPECT_TRUE(buttonShown);
    EXPECT_FALSE(std::filesystem::exists(base + "out.csv"));
    EXPECT_EQ(form->StatusBarLine()->FieldText(0), "The values table export was aborted");
    EXPECT_TRUE(form->StatusBarLine()->CopyAbortButton()->isHidden());
}

// A folder chosen as the file: the save fails and the window says so, not
// that the table was saved.
TEST_F(ExportValuesCommandTest, AFolderAsTheFileIsAFailedSave) {
    // A path that is a directory must give Failed with one "Can't save file" message, leave the
    // directory untouched and leave no ".part" file.
    const std::string folder = base + "chosen folder";
    std::filesystem::create_directories(folder);
    context.savePath = [&](const std::string&, const std::string&) {
        return std::optional<std::string>(folder);
    };
    EXPECT_EQ(ExportValues(context), ExportValuesOutcome::Failed);
    ASSERT_EQ(answers.asked.size(), 1u);
    EXPECT_EQ(answers.asked[0], "Can't save file \"" + folder + "\"");
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_FALSE(std::filesystem::exists(folder + ".part"));
    EXPECT_FALSE(form->StatusBarLine()->FieldText(0).contains("is saved"));
}

TEST_F(ExportValuesCommandTest, OnlyTheMeasAndDecrTabsExport) {
    tab = kTabReg;
    // Only the Meas and Decr tabs export: the Reg tab gives NotAvailable and a status text.
    EXPECT_EQ(ExportValues(context), ExportValuesOutcome::NotAvailable);
    EXPECT_FALSE(std::filesystem::exists(base + "out.csv"));
    EXPECT_EQ(form->StatusBarLine()->FieldText(0),
              "The values table is exported from the \"Vibro measurements\" or \"Decay "
              "decrement\" tab");
    tab = kTabMeas;
    // On the Meas tab, a save dialog that returns nothing gives Cancelled.
    context.savePath = [](const std::string&, const std::string&) { return std::nullopt; };
    EXPECT_EQ(ExportValues(context), ExportValuesOutcome::Cancelled);
}

} // namespace
} // namespace quorvel
