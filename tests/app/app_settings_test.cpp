/*
 * Tests the settings loader and writer against an ini file in a temporary folder and a 1920x1080
 * screen. It covers first-start defaults and the language prompt, the start counter, and limits on
 * window geometry and stored choices. It also covers the stored text forms of options, skin and
 * tab names, save/load round trips, the last project folder, the USB log switch and splitter
 * limits. Most tests reread the file through a fresh SettingsFile to check what was written.
 */
#include "app/app_settings.h"

#include "temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace quorvel {
namespace {

using testing::ReadText;
using testing::TempFolder;
using testing::WriteText;

// Every geometry expectation below is derived from this screen; for example, the default left is
// (1920-500)/2 = 710.
constexpr ScreenSize kScreen{1920, 1080};

class AppSettingsTest : public ::testing::Test {
protected:
    std::string IniPath() const { return dir_.Path("Quorvel.ini"); }
    // The expectations append "Projects/" straight to this path, so it ends with a separator.
    std::string DataFolder() const { return dir_.Path(); }

    TempFolder dir_;
};

TEST_F(AppSettingsTest, FirstStartAsksLanguageWritesItAndCountsTheStart) {
    SettingsFile file(IniPath());
    int asked = 0;
    const AppSettings a =
        LoadAppSettings(file, kScreen, DataFolder(), [&]() -> std::optional<Lang> {
            ++asked;
            return Lang::English;
        });
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(a.config.language, LanguageSetting::English);
    EXPECT_EQ(a.config.uses, 1);

    SettingsFile reread(IniPath());
    EXPECT_EQ(reread.ReadString("Config", "LangId"), "Eng");
    EXPECT_EQ(reread.ReadString("Config", "Uses"), "1");
    // A first start also records the data folder's Projects subfolder and creates it.
    EXPECT_EQ(reread.ReadString("Projects", "LastProjectDir"), DataFolder() + "Projects/");
    EXPECT_TRUE(std::filesystem::is_directory(DataFolder() + "Projects"));

    // The defaults of a first start.
    const MainWindowSettings& w = a.window;
    EXPECT_EQ(w.width, 500);
    EXPECT_EQ(w.height, 400);
    // A first start centres the 500x400 default window at left 710, top 340.
    EXPECT_EQ(w.left, (1920 - 500) / 2);
    EXPECT_EQ(w.top, (1080 - 400) / 2);
    EXPECT_FALSE(w.maximized);
    EXPECT_EQ(w.skinNumber, 1);
    EXPECT_TRUE(w.border);
    EXPECT_EQ(w.spectrSeriesType, SpectrSeriesType::Histogram);
    EXPECT_EQ(w.measSelectedChannel, 0);
    EXPECT_EQ(w.decrSelectedChannel, 0);
    EXPECT_EQ(w.regSelectedChannel, 0);
    EXPECT_FALSE(w.pointsMeas);
    EXPECT_EQ(w.openTab, OpenTab::Meas);
    EXPECT_EQ(w.measSelectParameter, 0);
    EXPECT_EQ(w.statusWindowHeight, 400);
    for (const auto& sp : w.splitters)
        EXPECT_FALSE(sp.has_value());
    // Meas and Decr share one default column set, while Reg has its own.
    EXPECT_EQ(w.columns[0], (ColumnProportions{60, 70, 60, 90, 70, 80}));
    EXPECT_EQ(w.columns[1], (ColumnProportions{60, 70, 60, 90, 70, 80}));
    EXPECT_EQ(w.columns[2], (ColumnProportions{70, 60, 90, 40, 80, 80}));
    EXPECT_TRUE(a.config.clockSynchro);
    EXPECT_TRUE(a.config.reportAddProjComment);
    EXPECT_FALSE(a.config.reportAddComments);
}

TEST_F(AppSettingsTest, LanguageSettingAndStartCounter) {
    struct Case {
        const char* langId;
        std::optional<Lang> chooserAnswer;
        LanguageSetting expected;
        const char* written;
    };
    // An unknown LangId such as Deutsch falls back to English without asking and is rewritten as
    // "Eng". A chooser that gives no answer also yields English.
    const Case cases[] = {
        {"Rus", std::nullopt, LanguageSetting::Russian, "Rus"},
        {"Eng", std::nullopt, LanguageSetting::English, "Eng"},
        {"Deutsch", std::nullopt, LanguageSetting::English, "Eng"},
        {"First", Lang::Russian, LanguageSetting::Russian, "Rus"},
        {"First", std::nullopt, LanguageSetting::English, "Eng"}, // could not ask
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.langId);
        WriteText(IniPath(), std::string("[Config]\nLangId=") + c.langId + "\nUses=41\n");
        SettingsFile file(IniPath());
        int asked = 0;
        const AppSettings a = LoadAppSettings(file, kScreen, DataFolder(), [&] {
            ++asked;
            return c.chooserAnswer;
        });
        // Only the "First" marker calls the chooser; a stored language never asks.
        EXPECT_EQ(asked, std::string(c.langId) == "First" ? 1 : 0);
        EXPECT_EQ(a.config.language, c.expected);
        EXPECT_EQ(SettingsFile(IniPath()).ReadString("Config", "LangId"), c.written);
        // Every load counts a start, so Uses=41 becomes 42, both in the result and in the file.
        EXPECT_EQ(a.config.uses, 42);
        EXPECT_EQ(SettingsFile(IniPath()).ReadInteger("Config", "Uses", 0), 42);
    }
    EXPECT_EQ(LanguageFlagFor(LanguageSetting::Russian), Lang::Russian);
    EXPECT_EQ(LanguageFlagFor(LanguageSetting::English), Lang::English);
}

