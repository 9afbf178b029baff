/*
 * Tests DeviceCommands against the simulated meter of SimFixture. A case places reply files under
 * archive_ with Put, may set faults with Faults, and fills input fields of cmds_ such as
 * CellIndex, PartIndex or RegDataBytes. It then calls one ...Cmd method and checks its return
 * value, LastCmdStatus, the decoded fields or LastReply, what observer_ counted and the request
 * log. Requests are logged as hex bytes, with multibyte arguments low byte first. In these cases,
 * 1 follows a failed write, a failed open or a missing working folder, 2 a failed or missing read,
 * and 3 a reply shorter than expected.
 */
#include "device/device_commands.h"

#include "device/record_decoder.h"
#include "sim_fixture.h"

#include <cstring>

namespace quorvel {
namespace {

using test::PatternBytes;
using test::SimFixture;

class DeviceCommandsTest : public SimFixture {};

TEST_F(DeviceCommandsTest, VersionReplies) {
    struct Case {
        std::vector<std::uint8_t> reply; // empty: the simulator's default
        int result;
    };
    // Each row gives a version reply and the code it yields. A first byte other than 0x01 or a
    // nonzero second byte gives 3, and a fourth byte other than 0x04 gives 4. For the last two
    // bytes, 03 00 and 04 7F pass, while 03 01 and 05 00 give 5.
    const Case cases[] = {
        {{}, 0},
        {{0x01, 0x00, 0x00, 0x04, 0x03, 0x00}, 0},
        {{0x01, 0x00, 0x00, 0x04, 0x04, 0x7F}, 0},
        {{0x01, 0x00, 0x00, 0x04, 0x03, 0x01}, 5},
        {{0x01, 0x00, 0x00, 0x04, 0x05, 0x00}, 5},
        {{0x02, 0x00, 0x00, 0x04, 0x03, 0x00}, 3},
        {{0x01, 0x01, 0x00, 0x04, 0x03, 0x00}, 3},
        {{0x01, 0x00, 0x00, 0x05, 0x03, 0x00}, 4},
        {{0x01, 0x00, 0x00, 0x04}, 5}, // short: the cleared bytes do not pass
    };
    for (const Case& c : cases) {
        // Removing the file each time lets an empty row fall back to the simulator's default
        // reply.
        std::filesystem::remove(archive_ / "version.bin");
        if (!c.reply.empty()) Put("version.bin", c.reply);
        EXPECT_EQ(cmds_->RdVersionCmd(), c.result) << c.reply.size();
        EXPECT_EQ(cmds_->LastCmdStatus, c.result);
    }
    EXPECT_EQ(Requests().back(), "01");
}

TEST_F(DeviceCommandsTest, CountsDatesAndRegistrationQueries) {
    for (int i = 0; i < 3; ++i)
        std::filesystem::create_directories(archive_ / "meas" / std::to_string(i));
    std::filesystem::create_directories(archive_ / "decr" / "0");
    // Cell dates are six bytes followed, for measurement and decrement cells, by a record number
    // low byte first: 2A 01 gives 0x012A.
    Put("meas/1/date.bin", {9, 3, 14, 17, 5, 23, 0x2A, 0x01});
    Put("decr/0/date.bin", {1, 2, 3, 4, 5, 6, 0xFF, 0xFF});
    Put("reg/0/date.bin", {10, 20, 30, 1, 2, 25});
    Put("reg/0/points.bin", {0x40, 0xE2, 0x01, 0x00});
    // Metadata layout as decoded below: rate code 1 gives 2560, 7 is ObjectIndex, the next sixteen
    // bytes are four raw Calibration groups, 0 clears Flag and 0x9 is ChannelMask.
    Put("reg/0/meta.bin", {1, 7, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 0, 0x9, 0});
    Put("reg/0/param.bin", {4});
    Put("reg/0/data.bin", std::vector<std::uint8_t>(120, 0));
    Put("reg/1/data.bin", std::vector<std::uint8_t>(36, 0));
    Put("lowfreq.bin", {0x00, 0x00, 0x20, 0x41});

    // Counts follow the numbered cell folders or files present: three measurement, one decrement
    // and two registration cells.
    EXPECT_EQ(cmds_->GetMeasCellsCntCmd(), 0);
    EXPECT_EQ(cmds_->GetDecrCellsCntCmd(), 0);
    EXPECT_EQ(cmds_->GetRegCellsCntCmd(), 0);
    EXPECT_EQ(cmds_->MeasCellCount, 3);
    EXPECT_EQ(cmds_->DecrCellCount, 1);
    EXPECT_EQ(cmds_->RegCellCount, 2);

    cmds_->CellDate.CellIndex = 1;
    EXPECT_EQ(cmds_->GetMeasCellDateCmd(), 0);
    EXPECT_EQ(cmds_->CellDate.DateTime, (std::array<std::uint8_t, 6>{9, 3, 14, 17, 5, 23}));
    EXPECT_EQ(cmds_->CellDate.RecordNumber, 0x012A);
    cmds_->CellDate.CellIndex = 0;
    EXPECT_EQ(cmds_->GetDecrCellDateCmd(), 0);
    // The erased FF FF record number of the decrement cell comes through as 0xFFFF unchanged.
    EXPECT_EQ(cmds_->CellDate.RecordNumber, 0xFFFF);
    EXPECT_EQ(cmds_->GetRegCellDateCmd(), 0);
    EXPECT_EQ(cmds_->CellDate.DateTime, (std::array<std::uint8_t, 6>{10, 20, 30, 1, 2, 25}));

    cmds_->RegPoints.CellIndex = 0;
    EXPECT_EQ(cmds_->GetRegCellPointsCmd(), 0);
    // 40 E2 01 00 read low byte first is 123456.
    EXPECT_EQ(cmds_->RegPoints.Points, 123456u);
    cmds_->RegCellInfo.CellIndex = 0;
    EXPECT_EQ(cmds_->GetRegCellMetadataCmd(), 0);
    EXPECT_EQ(cmds_->RegCellInfo.SampleRate, 2560u);
    EXPECT_EQ(cmds_->RegCellInfo.ObjectIndex, 7);
    EXPECT_EQ(cmds_->RegCellInfo.Calibration[0], (RawFloatBytes{1, 2, 3, 4}));
    EXPECT_EQ(cmds_->RegCellInfo.Calibration[3], (RawFloatBytes{13, 14, 15, 16}));
    EXPECT_FALSE(cmds_->RegCellInfo.Flag);
    EXPECT_EQ(cmds_->RegCellInfo.ChannelMask, 0x9);

    cmds_->CellIndex = 0;
    EXPECT_EQ(cmds_->GetRegistrarMeasParamCmd(), 0);
    EXPECT_EQ(cmds_->RegistrarMeasParam, 4);
    cmds_->CellIndex = 1; // no param.bin: the read fails
    EXPECT_EQ(cmds_->GetRegistrarMeasParamCmd(), 2);
    EXPECT_EQ(cmds_->LastCmdStatus, 2);

    EXPECT_EQ(cmds_->GetRegDataSizeExCmd(), 0);
    // 156 is 120 + 36, the sizes of the data files put in registration cells 0 and 1.
    EXPECT_EQ(cmds_->ReadTotalBytes, 156u);
    EXPECT_EQ(cmds_->GetLowFreqCmd(), 0);
    // The low frequency stays as four raw bytes; nothing converts them to a number here.
    EXPECT_EQ(cmds_->LowFreq, (RawFloatBytes{0x00, 0x00, 0x20, 0x41}));

    // One request per call, in call order. The three count queries go bare, then the date, points,
    // metadata and parameter queries each carry a four-byte cell index (1 for the measurement
    // date, 0 elsewhere, then 1 for the failed parameter read). The size and low-frequency queries
    // go bare.
    EXPECT_EQ(Requests(),
              (std::vector<std::string>{"17", "18", "1A", "21 01 00 00 00", "22 00 00 00 00",
                                        "1C 00 00 00 00", "1E 00 00 00 00", "1D 00 00 00 00",
                                        "30 00 00 00 00", "30 01 00 00 00", "31", "25"}));
}

TEST_F(DeviceCommandsTest, RegistrationRateCodes) {
    // Codes 0, 1 and 2 map to the three rates, and a code past them, 9 here, gives the highest.
    EXPECT_EQ(RegRateFromCode(0), 256u);
    EXPECT_EQ(RegRateFromCode(1), 2560u);
    EXPECT_EQ(RegRateFromCode(2), 25600u);
    EXPECT_EQ(RegRateFromCode(9), 25600u);
    RegCellInfoData info;
    info.Flag = true;
    // The fallback depends on Flag here: set gives 2, clear gives 1.
    EXPECT_EQ(FallbackRegistrarMeasParam(info), 2);
    info.Flag = false;
    EXPECT_EQ(FallbackRegistrarMeasParam(info), 1);
}

TEST_F(DeviceCommandsTest, VibrationPartLengthsAndShortReplies) {
    const std::string cell = "meas/" + std::to_string(300) + "/";
    // Each of the nine part files holds exactly MeasPartLength(part) bytes of a pattern seeded by
    // its part number, so a reply from the wrong part would not match.
    for (unsigned part = 1; part <= 9; ++part)
        Put(cell + "part" + std::to_string(part) + ".bin",
            PatternBytes(MeasPartLength(part), part));
    cmds_->CellIndex = 300;
    for (unsigned part = 1; part <= 9; ++part) {
        cmds_->PartIndex = part;
        ASSERT_EQ(cmds_->GetDataPartCmd(), 0) << part;
        EXPECT_EQ(cmds_->LastReply().size(), MeasPartLength(part));
        const auto expected = PatternBytes(MeasPartLength(part), part);
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), cmds_->LastReply().begin()));
    }
    // The second request asks for part 2 of cell 300: 2C 01 00 00 is 300 low byte first, then
    // comes the part byte.
    EXPECT_EQ(Requests()[1], "15 2C 01 00 00 02");

    // A part 2 of only 10240 bytes is short.
    Put(cell + "part2.bin", PatternBytes(10240, 2));
    cmds_->PartIndex = 2;
    // A short part gives 3 and still closes the progress display once.
    EXPECT_EQ(cmds_->GetDataPartCmd(), 3);
    EXPECT_EQ(cmds_->LastCmdStatus, 3);
    EXPECT_EQ(observer_.progressEnds, 1);

    // A missing part file gives no reply at all.
    std::filesystem::remove(archive_ / cell / "part4.bin");
    cmds_->PartIndex = 4;
    // A missing file gives no reply, hence 2 and an empty LastReply rather than a shortened one.
    EXPECT_EQ(cmds_->GetDataPartCmd(), 2);
    EXPECT_TRUE(cmds_->LastReply().empty());
}

