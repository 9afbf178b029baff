// Fault injection of the simulated meter through faults.ini.

#include "sim_library.h"

namespace quorvel::metersim::test {
namespace {

// Each test writes faults.ini and then drives the meter through the link. Within one test a
// rewritten file takes effect on the very next command, with no reload of the library.
class MeterSimFaults : public ::testing::Test {
protected:
    // WriteText truncates, so each call replaces every fault set before. That is why a later loop
    // case no longer sees an earlier case's length or part.
    void Faults(const std::string& body) { archive.WriteText("faults.ini", "[faults]\n" + body); }

    // Declared before lib, so QUORVEL_SIM_DIR names this folder when the library is loaded, and
    // destroyed after lib, so the folder outlives the library.
    TempArchive archive;
    SimLibrary lib;
    MeterLink link{lib};
};

TEST_F(MeterSimFaults, ShortReplyHitsOnlyTheNamedCommandAndPart) {
    archive.Write("meas/0/part2.bin", Pattern(14240));
    archive.Write("meas/0/part4.bin", Pattern(10240));
    struct Case {
        std::string faults;
        std::uint8_t part;
        int expected;
    };
    // Without a length the cut is half the full reply: 14240 becomes 7120. The decimal 21 with a
    // comma names the same 0x15 and part 2. With no part, every part of 0x15 is cut. Command 0x19
    // leaves 0x15 alone, and a length past the file size gives the whole 14240 bytes.
    const Case cases[] = {
        {"short_reply = 0x15 2\n", 2, 7120},
        {"short_reply = 0x15 2\n", 4, 10240},
        {"short_reply = 21, 2\nshort_reply_length = 10240\n", 2, 10240},
        {"short_reply = 0x15\nshort_reply_length = 100\n", 4, 100},
        {"short_reply = 0x19 2\n", 2, 14240},
        {"short_reply = 0x15 2\nshort_reply_length = 20000\n", 2, 14240},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.faults + " part " + std::to_string(c.part));
        Faults(c.faults);
        // The size asked is the whole part, so any shortfall in read comes from the fault alone.
        auto e = link.Command(PartRequest(0x15, 0, c.part), c.part == 2 ? 14240 : 10240);
        ASSERT_EQ(e.read, c.expected);
        // The cut keeps the leading bytes of the part; a wrong slice would break the Pattern
        // match.
        EXPECT_EQ(e.reply, Pattern(std::size_t(c.expected)));
    }
}

TEST_F(MeterSimFaults, ShortReplyOfACommandWithoutPart) {
    archive.MakeCell("meas", 0);
    Faults("short_reply = 0x17\n");
    // 0x17 answers four bytes, so the cut reply has 2 while 0x18, not named, keeps all 4.
    EXPECT_EQ(link.Command({0x17}, 4).read, 2);
    EXPECT_EQ(link.Command({0x18}, 4).read, 4);
}

TEST_F(MeterSimFaults, FailReadAtFailsExactlyThatRead) {
    // Reads are counted from 1 across commands: the first Command below does read 1 and the second
    // does read 2.
    Faults("fail_read_at = 2\n");
    ASSERT_EQ(link.Command({0x01}, 6).read, 6);
    auto failed = link.Command({0x01}, 6);
    // Only the read fails; the write before it is untouched.
    EXPECT_EQ(failed.written, 1);
    EXPECT_EQ(failed.read, -5);
    EXPECT_EQ(link.Command({0x01}, 6).read, 6);
}

TEST_F(MeterSimFaults, FailWriteAtLosesTheFrameWithTheGivenCode) {
    const auto log = archive.Root() / "requests.log";
    setenv("QUORVEL_SIM_LOG", log.c_str(), 1);
    // The write that fails returns fail_code instead of a byte count, and the frame never reaches
    // the meter.
    Faults("fail_write_at = 1\nfail_code = -116\n");
    auto e = link.Command({0x01}, 6, 10);
    EXPECT_EQ(e.written, -116);
    EXPECT_LT(e.read, 0); // nothing was asked, nothing comes
    // This is write number 2, so it passes and is the only frame the log records.
    EXPECT_EQ(link.Command({0x25}, 4).read, 4);
    // Only the frame that arrived is logged.
    EXPECT_EQ(archive.ReadBack("requests.log"), (Bytes{'2', '5', '\n'}));
}

TEST_F(MeterSimFaults, UnplugAfterTransfersTakesTheMeterOffTheBus) {
    // Every write and every read is one transfer, so the Command on the next line uses two and the
    // lone Write below is the third.
    Faults("unplug_after_transfers = 3\n");
    ASSERT_EQ(link.Command({0x01}, 6).read, 6); // transfers 1 and 2
    ASSERT_TRUE(link.Open());
    EXPECT_EQ(link.Write({0x01}), 1); // transfer 3
    Bytes reply;
    // Once unplugged, both reads and writes on the still open handle return this code.
    EXPECT_EQ(link.Read(reply, 6), -19); // gone
    EXPECT_EQ(link.Write({0x01}), -19);
    link.Close();

    // The scan call still returns 1 while the bus lists no device, so only the device list shows
    // the meter is gone.
    EXPECT_EQ(lib.find_devices(), 1);
    EXPECT_EQ(lib.get_busses()->devices, nullptr);
    EXPECT_EQ(link.FindMeter(), nullptr);

    // New fault settings plug it in again.
    Faults("");
    // Rewriting faults.ini, even with no keys, is enough for the next scan to list the meter
    // again.
    EXPECT_NE(link.FindMeter(), nullptr);
    EXPECT_EQ(link.Command({0x01}, 6).read, 6);
}

TEST_F(MeterSimFaults, ClockFaults) {
    const Bytes clock = {0x32, 0, 30, 12, 1, 6, 25};
    Faults("clock_no_reply = 1\n");
    // The 7-byte frame is written in full, the read times out with -116, and clock.txt is not
    // created.
    auto e = link.Command(clock, 1, 20);
    EXPECT_EQ(e.written, 7);
    EXPECT_EQ(e.read, -116);
    EXPECT_FALSE(std::filesystem::exists(archive.Root() / "clock.txt"));

    for (std::uint8_t reply = 0; reply <= 4; ++reply) {
        SCOPED_TRACE(int(reply));
        // clock_reply decides the single reply byte, tried here from 0 to 4.
        Faults("clock_reply = " + std::to_string(reply) + "\n");
        e = link.Command(clock, 1, 200);
        ASSERT_EQ(e.read, 1);
        EXPECT_EQ(e.reply[0], reply);
    }
    EXPECT_TRUE(std::filesystem::exists(archive.Root() / "clock.txt"));
}

TEST_F(MeterSimFaults, FlashChangedReplies) {
    Faults("flash_changed = 255\n");
    EXPECT_EQ(link.Command({0x29}, 1).reply, Bytes{255});

    archive.Write("meas/0/part1.bin", Pattern(12069));
    archive.Write("meas/0/part2.bin", Pattern(14240));
    // Counts records read: part 1 of a cell starts one and part 2 of the same cell does not. The
    // flag therefore turns to 1 only after the second part 1.
    Faults("flash_changed_after_records = 2\n");
    EXPECT_EQ(link.Command({0x29}, 1).reply, Bytes{0});
    link.Command(PartRequest(0x15, 0, 1), 12069);
    link.Command(PartRequest(0x15, 0, 2), 14240); // not a new record
    EXPECT_EQ(link.Command({0x29}, 1).reply, Bytes{0});
    link.Command(PartRequest(0x15, 0, 1), 12069);
    EXPECT_EQ(link.Command({0x29}, 1).reply, Bytes{1});

    // With the record count at 0, the fixed value 7 is what 0x29 returns.
    Faults("flash_changed_after_records = 0\nflash_changed = 7\n");
    EXPECT_EQ(link.Command({0x29}, 1).reply, Bytes{7});
}

TEST_F(MeterSimFaults, ThroughputLimitKeepsTheDataIntact) {
    archive.Write("reg/0/data.bin", Pattern(24000));
    // The rate slows the stream but keeps its chunking and bytes: 24000 bytes still come as 12288
    // then 11712.
    Faults("bytes_per_second = 100000000\n");
    ASSERT_TRUE(link.Open());
    // Cell 0 and count 0x00005DC0, which is 24000, little endian.
    ASSERT_EQ(link.Write({0x1F, 0, 0, 0, 0, 0xC0, 0x5D, 0, 0}), 9);
    Bytes first, second;
    ASSERT_EQ(link.Read(first, 12288), 12288);
    ASSERT_EQ(link.Read(second, 12288), 11712);
    first.insert(first.end(), second.begin(), second.end());
    EXPECT_EQ(first, Pattern(24000));
}

TEST_F(MeterSimFaults, MalformedValuesAreIgnored) {
    // Keys under [other] are skipped. "soon" is no number, so fail_read_at stays unset. 300 does
    // not fit a byte, so flash_changed stays 0. The trailing ; comment still lets clock_reply = 2
    // take effect.
    archive.WriteText("faults.ini", "[other]\nflash_changed = 9\n"
                                    "[faults]\nfail_read_at = soon\nflash_changed = 300\n"
                                    "clock_reply = 2 ; not required\n");
    EXPECT_EQ(link.Command({0x29}, 1).reply, Bytes{0});
    EXPECT_EQ(link.Command({0x01}, 6).read, 6);
    EXPECT_EQ(link.Command({0x32, 0, 0, 0, 1, 1, 26}, 1).reply, Bytes{2});
}

// faults.ini as people write it by hand: editors that add a byte-order mark,
// CR LF line ends, no section header, quotes, comments after a key, the
// command code in any of its usual spellings and a part named in words.
TEST_F(MeterSimFaults, HandWrittenFilesAreUnderstood) {
    archive.Write("meas/0/part2.bin", Pattern(14240));
    archive.Write("meas/0/part4.bin", Pattern(10240));
    struct Case {
        std::string text;
        std::uint8_t part;
        int expected;
    };
    // Bare 15 and 15h are read as hex 0x15, and "part 2" names the part in words. The 0x15:2 case
    // only checks that part 4 is spared. short_reply_part names the part on its own line, even
    // with a # comment after it. Under [other] nothing applies.
    const Case cases[] = {
        {"\xEF\xBB\xBF[faults]\r\nshort_reply = 0x15 2\r\n", 2, 7120},
        {"short_reply = 0x15 2\n", 2, 7120},
        {"[FAULTS]\nSHORT_REPLY=0X15,2\n", 2, 7120},
        {"[faults]\nshort_reply = \"0x15 2\"\n", 2, 7120},
        {"[faults]\nshort_reply = 15 2\n", 2, 7120},
        {"[faults]\nshort_reply = 15h 2\n", 2, 7120},
        {"[faults]\nshort_reply = 0x15 part 2\n", 2, 7120},
        {"[faults]\nshort_reply = 0x15:2\n", 4, 10240},
        {"[faults]\nshort_reply = 0x15\nshort_reply_part = 4 # channel 2\n", 4, 5120},
        {"[faults]\nshort_reply = 0x15\nshort_reply_part = 4\n", 2, 14240},
        {"[other]\nshort_reply = 0x15\n", 2, 14240},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " part " + std::to_string(c.part));
        // Written without the Faults helper because some cases bring their own header or none.
        archive.WriteText("faults.ini", c.text);
        auto e = link.Command(PartRequest(0x15, 0, c.part), c.part == 2 ? 14240 : 10240);
        ASSERT_EQ(e.read, c.expected);
    }
}