TEST_F(AppSettingsTest, WindowGeometryIsLimitedToTheScreen) {
    struct Case {
        const char* stored;
        int width, height, left, top;
    };
    // Traces: width 3000 is cut to 1920 with left 0. Top=5000 becomes 1080-600 = 480, and
    // Left=1500 becomes 1920-800 = 1120. 801x601 centres to 1119/2 = 559 and 479/2 = 239. A
    // non-positive or unreadable size falls back to 500x400 at 710,340.
    const Case cases[] = {
        {"Width=3000\n", 1920, 400, 0, 340},
        {"Width=800\nHeight=600\nLeft=-40\nTop=5000\n", 800, 600, 0, 480},
        {"Width=800\nHeight=600\nLeft=1500\nTop=100\n", 800, 600, 1120, 100},
        {"Width=801\nHeight=601\n", 801, 601, 559, 239}, // halving truncates
        {"Width=-5\nHeight=0\n", 500, 400, 710, 340},    // no size at all: default
        {"Width=wide\n", 500, 400, 710, 340},            // unreadable: default
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // The file is built without a path and filled key by key from the parsed section text.
        SettingsFile file;
        const ProfileIni ini = ProfileIni::Parse(std::string("[FormMain]\n") + c.stored);
        for (const auto& key : ini.Keys("FormMain")) {
            file.WriteString("FormMain", key, *ini.Get("FormMain", key));
        }
        const MainWindowSettings w = LoadMainWindowSettings(file, kScreen);
        EXPECT_EQ(w.width, c.width);
        EXPECT_EQ(w.height, c.height);
        EXPECT_EQ(w.left, c.left);
        EXPECT_EQ(w.top, c.top);
    }
}

