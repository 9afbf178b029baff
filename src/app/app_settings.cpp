/*
 * Converts the main window's stored settings between the settings file and plain structs, applying
 * defaults and screen limits on load. LoadAppSettings is the start-up entry point. It reads the
 * window section through LoadMainWindowSettings, then the config keys, then resolves the language
 * (asking once through the chooser), the project folder and the start counter, writing the
 * language, the counter and any new project folder back as it goes. SaveMainWindowSettings writes
 * the window's state at exit, while the Write* helpers store a single option at the moment it
 * changes. Splitter values stay raw until SplitterPosition turns them into pixels once the panel
 * extents are known.
 */
#include "app/app_settings.h"

#include <algorithm>
#include <climits>
#include <filesystem>

namespace quorvel {
namespace {

// Keys follow the order of the Splitter enumerators, so a Splitter cast to int indexes this array;
// a new splitter needs its key at the matching place.
constexpr const char* kSplitterKeys[kSplitterCount] = {
    "SplitterMeasLeftRight",      "SplitterMeasLeftTopBottom", "SplitterMeasRightTopBottom",
    "SplitterMeasMemoComment",    "SplitterDecrLeftRight",     "SplitterDecrLeftTopBottom",
    "SplitterDecrRightTopBottom", "SplitterDecrMemoComment",   "SplitterRegTopBottom",
    "SplitterMemoCommentReg",
};

// Unlike ReadInteger with a default, this separates a stored value from a missing or unparsable
// key, and both of those give nullopt.
std::optional<int> ReadOptionalInteger(const SettingsFile& file, const char* section,
                                       const char* key) {
    if (!file.Contains(section, key)) return std::nullopt;
    int value = 0;
    if (!ParseSettingsInteger(file.ReadString(section, key), value)) return std::nullopt;
    return value;
}

// A window side read from the file: non-positive values are no size at all
// and take the default; the screen limits the rest.
int LimitedSide(int stored, int defaultValue, int screenSide) {
    // Example: stored 0 with default 500 gives 500; stored 2000 on a 1280-wide screen gives 1280.
    int side = stored > 0 ? stored : defaultValue;
    if (screenSide > 0) side = std::min(side, screenSide);
    return side;
}

// A window edge: below 0 becomes 0, past screen - side becomes that value.
int LimitedEdge(int stored, int side, int screenSide) {
    int edge = std::max(stored, 0);
    // Example: edge 900 with side 500 on a 1280 screen gives min(900, 780) = 780; a side wider
    // than the screen forces the edge to 0.
    if (screenSide > 0) edge = std::min(edge, std::max(screenSide - side, 0));
    return edge;
}

// Channels 1..4 pass through; 0 and any other value mean all channels.
int ChannelOrAll(int value) {
    return value >= 1 && value <= 4 ? value : 0;
}

// An empty folder stays empty, so callers can get "" back.
std::string WithSlash(std::string folder) {
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

} // namespace

const std::array<const char*, kSkinCount> kSkinNames{
    "Acryl", "Aluminium",    "Blue Shadows", "Lucky",      "Notes Plastic",
    "Opus",  "Snow Leopard", "Topaz",        "Vienna Ext", "WEB2",
};

std::string SkinStoredName(int number) {
    // Example: 3 gives "Blue Shadows (internal)".
    if (number < 1 || number > kSkinCount) return kNoSkinName;
    return std::string(kSkinNames[number - 1]) + " (internal)";
}

int SkinNumberFromStoredName(const std::string& name) {
    // Compares against each generated name, so "Windows", a bare menu name or any other text gives
    // 0.
    for (int n = 1; n <= kSkinCount; ++n) {
        if (name == SkinStoredName(n)) return n;
    }
    return 0;
}

OpenTab OpenTabFromText(const std::string& text) {
    // Only the first character counts and case matters: "Meas" and "M" both give Meas, while
    // "meas" gives the comment tab.
    if (text.empty()) return OpenTab::Comment;
    switch (text.front()) {
    case 'M':
        return OpenTab::Meas;
    case 'D':
        return OpenTab::Decr;
    case 'R':
        return OpenTab::Reg;
    default:
        return OpenTab::Comment;
    }
}

const char* OpenTabText(OpenTab tab) {
    switch (tab) {
    case OpenTab::Meas:
        return "Meas";
    case OpenTab::Decr:
        return "Decr";
    case OpenTab::Reg:
        return "Reg";
    case OpenTab::Comment:
        // Comment, like any value outside the enumerators, falls through to the return below.
        break;
    }
    return "Comment";
}

ColumnProportions DefaultColumnProportions(ResultKind table) {
    // Reg tables have their own defaults; Meas and Decr share the other set.
    if (table == ResultKind::Reg) return {70, 60, 90, 40, 80, 80};
    return {60, 70, 60, 90, 70, 80};
}

std::string ColumnWidthKey(ResultKind table, int column) {
    static constexpr const char* kPrefix[] = {"WidthStringGridMeas_", "WidthStringGridDecr_",
                                              "WidthStringGridReg_"};
    // The table's integer value picks the prefix, and the column number is appended.
    return kPrefix[static_cast<int>(table)] + std::to_string(column);
}

const char* SplitterKey(Splitter splitter) {
    return kSplitterKeys[static_cast<int>(splitter)];
}

SplitterRule RuleOf(Splitter splitter) {
    // The three comment-box splitters and the Reg split get their own rules; the six dividers fall
    // to the default.
    switch (splitter) {
    case Splitter::MeasMemoComment:
    case Splitter::DecrMemoComment:
    case Splitter::MemoCommentReg:
        return SplitterRule::CommentBox;
    case Splitter::RegTopBottom:
        return SplitterRule::RegTableSplit;
    default:
        return SplitterRule::Divider;
    }
}

int SplitterPosition(std::optional<int> stored, SplitterRule rule, int extent) {
    int defaultValue = 0;
    int margin = 0;
    switch (rule) {
    case SplitterRule::Divider:
        // Example for Divider with extent 600: no stored value gives 300, stored 590 is cut to
        // 580, and stored -5 becomes 0.
        defaultValue = extent / 2;
        margin = 20;
        break;
    case SplitterRule::CommentBox:
        defaultValue = extent / 4;
        margin = 10;
        break;
    case SplitterRule::RegTableSplit:
        defaultValue = extent * 2 / 3;
        margin = 10;
        break;
    }
    // The default is not cut by the margin; it is only clamped at 0 for a negative extent.
    if (!stored) return std::max(defaultValue, 0);
    int value = std::max(*stored, 0);
    value = std::min(value, extent - margin);
    // A room smaller than the margin leaves no panel at all, never a negative one.
    return std::max(value, 0);
}

MainWindowSettings LoadMainWindowSettings(const SettingsFile& file, ScreenSize screen) {
    const char* fm = kSectionFormMain;
    MainWindowSettings s;
    // Size is limited before the edges so that LimitedEdge can keep the whole window on the
    // screen.
    s.width = LimitedSide(file.ReadInteger(fm, "Width", 500), 500, screen.width);
    s.height = LimitedSide(file.ReadInteger(fm, "Height", 400), 400, screen.height);
    // Centres the window: a 1280 screen with width 500 gives 390; an unknown screen places it at
    // 0.
    const int leftDefault = screen.width > 0 ? (screen.width - s.width) / 2 : 0;
    const int topDefault = screen.height > 0 ? (screen.height - s.height) / 2 : 0;
    s.left = LimitedEdge(file.ReadInteger(fm, "Left", leftDefault), s.width, screen.width);
    s.top = LimitedEdge(file.ReadInteger(fm, "Top", topDefault), s.height, screen.height);
    // Any non-zero integer counts as maximized.
    s.maximized = file.ReadInteger(fm, "Maximized", 0) != 0;

    // The default is the first skin's stored name; an unknown name yields 0, no skin.
    s.skinNumber = SkinNumberFromStoredName(file.ReadString(fm, "Skin", SkinStoredName(1)));
    s.border = file.ReadBool(fm, "Border", true);
    // The values match the SpectrSeriesType enumerators as Save writes them; anything but 1 or 2
    // gives Histogram.
    switch (file.ReadInteger(fm, "SpectrSeriesType", 0)) {
    case 1:
        s.spectrSeriesType = SpectrSeriesType::Line;
        break;
    case 2:
        s.spectrSeriesType = SpectrSeriesType::Mixed;
        break;
    default:
        s.spectrSeriesType = SpectrSeriesType::Histogram;
    }
    s.measSelectedChannel = ChannelOrAll(file.ReadInteger(fm, "MeasSelectedChannel", 0));
    s.decrSelectedChannel = ChannelOrAll(file.ReadInteger(fm, "DecrSelectedChannel", 0));
    s.regSelectedChannel = ChannelOrAll(file.ReadInteger(fm, "RegSelectedChannel", 0));
    s.pointsMeas = file.ReadInteger(fm, "PointsMeas", 0) != 0;
    s.pointsDecr = file.ReadInteger(fm, "PointsDecr", 0) != 0;

    // Missing splitters stay empty so that SplitterPosition can apply its default later.
    for (int i = 0; i < kSplitterCount; ++i) {
        s.splitters[i] = ReadOptionalInteger(file, fm, kSplitterKeys[i]);
    }
    for (ResultKind table : kResultKinds) {
        const int t = KindIndex(table);
        // Defaults come first, so a key that is missing or zero leaves that column's default.
        s.columns[t] = DefaultColumnProportions(table);
        for (int c = 0; c < 6; ++c) {
            // Only a positive width is a proportion; zero keeps the default
            // and a negative one would give the column a negative width.
            const int stored = file.ReadInteger(fm, ColumnWidthKey(table, c), 0);
            if (stored > 0) s.columns[t][c] = static_cast<float>(stored);
        }
    }
    s.openTab = OpenTabFromText(file.ReadString(fm, "OpenTab", "Meas"));
    const int param = file.ReadInteger(fm, "MeasSelectParameter", 0);
    // Only 1 or 2 survive; everything else becomes 0.
    s.measSelectParameter = param == 1 || param == 2 ? param : 0;

    s.statusWindowHeight =
        LimitedSide(file.ReadInteger(kSectionStatus, "Height", 400), 400, screen.height);
    return s;
}

void SaveMainWindowSettings(SettingsFile& file, const MainWindowSettings& s) {
    const char* fm = kSectionFormMain;
    // When maximized only the flag is written, so the file keeps the last normal size and place
    // for the next load.
    if (s.maximized) {
        file.WriteString(fm, "Maximized", "1");
    } else {
        file.WriteString(fm, "Maximized", "0");
        file.WriteInteger(fm, "Width", s.width);
        file.WriteInteger(fm, "Height", s.height);
        file.WriteInteger(fm, "Left", s.left);
        file.WriteInteger(fm, "Top", s.top);
    }
    // The cast gives 0, 1 or 2, the values the load switch maps back.
    file.WriteInteger(fm, "SpectrSeriesType", static_cast<int>(s.spectrSeriesType));
    file.WriteString(fm, "Skin", SkinStoredName(s.skinNumber));
    file.WriteBool(fm, "Border", s.border);
    file.WriteInteger(fm, "MeasSelectedChannel", s.measSelectedChannel);
    file.WriteInteger(fm, "DecrSelectedChannel", s.decrSelectedChannel);
    file.WriteInteger(fm, "RegSelectedChannel", s.regSelectedChannel);
    for (int i = 0; i < kSplitterCount; ++i) {
        // An empty splitter writes nothing, leaving any older value in the file.
        if (s.splitters[i]) file.WriteInteger(fm, kSplitterKeys[i], *s.splitters[i]);
    }
    for (ResultKind table : kResultKinds) {
        WriteColumnProportions(file, table, s.columns[KindIndex(table)]);
    }
    file.WriteString(fm, "OpenTab", OpenTabText(s.openTab));
    file.WriteInteger(fm, "MeasSelectParameter", s.measSelectParameter);
    file.WriteInteger(kSectionStatus, "Width", s.statusWindowWidth);
    file.WriteInteger(kSectionStatus, "Height", s.statusWindowHeight);
}

Lang LanguageFlagFor(LanguageSetting setting) {
    return setting == LanguageSetting::Russian ? Lang::Russian : Lang::English;
}

AppSettings LoadAppSettings(SettingsFile& file, ScreenSize screen, const std::string& dataFolder,
                            const LanguageChooser& chooseLanguage) {
    AppSettings a;
    a.window = LoadMainWindowSettings(file, screen);

    const char* cf = kSectionConfig;
    a.config.reportAddProjComment = file.ReadBool(cf, "ReportAddProjComment", true);
    a.config.reportAddComments = file.ReadBool(cf, "ReportAddComments", false);
    // Only the first letter is checked, so "Yes" turns it on and an empty value turns it off.
    a.config.clockSynchro = file.ReadString(cf, "ClockSynchro", "Y").substr(0, 1) == "Y";

    const std::string langId = file.ReadString(cf, "LangId", "First");
    Lang lang = Lang::English;
    // The chooser is asked only for "First"; no chooser or no answer leaves English, as does any
    // value other than "Rus".
    if (langId == "First") {
        const std::optional<Lang> chosen = chooseLanguage ? chooseLanguage() : std::nullopt;
        lang = chosen.value_or(Lang::English);
    } else if (langId == "Rus") {
        lang = Lang::Russian;
    }
    // After loading the setting is never First: it is always Russian or English.
    a.config.language = lang == Lang::Russian ? LanguageSetting::Russian : LanguageSetting::English;
    // Applying a language always records it, so the first start leaves its choice.
    WriteLanguage(file, lang);

    // May create the Projects folder and write its path back.
    a.lastProjectDir = ResolveLastProjectDir(file, dataFolder);

    const int uses = file.ReadInteger(cf, "Uses", 0);
    // Counts this start and stops at INT_MAX rather than overflowing; stored 4 becomes 5 and is
    // written back at once.
    a.config.uses = uses < INT_MAX ? uses + 1 : uses;
    file.WriteInteger(cf, "Uses", a.config.uses);
    return a;
}

void WriteLanguage(SettingsFile& file, Lang lang) {
    file.WriteString(kSectionConfig, "LangId", lang == Lang::Russian ? "Rus" : "Eng");
}

void WriteClockSynchro(SettingsFile& file, bool on) {
    // Stored as "Y" or "N" because loading checks the first letter instead of using ReadBool.
    file.WriteString(kSectionConfig, "ClockSynchro", on ? "Y" : "N");
}

void WriteReportAddProjComment(SettingsFile& file, bool on) {
    file.WriteBool(kSectionConfig, "ReportAddProjComment", on);
}

void WriteReportAddComments(SettingsFile& file, bool on) {
    file.WriteBool(kSectionConfig, "ReportAddComments", on);
}

void WriteReportAutoWidth(SettingsFile& file, bool on) {
    file.WriteBool(kSectionConfig, "ReportAutoWidth", on);
}

void WritePoints(SettingsFile& file, ResultKind table, bool on) {
    // Any table other than Decr writes PointsMeas.
    file.WriteInteger(kSectionFormMain, table == ResultKind::Decr ? "PointsDecr" : "PointsMeas",
                      on ? 1 : 0);
}

void WriteColumnProportions(SettingsFile& file, ResultKind table,
                            const ColumnProportions& proportions) {
    for (int c = 0; c < 6; ++c) {
        // Truncates the value: a proportion of 62.8 is stored as 62.
        file.WriteInteger(kSectionFormMain, ColumnWidthKey(table, c),
                          static_cast<int>(proportions[c]));
    }
}

std::string ResolveLastProjectDir(SettingsFile& file, const std::string& dataFolder) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const std::string stored = file.ReadString(kSectionProjects, "LastProjectDir", "");
    // An existing stored folder is kept as it is, with a slash added.
    if (!stored.empty() && fs::is_directory(fs::path(stored), ec)) return WithSlash(stored);
    // Without a data folder there is nothing to fall back to, so the stored text is returned
    // whether or not it exists.
    if (dataFolder.empty()) return WithSlash(stored);
    const std::string projects = WithSlash(dataFolder) + "Projects/";
    // Errors land in ec instead of throwing; the check below decides what happens.
    fs::create_directories(fs::path(projects), ec);
    if (fs::is_directory(fs::path(projects), ec)) {
        // The path is written back only when the folder exists, but it is returned in either case.
        file.WriteString(kSectionProjects, "LastProjectDir", projects);
    }
    return projects;
}

bool UsbLogEnabled(const SettingsFile& file) {
    // Only a leading "Y" turns the log on; the default "N" leaves it off.
    return file.ReadString(kSectionDebug, "LogUSB", "N").substr(0, 1) == "Y";
}

} // namespace quorvel
