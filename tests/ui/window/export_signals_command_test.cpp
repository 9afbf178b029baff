// "Export signals..." in the window: the dialog driven as a user does, the
// files it leaves (read back: miniSEED with libmseed, UFF by its lines), the
// choices remembered in the settings, the codes it refuses, the abort button
// and a result that cannot be exported.

#include "app/settings_file.h"
#include "store/signal_export.h"
#include "ui/tables/result_grid.h"
#include "ui/tables/result_tables_controller.h"
#include "ui/tools/info_dialog.h"
#include "ui/window/export_signals_command.h"
#include "ui/window/export_signals_dialog.h"
#include "ui/window/main_window.h"
#include "ui/window/program_shell.h"
#include "ui/window/status_line.h"

#include "result_tables_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>
#include <libmseed.h>

#include <fstream>
#include <functional>
#include <map>

namespace quorvel {
namespace {

using testing::MakeResultHeader;

// Runs `act` on the export dialog once it is shown modally.
void WhenDialogShown(std::function<void(ExportSignalsDialog&)> act) {
    // The dialog blocks in its own modal loop, so the check is polled every 10 ms from inside that
    // loop. The timer stops and deletes itself on the first hit, so act runs only once.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        auto* d = qobject_cast<ExportSignalsDialog*>(QApplication::activeModalWidget());
        if (!d) return;
        timer->stop();
        timer->deleteLater();
        act(*d);
    });
    timer->start();
}

void Type(QLineEdit* e, const QString& text) {
    e->setText(text);
}

// Names are kept in the order first seen, while rates and samples are keyed by the source name.
struct Traces {
    std::vector<std::string> names;
    std::map<std::string, double> rate;
    std::map<std::string, std::vector<float>> samples;
};
// libmseed reads record after record with autodetected length, skipping non-data and unpacking
// samples. Samples of the same source are appended, so a trace split over several records comes
// back whole. The final call with a null path frees the reader's state.
Traces ReadMseed(const std::string& path) {
    Traces t;
    MSRecord* msr = nullptr;
    while (ms_readmsr(&msr, path.c_str(), 0, nullptr, nullptr, 1, 1, 0) == MS_NOERROR) {
        char name[64];
        msr_srcname(msr, name, 0);
        if (!t.samples.count(name)) t.names.push_back(name);
        t.rate[name] = msr->samprate;
        const auto* v = static_cast<const float*>(msr->datasamples);
        t.samples[name].insert(t.samples[name].end(), v, v + msr->numsamples);
    }
    ms_readmsr(&msr, nullptr, 0, nullptr, nullptr, 0, 0, 0);
    return t;
}