TEST_F(DeviceCommandsTest, ShortReplyFaultOnPartTwo) {
    Put("meas/0/part2.bin", PatternBytes(kMeasPart2Bytes, 1));
    Put("meas/0/part4.bin", PatternBytes(kMeasSignalPartBytes, 1));
    // The fault cuts the reply of command 0x15 only when it asks for part 2, as the two results
    // below show.
    Faults("short_reply = 0x15 2");
    cmds_->CellIndex = 0;
    cmds_->PartIndex = 4;
    EXPECT_EQ(cmds_->GetDataPartCmd(), 0);
    cmds_->PartIndex = 2;
    EXPECT_EQ(cmds_->GetDataPartCmd(), 3);
}

TEST_F(DeviceCommandsTest, DecrementPartLengths) {
    Put("decr/0/part1.bin", PatternBytes(12032, 1));
    Put("decr/0/part3.bin", PatternBytes(16288, 3));
    Put("decr/0/part4.bin", PatternBytes(4096, 4));
    cmds_->CellIndex = 0;
    // The three files match DecrPartLength for each part in kDecrParts, so every read returns 0.
    for (unsigned part : kDecrParts) {
        cmds_->PartIndex = part;
        EXPECT_EQ(cmds_->GetDecrDataPartCmd(), 0) << part;
        EXPECT_EQ(cmds_->LastReply().size(), DecrPartLength(part));
    }
    EXPECT_EQ(Requests().back(), "19 00 00 00 00 04");
    Put("decr/0/part3.bin", PatternBytes(16000, 3));
    cmds_->PartIndex = 3;
    EXPECT_EQ(cmds_->GetDecrDataPartCmd(), 16000); // the count that came
    // The progress display is still closed once when the part is short.
    EXPECT_EQ(observer_.progressEnds, 1);
}

