// Start-up and shut-down of the windowed program in temporary folders: the
// first start, a restart that finds everything where it was, a project
// named on the command line, and two copies side by side.

#include "core/events.h"
#include "core/messages.h"
#include "store/project.h"
#include "store/working_folder.h"
#include "ui/charts/charts_panel.h"
#include "ui/charts/spectrum_chart.h"
#include "ui/registration/modes_window.h"
#include "ui/registration/reg_chart_panel.h"
#include "ui/registration/reg_spectrum_windows.h"
#include "ui/tables/result_tables_controller.h"
#include "ui/tools/info_dialog.h"
#include "ui/window/main_window.h"
#include "ui/window/program_shell.h"

#include "qstring_printer.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace quorvel {
namespace {

namespace fs = std::filesystem;

// Each test gets its own random root with four subfolders, each path ending in a slash, in
// ShellPlaces order.
class ProgramShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() /
               ("quorvel-ui-shell-" + std::to_string(std::random_device{}()));
        for (const char* sub : {"prog", "docs", "home", "tmp"})
            fs::create_directories(root / sub);
        places = {(root / "prog").string() + "/", (root / "docs").string() + "/",
                  (root / "home").string() + "/", (root / "tmp").string() + "/"};
    }
    // A start in English leaves the process-wide language flag set, so it is put back to Russian
    // for the next test.
    void TearDown() override {
        SetLanguageFlag(Lang::Russian);
        std::error_code ec;
        fs::remove_all(root, ec);
    }

    // Counts each call, so a test can tell whether the shell asked for a language.
    LanguageChooser Chooser(Lang language) {
        return [this, language]() -> std::optional<Lang> {
            ++languageQuestions;
            return language;
        };
    }
    // Reads the whole settings file from the documents place; a missing file gives an empty
    // string.
    std::string SettingsText() const {
        std::ifstream in(root / "docs" / "Kelvatra" / "Quorvel" / "Quorvel.ini");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    fs::path root;
    ShellPlaces places;
    int languageQuestions = 0;
};

// The first start asks for a language once, creates the data folder and its Projects folder,
// writes the language and a start count of 1, and opens with defaults. Changes made before closing
// must appear after a restart that is not asked again, with the count at 2.
TEST_F(ProgramShellTest, FirstStartThenRestartFindsEverythingWhereItWas) {
    {
        ProgramShell shell(places, Chooser(Lang::English), false);
        ASSERT_TRUE(shell.Start({}, false));
        EXPECT_EQ(languageQuestions, 1);
        EXPECT_EQ(shell.DataFolder(), (root / "docs" / "Kelvatra" / "Quorvel").string() + "/");
        EXPECT_TRUE(fs::is_directory(root / "docs" / "Kelvatra" / "Quorvel" / "Projects"));
        const std::string ini = SettingsText();
        EXPECT_NE(ini.find("LangId=Eng"), std::string::npos) << ini;
        EXPECT_NE(ini.find("Uses=1"), std::string::npos) << ini;

        MainWindow& form = shell.Form();
        EXPECT_EQ(form.Actions().openProject->text(), "Open project...");
        EXPECT_EQ(form.PageControl()->currentIndex(), 1) << "the Meas tab by default";
        EXPECT_EQ(form.size(), QSize(500, 400));
        // Skin 1 is the default; on close it is written by its name, not by its number.
        EXPECT_EQ(form.GetSkinNumber(), 1);
        EXPECT_TRUE(form.Options().clockSynchro);
        EXPECT_TRUE(form.Options().reportAddProjComment);
        EXPECT_FALSE(form.Options().reportAddComments);
        EXPECT_TRUE(form.Actions().spectrumHistogram->isChecked());
        EXPECT_TRUE(fs::is_directory(shell.Store().Folder.Path()));

        form.resize(640, 480);
        // Index 2 is the Decr tab, hence "OpenTab=Decr" after closing.
        form.PageControl()->setCurrentIndex(2);
        form.Actions().spectrumMixed->trigger();
        form.toggleReportComments(true);
        // close() returns true when the window accepted closing; leaving the block then destroys
        // the shell.
        EXPECT_TRUE(form.close());
    }
    const std::string ini = SettingsText();
    EXPECT_NE(ini.find("OpenTab=Decr"), std::string::npos) << ini;
    EXPECT_NE(ini.find("Width=640"), std::string::npos) << ini;
    EXPECT_NE(ini.find("Skin=Acryl (internal)"), std::string::npos) << ini;

    // This chooser would switch to Russian, so the English flag below proves the language came
    // from the settings file.
    ProgramShell again(places, Chooser(Lang::Russian), false);
    ASSERT_TRUE(again.Start({}, true));
    EXPECT_EQ(languageQuestions, 1) << "asked on the first start only";
    MainWindow& form = again.Form();
    EXPECT_EQ(LanguageFlag(), Lang::English);
    EXPECT_EQ(form.PageControl()->currentIndex(), 2);
    EXPECT_EQ(form.size(), QSize(640, 480));
    EXPECT_TRUE(form.Actions().spectrumMixed->isChecked());
    EXPECT_TRUE(form.Options().reportAddComments);
    // This note is checked after a start with true as the second argument; the first start passed
    // false.
    EXPECT_EQ(form.StatusBarLine()->Note(), "(simulated meter)");
    EXPECT_NE(SettingsText().find("Uses=2"), std::string::npos);
}