TEST_F(MeterSimFaults, OnOffValuesAndKeysWrittenAlone) {
    const Bytes clock = {0x32, 0, 30, 12, 1, 6, 25};
    struct Case {
        std::string line;
        bool silent;
    };
    // A key alone, yes, TRUE or any non-zero number including 0x1 switches it on. off, 0, no and
    // an unknown word such as maybe leave it off.
    const Case cases[] = {
        {"clock_no_reply", true},        {"clock_no_reply ; no clock", true},
        {"clock_no_reply = yes", true},  {"clock_no_reply = TRUE", true},
        {"clock_no_reply = 2", true},    {"clock_no_reply = 0x1", true},
        {"clock_no_reply = off", false}, {"clock_no_reply = 0", false},
        {"clock_no_reply = no", false},  {"clock_no_reply = maybe", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // clock_reply = 3 makes a reply that is not silenced recognisable.
        Faults(c.line + "\nclock_reply = 3\n");
        auto e = link.Command(clock, 1, 20);
        if (c.silent) {
            EXPECT_EQ(e.read, -116);
        } else {
            ASSERT_EQ(e.read, 1);
            EXPECT_EQ(e.reply[0], 3);
        }
    }
}

TEST_F(MeterSimFaults, NumbersTooLongForACounterAreIgnored) {
    // Both values exceed 64 bits and are ignored rather than wrapped, so reads succeed and 0x29
    // answers 0.
    Faults("fail_read_at = 0xFFFFFFFFFFFFFFFFFF\nflash_changed = 99999999999999999999\n");
    EXPECT_EQ(link.Command({0x01}, 6).read, 6);
    EXPECT_EQ(link.Command({0x29}, 1).reply, Bytes{0});
}

} // namespace
} // namespace quorvel::metersim::test