// Keeps only the chunk reads from the log, cut before " byte(s)" so that just the requested size
// remains, e.g. "LibUsb ReadData(), 12288".
std::vector<std::string> ChunkReads(const std::vector<std::string>& log) {
    std::vector<std::string> reads;
    for (const auto& l : log)
        if (l.rfind("LibUsb ReadData()", 0) == 0) reads.push_back(l.substr(0, l.find(" byte(s)")));
    return reads;
}

TEST_F(DeviceCommandsTest, RegistrationStreamInShrinkingChunks) {
    struct Case {
        std::uint32_t bytes;
        std::vector<std::string> reads;
    };
    // Reads go in chunks of at most 12288 bytes with the remainder last: 30000 is 12288 + 12288 +
    // 5424, and 5000 or exactly 12288 fits in one read.
    const Case cases[] = {
        {30000,
         {"LibUsb ReadData(), 12288", "LibUsb ReadData(), 12288", "LibUsb ReadData(), 5424"}},
        {5000, {"LibUsb ReadData(), 5000"}},
        {12288, {"LibUsb ReadData(), 12288"}},
    };
    for (const Case& c : cases) {
        const auto data = PatternBytes(c.bytes, c.bytes);
        Put("reg/2/data.bin", data);
        // Log and requests are cleared per row, so the request checked after the loop is the last
        // row's only one.
        ClearLog();
        ClearRequests();
        cmds_->CellIndex = 2;
        cmds_->RegDataBytes = c.bytes;
        ASSERT_EQ(cmds_->RegGetDataCmd(), 0) << c.bytes;
        EXPECT_EQ(ChunkReads(LogLines()), c.reads) << c.bytes;
        // The received stream is written whole to TmpRegSignal.bin in the working folder.
        EXPECT_EQ(test::ReadBytes(work_ / "TmpRegSignal.bin"), data);
        EXPECT_EQ(cmds_->LastCmdStatus, 0);
    }
    // Cell 2 goes as 02 00 00 00 right after the command byte.
    EXPECT_EQ(Requests(), (std::vector<std::string>{"1F 02 00 00 00 00 30 00 00"}));
}