// The Reg tab's "Modes" command: its button beside "Calculating the
// spectrum", in the language of the window, and nothing opened without a
// registration.
TEST_F(ProgramShellTest, TheRegTabOffersModes) {
    ProgramShell shell(places, Chooser(Lang::English), false);
    ASSERT_TRUE(shell.Start({}, false));
    auto* modes = shell.Form().findChild<QPushButton*>("btnModes");
    ASSERT_NE(modes, nullptr);
    EXPECT_EQ(modes->text(), "Modes");
    EXPECT_TRUE(modes->toolTip().contains("mode shapes"));
    EXPECT_EQ(modes->parentWidget(), shell.Form().findChild<QWidget*>("PanelRegBottom"));
    EXPECT_EQ(shell.openModesWindow(), nullptr);
    shell.Form().setRussian(false);
    EXPECT_EQ(modes->text(), "Формы колебаний");
    EXPECT_TRUE(shell.Form().close());
}

// An open modes window takes the new language with the main window.
TEST_F(ProgramShellTest, AnOpenModesWindowFollowsTheLanguage) {
    ProgramShell shell(places, Chooser(Lang::English), false);
    ASSERT_TRUE(shell.Start({}, false));
    // Owner shares the buffer, so it stays alive while the window reads through the raw pointer
    // taken from data().
    auto samples = std::make_shared<std::vector<float>>(4096, 0.0f);
    ModesOpening o;
    o.Header.Day = 17;
    o.Header.Month = 5;
    o.Header.Year = 23;
    o.Header.SampleRate = 256;
    // A year of 23 is expected in titles as 2023, with day 17 and month 5 shown as "17.05.2023".
    o.Header.ChannelMask = 0x01; // one channel: the window only says why it has no modes
    o.Header.SampleCount = static_cast<std::uint32_t>(samples->size());
    o.Source.Owner = samples;
    o.Source.Samples[0] = {samples->data(), samples->size()};
    o.SampleRate = 256;
    // The form is the Qt parent, so the window is deleted with the form.
    auto* modes = new ModesWindow(std::move(o), &shell.Form());
    QSignalSpy computed(modes, &ModesWindow::computed);
    // If the computation already ended during construction, no computed signal will come, so the
    // test waits only while the window is busy.
    if (modes->Busy()) {
        ASSERT_TRUE(computed.wait(10000));
    }
    EXPECT_TRUE(modes->windowTitle().startsWith("Modes - 17.05.2023"))
        << modes->windowTitle().toStdString();
    shell.Form().setRussian(false);
    EXPECT_TRUE(modes->windowTitle().startsWith("Формы колебаний - 17.05.2023"))
        << modes->windowTitle().toStdString();
    EXPECT_EQ(modes->ProtocolButton()->text(), "Протокол");
    EXPECT_TRUE(shell.Form().close());
}