TEST_F(AppSettingsTest, ChoicesOutsideTheirRangeTakeTheDefault) {
    WriteText(IniPath(), "[FormMain]\n"
                         "Skin=Opus (internal)\nSpectrSeriesType=2\nMeasSelectedChannel=4\n"
                         "DecrSelectedChannel=5\nRegSelectedChannel=-1\nMeasSelectParameter=3\n"
                         "OpenTab=Decr\nBorder=0\nPointsMeas=7\nMaximized=1\n"
                         "WidthStringGridReg_2=0\nWidthStringGridReg_3=55\n"
                         "WidthStringGridMeas_0=-30\n"
                         "SplitterMeasLeftRight=-8\nSplitterRegTopBottom=junk\n"
                         "[frmStatus]\nHeight=5000\n");
    SettingsFile file(IniPath());
    const MainWindowSettings w = LoadMainWindowSettings(file, kScreen);
    // "Opus (internal)" is a known skin name and reads as 6.
    EXPECT_EQ(w.skinNumber, 6);
    EXPECT_EQ(w.spectrSeriesType, SpectrSeriesType::Mixed);
    // Channel 4 is kept for Meas, while 5 for Decr and -1 for Reg fall back to 0.
    EXPECT_EQ(w.measSelectedChannel, 4);
    EXPECT_EQ(w.decrSelectedChannel, 0);
    EXPECT_EQ(w.regSelectedChannel, 0);
    EXPECT_EQ(w.measSelectParameter, 0);
    EXPECT_EQ(w.openTab, OpenTab::Decr);
    EXPECT_FALSE(w.border);
    // Any non-zero number reads as true, so PointsMeas=7 gives true.
    EXPECT_TRUE(w.pointsMeas);
    EXPECT_TRUE(w.maximized);
    // Reg column 2 stored as 0 keeps its default 90, while 55 replaces column 3's default 80.
    EXPECT_EQ(w.columns[2], (ColumnProportions{70, 60, 90, 55, 80, 80}));
    // A negative Meas column width of -30 is ignored, and the default 60 stays.
    EXPECT_EQ(w.columns[0][0], 60.0f);
    // Splitter values load unclamped: -8 is limited only later, by SplitterPosition. Unreadable
    // text gives no value.
    EXPECT_EQ(w.splitters[static_cast<int>(Splitter::MeasLeftRight)], -8);
    EXPECT_FALSE(w.splitters[static_cast<int>(Splitter::RegTopBottom)].has_value());
    // The status window height of 5000 is cut to the screen height, 1080.
    EXPECT_EQ(w.statusWindowHeight, 1080);
}

TEST_F(AppSettingsTest, SkinNamesAndTabs) {
    // Skins 1 to 10 have names ending in " (internal)"; 0 and 11 both store as "Windows".
    EXPECT_EQ(SkinStoredName(1), "Acryl (internal)");
    EXPECT_EQ(SkinStoredName(10), "WEB2 (internal)");
    EXPECT_EQ(SkinStoredName(0), "Windows");
    EXPECT_EQ(SkinStoredName(11), "Windows");
    for (int n = 0; n <= kSkinCount; ++n)
        EXPECT_EQ(SkinNumberFromStoredName(SkinStoredName(n)), n);
    // Name lookup is exact and case-sensitive, so a bare or lower-case name gives skin 0.
    EXPECT_EQ(SkinNumberFromStoredName("Acryl"), 0);
    EXPECT_EQ(SkinNumberFromStoredName("acryl (internal)"), 0);

    const std::pair<const char*, OpenTab> tabs[] = {
        {"Meas", OpenTab::Meas},       {"Decr", OpenTab::Decr},   {"Reg", OpenTab::Reg},
        {"Comment", OpenTab::Comment}, {"Xyz", OpenTab::Comment}, {"", OpenTab::Comment},
        {"M", OpenTab::Meas},
    };
    // An unknown or empty tab text gives Comment, while a lone "M" reads as Meas.
    for (const auto& [text, tab] : tabs)
        EXPECT_EQ(OpenTabFromText(text), tab) << text;
    for (OpenTab t : {OpenTab::Comment, OpenTab::Meas, OpenTab::Decr, OpenTab::Reg}) {
        EXPECT_EQ(OpenTabFromText(OpenTabText(t)), t);
    }
}

