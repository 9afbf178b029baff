#pragma once
// The main window's preferences as plain values, read from and written to the
// settings file with their defaults and limits. The window binds these values
// to its controls; nothing here knows about widgets.

#include "app/settings_file.h"
#include "core/result_kind.h"

#include <array>
#include <functional>
#include <optional>
#include <string>

namespace quorvel {

// Section names.
inline constexpr const char* kSectionFormMain = "FormMain";
inline constexpr const char* kSectionConfig = "Config";
inline constexpr const char* kSectionProjects = "Projects";
inline constexpr const char* kSectionStatus = "frmStatus";
inline constexpr const char* kSectionRegSpectr = "FormRegSpectr";
inline constexpr const char* kSectionScreenshot = "Screenshot";
inline constexpr const char* kSectionDebug = "Debug";
inline constexpr const char* kSectionDecrProtocol = "frmDecrProtocol";
inline constexpr const char* kSectionGraph = "Graph";

inline constexpr const char* kSettingsFileName = "Quorvel.ini";

// Size of the screen the window is placed on; a zero side means unknown and
// disables the limits that depend on it.
struct ScreenSize {
    int width = 0;
    int height = 0;
};

// Built-in skins in menu order; skin number n (1..10) is kSkinNames[n - 1],
// 0 means no skin ("Windows").
inline constexpr int kSkinCount = 10;
extern const std::array<const char*, kSkinCount> kSkinNames;
inline constexpr const char* kNoSkinName = "Windows";
// The name the skin is stored under: the menu name + " (internal)", or
// "Windows" for 0 and any number outside 1..10.
std::string SkinStoredName(int number);
// 1..10 for one of the ten stored names (exact match), else 0.
int SkinNumberFromStoredName(const std::string& name);

enum class SpectrSeriesType { Histogram = 0, Line = 1, Mixed = 2 };
enum class OpenTab { Comment, Meas, Decr, Reg };
// "M", "D", "R" by first letter; anything else the comment tab.
OpenTab OpenTabFromText(const std::string& text);
const char* OpenTabText(OpenTab tab);

using ColumnProportions = std::array<float, 6>;
ColumnProportions DefaultColumnProportions(ResultKind table);
// "WidthStringGridMeas_" + column, likewise Decr and Reg.
std::string ColumnWidthKey(ResultKind table, int column);

// The ten remembered splitter positions.
enum class Splitter {
    MeasLeftRight,
    MeasLeftTopBottom,
    MeasRightTopBottom,
    MeasMemoComment,
    DecrLeftRight,
    DecrLeftTopBottom,
    DecrRightTopBottom,
    DecrMemoComment,
    RegTopBottom,
    MemoCommentReg,
};
inline constexpr int kSplitterCount = 10;
const char* SplitterKey(Splitter splitter);

// Section "FormMain" and the history window's size.
struct MainWindowSettings {
    int width = 500;
    int height = 400;
    int left = 0;
    int top = 0;
    bool maximized = false;
    int skinNumber = 1; // "Acryl"
    bool border = true;
    SpectrSeriesType spectrSeriesType = SpectrSeriesType::Histogram;
    int measSelectedChannel = 0; // 1..4, 0 = all
    int decrSelectedChannel = 0;
    int regSelectedChannel = 0;
    bool pointsMeas = false;
    bool pointsDecr = false;
    // Stored panel sizes; empty when the file has none, so the window takes
    // the default for its actual panel sizes (SplitterPosition).
    std::array<std::optional<int>, kSplitterCount> splitters;
    std::array<ColumnProportions, 3> columns{DefaultColumnProportions(ResultKind::Meas),
                                             DefaultColumnProportions(ResultKind::Decr),
                                             DefaultColumnProportions(ResultKind::Reg)};
    OpenTab openTab = OpenTab::Meas;
    int measSelectParameter = 0; // 0 "A", 1 "V", 2 "S"
    int statusWindowHeight = 400;
    int statusWindowWidth = 0; // written at exit, never read
};

enum class LanguageSetting { First, Russian, English };

// Section "Config".
struct ConfigSettings {
    LanguageSetting language = LanguageSetting::First;
    bool clockSynchro = true;
    bool reportAddProjComment = true;
    bool reportAddComments = false;
    int uses = 0; // after loading: this start's count
};

struct AppSettings {
    MainWindowSettings window;
    ConfigSettings config;
    std::string lastProjectDir; // with trailing "/"
};

// Reads the main window's keys. Window size and place are limited to the
// screen; everything unreadable takes its default.
MainWindowSettings LoadMainWindowSettings(const SettingsFile& file, ScreenSize screen);
// Writes what the window stores at exit: geometry (only "Maximized" = 1 when
// maximized), style, skin, rim, channels, splitters that have a value, column
// proportions, tab, unit selector and the history window's size.
void SaveMainWindowSettings(SettingsFile& file, const MainWindowSettings& s);

// Asked on the first start ("LangId" = "First") for the interface language;
// gives the chosen language, or nothing when it could not ask.
using LanguageChooser = std::function<std::optional<Lang>()>;

// The start-up read of all the main window's settings, in order: window,
// config, language (asking on the first start and writing the choice), the
// last project folder, then the start counter read and written back plus one.
AppSettings LoadAppSettings(SettingsFile& file, ScreenSize screen, const std::string& dataFolder,
                            const LanguageChooser& chooseLanguage);

// The interface language the loaded setting gives: "Rus" → Russian, else English.
Lang LanguageFlagFor(LanguageSetting setting);

// Writes done the moment an option changes.
void WriteLanguage(SettingsFile& file, Lang lang);   // "Rus" / "Eng"
void WriteClockSynchro(SettingsFile& file, bool on); // "Y" / "N"
void WriteReportAddProjComment(SettingsFile& file, bool on);
void WriteReportAddComments(SettingsFile& file, bool on);
void WriteReportAutoWidth(SettingsFile& file, bool on);
void WritePoints(SettingsFile& file, ResultKind table, bool on); // Meas or Decr
// Column proportions are stored as truncated integers.
void WriteColumnProportions(SettingsFile& file, ResultKind table,
                            const ColumnProportions& proportions);

// "LastProjectDir": when the stored folder does not exist it becomes
// dataFolder + "Projects/"; that folder is created and, if that works,
// written back. Returns the folder, ending in "/".
std::string ResolveLastProjectDir(SettingsFile& file, const std::string& dataFolder);

// The USB exchange log is on when "LogUSB" of "Debug" begins with "Y".
bool UsbLogEnabled(const SettingsFile& file);

// Panel size for a splitter from its stored value and the room it divides.
enum class SplitterRule {
    Divider,      // extent = the two panels together; default half, at most extent - 20
    CommentBox,   // extent = the holding panel; default a quarter, at most extent - 10
    RegTableSplit // extent = the two Reg panels; default two thirds, at most extent - 10
};
SplitterRule RuleOf(Splitter splitter);
int SplitterPosition(std::optional<int> stored, SplitterRule rule, int extent);

} // namespace quorvel
