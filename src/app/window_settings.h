#pragma once
// Settings of the secondary windows: the registration spectrum window's
// geometry, chart print margins, the screenshot window's options, remembered
// folders and the recent-projects keys.

#include "app/app_settings.h"

#include <array>
#include <optional>
#include <string>

namespace quorvel {

// Section "FormRegSpectr": window size and place and its two splitters.
struct RegSpectrGeometry {
    int width = 0;
    int height = 0;
    int left = 0;
    int top = 0;
    std::optional<int> splitterLeftRight; // width of the right panel
    std::optional<int> splitterTopBottom; // height of the top panel
};
// Size defaults to and is limited by the screen; an edge that would put the
// window past the screen's right or bottom becomes 0, and corrected edges
// are written back.
RegSpectrGeometry LoadRegSpectrGeometry(SettingsFile& file, ScreenSize screen);
void SaveRegSpectrGeometry(SettingsFile& file, const RegSpectrGeometry& g);
// A splitter of that window: default half the room, at least 10 and at most
// the room - 10.
int RegSpectrSplitterPosition(std::optional<int> stored, int room);

// Print margins and resolution of a chart, kept in section "Graph" (main
// window charts) or "FormRegSpectr" (registration signal chart).
struct PrintSettings {
    int topMargin = 0;
    int bottomMargin = 0;
    int leftMargin = 0;
    int rightMargin = 0;
    int resolution = -100;
};
PrintSettings LoadPrintSettings(const SettingsFile& file, const char* section);
void SavePrintSettings(SettingsFile& file, const char* section, const PrintSettings& p);

// Section "Screenshot".
struct ScreenshotSettings {
    bool doubleSize = false;
    bool autoIncrement = false;
    std::string fileType = ".png"; // ".bmp", ".png" or ".jpg"
    bool autoCopy = true;
    bool autoSave = true;
    std::string lastReadPath; // with trailing "/"
};
ScreenshotSettings LoadScreenshotSettings(const SettingsFile& file, const std::string& dataFolder);
// Flags are written as "Yes" / "No" (the counter as "1" / "0").
void WriteScreenshotDouble(SettingsFile& file, bool on);
void WriteScreenshotAutoIncrement(SettingsFile& file, bool on);
void WriteScreenshotFileType(SettingsFile& file, const std::string& extension);
void WriteScreenshotAutoCopy(SettingsFile& file, bool on);
void WriteScreenshotAutoSave(SettingsFile& file, bool on);

// A remembered folder (for example "LastReadPath"): the stored folder when it
// exists, else dataFolder; always ending in "/".
std::string ReadFolderSetting(const SettingsFile& file, const char* section, const char* key,
                              const std::string& dataFolder);

// "ProjectFile1" .. "ProjectFile8" of section "Projects", most recent first;
// a missing key reads as empty.
inline constexpr int kRecentProjectCount = 8;
using RecentProjects = std::array<std::string, kRecentProjectCount>;
RecentProjects ReadRecentProjects(const SettingsFile& file);
void WriteRecentProjects(SettingsFile& file, const RecentProjects& list);

} // namespace quorvel
