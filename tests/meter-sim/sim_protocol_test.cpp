// Replies of the simulated meter to every command, from an archive folder.

#include "sim_library.h"

#include <algorithm>
#include <fstream>

namespace quorvel::metersim::test {
namespace {

class MeterSimProtocol : public ::testing::Test {
protected:
    // Declared first so QUORVEL_SIM_DIR is set before lib loads the simulator and is removed only
    // after lib is gone.
    TempArchive archive;
    SimLibrary lib;
    MeterLink link{lib};
};

// A missing file gives no lines.
std::vector<std::string> ReadLines(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

TEST_F(MeterSimProtocol, VersionReplyIsTheFileOrTheDefault) {
    // With no version.bin the simulator answers with built-in bytes.
    auto e = link.Command({0x01}, 6);
    EXPECT_EQ(e.written, 1);
    ASSERT_EQ(e.read, 6);
    EXPECT_EQ(e.reply, (Bytes{0x01, 0x00, 0x00, 0x04, 0x03, 0x00}));

    archive.Write("version.bin", {0x01, 0x00, 0x00, 0x04, 0x04, 0x07});
    e = link.Command({0x01}, 6);
    EXPECT_EQ(e.reply, (Bytes{0x01, 0x00, 0x00, 0x04, 0x04, 0x07}));

    // Sent as it is, also when it is not a valid version.
    archive.Write("version.bin", {0x02, 0x00});
    e = link.Command({0x01}, 6);
    // The file's 2 bytes come back as they are, though 6 were asked.
    EXPECT_EQ(e.read, 2);
    EXPECT_EQ(e.reply, (Bytes{0x02, 0x00}));
}

TEST_F(MeterSimProtocol, CellCountsAreTheNumbersOfCellFolders) {
    for (unsigned i = 0; i < 3; ++i)
        archive.MakeCell("meas", i);
    archive.MakeCell("reg", 0);
    archive.MakeCell("reg", 1);
    // Not cell folders: leading zeros, not a number, a plain file.
    std::filesystem::create_directories(archive.Root() / "meas" / "007");
    std::filesystem::create_directories(archive.Root() / "meas" / "x1");
    archive.Write("reg/5", {1});

    struct Case {
        std::uint8_t code;
        std::uint32_t count;
    };
    // meas has 3 cell folders, 0x18 finds none of its own, and reg has 2. 007, x1 and the plain
    // file reg/5 do not count.
    for (const Case c : {Case{0x17, 3}, Case{0x18, 0}, Case{0x1A, 2}}) {
        SCOPED_TRACE(int(c.code));
        auto e = link.Command({c.code}, 4);
        ASSERT_EQ(e.read, 4);
        // The count comes as four little-endian bytes.
        EXPECT_EQ(e.reply, (Bytes{std::uint8_t(c.count), 0, 0, 0}));
    }
}

TEST_F(MeterSimProtocol, SmallCellRepliesComeFromTheirFiles) {
    struct Case {
        std::string file;
        Bytes request;
        std::size_t length;
    };
    const Case cases[] = {
        {"meas/1/date.bin", WithCell(0x21, 1), 8}, {"decr/2/date.bin", WithCell(0x22, 2), 8},
        {"reg/3/date.bin", WithCell(0x1C, 3), 6},  {"reg/3/points.bin", WithCell(0x1E, 3), 4},
        {"reg/3/meta.bin", WithCell(0x1D, 3), 20}, {"reg/3/param.bin", WithCell(0x30, 3), 1},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.file);
        // Each file gets its own seed, 7 * i + 1, so a reply taken from the wrong file fails the
        // match.
        const Bytes content = Pattern(c.length, std::uint8_t(7 * i + 1));
        archive.Write(c.file, content);
        auto e = link.Command(c.request, int(c.length));
        EXPECT_EQ(e.written, int(c.request.size()));
        ASSERT_EQ(e.read, int(c.length));
        EXPECT_EQ(e.reply, content);
    }
}

TEST_F(MeterSimProtocol, RecordPartsAreSentAsTheyAre) {
    struct Case {
        const char* kind;
        std::uint8_t code;
        std::uint8_t part;
        std::size_t length;
    };
    const Case cases[] = {
        {"meas", 0x15, 1, 12069}, {"meas", 0x15, 2, 14240}, {"meas", 0x15, 3, 10240},
        {"meas", 0x15, 9, 10240}, {"decr", 0x19, 1, 12032}, {"decr", 0x19, 3, 16288},
        {"decr", 0x19, 4, 4096},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " part " + std::to_string(c.part));
        const Bytes content = Pattern(c.length, c.part);
        // Cell 4 and any part number, 9 included, are served as long as the file exists. The 6
        // written bytes are the part frame.
        archive.Write(std::string(c.kind) + "/4/part" + std::to_string(c.part) + ".bin", content);
        auto e = link.Command(PartRequest(c.code, 4, c.part), int(c.length));
        EXPECT_EQ(e.written, 6);
        ASSERT_EQ(e.read, int(c.length));
        EXPECT_EQ(e.reply, content);
    }
}

TEST_F(MeterSimProtocol, AMissingFileMakesTheReadFail) {
    archive.Write("meas/0/part1.bin", Pattern(12069));
    archive.Write("reg/0/date.bin", Pattern(6));
    const Bytes requests[] = {PartRequest(0x15, 0, 3), PartRequest(0x15, 1, 1),
                              PartRequest(0x19, 0, 1), WithCell(0x30, 0), WithCell(0x1D, 0)};
    for (const Bytes& request : requests) {
        SCOPED_TRACE(int(request[0]));
        auto e = link.Command(request, 64, 20);
        EXPECT_EQ(e.written, int(request.size()));
        EXPECT_LT(e.read, 0);
    }
    // The present part still answers.
    EXPECT_EQ(link.Command(PartRequest(0x15, 0, 1), 12069).read, 12069);
}

// The reply is 36 + 120 = 156 as an 8-byte little-endian sum. reg/2 has no data.bin and reg/01 is
// not a cell, so neither adds anything.
TEST_F(MeterSimProtocol, RegistrationTotalIsTheSumOfAllDataFiles) {
    archive.Write("reg/0/data.bin", Pattern(36));
    archive.Write("reg/1/data.bin", Pattern(120));
    archive.Write("reg/2/date.bin", Pattern(6));   // a cell without data
    archive.Write("reg/01/data.bin", Pattern(12)); // not a cell folder
    auto e = link.Command({0x31}, 8);
    ASSERT_EQ(e.read, 8);
    EXPECT_EQ(e.reply, (Bytes{156, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(MeterSimProtocol, RegistrationStreamComesInTheChunksAsked) {
    const Bytes data = Pattern(30000, 3);
    archive.Write("reg/1/data.bin", data);
    Bytes request = WithCell(0x1F, 1);
    // Appends the count 30000 as four little-endian bytes, making the 9-byte frame.
    for (int shift = 0; shift < 32; shift += 8)
        request.push_back(std::uint8_t(30000 >> shift));

    ASSERT_TRUE(link.Open());
    ASSERT_EQ(link.Write(request), 9);
    Bytes got, chunk;
    // Each read asks for at most 12288 bytes of what remains: 12288 + 12288 + 5424 = 30000.
    for (int expected : {12288, 12288, 5424}) {
        ASSERT_EQ(link.Read(chunk, std::min(12288, 30000 - int(got.size()))), expected);
        got.insert(got.end(), chunk.begin(), chunk.end());
    }
    EXPECT_EQ(got, data);
    // Nothing more to send.
    EXPECT_LT(link.Read(chunk, 12288, 10), 0);
}

TEST_F(MeterSimProtocol, RegistrationStreamStopsAtTheRequestedCount) {
    archive.Write("reg/0/data.bin", Pattern(6000));
    ASSERT_TRUE(link.Open());
    // The count stops the stream even though the file holds 6000 bytes.
    ASSERT_EQ(link.Write({0x1F, 0, 0, 0, 0, 0x88, 0x13, 0, 0}), 9); // 5000 bytes
    Bytes chunk;
    ASSERT_EQ(link.Read(chunk, 12288), 5000);
    EXPECT_EQ(chunk, Pattern(5000));
}

TEST_F(MeterSimProtocol, ObjectNamesDefaultErasedAndWritesAreKept) {
    auto e = link.Command({0x20}, 640);
    ASSERT_EQ(e.read, 640);
    // 640 bytes of 0xFF form the table with nothing written.
    EXPECT_EQ(e.reply, Bytes(640, 0xFF));

    // Code 0x05 0x12, index 3, then byte 1 and 16 name bytes, 20 bytes in all. The test expects
    // the name at offset 3 * 32 + 16 = 112 of objects.bin.
    Bytes write = {0x05, 0x12, 3, 1};
    const Bytes name = {'P', 'u', 'm', 'p', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    write.insert(write.end(), name.begin(), name.end());
    e = link.Command(write, 1);
    EXPECT_EQ(e.written, 20);
    ASSERT_EQ(e.read, 1);
    EXPECT_EQ(e.reply[0], 0);

    Bytes expected(640, 0xFF);
    std::copy(name.begin(), name.end(), expected.begin() + 3 * 32 + 16);
    EXPECT_EQ(archive.ReadBack("objects.bin"), expected);
    e = link.Command({0x20}, 640);
    EXPECT_EQ(e.reply, expected);

    // An index beyond the table is refused and changes nothing.
    write[2] = 20;
    e = link.Command(write, 1);
    ASSERT_EQ(e.read, 1);
    EXPECT_NE(e.reply[0], 0);
    EXPECT_EQ(archive.ReadBack("objects.bin"), expected);
}

TEST_F(MeterSimProtocol, ScreenLinesComeFromTheFileOrTheTestPicture) {
    // A line holds 320 pixels of two little-endian bytes in RGB565, where 0xF800, 0x07E0 and
    // 0x001F are pure red, green and blue.
    auto pixel = [](const Bytes& line, unsigned x) { return line[2 * x] | line[2 * x + 1] << 8; };
    // Test picture: white frame, colour bars above, primary stripes at the bottom.
    auto top = link.Command(WithCell(0x28, 0), 640);
    ASSERT_EQ(top.read, 640);
    EXPECT_EQ(pixel(top.reply, 100), 0xFFFF);
    auto bars = link.Command(WithCell(0x28, 60), 640);
    ASSERT_EQ(bars.read, 640);
    EXPECT_EQ(pixel(bars.reply, 5), 0xFFFF);          // white bar
    // Bars are 40 pixels wide here: x = 5 is in the first bar and x = 205 in the sixth.
    EXPECT_EQ(pixel(bars.reply, 5 * 40 + 5), 0xF800); // red bar
    auto stripes = link.Command(WithCell(0x28, 200), 640);
    EXPECT_EQ(pixel(stripes.reply, 50), 0xF800);
    EXPECT_EQ(pixel(stripes.reply, 160), 0x07E0);
    EXPECT_EQ(pixel(stripes.reply, 300), 0x001F);

    // 240 lines of 640 bytes, with line n starting at byte n * 640.
    const Bytes screen = Pattern(153600, 9);
    archive.Write("screen.bin", screen);
    for (std::uint32_t line : {0u, 1u, 239u}) {
        auto e = link.Command(WithCell(0x28, line), 640);
        ASSERT_EQ(e.read, 640);
        EXPECT_TRUE(std::equal(e.reply.begin(), e.reply.end(), screen.begin() + line * 640));
    }
    EXPECT_LT(link.Command(WithCell(0x28, 240), 640, 10).read, 0);

    // A screen file that ends early gives a short line, then none.
    archive.Write("screen.bin", Pattern(2 * 640 + 100, 9));
    auto partial = link.Command(WithCell(0x28, 2), 640);
    ASSERT_EQ(partial.read, 100);
    EXPECT_EQ(partial.reply, Bytes(screen.begin() + 1280, screen.begin() + 1380));
    EXPECT_LT(link.Command(WithCell(0x28, 3), 640, 10).read, 0);
}

TEST_F(MeterSimProtocol, FixedRepliesAndTheirDefaults) {
    EXPECT_EQ(link.Command({0x25}, 4).reply, (Bytes{0, 0, 0, 0}));
    archive.Write("lowfreq.bin", {0x00, 0x00, 0x80, 0x3F});
    EXPECT_EQ(link.Command({0x25}, 4).reply, (Bytes{0x00, 0x00, 0x80, 0x3F}));
    auto flash = link.Command({0x29}, 1);
    ASSERT_EQ(flash.read, 1);
    EXPECT_EQ(flash.reply[0], 0);
    // A command the meter does not know gets no reply.
    EXPECT_LT(link.Command({0x7E}, 4, 10).read, 0);
}

TEST_F(MeterSimProtocol, ClockIsSetAndRecorded) {
    // Frame layout: code, second, minute, hour, day, month, year minus 2000. So 9, 3, 14, 17, 5,
    // 23 reads as 2023-05-17 14:03:09.
    auto e = link.Command({0x32, 9, 3, 14, 17, 5, 23}, 1, 200);
    EXPECT_EQ(e.written, 7);
    ASSERT_EQ(e.read, 1);
    EXPECT_EQ(e.reply[0], 0);
    EXPECT_EQ(ReadLines(archive.Root() / "clock.txt"),
              std::vector<std::string>{"2023-05-17 14:03:09"});

    // Impossible times are refused with the error reply; the clock stays.
    struct Case {
        Bytes frame;
        std::uint8_t reply;
    };
    // Refused frames answer 4. 2100 is not a leap year and 2000 is, and the last case is the
    // latest valid moment of a leap day.
    const Case cases[] = {
        {{0x32, 0, 0, 0, 31, 4, 24}, 4},  // 31 April
        {{0x32, 0, 0, 24, 1, 1, 24}, 4},  // hour 24
        {{0x32, 60, 0, 0, 1, 1, 24}, 4},  // second 60
        {{0x32, 0, 0, 0, 1, 13, 24}, 4},  // month 13
        {{0x32, 0, 0, 0, 0, 1, 24}, 4},   // day 0
        {{0x32, 0, 0, 0, 29, 2, 23}, 4},  // 29 February 2023
        {{0x32, 0, 0, 0, 29, 2, 100}, 4}, // 29 February 2100
        {{0x32, 0, 0, 0, 29, 2, 0}, 0},   // 29 February 2000
        {{0x32, 59, 59, 23, 29, 2, 24}, 0},
    };
    std::string last = "2023-05-17 14:03:09";
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.frame));
        e = link.Command(c.frame, 1, 200);
        ASSERT_EQ(e.read, 1);
        EXPECT_EQ(e.reply[0], c.reply);
        if (c.reply == 0) {
            char text[32];
            // Rebuilds the expected clock.txt line from the frame fields of an accepted case.
            std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", 2000 + c.frame[6],
                          c.frame[5], c.frame[4], c.frame[3], c.frame[2], c.frame[1]);
            last = text;
        }
        // clock.txt holds only the latest accepted time, one line.
        EXPECT_EQ(ReadLines(archive.Root() / "clock.txt"), std::vector<std::string>{last});
    }
}

TEST_F(MeterSimProtocol, LogHasOneLinePerRequestFrame) {
    const auto log = archive.Root() / "requests.log";
    setenv("QUORVEL_SIM_LOG", log.c_str(), 1);
    archive.Write("meas/0/part2.bin", Pattern(14240));
    link.Command({0x01}, 6);
    link.Command(PartRequest(0x15, 0, 2), 14240);
    link.Command({0x32, 0x09, 0x03, 0x0E, 0x11, 0x05, 0x17}, 1, 200);
    // Logged even though reg/0/date.bin does not exist. Each frame is one upper-case hex line, and
    // clock frames also show the decoded time.
    link.Command(WithCell(0x1C, 0x0102A0B0), 6, 10);
    EXPECT_EQ(ReadLines(log), (std::vector<std::string>{
                                  "01",
                                  "15 00 00 00 00 02",
                                  "32 09 03 0E 11 05 17 time 2023-05-17 14:03:09",
                                  "1C B0 A0 02 01",
                              }));
}

} // namespace
} // namespace quorvel::metersim::test
