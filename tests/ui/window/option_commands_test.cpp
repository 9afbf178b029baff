// The on/off options and skins of the Parameters menu: undo steps, status
// texts, settings keys, and undo bringing an option back.

#include "app/settings_file.h"
#include "core/messages.h"
#include "store/project.h"
#include "store/undo_redo.h"
#include "store/working_folder.h"
#include "ui/window/main_window.h"
#include "ui/window/project_dialogs.h"
#include "ui/window/skins.h"
#include "ui/window/window_undo_client.h"

#include "qstring_printer.h"

#include <QAction>
#include <QApplication>
#include <QPalette>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <random>
#include <set>

namespace quorvel {
namespace {

namespace fs = std::filesystem;

using Texts = std::array<std::string, 4>;

// Every save and open request gets an empty optional, as if no path were chosen, so no project
// command in these tests can reach a file through a dialog.
class NoDialogs : public ProjectDialogs {
public:
    std::optional<std::string> SavePath(const std::string&, const std::string&) override {
        return std::nullopt;
    }
    std::optional<std::string> OpenPath(const std::string&, const std::string&) override {
        return std::nullopt;
    }
};

class OptionCommandsTest : public ::testing::Test {
protected:
    // The language flag is set before any captioning so the texts compared below are the English
    // ones, and the undoSave hook is installed before setEnglish(false) so later steps land in the
    // steps vector.
    void SetUp() override {
        SetLanguageFlag(Lang::English);
        // A random suffix keeps concurrent runs from sharing one folder and one settings file; a
        // clash is not checked for.
        root = fs::temp_directory_path() /
               ("quorvel-ui-options-" + std::to_string(std::random_device{}()));
        fs::create_directories(root);
        settings = std::make_unique<SettingsFile>((root / "Quorvel.ini").string());
        form.SetProjectContext(&store, settings.get(), &dialogs);
        MainWindowHooks hooks;
        // Each recorded step is the four texts in the order the form passes them; the last test
        // shows that the third becomes the undo hint and the fourth the redo hint.
        hooks.undoSave = [this](const Texts& t) { steps.push_back(t); };
        form.SetHooks(hooks);
        form.setEnglish(false);
    }
    // Skin and language are process-wide (ApplySkin changes the application palette), so both are
    // put back for the tests that follow; the error_code overload keeps a failed delete from
    // throwing here.
    void TearDown() override {
        ApplySkin(0);
        SetLanguageFlag(Lang::Russian);
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    // Field 0 of the status line is where every option command below writes its text.
    QString Status() const { return form.StatusBarLine()->FieldText(0); }

    fs::path root;
    std::unique_ptr<SettingsFile> settings;
    ProjectStore store;
    NoDialogs dialogs;
    // The form is declared after the store, the settings and the dialogs it points to, so C++
    // destroys it first and it never outlives them.
    MainWindow form;
    std::vector<Texts> steps;
};

// Each case toggles one menu option twice and checks the flag, the check mark, the status text,
// the written Config key and the recorded step.
TEST_F(OptionCommandsTest, ReportAndClockOptionsRecordStepsAndWriteKeys) {
    struct Case {
        const char* action;
        // A pointer to a data member, read as form.Options().*c.flag, so one loop can check either
        // option.
        bool WindowOptions::*flag;
        const char* key;
        // The two keys use different spellings, "0"/"1" for the report option and "N"/"Y" for the
        // clock.
        const char* offValue;
        const char* onValue;
        const char* statusOff;
        const char* statusOn;
        // The step recorded on switching off, in hook order: the state texts after undo and after
        // redo, then the undo hint, then the redo hint.
        Texts offStep;
    };
    const Case cases[] = {
        {"itmConfReportAddProjComment",
         &WindowOptions::reportAddProjComment,
         "ReportAddProjComment",
         "0",
         "1",
         "It is forbidden to add a comment to the title of the report",
         "It is allowed to add a comment to the report header",
         {"It is allowed to add a comment to the report header",
          "It is forbidden to add a comment to the title of the report",
          "Lifting the ban on adding a comment to the report title",
          "Restoring the ban on adding comments to the report title"}},
        {"AClockSynchroAuto",
         &WindowOptions::clockSynchro,
         "ClockSynchro",
         "N",
         "Y",
         "Automatic setting of the clock is prohibited when the device is connected",
         "Automatic clock setting is allowed when the device is connected",
         {"Automatic clock setting is allowed when the device is connected",
          "Automatic setting of the clock is prohibited when the device is connected",
          "Lifting the ban on auto-setting the clock",
          "Restoring the automatic clock setting ban"}},
    };
    for (const Case& c : cases) {
        // Cleared for each case so indexes 0 and 1 below always refer to this case's two steps.
        steps.clear();
        // ASSERT stops the case, because every check after it assumes the option starts on; the
        // action name identifies the failing case.
        ASSERT_TRUE(form.Options().*c.flag) << c.action << " starts on";
        form.Action(c.action)->trigger(); // off
        EXPECT_FALSE(form.Options().*c.flag);
        EXPECT_FALSE(form.Action(c.action)->isChecked());
        EXPECT_EQ(Status(), c.statusOff);
        // The key is written at once on each toggle, unlike the rim below.
        EXPECT_EQ(settings->ReadString("Config", c.key), c.offValue);
        ASSERT_EQ(steps.size(), 1u);
        EXPECT_EQ(steps[0], c.offStep);

        form.Action(c.action)->trigger(); // on again: the reverse texts
        EXPECT_TRUE(form.Options().*c.flag);
        EXPECT_EQ(Status(), c.statusOn);
        EXPECT_EQ(settings->ReadString("Config", c.key), c.onValue);
        ASSERT_EQ(steps.size(), 2u);
        // Only the first two texts are compared; they must be the off step's two texts swapped.
        EXPECT_EQ(steps[1][0], c.offStep[1]);
        EXPECT_EQ(steps[1][1], c.offStep[0]);
    }
}

// Calling the toggle slots with false still changes the state: the report-comments option ends on
// with its key "1" and the rim ends off, yet no step is recorded and the status field keeps its
// text.
TEST_F(OptionCommandsTest, WithoutUserTheStateChangesSilently) {
    // A known marker, so an unchanged field proves nothing was written to it.
    form.StatusBarLine()->SetFieldText(0, "before");
    form.toggleReportComments(false);
    EXPECT_TRUE(form.Options().reportAddComments);
    EXPECT_EQ(settings->ReadString("Config", "ReportAddComments"), "1");
    form.toggleExtraBorder(false);
    EXPECT_FALSE(form.Options().rim);
    EXPECT_TRUE(steps.empty());
    EXPECT_EQ(Status(), "before");
}

// The rim records a step and a status text like the other options, but its settings key must stay
// absent after the toggle.
TEST_F(OptionCommandsTest, RimIsKeptAsStateWithItsTexts) {
    form.Actions().windowBorder->trigger();
    EXPECT_FALSE(form.Options().rim);
    EXPECT_EQ(Status(), "The rim around the window is turned off");
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0], (Texts{"The rim around the window is turned on",
                               "The rim around the window is turned off",
                               "Canceling the shutdown of the rim around the window",
                               "Redo turning off the rim around the window"}));
    EXPECT_FALSE(settings->Contains("FormMain", "Border")) << "written at exit only";
}

// Menu entry skins[i] selects skin number i + 1, so skins[2] gives 3. SetSkinNumber moves the
// check mark and the status text without recording a step, and 11 comes back as 0 with noSkin
// checked.
TEST_F(OptionCommandsTest, SkinsByMenuAndByUndo) {
    form.Actions().skins[2]->trigger();
    EXPECT_EQ(form.GetSkinNumber(), 3);
    EXPECT_EQ(AppliedSkin(), 3);
    EXPECT_TRUE(form.Actions().skins[2]->isChecked());
    EXPECT_EQ(Status(), "Skin selected: \"Blue Shadows\"");
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0], (Texts{"The skin selection has been canceled",
                               "The skin selection  has been restored", "Undo the skin selection",
                               "Redo the skin selection"}));

    // The second step of this test; the count check at the end relies on it.
    form.Actions().noSkin->trigger();
    EXPECT_EQ(form.GetSkinNumber(), 0);
    EXPECT_EQ(Status(), "Skin selected: \"Windows\"");

    form.SetSkinNumber(10);
    // This path words its status differently from the menu path: no quotes around the name.
    EXPECT_EQ(Status(), "Skin selection: WEB2");
    EXPECT_TRUE(form.Actions().skins[9]->isChecked());
    form.SetSkinNumber(11);
    EXPECT_EQ(form.GetSkinNumber(), 0);
    EXPECT_TRUE(form.Actions().noSkin->isChecked());
    EXPECT_EQ(steps.size(), 2u) << "undo and redo record no step";
}