TEST_F(DeviceCommandsTest, RegistrationProgressEverySixteenthChunk) {
    // 33 full chunks plus 100 bytes make 34 reads. That is enough for progress after the 16th and
    // 32nd chunk, but not a third time.
    const std::uint32_t bytes = 33 * kRegChunkBytes + 100; // 34 chunks
    Put("reg/0/data.bin", PatternBytes(bytes, 5));
    cmds_->CellIndex = 0;
    cmds_->RegDataBytes = bytes;
    // This recording is the second of four equal ones: the total is four times its size and one
    // size is already done, so ReadDoneBytes must end at twice the size.
    cmds_->ReadTotalBytes = 4ull * bytes;
    cmds_->ReadDoneBytes = bytes;
    ASSERT_EQ(cmds_->RegGetDataCmd(), 0);
    EXPECT_EQ(cmds_->ReadDoneBytes, 2ull * bytes);

    std::vector<int> percents;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> times;
    for (std::uint64_t chunks : {16u, 32u}) {
        // Expected values are rebuilt the same way: the percent of all bytes done, then the
        // seconds for what is left overall and what is left of this recording, truncated to whole
        // seconds.
        const std::uint64_t done = bytes + chunks * kRegChunkBytes;
        percents.push_back(int(done * 100 / (4ull * bytes)));
        const std::uint64_t remaining = bytes - chunks * kRegChunkBytes;
        times.emplace_back(std::uint32_t(float(4ull * bytes - done) * 3.0769231e-06f),
                           std::uint32_t(float(remaining) * 3.0769231e-06f));
    }
    EXPECT_EQ(observer_.progress, percents);
    EXPECT_EQ(observer_.readTimes, times);
    EXPECT_GT(times[0].first, 0u);
}