TEST_F(AppSettingsTest, SaveAndLoadRoundTrip) {
    MainWindowSettings s;
    s.width = 1024;
    s.height = 700;
    s.left = 33;
    s.top = 44;
    s.skinNumber = 0;
    s.border = false;
    s.spectrSeriesType = SpectrSeriesType::Line;
    s.measSelectedChannel = 2;
    s.decrSelectedChannel = 3;
    s.regSelectedChannel = 1;
    s.pointsMeas = true;
    s.pointsDecr = true;
    for (int i = 0; i < kSplitterCount; ++i)
        s.splitters[i] = 100 + i;
    // 10.9 is stored as an integer and reads back as 10.
    s.columns[1] = {10.9f, 20, 30, 40, 50, 60};
    s.openTab = OpenTab::Reg;
    s.measSelectParameter = 2;
    s.statusWindowHeight = 321;
    s.statusWindowWidth = 654;
    {
        // The inner scope ends this SettingsFile before a fresh one reads the file back.
        SettingsFile file(IniPath());
        SaveMainWindowSettings(file, s);
        WritePoints(file, ResultKind::Meas, true);
        WritePoints(file, ResultKind::Decr, true);
    }
    SettingsFile file(IniPath());
    const MainWindowSettings r = LoadMainWindowSettings(file, kScreen);
    EXPECT_EQ(r.width, 1024);
    EXPECT_EQ(r.height, 700);
    EXPECT_EQ(r.left, 33);
    EXPECT_EQ(r.top, 44);
    EXPECT_FALSE(r.maximized);
    EXPECT_EQ(r.skinNumber, 0);
    // Skin 0 is stored under the name "Windows".
    EXPECT_EQ(file.ReadString("FormMain", "Skin"), "Windows");
    EXPECT_FALSE(r.border);
    EXPECT_EQ(r.spectrSeriesType, SpectrSeriesType::Line);
    EXPECT_EQ(r.measSelectedChannel, 2);
    EXPECT_EQ(r.decrSelectedChannel, 3);
    EXPECT_EQ(r.regSelectedChannel, 1);
    EXPECT_TRUE(r.pointsMeas);
    EXPECT_TRUE(r.pointsDecr);
    EXPECT_EQ(r.splitters, s.splitters);
    EXPECT_EQ(r.columns[0], s.columns[0]);
    EXPECT_EQ(r.columns[1], (ColumnProportions{10, 20, 30, 40, 50, 60})); // truncated
    EXPECT_EQ(r.columns[2], s.columns[2]);
    EXPECT_EQ(r.openTab, OpenTab::Reg);
    EXPECT_EQ(file.ReadString("FormMain", "OpenTab"), "Reg");
    EXPECT_EQ(r.measSelectParameter, 2);
    EXPECT_EQ(r.statusWindowHeight, 321);
    // statusWindowWidth is written to frmStatus Width; only the stored value is checked.
    EXPECT_EQ(file.ReadInteger("frmStatus", "Width", 0), 654);
}

TEST_F(AppSettingsTest, MaximizedWindowKeepsItsLastNormalGeometry) {
    WriteText(IniPath(), "[FormMain]\nWidth=900\nHeight=650\nLeft=10\nTop=20\n");
    SettingsFile file(IniPath());
    MainWindowSettings s = LoadMainWindowSettings(file, kScreen);
    // Saving while maximized leaves the stored 900x650 in place, so the screen-sized 1920x1080
    // never reaches the file.
    s.maximized = true;
    s.width = 1920;
    s.height = 1080;
    SaveMainWindowSettings(file, s);
    const MainWindowSettings r = LoadMainWindowSettings(SettingsFile(IniPath()), kScreen);
    EXPECT_TRUE(r.maximized);
    EXPECT_EQ(r.width, 900);
    EXPECT_EQ(r.height, 650);
}

TEST_F(AppSettingsTest, OptionWritesUseTheirStoredForms) {
    SettingsFile file(IniPath());
    WriteLanguage(file, Lang::Russian);
    WriteClockSynchro(file, false);
    WriteReportAddProjComment(file, false);
    WriteReportAddComments(file, true);
    WriteReportAutoWidth(file, true);
    WriteColumnProportions(file, ResultKind::Reg, {1.5f, 2, 3, 4, 5, 6.99f});

    SettingsFile r(IniPath());
    EXPECT_EQ(r.ReadString("Config", "LangId"), "Rus");
    // Clock synchro is stored as Y/N, and the report flags as 0/1.
    EXPECT_EQ(r.ReadString("Config", "ClockSynchro"), "N");
    EXPECT_EQ(r.ReadString("Config", "ReportAddProjComment"), "0");
    EXPECT_EQ(r.ReadString("Config", "ReportAddComments"), "1");
    EXPECT_EQ(r.ReadString("Config", "ReportAutoWidth"), "1");
    // Column widths are written truncated: 1.5 gives "1" and 6.99 gives "6".
    EXPECT_EQ(r.ReadString("FormMain", "WidthStringGridReg_0"), "1");
    EXPECT_EQ(r.ReadString("FormMain", "WidthStringGridReg_5"), "6");

    WriteClockSynchro(file, true);
    // An empty chooser is enough here because LangId is already set to Rus, so nothing is asked.
    const AppSettings a = LoadAppSettings(file, kScreen, DataFolder(), {});
    EXPECT_TRUE(a.config.clockSynchro);
    EXPECT_FALSE(a.config.reportAddProjComment);
    EXPECT_TRUE(a.config.reportAddComments);
    file.WriteString("Config", "ClockSynchro", "yes"); // only a capital Y means on
    EXPECT_FALSE(LoadAppSettings(file, kScreen, DataFolder(), {}).config.clockSynchro);
    file.WriteString("Config", "ClockSynchro", "Yes");
    EXPECT_TRUE(LoadAppSettings(file, kScreen, DataFolder(), {}).config.clockSynchro);
}

