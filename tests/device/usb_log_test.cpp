/*
 * Tests UsbLog writing LogUSB.log in a temporary data folder, with a time source injected so every
 * stamp is fixed. The tests cover which values switch logging on and how each line is stamped and
 * flattened. They also cover when a day separator appears, that lines from two threads never
 * interleave, and that a file that cannot be opened loses lines without an error.
 */
#include "device/usb_log.h"

#include "device_test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <regex>
#include <sstream>
#include <thread>

namespace quorvel {
namespace {

LocalDateTime At(int y, int mo, int d, int h, int mi, int s, int ms) {
    LocalDateTime t;
    t.Year = y;
    t.Month = mo;
    t.Day = d;
    t.Hour = h;
    t.Minute = mi;
    t.Second = s;
    t.Millisecond = ms;
    return t;
}

class UsbLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        log_.SetDataFolder(folder_.Path().string());
        // Every stamp and separator uses now_, which a test may change between writes.
        log_.SetTimeSource([this] { return now_; });
    }
    std::string Text() const { return test::ReadText(folder_ / "LogUSB.log"); }

    test::TempFolder folder_{"usblog"};
    UsbLog log_;
    LocalDateTime now_ = At(2026, 3, 7, 9, 5, 4, 32);
};

TEST_F(UsbLogTest, OnlyAnUpperCaseYSwitchesTheLogOn) {
    struct Case {
        const char* value;
        bool on;
    };
    // Only the first character matters. A value starting with an upper-case Y is on, while lower
    // case, a leading space or an empty value is off.
    const Case cases[] = {{"Y", true},  {"Yes", true}, {"YN", true}, {"yes", false},
                          {"y", false}, {"N", false},  {"", false},  {" Y", false}};
    for (const Case& c : cases) {
        // The file is removed each time, so the existence check reflects this case alone.
        std::filesystem::remove(folder_ / "LogUSB.log");
        log_.LogBegin(c.value);
        EXPECT_EQ(log_.Enabled(), c.on) << '"' << c.value << '"';
        log_.LogUSBWrite("line");
        EXPECT_EQ(std::filesystem::exists(folder_ / "LogUSB.log"), c.on) << '"' << c.value << '"';
    }
}

TEST_F(UsbLogTest, SeparatorAndLineFormats) {
    log_.LogBegin("Y");
    log_.LogUSBWrite("LibUsb WriteData(), 1 byte(s), OK (01)");
    now_ = At(2026, 3, 7, 23, 59, 59, 999);
    // Leading and trailing CR and LF characters are dropped, and each inner CR or LF becomes one
    // space. So "first\r\nsecond" gives two spaces and "second\nthird" gives one.
    log_.LogUSBWrite("\r\n\nfirst\r\nsecond\nthird\r\r\n");
    // Text made only of line breaks still logs a stamped empty line.
    log_.LogUSBWrite("\r\n\r\n");
    EXPECT_EQ(Text(), "\r\n========== 07.03.2026 ==========\r\n"
                      "09:05:04.032 LibUsb WriteData(), 1 byte(s), OK (01)\r\n"
                      "23:59:59.999 first  second third\r\n"
                      "23:59:59.999 \r\n");
}

TEST_F(UsbLogTest, FirstLineOfANewDayGetsADateSeparator) {
    log_.LogBegin("Y");
    now_ = At(2026, 12, 31, 23, 59, 59, 990);
    log_.LogUSBWrite("before"); // the first line of the process: its own day counts as the last
    now_ = At(2027, 1, 1, 0, 0, 0, 5);
    log_.LogUSBWrite("after");
    log_.LogUSBWrite("again");
    // The opening separator carries the day current at LogBegin, while the first line's stamp uses
    // the clock at write time. That line's day becomes the last day seen, so the next day change
    // adds exactly one separator.
    EXPECT_EQ(Text(), "\r\n========== 07.03.2026 ==========\r\n"
                      "23:59:59.990 before\r\n"
                      "\r\n========== 01.01.2027 ==========\r\n"
                      "00:00:00.005 after\r\n"
                      "00:00:00.005 again\r\n");
}

TEST_F(UsbLogTest, TheFirstLineOfTheProcessNeedsNoSecondSeparator) {
    log_.LogBegin("Y");
    log_.LogUSBWrite("one");
    EXPECT_EQ(Text(), "\r\n========== 07.03.2026 ==========\r\n09:05:04.032 one\r\n");
}

TEST_F(UsbLogTest, LinesFromTwoThreadsAreNeverSplit) {
    // A null source restores the real clock, so the day may change during the run; separator lines
    // are skipped below.
    log_.SetTimeSource(nullptr); // the real clock
    log_.LogBegin("Y");
    constexpr int kLines = 1500;
    auto writer = [this](char tag) {
        for (int i = 0; i < kLines; ++i)
            log_.LogUSBWrite(std::string(1, tag) + std::to_string(i) + std::string(200, tag));
    };
    std::thread a(writer, 'a');
    std::thread b(writer, 'b');
    a.join();
    b.join();
    std::istringstream in(Text());
    // A line split by the other thread would break this pattern: stamp, tag, index, then exactly
    // 200 tag characters and the \r.
    const std::regex line(R"(\d\d:\d\d:\d\d\.\d\d\d ([ab])(\d+)([ab]{200})\r)");
    int counts[2] = {0, 0};
    int next[2] = {0, 0};
    for (std::string s; std::getline(in, s);) {
        if (s.empty() || s == "\r" || s.rfind("==========", 0) == 0) continue;
        std::smatch m;
        ASSERT_TRUE(std::regex_match(s, m, line)) << s.substr(0, 80);
        const int who = m[1] == "a" ? 0 : 1;
        EXPECT_EQ(m[3].str(), std::string(200, m[1].str()[0]));
        EXPECT_EQ(std::stoi(m[2]), next[who]); // each thread's lines stay in order
        ++next[who];
        ++counts[who];
    }
    EXPECT_EQ(counts[0], kLines);
    EXPECT_EQ(counts[1], kLines);
}

TEST_F(UsbLogTest, UnwritableFileDropsLinesSilently) {
    // The parent folder does not exist, and the log does not create it.
    log_.SetFilePath((folder_ / "missing" / "LogUSB.log").string());
    log_.LogBegin("Y");
    log_.LogUSBWrite("dropped");
    EXPECT_TRUE(log_.Enabled());
    EXPECT_FALSE(std::filesystem::exists(folder_ / "missing"));
}

} // namespace
} // namespace quorvel