// The total comes from the meter: a damaged one (far too large, or smaller
// than what comes) must give sane times and percentages, not overflow.
TEST_F(DeviceCommandsTest, RegistrationProgressWithAnImpossibleTotal) {
    const std::uint32_t bytes = 16 * kRegChunkBytes;
    Put("reg/0/data.bin", PatternBytes(bytes, 6));
    cmds_->CellIndex = 0;
    cmds_->RegDataBytes = bytes;
    cmds_->ReadTotalBytes = 0x8000000000000000ull;
    cmds_->ReadDoneBytes = 0;
    ASSERT_EQ(cmds_->RegGetDataCmd(), 0);
    // A reading time beyond any count is not shown (the sanitized build
    // reports the float-to-integer overflow this used to be).
    EXPECT_TRUE(observer_.readTimes.empty());
    // Only one progress report comes, after the 16th and last chunk, and against such a total it
    // rounds down to 0 percent.
    EXPECT_EQ(observer_.progress, std::vector<int>{0});

    observer_.progress.clear();
    cmds_->ReadTotalBytes = 1000; // fewer than this one recording
    cmds_->ReadDoneBytes = 0;
    ASSERT_EQ(cmds_->RegGetDataCmd(), 0);
    // With a total below the bytes done, the percentage is held at 100 instead of passing it.
    EXPECT_EQ(observer_.progress, std::vector<int>{100});
}

// TransferSeconds truncates to whole seconds: 325000 gives 1 and 649999 still gives 1. It holds at
// 0xFFFFFFFF once the count no longer fits. The 2^50 row sits a little above the exact quotient,
// so it pins the rounding as well as the scale.
TEST(TransferSecondsTest, WholeSecondsAtTheLinkSpeedAndSaturated) {
    const struct {
        std::uint64_t bytes;
        std::uint32_t seconds;
    } cases[] = {
        {0, 0},
        {325000, 1},
        {650000 - 1, 1},
        {3250000000ull, 10000},
        {1ull << 50, 3464307456u},
        {1ull << 52, 0xFFFFFFFFu},
        {~0ull, 0xFFFFFFFFu},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TransferSeconds(c.bytes), c.seconds) << c.bytes;
}

TEST_F(DeviceCommandsTest, RegistrationStreamThatEndsEarly) {
    Put("reg/0/data.bin", PatternBytes(20000, 1));
    cmds_->CellIndex = 0;
    cmds_->RegDataBytes = 30000; // the meter has fewer bytes than announced
    // 30000 announced but 20000 sent gives 3 and closes the progress display.
    EXPECT_EQ(cmds_->RegGetDataCmd(), 3);
    EXPECT_EQ(cmds_->LastCmdStatus, 3);
    EXPECT_EQ(observer_.progressEnds, 1);

    cmds_->CellIndex = 9; // nothing at all
    // No data file for cell 9 means no reply at all, so 2.
    EXPECT_EQ(cmds_->RegGetDataCmd(), 2);

    // The stream is written into the working folder, and pointing that at a folder that does not
    // exist makes the command give 1.
    cmds_->SetWorkingFolder(work_ / "missing");
    EXPECT_EQ(cmds_->RegGetDataCmd(), 1);
}