TEST_F(ProgramShellTest, ChosenChannelsQuantityAndPointMarkersAreKeptOverARestart) {
    {
        ProgramShell shell(places, Chooser(Lang::English), false);
        ASSERT_TRUE(shell.Start({}, false));
        // Both panels must exist after start; they are the charts of the Meas and Decr tabs.
        ChartsPanel* meas = shell.Charts(ResultKind::Meas);
        ChartsPanel* decr = shell.Charts(ResultKind::Decr);
        ASSERT_TRUE(meas && decr);
        EXPECT_TRUE(meas->ChannelButton(0)->isChecked()) << "all channels on the first start";
        meas->ChannelButton(3)->click();
        decr->ChannelButton(2)->click();
        meas->UnitSelector()->setCurrentIndex(2);
        // Called directly as well as setting the index, so the choice is recorded the same way a
        // user's pick would be.
        meas->UnitItemChanged(2);
        // Markers are toggled on Decr only, so after the restart Decr has them and Meas does not.
        decr->TogglePoints();
        // Buttons of channels are enabled by a registration's channels; the
        // choice is kept without one.
        shell.RegChart()->selectChannel(4);
        EXPECT_TRUE(shell.Form().close());
    }
    const std::string ini = SettingsText();
    EXPECT_NE(ini.find("RegSelectedChannel=4"), std::string::npos) << ini;
    EXPECT_NE(ini.find("MeasSelectedChannel=3"), std::string::npos) << ini;
    EXPECT_NE(ini.find("DecrSelectedChannel=2"), std::string::npos) << ini;
    EXPECT_NE(ini.find("MeasSelectParameter=2"), std::string::npos) << ini;

    // After the restart the saved choices reach the charts and also the result tables' pressed
    // channel.
    ProgramShell again(places, Chooser(Lang::English), false);
    ASSERT_TRUE(again.Start({}, false));
    ChartsPanel* meas = again.Charts(ResultKind::Meas);
    ChartsPanel* decr = again.Charts(ResultKind::Decr);
    EXPECT_TRUE(meas->ChannelButton(3)->isChecked());
    EXPECT_TRUE(decr->ChannelButton(2)->isChecked());
    EXPECT_EQ(meas->UnitSelector()->currentIndex(), 2);
    EXPECT_TRUE(decr->PointMarkers());
    EXPECT_FALSE(meas->PointMarkers());
    EXPECT_EQ(again.Tables().View(ResultKind::Meas).PressedChannel, 3)
        << "the tables select that channel too";
    EXPECT_TRUE(again.RegChart()->ChannelButton(4)->isChecked());
    EXPECT_EQ(again.Tables().View(ResultKind::Reg).PressedChannel, 4);
    // Changed again and closed: the new choices are written, not the loaded ones.
    meas->ChannelButton(0)->click();
    meas->UnitItemChanged(0);
    again.RegChart()->ChannelButton(0)->click();
    EXPECT_TRUE(again.Form().close());
    const std::string last = SettingsText();
    EXPECT_NE(last.find("MeasSelectedChannel=0"), std::string::npos) << last;
    EXPECT_NE(last.find("MeasSelectParameter=0"), std::string::npos) << last;
    EXPECT_NE(last.find("DecrSelectedChannel=2"), std::string::npos) << last;
    EXPECT_NE(last.find("RegSelectedChannel=0"), std::string::npos) << last;
}

// The Reg tab's spectrum button follows each language chosen from the menu, and an open
// registration spectrum window follows the spectrum style chosen later.
TEST_F(ProgramShellTest, TheRegTabsSpectrumButtonAndOpenWindowsFollowTheMainMenu) {
    ProgramShell shell(places, Chooser(Lang::Russian), false);
    ASSERT_TRUE(shell.Start({}, false));
    MainWindow& form = shell.Form();
    auto* button = form.findChild<QPushButton*>("btnSpectrCalc");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QString::fromUtf8("Расчет спектра"));
    form.Actions().english->trigger();
    EXPECT_EQ(button->text(), "Calculating the spectrum");
    form.Actions().russian->trigger();
    EXPECT_EQ(button->text(), QString::fromUtf8("Расчет спектра"));

    // An open registration spectrum window takes the style chosen later.
    auto samples = std::make_shared<std::vector<float>>(4096, 0.0f);
    RegSpectrOpening o;
    // The header matches the 4096-sample buffer; masks of 1 enable channel 0 only.
    o.Header.SampleCount = 4096;
    o.Header.SampleRate = 2560;
    o.Header.Quantity = 4;
    o.Header.ChannelMask = 1;
    o.Header.ChannelScale[0] = 1.0f;
    o.Source.Samples[0] = {samples->data(), samples->size()};
    o.Source.Owner = samples;
    o.MainEnabledMask = 1;
    RegSpectrumWindow* window = shell.RegSpectr()->Open(o);
    ASSERT_NE(window, nullptr);
    SpectrumChart* chart = window->ChartSpectr();
    // The default histogram style shows bars; linear hides them and shows the line, and mixed
    // shows both.
    EXPECT_TRUE(chart->Bars()->visible());
    form.Actions().spectrumLinear->trigger();
    EXPECT_FALSE(chart->Bars()->visible());
    EXPECT_TRUE(chart->Line()->visible());
    form.Actions().spectrumMixed->trigger();
    EXPECT_TRUE(chart->Bars()->visible());
    EXPECT_TRUE(chart->Line()->visible());
    // The spectrum windows are closed before the form closes.
    shell.RegSpectr()->CloseAll();
    EXPECT_TRUE(form.close());
}

