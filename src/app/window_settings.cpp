/*
 * Converts keys of several settings sections into the structs the secondary windows use, and
 * writes them back. Every number goes through SettingsFile, so a missing or malformed key gives
 * the stated default. Loading the registration spectrum geometry clamps the stored size and
 * position to the screen and writes corrected left and top edges straight back, which is why that
 * loader needs a writable file. Screenshot flags are judged by their first letter, and remembered
 * folders are checked against the file system on every read.
 */
#include "app/window_settings.h"

#include <algorithm>
#include <filesystem>

namespace quorvel {
namespace {

// Unlike ReadInteger, this keeps a missing or unreadable key apart from a stored number. That lets
// a splitter that was never saved take its computed default instead of some fixed value.
std::optional<int> ReadOptional(const SettingsFile& file, const char* section, const char* key) {
    int value = 0;
    if (file.Contains(section, key) && ParseSettingsInteger(file.ReadString(section, key), value)) {
        return value;
    }
    return std::nullopt;
}

// Only an upper-case 'Y' in first position counts as on. "Yes" and "Y" are on; "yes", "N" and ""
// are off.
bool FirstLetterIsY(const std::string& text) {
    return !text.empty() && text.front() == 'Y';
}

const char* YesNo(bool on) {
    return on ? "Yes" : "No";
}

} // namespace

RegSpectrGeometry LoadRegSpectrGeometry(SettingsFile& file, ScreenSize screen) {
    const char* s = kSectionRegSpectr;
    RegSpectrGeometry g;
    // When the screen side is known, a positive stored side is capped at it and a zero or negative
    // one takes the whole side. When the screen side is unknown (0 or less), the stored value is
    // kept but floored at 0. Example on a 1920 screen: stored 2500 gives 1920, and stored -5 gives
    // 1920.
    auto side = [](int stored, int screenSide) {
        if (screenSide <= 0) return std::max(stored, 0);
        return stored > 0 ? std::min(stored, screenSide) : screenSide;
    };
    // The screen side is also the default, so a missing key opens the window at full screen size.
    g.width = side(file.ReadInteger(s, "Width", screen.width), screen.width);
    g.height = side(file.ReadInteger(s, "Height", screen.height), screen.height);
    const int left = file.ReadInteger(s, "Left", 0);
    const int top = file.ReadInteger(s, "Top", 0);
    // An edge becomes 0 when it is negative, or when the clamped size would carry the window past
    // the screen. With an unknown screen, only negative edges are reset. Example: Left 1500 with
    // width 600 on a 1920 screen reaches 2100, so Left becomes 0.
    g.left = left < 0 || (screen.width > 0 && left + g.width > screen.width) ? 0 : left;
    g.top = top < 0 || (screen.height > 0 && top + g.height > screen.height) ? 0 : top;
    // Only corrected edges are written back, so the next load starts from the corrected values.
    if (g.left != left) file.WriteInteger(s, "Left", g.left);
    if (g.top != top) file.WriteInteger(s, "Top", g.top);
    // The splitters stay empty when unset; RegSpectrSplitterPosition supplies their default once
    // the room is known.
    g.splitterLeftRight = ReadOptional(file, s, "SplitterLeftRight");
    g.splitterTopBottom = ReadOptional(file, s, "SplitterTopBottom");
    return g;
}

void SaveRegSpectrGeometry(SettingsFile& file, const RegSpectrGeometry& g) {
    const char* s = kSectionRegSpectr;
    file.WriteInteger(s, "Width", g.width);
    file.WriteInteger(s, "Height", g.height);
    file.WriteInteger(s, "Left", g.left);
    file.WriteInteger(s, "Top", g.top);
    // A splitter without a value is not written, so its key stays absent and the next load falls
    // back to the default again.
    if (g.splitterLeftRight) file.WriteInteger(s, "SplitterLeftRight", *g.splitterLeftRight);
    if (g.splitterTopBottom) file.WriteInteger(s, "SplitterTopBottom", *g.splitterTopBottom);
}

int RegSpectrSplitterPosition(std::optional<int> stored, int room) {
    // Example: a room of 300 with nothing stored gives 150, and a stored 5 gives 10. A room of 15
    // with a stored 12 gives min(12, 5) = 5. A room of 4 gives max(min(10, -6), 0) = 0.
    const int value = stored.value_or(room / 2);
    // The upper limit wins when the room is too small for both.
    return std::max(std::min(std::max(value, 10), room - 10), 0);
}

PrintSettings LoadPrintSettings(const SettingsFile& file, const char* section) {
    PrintSettings p;
    p.topMargin = file.ReadInteger(section, "PrintTopMargin", 0);
    p.bottomMargin = file.ReadInteger(section, "PrintBottomMargin", 0);
    p.leftMargin = file.ReadInteger(section, "PrintLeftMargin", 0);
    p.rightMargin = file.ReadInteger(section, "PrintRightMargin", 0);
    // This default matches the struct's own default, so a missing key and a fresh PrintSettings
    // agree.
    p.resolution = file.ReadInteger(section, "PrintResolution", -100);
    return p;
}

void SavePrintSettings(SettingsFile& file, const char* section, const PrintSettings& p) {
    file.WriteInteger(section, "PrintTopMargin", p.topMargin);
    file.WriteInteger(section, "PrintBottomMargin", p.bottomMargin);
    file.WriteInteger(section, "PrintLeftMargin", p.leftMargin);
    file.WriteInteger(section, "PrintRightMargin", p.rightMargin);
    file.WriteInteger(section, "PrintResolution", p.resolution);
}

ScreenshotSettings LoadScreenshotSettings(const SettingsFile& file, const std::string& dataFolder) {
    const char* s = kSectionScreenshot;
    ScreenshotSettings r;
    // The default "N" leaves double size off when the key is missing.
    r.doubleSize = FirstLetterIsY(file.ReadString(s, "Double", "N"));
    r.autoIncrement = file.ReadBool(s, "AutoInc", false);
    const std::string type = file.ReadString(s, "FileType", ".png");
    // Any stored type other than exactly ".bmp" or ".jpg" becomes ".png"; that includes ".PNG" and
    // an empty value.
    r.fileType = type == ".bmp" || type == ".jpg" ? type : ".png";
    // The "Y" defaults turn auto copy and auto save on when their keys are missing.
    r.autoCopy = FirstLetterIsY(file.ReadString(s, "Autocopy", "Y"));
    r.autoSave = FirstLetterIsY(file.ReadString(s, "Autosave", "Y"));
    r.lastReadPath = ReadFolderSetting(file, s, "LastReadPath", dataFolder);
    return r;
}

// The flag is written as "Yes" or "No" so that FirstLetterIsY reads it back correctly.
void WriteScreenshotDouble(SettingsFile& file, bool on) {
    file.WriteString(kSectionScreenshot, "Double", YesNo(on));
}

void WriteScreenshotAutoIncrement(SettingsFile& file, bool on) {
    // AutoInc is written as "1" or "0", which matches the ReadBool used to load it.
    file.WriteBool(kSectionScreenshot, "AutoInc", on);
}

void WriteScreenshotFileType(SettingsFile& file, const std::string& extension) {
    // The extension is stored unchecked; LoadScreenshotSettings turns an unknown one into ".png"
    // on the next read.
    file.WriteString(kSectionScreenshot, "FileType", extension);
}

void WriteScreenshotAutoCopy(SettingsFile& file, bool on) {
    file.WriteString(kSectionScreenshot, "AutoCopy", YesNo(on));
}

void WriteScreenshotAutoSave(SettingsFile& file, bool on) {
    file.WriteString(kSectionScreenshot, "AutoSave", YesNo(on));
}

std::string ReadFolderSetting(const SettingsFile& file, const char* section, const char* key,
                              const std::string& dataFolder) {
    // dataFolder also serves as the default for a missing key.
    std::string folder = file.ReadString(section, key, dataFolder);
    std::error_code ec;
    // The stored path falls back to dataFolder when it is empty, does not exist, is not a
    // directory, or cannot be checked. The error_code overload makes a file-system error count as
    // "not a directory" instead of throwing.
    if (folder.empty() || !std::filesystem::is_directory(folder, ec)) folder = dataFolder;
    // Exactly one trailing slash is added, and only when it is missing. Example: "/home/u/data"
    // becomes "/home/u/data/". An empty dataFolder leaves the result empty.
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

RecentProjects ReadRecentProjects(const SettingsFile& file) {
    RecentProjects list;
    for (int i = 0; i < kRecentProjectCount; ++i) {
        // Keys are numbered from 1 while the slots are numbered from 0. A missing key reads as the
        // empty default.
        list[i] = file.ReadString(kSectionProjects, "ProjectFile" + std::to_string(i + 1));
    }
    return list;
}

void WriteRecentProjects(SettingsFile& file, const RecentProjects& list) {
    for (int i = 0; i < kRecentProjectCount; ++i) {
        // Every slot is written, empty ones included, so a shorter list stores empty values; this
        // function never deletes any key.
        file.WriteString(kSectionProjects, "ProjectFile" + std::to_string(i + 1), list[i]);
    }
}

} // namespace quorvel
