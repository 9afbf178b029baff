/*
 * Checks how window geometry, splitter positions, print margins, screenshot options, a saved
 * folder and the recent project list are read from and written to SettingsFile, using in-memory
 * files and a 1920 x 1080 screen.
 */
#include "app/window_settings.h"

#include "temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace quorvel {
namespace {

using testing::TempFolder;

constexpr ScreenSize kScreen{1920, 1080};

TEST(RegSpectrSettingsTest, GeometryDefaultsLimitsAndCorrectedEdgesWrittenBack) {
    struct Case {
        const char* width;
        const char* left;
        int expectedWidth;
        int expectedLeft;
        bool leftWritten;
    };
    // A missing width gives the screen width. A left edge is reset to 0 when it is negative or
    // would put the window past 1920: 1200 + 800 = 2000, or a width limited to 1920 at left 10.
    const Case cases[] = {
        {nullptr, nullptr, 1920, 0, false}, {"800", "1000", 800, 1000, false},
        {"800", "1200", 800, 0, true}, // would pass the right edge
        {"2500", "10", 1920, 0, true}, // limited width no longer fits at 10
        {"800", "-5", 800, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width ? c.width : "none");
        SettingsFile file;
        if (c.width) file.WriteString("FormRegSpectr", "Width", c.width);
        if (c.left) file.WriteString("FormRegSpectr", "Left", c.left);
        const RegSpectrGeometry g = LoadRegSpectrGeometry(file, kScreen);
        EXPECT_EQ(g.width, c.expectedWidth);
        EXPECT_EQ(g.left, c.expectedLeft);
        EXPECT_EQ(g.height, 1080);
        EXPECT_EQ(g.top, 0);
        // A corrected left edge is also written back to the file as 0.
        if (c.leftWritten) {
            EXPECT_EQ(file.ReadInteger("FormRegSpectr", "Left", -1), 0);
        }
        EXPECT_FALSE(g.splitterLeftRight.has_value());
    }
}

TEST(RegSpectrSettingsTest, SplitterLimitsAndRoundTrip) {
    // No stored position gives half the width, 801 / 2 = 400. Otherwise the position is held at
    // least 10 from either edge, and for a width under 20, as with 15, the upper limit 15 - 10 = 5
    // wins.
    EXPECT_EQ(RegSpectrSplitterPosition(std::nullopt, 801), 400);
    EXPECT_EQ(RegSpectrSplitterPosition(3, 800), 10);
    EXPECT_EQ(RegSpectrSplitterPosition(795, 800), 790);
    EXPECT_EQ(RegSpectrSplitterPosition(300, 15), 5);

    SettingsFile file;
    // Fields in order: width, height, left, top, left-right splitter, top-bottom splitter, as the
    // checks below read them.
    RegSpectrGeometry g{700, 500, 20, 30, 250, 180};
    SaveRegSpectrGeometry(file, g);
    const RegSpectrGeometry r = LoadRegSpectrGeometry(file, kScreen);
    EXPECT_EQ(r.width, 700);
    EXPECT_EQ(r.height, 500);
    EXPECT_EQ(r.left, 20);
    EXPECT_EQ(r.top, 30);
    EXPECT_EQ(r.splitterLeftRight, 250);
    EXPECT_EQ(r.splitterTopBottom, 180);
}

TEST(PrintSettingsTest, DefaultsAndSectionsAreSeparate) {
    SettingsFile file;
    // Unsaved print settings give zero margins and resolution -100; each section keeps its own
    // values.
    const PrintSettings d = LoadPrintSettings(file, kSectionGraph);
    EXPECT_EQ(d.topMargin, 0);
    EXPECT_EQ(d.rightMargin, 0);
    EXPECT_EQ(d.resolution, -100);
    // Order: top, bottom, left, right margin, then resolution.
    SavePrintSettings(file, kSectionGraph, {1, 2, 3, 4, 300});
    const PrintSettings g = LoadPrintSettings(file, kSectionGraph);
    EXPECT_EQ(g.topMargin, 1);
    EXPECT_EQ(g.bottomMargin, 2);
    EXPECT_EQ(g.leftMargin, 3);
    EXPECT_EQ(g.rightMargin, 4);
    EXPECT_EQ(g.resolution, 300);
    EXPECT_EQ(LoadPrintSettings(file, kSectionRegSpectr).resolution, -100);
}

TEST(ScreenshotSettingsTest, DefaultsAndStoredForms) {
    TempFolder dir;
    const std::string data = dir.Path();
    SettingsFile file;
    ScreenshotSettings s = LoadScreenshotSettings(file, data);
    EXPECT_FALSE(s.doubleSize);
    EXPECT_FALSE(s.autoIncrement);
    EXPECT_EQ(s.fileType, ".png");
    EXPECT_TRUE(s.autoCopy);
    EXPECT_TRUE(s.autoSave);
    EXPECT_EQ(s.lastReadPath, data);

    WriteScreenshotDouble(file, true);
    WriteScreenshotAutoIncrement(file, true);
    WriteScreenshotFileType(file, ".jpg");
    WriteScreenshotAutoCopy(file, false);
    WriteScreenshotAutoSave(file, false);
    // Booleans are stored as the words Yes and No.
    EXPECT_EQ(file.ReadString("Screenshot", "Double"), "Yes");
    EXPECT_EQ(file.ReadString("Screenshot", "AutoCopy"), "No");
    s = LoadScreenshotSettings(file, data);
    EXPECT_TRUE(s.doubleSize);
    EXPECT_TRUE(s.autoIncrement);
    EXPECT_EQ(s.fileType, ".jpg");
    EXPECT_FALSE(s.autoCopy);
    EXPECT_FALSE(s.autoSave);

    // .gif is not among the types accepted on reading, which falls back to .png.
    WriteScreenshotFileType(file, ".gif");
    EXPECT_EQ(LoadScreenshotSettings(file, data).fileType, ".png");
}

TEST(FolderSettingTest, MissingFolderFallsBackToTheDataFolder) {
    TempFolder dir;
    const std::string data = dir.Path("data/");
    const std::string saved = dir.Path("saved");
    std::filesystem::create_directories(saved);
    SettingsFile file;
    // No key gives the data folder; an existing saved folder comes back with a trailing slash; a
    // saved folder that no longer exists gives the data folder again.
    EXPECT_EQ(ReadFolderSetting(file, "Config", "LastReadPath", data), data);
    file.WriteString("Config", "LastReadPath", saved);
    EXPECT_EQ(ReadFolderSetting(file, "Config", "LastReadPath", data), saved + "/");
    file.WriteString("Config", "LastReadPath", dir.Path("gone"));
    EXPECT_EQ(ReadFolderSetting(file, "Config", "LastReadPath", data), data);
}

TEST(RecentProjectsTest, EightKeysInOrder) {
    SettingsFile file;
    // Keys ProjectFile1 to ProjectFile8 fill slots 0 to 7 and are found without regard to case;
    // empty slots keep their places.
    file.WriteString("Projects", "projectfile3", "/p/c.qrvl");
    RecentProjects list = ReadRecentProjects(file);
    EXPECT_EQ(list[2], "/p/c.qrvl");
    EXPECT_TRUE(list[0].empty());
    list = {"/p/a.qrvl", "/p/b b.qrvl", "/п/в.qrvl", "", "", "", "", "/p/h.qrvl"};
    WriteRecentProjects(file, list);
    EXPECT_EQ(ReadRecentProjects(file), list);
    EXPECT_EQ(file.ReadString("Projects", "ProjectFile8"), "/p/h.qrvl");
}

} // namespace
} // namespace quorvel