TEST_F(DeviceCommandsTest, ErasedObjectNamesGetDefaults) {
    // 640 erased bytes hold 20 entries of 32 bytes, each a 16-byte Russian half followed by a
    // 16-byte English half.
    std::vector<std::uint8_t> table(640, 0xFF);
    // Only the Russian half of entry 2 gets a name, copied with its terminator.
    std::memcpy(table.data() + 2 * 32, "\xCC\xEE\xF1\xF2", 5);
    Put("objects.bin", table);
    ASSERT_EQ(cmds_->GetObjectsCmd(), 0);
    EXPECT_EQ(observer_.usbReady, 1);
    for (int k = 0; k < 20; ++k) {
        const char* ru = reinterpret_cast<const char*>(cmds_->ObjectTable.data() + 32 * k);
        const char* en = ru + 16;
        const std::string n = std::to_string(k + 1);
        // Every erased half gets a default name numbered k + 1. Entry 2 keeps its stored Russian
        // name and still gets a default English one.
        if (k != 2) {
            EXPECT_EQ(std::string(ru, strnlen(ru, 16)), "\xC1\xE5\xE7 \xE8\xEC\xE5\xED\xE8-" + n);
        }
        EXPECT_EQ(std::string(en, strnlen(en, 16)), "Noname-" + n);
    }
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(cmds_->ObjectTable.data() + 64)),
              "\xCC\xEE\xF1\xF2");
}

TEST_F(DeviceCommandsTest, SetObjectSendsItsFrame) {
    cmds_->ObjWriteIndex = 3;
    cmds_->ObjWriteHalf = 1;
    cmds_->ObjWriteName = {'B', 'r', 'i', 'd', 'g', 'e'};
    ASSERT_EQ(cmds_->SetObjectCmd(), 0);
    EXPECT_EQ(observer_.usbReady, 1);
    // After the command byte and 0x12 come index 3, half 1, and the name zero-padded to 16 bytes.
    EXPECT_EQ(Requests().back(), "05 12 03 01 42 72 69 64 67 65 00 00 00 00 00 00 00 00 00 00");
    const auto stored = test::ReadBytes(archive_ / "objects.bin");
    ASSERT_EQ(stored.size(), 640u);
    // The name lands in the second half of entry 3 of the stored table, at 3 * 32 + 16.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(stored.data() + 3 * 32 + 16)), "Bridge");
}

TEST_F(DeviceCommandsTest, ScreenshotLines) {
    const auto screen = PatternBytes(kScreenImageBytes, 77);
    Put("screen.bin", screen);
    EXPECT_EQ(cmds_->ScreenRdCmd(), 0);
    EXPECT_EQ(cmds_->ScreenImage, screen);
    EXPECT_EQ(observer_.statuses,
              (std::vector<std::string>{"Screenshot reading...", "Screenshot readed"}));
    ASSERT_EQ(observer_.screenProgress.size(), 60u);
    EXPECT_EQ(observer_.screenProgress[1], 4 * 130 / 240);
    EXPECT_EQ(observer_.screenProgress.back(), 236 * 130 / 240);
    EXPECT_EQ(observer_.screenStarts, 1);
    EXPECT_EQ(observer_.screenEnds, 1);
    EXPECT_EQ(observer_.screenReaded, 1);
    const auto requests = Requests();
    // One request per screen line, with the line index in the byte after the command: 0 up to
    // 0xEF, which is 239.
    ASSERT_EQ(requests.size(), 240u);
    EXPECT_EQ(requests[0], "28 00 00 00 00");
    EXPECT_EQ(requests[239], "28 EF 00 00 00");
}

TEST_F(DeviceCommandsTest, ScreenshotWithAShortLine) {
    Faults("short_reply = 0x28 5");
    EXPECT_EQ(cmds_->ScreenRdCmd(), 3);
    EXPECT_EQ(Requests().size(), 6u);
    EXPECT_EQ(observer_.screenEnds, 1);
    EXPECT_EQ(observer_.screenReaded, 1);
}