TEST_F(AppSettingsTest, LastProjectDirKeepsAnExistingFolderOnly) {
    const std::string own = dir_.Path("mine");
    std::filesystem::create_directories(own);
    SettingsFile file(IniPath());
    file.WriteString("Projects", "LastProjectDir", own);
    // An existing folder comes back with a trailing slash added.
    EXPECT_EQ(ResolveLastProjectDir(file, DataFolder()), own + "/");

    file.WriteString("Projects", "LastProjectDir", dir_.Path("gone/"));
    // A missing folder is replaced by the data folder's Projects subfolder, which is also written
    // back to the ini file.
    EXPECT_EQ(ResolveLastProjectDir(file, DataFolder()), DataFolder() + "Projects/");
    EXPECT_EQ(file.ReadString("Projects", "LastProjectDir"), DataFolder() + "Projects/");
}

TEST_F(AppSettingsTest, UsbLogNeedsACapitalY) {
    const std::pair<const char*, bool> cases[] = {
        {"Y", true}, {"Yes", true}, {"yes", false}, {"N", false}, {"", false}};
    SettingsFile file;
    // With no LogUSB key, the log is off.
    EXPECT_FALSE(UsbLogEnabled(file));
    for (const auto& [value, on] : cases) {
        file.WriteString("Debug", "LogUSB", value);
        EXPECT_EQ(UsbLogEnabled(file), on) << value;
    }
}

TEST(SplitterTest, DefaultsAndLimits) {
    struct Case {
        std::optional<int> stored;
        SplitterRule rule;
        int extent;
        int expected;
    };
    // Traces: Divider keeps at least 20 from the end, so 790 in 800 gives 780 and 780 stays.
    // CommentBox and RegTableSplit keep 10, so 395 in 400 gives 390 and 600 in 600 gives 590.
    // Negatives become 0, and 50 in an extent of 10 also gives 0, since the extent is below the
    // margin.
    const Case cases[] = {
        {std::nullopt, SplitterRule::Divider, 801, 400},
        {std::nullopt, SplitterRule::CommentBox, 403, 100},
        {std::nullopt, SplitterRule::RegTableSplit, 600, 400},
        {-8, SplitterRule::Divider, 800, 0},
        {790, SplitterRule::Divider, 800, 780},
        {780, SplitterRule::Divider, 800, 780},
        {395, SplitterRule::CommentBox, 400, 390},
        {600, SplitterRule::RegTableSplit, 600, 590},
        {50, SplitterRule::Divider, 10, 0}, // room smaller than the margin
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SplitterPosition(c.stored, c.rule, c.extent), c.expected)
            << c.stored.value_or(-999) << " in " << c.extent;
    }
    // Each splitter maps to one rule, and keys are built from the splitter name, or from the
    // result kind and column index.
    EXPECT_EQ(RuleOf(Splitter::MeasLeftRight), SplitterRule::Divider);
    EXPECT_EQ(RuleOf(Splitter::DecrMemoComment), SplitterRule::CommentBox);
    EXPECT_EQ(RuleOf(Splitter::RegTopBottom), SplitterRule::RegTableSplit);
    EXPECT_STREQ(SplitterKey(Splitter::MemoCommentReg), "SplitterMemoCommentReg");
    EXPECT_EQ(ColumnWidthKey(ResultKind::Decr, 5), "WidthStringGridDecr_5");
}

} // namespace
} // namespace quorvel