// The step is recorded while tab 0 is current. Undo must switch back to that tab as well as
// reverse the option.
TEST_F(ProgramShellTest, UndoingAStepTakenOnTheCommentTabBringsTheCommentTabBack) {
    ProgramShell shell(places, Chooser(Lang::English), false);
    ASSERT_TRUE(shell.Start({}, false));
    MainWindow& form = shell.Form();
    form.PageControl()->setCurrentIndex(0);
    form.toggleReportComments(true);
    form.PageControl()->setCurrentIndex(2);
    ASSERT_TRUE(form.Actions().undo->isEnabled());
    form.Actions().undo->trigger();
    EXPECT_EQ(form.PageControl()->currentIndex(), 0);
    EXPECT_FALSE(form.Options().reportAddComments);
}

// The project path has spaces in both folder and file name. It is made with its own temporary
// working folder, which is removed once the project is saved.
TEST_F(ProgramShellTest, ProjectNamedOnTheCommandLineOpens) {
    fs::create_directories(root / "My Projects");
    const std::string path = (root / "My Projects" / "a b.qrvl").string();
    {
        ProjectStore maker;
        ASSERT_TRUE(CreateTempDir(maker.Folder, places.tempBase));
        ASSERT_TRUE(CreateProject(maker, path));
        ASSERT_TRUE(SaveProject(maker, path));
        RemoveWorkingFolder(maker.Folder);
    }
    ProgramShell shell(places, Chooser(Lang::English), false);
    // Opening shows what the project holds in the counts window.
    int countWindows = 0;
    // Polls every 10 ms and accepts each counts window that appears while Start and the later
    // reopen run.
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto* info = qobject_cast<InfoDialog*>(QApplication::activeModalWidget())) {
            ++countWindows;
            info->accept();
        }
    });
    answer.start(10);
    // The path is split on its spaces, so the shell gets pieces such as ".../My", "Projects/a" and
    // "b.qrvl" and must rebuild the full path from them.
    ASSERT_TRUE(shell.Start(QString::fromStdString(path).split(' '), false));
    EXPECT_EQ(countWindows, 1);
    EXPECT_EQ(shell.Store().ProjectPath, path);
    // The title carries the file name without folder or extension.
    EXPECT_EQ(shell.Form().windowTitle(), "QUORVEL - a b");
    EXPECT_EQ(shell.Form().RecentList().Items()[0], path);

    // Opened again from the recent list: the same window follows.
    shell.Form().openRecentProject(1);
    answer.stop();
    EXPECT_EQ(countWindows, 2);
    EXPECT_EQ(shell.Store().ProjectPath, path);
}

// Two shells on the same places must get separate working folders and separate events.
TEST_F(ProgramShellTest, TwoCopiesUseTheirOwnWorkingFolders) {
    ProgramShell first(places, Chooser(Lang::English), false);
    ASSERT_TRUE(first.Start({}, false));
    ProgramShell second(places, Chooser(Lang::English), false);
    ASSERT_TRUE(second.Start({}, false));
    EXPECT_NE(first.Store().Folder.Path(), second.Store().Folder.Path());
    const std::string secondFolder = second.Store().Folder.Path();
    EXPECT_TRUE(fs::is_directory(secondFolder));

    // Each copy signals on events of its own: the second one's names carry
    // the next counter.
    ASSERT_TRUE(first.Events() && second.Events());
    // Each shell's own busy event: different handles with the counter suffixes 0 and 1, and
    // setting one leaves the other unset.
    const EventHandle& busy1 = first.Events()->Get(EventId::USBThreadBusy);
    const EventHandle& busy2 = second.Events()->Get(EventId::USBThreadBusy);
    EXPECT_NE(busy1, busy2);
    EXPECT_EQ(busy1->Name(), "USBThreadBusyEvent0");
    EXPECT_EQ(busy2->Name(), "USBThreadBusyEvent1");
    busy2->Set();
    EXPECT_FALSE(busy1->IsSet());
}

// Closing and destroying the shell must delete its working folder.
TEST_F(ProgramShellTest, WorkingFolderRemovedAtTheEnd) {
    std::string folder;
    {
        ProgramShell shell(places, Chooser(Lang::English), false);
        ASSERT_TRUE(shell.Start({}, false));
        folder = shell.Store().Folder.Path();
        ASSERT_TRUE(fs::is_directory(folder));
        EXPECT_TRUE(shell.Form().close());
    }
    EXPECT_FALSE(fs::exists(folder));
}

} // namespace
} // namespace quorvel