TEST_F(DeviceCommandsTest, FlashChangedFlag) {
    EXPECT_EQ(cmds_->GetFlashChangedCmd(), 0);
    Faults("flash_changed = 255");
    // The command returns the meter's flag value itself, while LastCmdStatus stays 0 for a good
    // read.
    EXPECT_EQ(cmds_->GetFlashChangedCmd(), 255);
    EXPECT_EQ(cmds_->LastCmdStatus, 0);
    Faults("fail_read_at = 1");
    // A failed read gives 2 in place of a flag value.
    EXPECT_EQ(cmds_->GetFlashChangedCmd(), 2);
}

TEST_F(DeviceCommandsTest, ClockIsAlignedToAWholeSecond) {
    // The first reading is 850 ms into a second and the second reading is just past the next one.
    clock_.times = {test::MakeTime(2026, 12, 12, 10, 20, 30, 850),
                    test::MakeTime(2026, 12, 12, 10, 20, 31, 2)};
    EXPECT_EQ(cmds_->SyncDateTimeCmd(), 0);
    // 1000 - 850 = 150 ms of sleep makes the time go out at a whole second.
    EXPECT_EQ(clock_.sleeps, (std::vector<int>{150}));
    // Fields go seconds, minutes, hours first: 0x1F, 0x14 and 0x0A are 31, 20 and 10, taken from
    // the reading after the sleep.
    EXPECT_EQ(Requests().back(), "32 1F 14 0A 0C 0C 1A time 2026-12-12 10:20:31");
    EXPECT_EQ(observer_.statuses,
              (std::vector<std::string>{"Time synchronization...", "Time synchronized"}));
    EXPECT_EQ(cmds_->ClockReply, std::optional<std::uint8_t>(0));
}

TEST_F(DeviceCommandsTest, ClockWithinTheFirstTenthOfASecondIsSentAtOnce) {
    clock_.times = {test::MakeTime(2027, 2, 28, 23, 59, 59, 100)};
    EXPECT_EQ(cmds_->SyncDateTimeCmd(), 0);
    // At 100 ms into the second no sleep is needed, and 59 seconds go out as 0x3B.
    EXPECT_TRUE(clock_.sleeps.empty());
    EXPECT_EQ(Requests().back(), "32 3B 3B 17 1C 02 1B time 2027-02-28 23:59:59");
}

TEST_F(DeviceCommandsTest, ClockOutcomeTexts) {
    const std::pair<int, const char*> cases[] = {
        {0, "Time synchronized"},
        {1, "The time is synchronized based on the time zone"},
        {2, "Time synchronization is not required"},
        {3, "Time synchronization is not required (considering the time zone)"},
        {4, "Time synchronization error"},
        {200, "Time synchronization error"},
    };
    clock_.times = {test::MakeTime(2026, 6, 1, 12, 0, 0, 0)};
    for (const auto& [reply, text] : cases) {
        // Each reply code sets only the second status text. Codes above 3 all read as an error,
        // and none of them changes LastCmdStatus.
        Faults("clock_reply = " + std::to_string(reply));
        observer_.statuses.clear();
        EXPECT_EQ(cmds_->SyncDateTimeCmd(), 0);
        ASSERT_EQ(observer_.statuses.size(), 2u);
        EXPECT_EQ(observer_.statuses[1], text) << reply;
        EXPECT_EQ(cmds_->LastCmdStatus, 0);
    }
}