// Sorted, so comparisons do not depend on the order in which the directory lists its entries.
std::vector<std::string> FileNames(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : testing::fs::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class ExportSignalsCommandTest : public testing::ResultTablesFixture {
protected:
    void SetUp() override {
        // Three Decr results record channels 1 and 2 (mask 0b0011), and one Meas result records
        // channels 1 and 3 (0b0101).
        ResultTablesFixture::SetUp();
        OpenEmptyProject();
        for (int n = 1; n <= 3; ++n)
            AddWithSignals(ResultKind::Decr, MakeResultHeader(ResultKind::Decr, n, n, 0b0011), 1.0f,
                           0.2f);
        AddWithSignals(ResultKind::Meas, MakeResultHeader(ResultKind::Meas, 9, 1, 0b0101), 100.0f);
        out = base + "out/";
        testing::fs::create_directories(out);
        context.parent = nullptr;
        context.statusLine = &statusLine;
        context.store = &store;
        context.settings = &settings;
        // Both callbacks read fixture fields, so a test changes the shown table or the selected
        // rows by assigning kind or selection.
        context.shownKind = [this] { return kind; };
        context.selection = [this](ResultKind) { return selection; };
    }

    // The physical values the charts show for a channel of a result.
    std::vector<float> Values(ResultKind kindOf, const ResultHeader& h, int channel) {
        std::vector<float> v;
        EXPECT_EQ(LoadSignalValues(CopyPath(kindOf, h, channel), h, channel, v), kWavToFloatDone);
        return v;
    }

    StatusLine statusLine;
    SettingsFile settings;
    ExportSignalsContext context;
    std::optional<ResultKind> kind = ResultKind::Decr;
    // Covers table rows 1 to 3, which are all three Decr results.
    TableSelection selection{0, 1, 5, 3};
    std::string out;
};

TEST_F(ExportSignalsCommandTest, FileMenuEntryFollowsTheValuesTableInBothLanguages) {
    MainWindow form;
    QAction* a = form.Actions().exportSignals;
    ASSERT_NE(a, nullptr);
    const QList<QAction*> entries = form.Menu("itmFile")->actions();
    const auto at = entries.indexOf(a);
    ASSERT_GT(at, 0);
    EXPECT_EQ(entries[at - 1], form.Actions().exportValues);
    // The language is set back to English at the end, so later tests see English texts.
    form.setEnglish(false);
    EXPECT_EQ(a->text(), "Export signals...");
    EXPECT_EQ(a->toolTip(), "Export signals...");
    form.setRussian(false);
    EXPECT_EQ(a->text(), QString::fromUtf8("Экспорт сигналов..."));
    EXPECT_EQ(a->statusTip(), QString::fromUtf8("Экспорт сигналов..."));
    SetLanguageFlag(Lang::English);
}

TEST_F(ExportSignalsCommandTest, TheDialogWritesOneMiniSeedFilePerRowAndRemembersItsCodes) {
    WhenDialogShown([this](ExportSignalsDialog& d) {
        // The dialog opens on CSV, where the code fields are disabled. Choosing miniSEED enables
        // them, and channel 3 stays disabled because no selected Decr row records it.
        EXPECT_FALSE(d.CodesGroup()->isEnabled()); // CSV first: no codes
        d.FormatBox()->setCurrentIndex(d.FormatBox()->findText("miniSEED"));
        EXPECT_TRUE(d.CodesGroup()->isEnabled());
        EXPECT_TRUE(d.ChannelBox(2)->isEnabled());
        EXPECT_FALSE(d.ChannelBox(3)->isEnabled()); // no chosen row records channel 3
        d.ChannelBox(2)->setChecked(false);
        Type(d.FolderEdit(), QString::fromStdString(out));
        Type(d.NetworkEdit(), "QV");
        Type(d.ChannelCodeEdit(1), "SHN");
        d.OkButton()->click();
    });
    // The dialog callback is already queued, so the modal dialog shown inside ExportSignalsExecute
    // is driven by it.
    const ExportSignalsReport r = ExportSignalsExecute(context);
    ASSERT_EQ(r.outcome, ExportSignalsOutcome::Written);
    EXPECT_EQ(FileNames(out), (std::vector<std::string>{"D00001_2023_05_01_14_03_09_1000.mseed",
                                                        "D00002_2023_05_02_14_03_09_1000.mseed",
                                                        "D00003_2023_05_03_14_03_09_1000.mseed"}));
    const ResultHeader second = MakeResultHeader(ResultKind::Decr, 2, 2, 0b0011);
    const Traces t = ReadMseed(out + "D00002_2023_05_02_14_03_09_1000.mseed");
    // Only channel 1 is left checked, so each file holds one trace, named with the typed network
    // QV and channel code SHN.
    ASSERT_EQ(t.names, (std::vector<std::string>{"QV_BRIDG_00_SHN"}));
    EXPECT_EQ(t.rate.at("QV_BRIDG_00_SHN"), 20.48);
    EXPECT_EQ(t.samples.at("QV_BRIDG_00_SHN"), Values(ResultKind::Decr, second, 1));

    // The next export offers the same choices.
    const ExportSignalsChoice kept = ReadExportSignalsChoice(settings, "");
    EXPECT_EQ(kept.format, SignalFormat::Mseed);
    EXPECT_EQ(kept.network, "QV");
    EXPECT_EQ(kept.channelCodes[0], "SHN");
    EXPECT_EQ(kept.folder, out);
    // A blank location is kept blank (SEED allows it), not turned into "00".
    ExportSignalsChoice blank = kept;
    blank.location = "";
    SettingsFile other;
    WriteExportSignalsChoice(other, blank);
    EXPECT_EQ(ReadExportSignalsChoice(other, "").location, "");
    // The second dialog must show every kept choice. Rejecting it gives Cancelled and writes
    // nothing.
    WhenDialogShown([this](ExportSignalsDialog& d) {
        EXPECT_EQ(d.FormatBox()->currentText(), "miniSEED");
        EXPECT_EQ(d.NetworkEdit()->text(), "QV");
        EXPECT_EQ(d.LocationEdit()->text(), "00");
        EXPECT_EQ(d.ChannelCodeEdit(1)->text(), "SHN");
        EXPECT_FALSE(d.ChannelBox(2)->isChecked());
        EXPECT_EQ(d.FolderEdit()->text().toStdString(), out);
        d.reject();
    });
    EXPECT_EQ(ExportSignalsExecute(context).outcome, ExportSignalsOutcome::Cancelled);
}

TEST_F(ExportSignalsCommandTest, TheDialogRefusesWhatCannotBeExportedAndSaysWhy) {
    struct Case {
        std::function<void(ExportSignalsDialog&)> spoil;
        const char* said;
    };
    const Case cases[] = {
        {[](ExportSignalsDialog& d) { Type(d.StationEdit(), "AB-1"); }, "\"AB-1\""},
        {[](ExportSignalsDialog& d) { Type(d.NetworkEdit(), "QVX"); }, "\"QVX\""},
        {[](ExportSignalsDialog& d) { Type(d.ChannelCodeEdit(2), "HN"); }, "channel 2"},
        {[](ExportSignalsDialog& d) { Type(d.LocationEdit(), "1 "); }, "location"},
        {[](ExportSignalsDialog& d) {
             d.ChannelBox(1)->setChecked(false);
             d.ChannelBox(2)->setChecked(false);
         },
         "No channel"},
        {[this](ExportSignalsDialog& d) {
             Type(d.FolderEdit(), QString::fromStdString(out + "x"));
         },
         "does not exist"},
    };
    // Each case spoils one field of an otherwise valid miniSEED choice. OK must leave the dialog
    // open and ask exactly one message containing the expected text, and the folder must stay
    // empty.
    for (const Case& c : cases) {
        prompt.asked.clear();
        bool stayedOpen = false;
        WhenDialogShown([&](ExportSignalsDialog& d) {
            d.FormatBox()->setCurrentIndex(d.FormatBox()->findText("miniSEED"));
            Type(d.FolderEdit(), QString::fromStdString(out));
            c.spoil(d);
            d.OkButton()->click();
            // Read right after the click, before reject closes the dialog.
            stayedOpen = d.isVisible();
            d.reject();
        });
        EXPECT_EQ(ExportSignalsExecute(context).outcome, ExportSignalsOutcome::Cancelled) << c.said;
        EXPECT_TRUE(stayedOpen) << c.said;
        ASSERT_EQ(prompt.asked.size(), 1u) << c.said;
        EXPECT_NE(prompt.asked[0].find(c.said), std::string::npos) << prompt.asked[0];
        EXPECT_TRUE(FileNames(out).empty());
    }
}

TEST_F(ExportSignalsCommandTest, AMeasRowAsUff) {
    kind = ResultKind::Meas;
    selection = {0, 1, 5, 1};
    // A single Meas row is exported. UFF also disables the code fields.
    WhenDialogShown([this](ExportSignalsDialog& d) {
        d.FormatBox()->setCurrentIndex(d.FormatBox()->findText("UFF 58"));
        EXPECT_FALSE(d.CodesGroup()->isEnabled());
        Type(d.FolderEdit(), QString::fromStdString(out));
        d.OkButton()->click();
    });
    ASSERT_EQ(ExportSignalsExecute(context).outcome, ExportSignalsOutcome::Written);
    const std::string name = "M00009_2023_05_01_14_03_09_800.uff";
    ASSERT_EQ(FileNames(out), (std::vector<std::string>{name}));
    std::ifstream in(out + name);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    // Four "    -1" lines are expected for the two recorded channels, 1 and 3.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "    -1"), 4); // channels 1 and 3
    EXPECT_EQ(lines[2], "Bridge");
    EXPECT_EQ(lines[3], "M00009_2023_05_01_14_03_09_800");
}

TEST_F(ExportSignalsCommandTest, TheAbortButtonStopsAndLeavesNoPartialFile) {
    kind = ResultKind::Reg;
    ResultHeader h = MakeResultHeader(ResultKind::Reg, 0, 4, 0b1111);
    // 400000 samples make the export report progress part way through the first file, so the abort
    // lands mid-file.
    h.SampleCount = 400000;
    AddWithSignals(ResultKind::Reg, h);
    AddWithSignals(ResultKind::Reg, MakeResultHeader(ResultKind::Reg, 0, 5, 0b0001));
    selection = {0, 1, 5, 2};
    // askChoice replaces the dialog and returns the last choice set to CSV in the out folder.
    context.askChoice = [this](const ExportSignalsChoice& last, std::array<bool, 4>, int) {
        ExportSignalsChoice c = last;
        c.format = SignalFormat::Csv;
        c.folder = out;
        return std::optional<ExportSignalsChoice>(c);
    };
    // The user presses the abort button once the first file is under way.
    class Pressing : public StatusSink {
    public:
        void PrintStatusBarGeneral(const std::string&) override {}
        // Emits the abort signal once, at the first progress value strictly between 0 and 100.
        void SetProgress(int percent) override {
            if (percent > 0 && percent < 100 && !pressed) {
                pressed = true;
                emit line->copyAbortClicked();
            }
        }
        StatusLine* line = nullptr;
        bool pressed = false;
    } pressing;
    pressing.line = &statusLine;
    // SetStatus returns the previous sink, which is restored right after the run.
    StatusSink* old = SetStatus(&pressing);
    const ExportSignalsReport r = ExportSignalsExecute(context);
    SetStatus(old);
    EXPECT_TRUE(pressing.pressed);
    EXPECT_EQ(r.outcome, ExportSignalsOutcome::Aborted);
    // An aborted run lists no written files and leaves neither the file nor its temporary in the
    // folder.
    EXPECT_TRUE(r.written.empty());
    EXPECT_TRUE(FileNames(out).empty()); // neither the file nor its temporary
    EXPECT_TRUE(statusLine.CopyAbortButton()->isHidden());
}

TEST_F(ExportSignalsCommandTest, AResultThatCannotBeExportedIsNamedAndTheOthersAreWritten) {
    const ResultHeader second = MakeResultHeader(ResultKind::Decr, 2, 2, 0b0011);
    // Removing the second result's zip makes only that result fail.
    testing::fs::remove(wf() + GetRecordFileName(ResultKind::Decr, second) + ".zip");
    context.askChoice = [this](const ExportSignalsChoice& last, std::array<bool, 4>, int) {
        ExportSignalsChoice c = last;
        c.format = SignalFormat::Wav;
        c.folder = out;
        return std::optional<ExportSignalsChoice>(c);
    };
    // The other two results are still written. The outcome is Failed, and one message names the
    // missing result by its record name.
    const ExportSignalsReport r = ExportSignalsExecute(context);
    EXPECT_EQ(r.outcome, ExportSignalsOutcome::Failed);
    EXPECT_EQ(r.written.size(), 2u);
    EXPECT_EQ(FileNames(out), (std::vector<std::string>{"D00001_2023_05_01_14_03_09_1000.wav",
                                                        "D00003_2023_05_03_14_03_09_1000.wav"}));
    ASSERT_EQ(prompt.asked.size(), 1u);
    EXPECT_NE(prompt.asked[0].find("D00002_2023_05_02_14_03_09_1000: the result's file is missing"),
              std::string::npos)
        << prompt.asked[0];

    // The same in Russian.
    SetLanguageFlag(Lang::Russian);
    prompt.asked.clear();
    ExportSignalsExecute(context);
    SetLanguageFlag(Lang::English);
    ASSERT_EQ(prompt.asked.size(), 1u);
    EXPECT_NE(prompt.asked[0].find("файл результата отсутствует"), std::string::npos);
}

TEST_F(ExportSignalsCommandTest, TheWindowExportsTheSelectedRowsOfTheShownTable) {
    // The project is saved and the shell's folders are made, so the whole program can start on it.
    ASSERT_TRUE(SaveProject(store, store.ProjectPath));
    for (const char* sub : {"prog", "docs", "home", "tmp"})
        testing::fs::create_directories(base + sub);
    ProgramShell shell(
        {base + "prog/", base + "docs/", base + "home/", base + "tmp/"},
        [] { return std::optional<Lang>(Lang::English); }, false);
    // Accepts the information dialog shown while the project opens, since Start would otherwise
    // wait on it.
    QTimer answer; // the counts window shown on opening
    QObject::connect(&answer, &QTimer::timeout, [] {
        if (auto* info = qobject_cast<InfoDialog*>(QApplication::activeModalWidget()))
            info->accept();
    });
    answer.start(10);
    ASSERT_TRUE(shell.Start(QStringList{QString::fromStdString(store.ProjectPath)}, false));
    answer.stop();
    // Tab 2 shows the Decr table. The grid is filled and the rows 2 to 3 are selected, so the
    // action exports only D00002 and D00003.
    shell.Form().PageControl()->setCurrentIndex(2); // the Decr table
    shell.Tables().FillStringGrid(ResultKind::Decr);
    shell.Tables().Grid(ResultKind::Decr)->SetSelection({0, 2, 5, 3});
    shell.Tables().Grid(ResultKind::Decr)->ApplyPendingSelection();
    WhenDialogShown([this](ExportSignalsDialog& d) {
        d.FormatBox()->setCurrentIndex(d.FormatBox()->findText("CSV"));
        Type(d.FolderEdit(), QString::fromStdString(out));
        d.OkButton()->click();
    });
    shell.Form().Actions().exportSignals->trigger();
    EXPECT_EQ(FileNames(out), (std::vector<std::string>{"D00002_2023_05_02_14_03_09_1000.csv",
                                                        "D00003_2023_05_03_14_03_09_1000.csv"}));
}

} // namespace
} // namespace quorvel