// WCAG contrast ratio of two colours (1 to 21).
double Contrast(const QColor& a, const QColor& b) {
    // Relative luminance: each sRGB channel is made linear, then weighted 0.2126, 0.7152 and
    // 0.0722. White gives 1 and black 0, so their ratio is (1 + 0.05) / (0 + 0.05) = 21.
    auto luminance = [](const QColor& c) {
        auto channel = [](double v) {
            // Values at or under 0.03928 are on the linear part of the sRGB curve; above that the
            // power curve applies.
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) +
               0.0722 * channel(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    // Taking max over min makes the result the same whichever colour is passed first; the 0.05
    // added to both keeps black from dividing by zero.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Each numbered skin is applied in turn and its application palette read back; skin 0 is not
// checked here.
TEST_F(OptionCommandsTest, TenDistinctSkinsWithReadableTexts) {
    std::set<QRgb> windows;
    for (int n = 1; n <= kSkinCount; ++n) {
        ApplySkin(n);
        const QPalette p = QApplication::palette();
        // A set holds each window colour once, so two skins with the same window colour make the
        // final size too small.
        windows.insert(p.color(QPalette::Window).rgb());
        // kSkinNames starts at skin 1, hence n - 1; the trace names the skin in any failure inside
        // this loop body.
        SCOPED_TRACE(kSkinNames[n - 1]);
        EXPECT_GE(Contrast(p.color(QPalette::WindowText), p.color(QPalette::Window)), 4.5);
        EXPECT_GE(Contrast(p.color(QPalette::Text), p.color(QPalette::Base)), 4.5);
        EXPECT_GE(Contrast(p.color(QPalette::ButtonText), p.color(QPalette::Button)), 4.5);
        // Tabs and menus draw window text on the button face too.
        EXPECT_GE(Contrast(p.color(QPalette::WindowText), p.color(QPalette::Button)), 4.5);
        // The result tables' heads are black on the button face.
        EXPECT_GE(Contrast(Qt::black, p.color(QPalette::Button)), 4.5);
        // Highlighted text only needs a ratio of 3.0, where the other pairs need 4.5.
        EXPECT_GE(Contrast(p.color(QPalette::HighlightedText), p.color(QPalette::Highlight)), 3.0);
    }
    EXPECT_EQ(windows.size(), std::size_t(kSkinCount));
}

// Here the steps go into a real UndoHistory, so the undo and redo actions, their hints and the
// stored option can all be checked.
TEST_F(OptionCommandsTest, UndoBringsAnOptionBack) {
    // The history needs the store's working folder, made under the fixture's temporary root.
    ASSERT_TRUE(CreateTempDir(store.Folder, root.string()));
    WindowUndoClient client(form);
    UndoHistory history(store, client);
    store.Observer = &history;
    form.SetUndoHistory(&history);
    MainWindowHooks hooks;
    // Captured by reference: history is a local of this test, so the hook is only valid until the
    // end of this scope.
    hooks.undoSave = [&](const Texts& t) { history.UndoSave(t[0], t[1], t[2], t[3]); };
    form.SetHooks(hooks);

    form.Actions().autoClockSync->trigger();
    ASSERT_FALSE(form.Options().clockSynchro);
    ASSERT_TRUE(form.Actions().undo->isEnabled());
    // The undo hint is the step's third text.
    EXPECT_EQ(form.Actions().undo->toolTip(), "Lifting the ban on auto-setting the clock");
    // Captioning the window again (a language applied) keeps the step's hint.
    form.setEnglish(false);
    EXPECT_EQ(form.Actions().undo->toolTip(), "Lifting the ban on auto-setting the clock");
    EXPECT_EQ(form.Actions().undo->statusTip(), "Lifting the ban on auto-setting the clock");
    EXPECT_TRUE(form.Actions().undo->isEnabled());
    // Undo turns the option back on and writes "Y" to the settings file again.
    form.Actions().undo->trigger();
    // The redo hint is the step's fourth text.
    EXPECT_EQ(form.Actions().redo->toolTip(), "Restoring the automatic clock setting ban");
    form.setEnglish(false);
    EXPECT_EQ(form.Actions().redo->toolTip(), "Restoring the automatic clock setting ban");
    EXPECT_TRUE(form.Options().clockSynchro);
    EXPECT_EQ(settings->ReadString("Config", "ClockSynchro"), "Y");
    form.Actions().redo->trigger();
    EXPECT_FALSE(form.Options().clockSynchro);

    // The language goes back the same way.
    form.Actions().russian->trigger();
    // ASSERT, because the undo below is only meaningful if the language really changed.
    ASSERT_EQ(LanguageFlag(), Lang::Russian);
    form.Actions().undo->trigger();
    EXPECT_EQ(LanguageFlag(), Lang::English);
    // After the undo the menu captions are English again, not just the flag.
    EXPECT_EQ(form.Actions().openProject->text(), "Open project...");

    // The history and client are locals destroyed at the end of this scope, while the store and
    // form are fixture members that outlive them, so both links are cleared before they go.
    store.Observer = nullptr;
    form.SetUndoHistory(nullptr);
    RemoveWorkingFolder(store.Folder);
}

} // namespace
} // namespace quorvel