TEST_F(DeviceCommandsTest, MissingClockReply) {
    Faults("clock_no_reply = 1");
    clock_.times = {test::MakeTime(2026, 6, 1, 12, 0, 0, 0)};
    EXPECT_EQ(cmds_->SyncDateTimeCmd(), 0);
    EXPECT_EQ(observer_.statuses.back(), "Time synchronization is not supported by the device");
    EXPECT_FALSE(cmds_->ClockReply.has_value());
    EXPECT_EQ(cmds_->LastCmdStatus, 2);
    EXPECT_TRUE(usb_->DeviceOpen()); // left open; the next command reuses it
    const auto log = LogLines();
    // The missing one-byte reply shows up in the log as a time-out.
    EXPECT_NE(
        std::find(log.begin(), log.end(), "LibUsb ReadData(), 1 byte(s), ERROR LibUsb: Time-out"),
        log.end());
    // Removing faults.ini clears the fault, and the still-open device answers the next command.
    std::filesystem::remove(archive_ / "faults.ini");
    EXPECT_EQ(cmds_->RdVersionCmd(), 0);
}

TEST_F(DeviceCommandsTest, NotConnectedMeansNoTraffic) {
    observer_.connected = false;
    cmds_->LastCmdStatus = 0;
    // With no connection every command returns 0 without sending anything and leaves LastCmdStatus
    // as it was set before.
    EXPECT_EQ(cmds_->RdVersionCmd(), 0);
    EXPECT_EQ(cmds_->GetDataPartCmd(), 0);
    EXPECT_EQ(cmds_->RegGetDataCmd(), 0);
    EXPECT_EQ(cmds_->ScreenRdCmd(), 0);
    EXPECT_EQ(cmds_->SyncDateTimeCmd(), 0);
    EXPECT_TRUE(Requests().empty());
    EXPECT_EQ(cmds_->LastCmdStatus, 0);
}

TEST_F(DeviceCommandsTest, MeterThatCannotBeOpenedFailsTheConnection) {
    // An "unplugged" file makes the simulated meter fail to open.
    test::WriteBytes(archive_ / "unplugged", {});
    EXPECT_EQ(cmds_->GetMeasCellsCntCmd(), 0);
    EXPECT_EQ(cmds_->LastCmdStatus, 1);
    EXPECT_EQ(observer_.connectionFailures, 1);
    // The failure is reported once to each observer callback counted here.
    EXPECT_EQ(observer_.resets, 1);
    EXPECT_EQ(observer_.panels, (std::vector<std::string>{"Check Connection"}));
    EXPECT_EQ(observer_.yellow, 1);
    cmds_->PartIndex = 1;
    // Later commands also send nothing and return 0, while LastCmdStatus stays 1.
    EXPECT_EQ(cmds_->GetDataPartCmd(), 0);
    EXPECT_TRUE(cmds_->LastReply().empty()); // nothing stale to decode
    EXPECT_EQ(cmds_->LastCmdStatus, 1);
    EXPECT_TRUE(Requests().empty());
}

TEST_F(DeviceCommandsTest, TransferFailuresGiveOneAndTwo) {
    Faults("fail_write_at = 1");
    // A failed write gives 1 and a failed read gives 2, in both the return value and
    // LastCmdStatus.
    EXPECT_EQ(cmds_->RdVersionCmd(), 1);
    EXPECT_EQ(cmds_->LastCmdStatus, 1);
    Faults("fail_read_at = 1");
    EXPECT_EQ(cmds_->GetLowFreqCmd(), 2);
    EXPECT_EQ(cmds_->LastCmdStatus, 2);
}

TEST_F(DeviceCommandsTest, ReplyBufferIsClearedBeforeEachRead) {
    Put("lowfreq.bin", {0x11, 0x22, 0x33, 0x44});
    ASSERT_EQ(cmds_->GetLowFreqCmd(), 0);
    Put("lowfreq.bin", {0x55, 0x66}); // a short reply
    ASSERT_EQ(cmds_->GetLowFreqCmd(), 0);
    // The second, two-byte reply leaves zeros, not the 33 44 of the first, so the buffer is
    // cleared before each read.
    EXPECT_EQ(cmds_->LowFreq, (RawFloatBytes{0x55, 0x66, 0, 0}));
}

} // namespace
} // namespace quorvel
