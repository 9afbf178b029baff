/*
 * Drives RecordDecoder through measurement, decrement and registration records, and checks the
 * files it writes in a temporary working folder. These are TmpHdr.bin, a 104-byte header, and one
 * 16-bit mono WAV per selected channel. A measurement's part 1 writes the header and fixes the
 * channel mask and sample count; the signal parts that follow carry 2 bytes per sample for each
 * channel. A decrement has its own part 1 and two signal parts, while a registration takes its
 * header from query replies and its samples from a raw TmpRegSignal.bin. The last group feeds
 * oversized, short or out-of-order input and expects an error code.
 */
#include "device/record_decoder.h"

#include "device_test_support.h"
#include "record_builders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace quorvel {
namespace {

using test::PatternBytes;
using test::PutU16;
using test::ReadBytes;
using test::U16At;
using test::U32At;
using namespace test::records;

class RecordDecoderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The object table gets position-dependent bytes, so a name copied from the wrong entry
        // fails the comparison.
        objects_ = {};
        const auto pattern = PatternBytes(kObjectTableBytes, 7);
        std::copy(pattern.begin(), pattern.end(), objects_.begin());
        decoder_.SetWorkingFolder(folder_.Path());
        decoder_.SetObjectTable(objects_);
        const auto low = FloatBytes(1.25f);
        decoder_.SetLowFreq({low[0], low[1], low[2], low[3]});
    }

    std::vector<std::uint8_t> File(const char* name) const { return ReadBytes(folder_ / name); }
    bool Exists(const char* name) const { return std::filesystem::exists(folder_ / name); }

    // Checks the 44-byte WAV header fields that carry values.
    void ExpectWavHeader(const std::vector<std::uint8_t>& wav, std::uint32_t rate,
                         std::uint32_t samples) const {
        // Bytes 4 and 40 are the RIFF and data sizes, 2N + 36 and 2N for N 16-bit samples; for N
        // 4096 these are 8228 and 8192. Bytes 20 to 34 pin PCM format, one channel, a byte rate of
        // twice the rate, block align 2 and 16 bits.
        ASSERT_GE(wav.size(), 44u);
        EXPECT_EQ(0, std::memcmp(wav.data(), "RIFF", 4));
        EXPECT_EQ(U32At(wav, 4), 2 * samples + 36);
        EXPECT_EQ(0, std::memcmp(wav.data() + 8, "WAVEfmt ", 8));
        EXPECT_EQ(U16At(wav, 20), 1);
        EXPECT_EQ(U16At(wav, 22), 1);
        EXPECT_EQ(U32At(wav, 24), rate);
        EXPECT_EQ(U32At(wav, 28), 2 * rate);
        EXPECT_EQ(U16At(wav, 32), 2);
        EXPECT_EQ(U16At(wav, 34), 16);
        EXPECT_EQ(0, std::memcmp(wav.data() + 36, "data", 4));
        EXPECT_EQ(U32At(wav, 40), 2 * samples);
    }

    // Members are built in declaration order, so the folder exists before the decoder and is
    // removed only after the decoder is destroyed.
    test::TempFolder folder_{"decoder"};
    ObjectTableBytes objects_{};
    RecordDecoder decoder_;
};

TEST_F(RecordDecoderTest, VibrationHeaderIsBuiltFieldByFieldFromAZeroedRecord) {
    MeasFields f;
    f.mask = 0x5; // channels 1 and 3
    ASSERT_EQ(decoder_.ParseMeasRecordStage1(MeasPart1(f)), kDecodeOk);
    // Header layout: record number at 0, then second, minute, hour, day, month and year at 2..7,
    // sample count at 8, rate at 12, lines at 14, the object's 32-byte entry at 16, four scales at
    // 48, two 16-byte extra runs at 64 and 80, low frequency at 96, and mask, quantity, reserved
    // and window at 100..103.
    const auto hdr = File("TmpHdr.bin");
    ASSERT_EQ(hdr.size(), 104u);
    EXPECT_EQ(U16At(hdr, 0), 42);
    EXPECT_EQ(hdr[2], 9);
    EXPECT_EQ(hdr[3], 3);
    EXPECT_EQ(hdr[4], 14);
    EXPECT_EQ(hdr[5], 17);
    EXPECT_EQ(hdr[6], 5);
    EXPECT_EQ(hdr[7], 26); // year code 74
    EXPECT_EQ(U32At(hdr, 8), 4096u);
    // The default rate code 1 gives 2560, and line code 0 gives 800.
    EXPECT_EQ(U16At(hdr, 12), 2560);
    EXPECT_EQ(U16At(hdr, 14), 800);
    EXPECT_TRUE(std::equal(hdr.begin() + 16, hdr.begin() + 48, objects_.begin() + 3 * 32));
    const std::vector<std::uint8_t> zero4(4, 0);
    for (int c = 0; c < 4; ++c) {
        // Mask 0x5 sets bits 0 and 2, which are channels 1 and 3; the other channels get zero
        // scales and zero extra bytes in place of the builder's values.
        const bool present = c == 0 || c == 2;
        const auto scale =
            std::vector<std::uint8_t>(hdr.begin() + 48 + 4 * c, hdr.begin() + 52 + 4 * c);
        EXPECT_EQ(scale, present ? FloatBytes(kScales[c]) : zero4) << "channel " << c + 1;
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(hdr[64 + 4 * c + i], present ? 0xA0 + 4 * c + i : 0);
            EXPECT_EQ(hdr[80 + 4 * c + i], present ? 0xB0 + 4 * c + i : 0);
        }
    }
    EXPECT_EQ(std::vector<std::uint8_t>(hdr.begin() + 96, hdr.begin() + 100), FloatBytes(1.25f));
    EXPECT_EQ(hdr[100], 0x5);
    EXPECT_EQ(hdr[101], 1);
    EXPECT_EQ(hdr[102], 0x5A);
    EXPECT_EQ(hdr[103], 2);
    EXPECT_EQ(decoder_.Header().SampleCount, 4096u);
}

TEST_F(RecordDecoderTest, VibrationCodesMapToRatesAndLineCounts) {
    struct Case {
        std::uint8_t rateCode, lineCode;
        std::uint16_t rate, lines;
    };
    // Rate codes 0, 1 and 2 give 256, 2560 and 25600, and any other code gives 2560; line codes 1
    // and 2 give 200 and 400, while 0, 3 and 7 give 800.
    const Case cases[] = {{0, 1, 256, 200},
                          {1, 2, 2560, 400},
                          {2, 0, 25600, 800},
                          {3, 3, 2560, 800},
                          {255, 7, 2560, 800}};
    for (const Case& c : cases) {
        MeasFields f;
        f.rateCode = c.rateCode;
        f.lineCode = c.lineCode;
        ASSERT_EQ(decoder_.ParseMeasRecordStage1(MeasPart1(f)), kDecodeOk);
        const auto hdr = File("TmpHdr.bin");
        EXPECT_EQ(U16At(hdr, 12), c.rate) << "rate code " << int(c.rateCode);
        EXPECT_EQ(U16At(hdr, 14), c.lines) << "line code " << int(c.lineCode);
    }
}

TEST(MeasPartSelection, FollowsMaskAndSampleCount) {
    struct Case {
        std::uint8_t mask;
        std::uint32_t n;
        std::vector<unsigned> parts;
    };
    // Each channel needs 2N bytes. Channel 1 starts in part 2 after 4000 unused bytes and spills
    // into part 3; channels 2, 3 and 4 use parts 4/5, 6/7 and 8/9. A second part appears only when
    // 2N exceeds 10240, so N 5120 fits in one part and N 5121 needs two.
    const Case cases[] = {
        {0x5, 4096, {2, 6}},    {0x3, 2048, {2, 4}},
        {0x2, 10240, {4, 5}},   {0x1, 5121, {2, 3}},
        {0x1, 5120, {2}},       {0x8, 4096, {2, 8}},
        {0x8, 6000, {2, 8, 9}}, {0xF, 10240, {2, 3, 4, 5, 6, 7, 8, 9}},
        {0x0, 4096, {}},        {0x4, 5121, {6, 7}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MeasSignalParts(c.mask, c.n), c.parts) << "mask " << int(c.mask) << " N " << c.n;
    }
    // Part 1 is wanted even with mask 0 and no samples, because it carries the header.
    EXPECT_TRUE(MeasPartWanted(1, 0, 0));
}

TEST(PartLengths, ByCommandAndPart) {
    EXPECT_EQ(MeasPartLength(1), 12069u);
    EXPECT_EQ(MeasPartLength(2), 14240u);
    for (unsigned part = 3; part <= 9; ++part)
        EXPECT_EQ(MeasPartLength(part), 10240u);
    EXPECT_EQ(DecrPartLength(1), 12032u);
    // Decrement part 3 is 4000 unused bytes plus 3 × 4096 bytes for channels 1 to 3, which makes
    // 16288; part 4 holds channel 4's 4096 bytes.
    EXPECT_EQ(DecrPartLength(3), 16288u);
    EXPECT_EQ(DecrPartLength(4), 4096u);
}

TEST_F(RecordDecoderTest, ChannelsOneAndThreeWith4096Samples) {
    MeasFields f;
    f.mask = 0x5;
    f.samples = 4096;
    ASSERT_EQ(decoder_.ParseMeasRecordStage1(MeasPart1(f)), kDecodeOk);
    const auto part2 = PatternBytes(kMeasPart2Bytes, 2);
    const auto part6 = PatternBytes(kMeasSignalPartBytes, 6);
    ASSERT_EQ(decoder_.ParseMeasRecordStage2(part2), kDecodeOk);
    ASSERT_EQ(decoder_.ParseMeasRecordStage6(part6), kDecodeOk);

    const auto wav1 = File("TmpSignal1.wav");
    const auto wav3 = File("TmpSignal3.wav");
    ASSERT_EQ(wav1.size(), 44u + 8192);
    ASSERT_EQ(wav3.size(), 44u + 8192);
    ExpectWavHeader(wav1, 2560, 4096);
    EXPECT_EQ(U32At(wav1, 40), 8192u);
    EXPECT_EQ(U32At(wav1, 4), 8228u);
    // Channel 1's 8192 bytes start right after part 2's 4000 unused bytes; channel 3's start at
    // offset 0 of part 6.
    EXPECT_TRUE(std::equal(wav1.begin() + 44, wav1.end(), part2.begin() + 4000));
    EXPECT_TRUE(std::equal(wav3.begin() + 44, wav3.end(), part6.begin()));
    EXPECT_FALSE(Exists("TmpSignal2.wav"));
    EXPECT_FALSE(Exists("TmpSignal4.wav"));
}

TEST_F(RecordDecoderTest, TwoPortionsOfChannelTwoWith10240Samples) {
    MeasFields f;
    f.mask = 0x2;
    f.samples = 10240;
    f.rateCode = 2;
    ASSERT_EQ(decoder_.ParseMeasRecordStage1(MeasPart1(f)), kDecodeOk);
    const auto part4 = PatternBytes(kMeasSignalPartBytes, 4);
    const auto part5 = PatternBytes(kMeasSignalPartBytes, 5);
    ASSERT_EQ(decoder_.ParseMeasRecordStage4(part4), kDecodeOk);
    ASSERT_EQ(decoder_.ParseMeasRecordStage5(part5), kDecodeOk);
    const auto wav = File("TmpSignal2.wav");
    // 10240 samples are 20480 bytes, split evenly over parts 4 and 5, and the 44-byte header
    // brings the file to 20524.
    ASSERT_EQ(wav.size(), 20524u);
    ExpectWavHeader(wav, 25600, 10240);
    EXPECT_TRUE(std::equal(part4.begin(), part4.end(), wav.begin() + 44));
    EXPECT_TRUE(std::equal(part5.begin(), part5.end(), wav.begin() + 44 + 10240));
}

TEST_F(RecordDecoderTest, SampleCount5121AppendsTwoBytesFromPartThree) {
    MeasFields f;
    f.mask = 0x1;
    f.samples = 5121;
    ASSERT_EQ(decoder_.ParseMeasRecordStage1(MeasPart1(f)), kDecodeOk);
    const auto part2 = PatternBytes(kMeasPart2Bytes, 12);
    const auto part3 = PatternBytes(kMeasSignalPartBytes, 13);
    ASSERT_EQ(decoder_.ParseMeasRecordStage2(part2), kDecodeOk);
    ASSERT_EQ(decoder_.ParseMeasRecordStage3(part3), kDecodeOk);
    const auto wav = File("TmpSignal1.wav");
    // 5121 samples need 10242 bytes: 10240 come from part 2 and the first 2 from part 3.
    ASSERT_EQ(wav.size(), 44u + 10242);
    EXPECT_EQ(wav[44 + 10240], part3[0]);
    EXPECT_EQ(wav[44 + 10241], part3[1]);
    EXPECT_EQ(U32At(wav, 40), 10242u);
}

TEST_F(RecordDecoderTest, OnlyChannelFourWritesNothingFromPartTwo) {
    MeasFields f;
    f.mask = 0x8;
    f.samples = 2048;
    ASSERT_EQ(decoder_.ParseMeasRecordStage1(MeasPart1(f)), kDecodeOk);
    // Part 2 is accepted for mask 0x8 but produces no channel-1 file.
    ASSERT_EQ(decoder_.ParseMeasRecordStage2(PatternBytes(kMeasPart2Bytes, 1)), kDecodeOk);
    EXPECT_FALSE(Exists("TmpSignal1.wav"));
    const auto part8 = PatternBytes(kMeasSignalPartBytes, 8);
    ASSERT_EQ(decoder_.ParseMeasRecordStage8(part8), kDecodeOk);
    const auto wav = File("TmpSignal4.wav");
    // 2048 samples are 4096 bytes, all taken from the start of part 8.
    ASSERT_EQ(wav.size(), 44u + 4096);
    EXPECT_TRUE(std::equal(wav.begin() + 44, wav.end(), part8.begin()));
}

TEST_F(RecordDecoderTest, DecrementRecordWithRate256) {
    // Rate code 0, all four channels, and object 19, the last table entry.
    ASSERT_EQ(decoder_.ParseDecrRecordStage1(DecrPart1({0, 0xF, 19})), kDecodeOk);
    const auto hdr = File("TmpHdr.bin");
    ASSERT_EQ(hdr.size(), 104u);
    EXPECT_EQ(U16At(hdr, 0), 777);
    EXPECT_EQ(hdr[2], 59);
    EXPECT_EQ(hdr[3], 30);
    EXPECT_EQ(hdr[4], 8);
    EXPECT_EQ(hdr[5], 2);
    EXPECT_EQ(hdr[6], 11);
    EXPECT_EQ(hdr[7], 25);
    // The decrement header holds 2048 samples and 1000 lines, values that part 1 does not carry.
    EXPECT_EQ(U32At(hdr, 8), 2048u);
    EXPECT_EQ(U16At(hdr, 12), 256);
    EXPECT_EQ(U16At(hdr, 14), 1000);
    EXPECT_TRUE(std::equal(hdr.begin() + 16, hdr.begin() + 48, objects_.begin() + 19 * 32));
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(std::vector<std::uint8_t>(hdr.begin() + 48 + 4 * c, hdr.begin() + 52 + 4 * c),
                  FloatBytes(kScales[c]));
    }
    // Decrement headers leave both extra runs zero, even for channels that are present.
    EXPECT_TRUE(std::all_of(hdr.begin() + 64, hdr.begin() + 96, [](auto b) { return b == 0; }));
    EXPECT_EQ(hdr[100], 0xF);
    EXPECT_EQ(hdr[101], 2);
    EXPECT_EQ(hdr[102], 0);
    EXPECT_EQ(hdr[103], 0);

    const auto part3 = PatternBytes(kDecrPart3Bytes, 3);
    const auto part4 = PatternBytes(kDecrOtherPartBytes, 4);
    // ParseDecrRecordStage2 takes the part-3-sized buffer and ParseDecrRecordStage3 the
    // part-4-sized one; channels 1 to 3 start at 4000, 8096 and 12192, 4096 bytes apart.
    ASSERT_EQ(decoder_.ParseDecrRecordStage2(part3), kDecodeOk);
    ASSERT_EQ(decoder_.ParseDecrRecordStage3(part4), kDecodeOk);
    const std::size_t offsets[3] = {4000, 8096, 12192};
    for (int c = 1; c <= 4; ++c) {
        const auto wav = File(RecordDecoder::SignalFileName(c));
        ASSERT_EQ(wav.size(), 44u + 4096) << "channel " << c;
        // The WAV rate is 80 times the header rate: 256 becomes 20480, so the byte rate is 40960.
        ExpectWavHeader(wav, 20480, 2048);
        EXPECT_EQ(U32At(wav, 28), 40960u);
        const auto& source = c == 4 ? part4 : part3;
        const std::size_t offset = c == 4 ? 0 : offsets[c - 1];
        EXPECT_TRUE(std::equal(wav.begin() + 44, wav.end(), source.begin() + offset))
            << "channel " << c;
    }
}

TEST_F(RecordDecoderTest, DecrementRecordWithRate2560AndTwoChannels) {
    ASSERT_EQ(decoder_.ParseDecrRecordStage1(DecrPart1({1, 0xA, 0})), kDecodeOk);
    // Mask 0xA means channels 2 and 4, so absent channel 1 gets scale 0 in the header.
    EXPECT_EQ(decoder_.Header().SampleRate, 2560);
    EXPECT_EQ(decoder_.Header().ChannelScale[0], 0.0f);
    EXPECT_EQ(decoder_.Header().ChannelScale[1], kScales[1]);
    ASSERT_EQ(decoder_.ParseDecrRecordStage2(PatternBytes(kDecrPart3Bytes, 1)), kDecodeOk);
    ASSERT_EQ(decoder_.ParseDecrRecordStage3(PatternBytes(kDecrOtherPartBytes, 1)), kDecodeOk);
    EXPECT_FALSE(Exists("TmpSignal1.wav"));
    EXPECT_FALSE(Exists("TmpSignal3.wav"));
    // Rate code 1 is 2560 in the header and 204800, again 80 times, in the WAV files.
    ExpectWavHeader(File("TmpSignal2.wav"), 204800, 2048);
    ExpectWavHeader(File("TmpSignal4.wav"), 204800, 2048);
}

TEST_F(RecordDecoderTest, TmpFilesDeleteRemovesOnlyTheTemporaryResultFiles) {
    const char* names[] = {"TmpHdr.bin",       "TmpRegSignal.bin", "TmpSignal1.wav",
                           "TmpSignal4.wav",   "TmpSpectrum1.bin", "TmpSpectrum4.bin",
                           "TmpArchMeas.arch", "TmpComment.arch"};
    for (const char* n : names)
        test::WriteBytes(folder_ / n, {1, 2, 3});
    // The first six names are the ones removed; the two .arch files are expected to survive.
    decoder_.TmpFilesDelete();
    for (int i = 0; i < 6; ++i)
        EXPECT_FALSE(Exists(names[i])) << names[i];
    EXPECT_TRUE(Exists("TmpArchMeas.arch"));
    EXPECT_TRUE(Exists("TmpComment.arch"));
}

// --- registrations -------------------------------------------------------

class RegDecoderTest : public RecordDecoderTest {
protected:
    // Builds registration info with object 5, all four calibrations taken from kScales, and Flag
    // set for a seismic recording.
    RegCellInfoData Info(std::uint8_t mask, bool seismic, std::uint32_t rate = 2560) const {
        RegCellInfoData info;
        info.SampleRate = rate;
        info.ObjectIndex = 5;
        info.ChannelMask = mask;
        info.Flag = seismic;
        for (int c = 0; c < 4; ++c) {
            const auto b = FloatBytes(kScales[c]);
            std::copy(b.begin(), b.end(), info.Calibration[c].begin());
        }
        return info;
    }
    CellDateData Date() const {
        CellDateData d;
        d.DateTime = {9, 3, 14, 17, 5, 23};
        return d;
    }
};

TEST_F(RegDecoderTest, HeaderComesFromTheQueryCommands) {
    RegPointsData points;
    points.Points = 1228800;
    // The date, point count and channel info arrive as separate query replies; the last argument
    // ends up in byte 101.
    ASSERT_EQ(decoder_.ParseRegHdr(Date(), points, Info(0x9, false, 25600), 4), kDecodeOk);
    const auto hdr = File("TmpHdr.bin");
    ASSERT_EQ(hdr.size(), 104u);
    // A registration has no record number and no line count, so both fields are 0; all four scales
    // are copied even though mask 0x9 selects only channels 1 and 4.
    EXPECT_EQ(U16At(hdr, 0), 0);
    EXPECT_EQ(std::vector<std::uint8_t>(hdr.begin() + 2, hdr.begin() + 8),
              (std::vector<std::uint8_t>{9, 3, 14, 17, 5, 23}));
    EXPECT_EQ(U32At(hdr, 8), 1228800u);
    EXPECT_EQ(U16At(hdr, 12), 25600);
    EXPECT_EQ(U16At(hdr, 14), 0);
    EXPECT_TRUE(std::equal(hdr.begin() + 16, hdr.begin() + 48, objects_.begin() + 5 * 32));
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(std::vector<std::uint8_t>(hdr.begin() + 48 + 4 * c, hdr.begin() + 52 + 4 * c),
                  FloatBytes(kScales[c]));
    }
    EXPECT_EQ(std::vector<std::uint8_t>(hdr.begin() + 96, hdr.begin() + 100), FloatBytes(1.25f));
    EXPECT_EQ(hdr[100], 0x9);
    EXPECT_EQ(hdr[101], 4);
    EXPECT_EQ(hdr[102], 0);
    EXPECT_EQ(hdr[103], 0);
}

TEST_F(RegDecoderTest, MorePointsThanAStreamCanCarryAreRefused) {
    // 357 913 942 points of 12 bytes no longer fit the 32-bit byte count the
    // meter is asked for; the largest count that does is still accepted.
    RegPointsData points;
    points.Points = 357913942u;
    // 357913942 × 12 = 4294967304, which is above 4294967295, while 357913941 × 12 = 4294967292
    // still fits; a refused header leaves no TmpHdr.bin.
    EXPECT_EQ(decoder_.ParseRegHdr(Date(), points, Info(0x1, false), 1), kDecodeBadRecord);
    EXPECT_FALSE(std::filesystem::exists(folder_ / "TmpHdr.bin"));
    points.Points = 357913941u;
    EXPECT_EQ(decoder_.ParseRegHdr(Date(), points, Info(0x1, false), 1), kDecodeOk);
}

TEST_F(RegDecoderTest, PointBytesBecomeSamplesOfTheirChannels) {
    // Point: ch4 12 34 56, ch3 AA BB CC, ch2 01 02 03, ch1 F0 E0 D0.
    const std::vector<std::uint8_t> point = {0x12, 0x34, 0x56, 0xAA, 0xBB, 0xCC,
                                             0x01, 0x02, 0x03, 0xF0, 0xE0, 0xD0};
    test::WriteBytes(folder_ / "TmpRegSignal.bin", point);
    RegPointsData points;
    points.Points = 1;
    ASSERT_EQ(decoder_.ParseRegHdr(Date(), points, Info(0xF, false), 1), kDecodeOk);
    ASSERT_EQ(decoder_.ParseRegData(), kDecodeOk);
    // Each channel's sample is the first two bytes of its triple in swapped order, with the third
    // byte dropped: channel 1's F0 E0 D0 gives E0 F0.
    const std::vector<std::uint8_t> expected[4] = {
        {0xE0, 0xF0}, {0x02, 0x01}, {0xBB, 0xAA}, {0x34, 0x12}};
    for (int c = 1; c <= 4; ++c) {
        const auto wav = File(RecordDecoder::SignalFileName(c));
        ASSERT_EQ(wav.size(), 46u);
        ExpectWavHeader(wav, 2560, 1);
        EXPECT_EQ(std::vector<std::uint8_t>(wav.begin() + 44, wav.end()), expected[c - 1])
            << "channel " << c;
    }
    // After a successful conversion the raw file is deleted.
    EXPECT_FALSE(Exists("TmpRegSignal.bin"));
}

TEST_F(RegDecoderTest, LongRecordingIsConvertedAcrossBlocks) {
    const std::uint32_t n = 10000; // more than one conversion block
    // 10000 points of 12 bytes make 120000 raw bytes.
    const auto raw = PatternBytes(std::size_t(n) * 12, 99);
    test::WriteBytes(folder_ / "TmpRegSignal.bin", raw);
    RegPointsData points;
    points.Points = n;
    ASSERT_EQ(decoder_.ParseRegHdr(Date(), points, Info(0x6, true, 256), 2), kDecodeOk);
    ASSERT_EQ(decoder_.ParseRegData(), kDecodeOk);
    EXPECT_FALSE(Exists("TmpSignal1.wav"));
    EXPECT_FALSE(Exists("TmpSignal4.wav"));
    for (int c : {2, 3}) {
        const auto wav = File(RecordDecoder::SignalFileName(c));
        ASSERT_EQ(wav.size(), 44u + 2 * n);
        ExpectWavHeader(wav, 20480, n); // seismic recording at 256 Hz
        // Channel c's triple starts at (4 - c) × 3, which is 6 for channel 2 and 3 for channel 3;
        // the WAV stores the triple's second byte first.
        const std::size_t offset = std::size_t(4 - c) * 3;
        for (std::uint32_t i = 0; i < n; ++i) {
            ASSERT_EQ(wav[44 + 2 * i], raw[12 * i + offset + 1]) << "point " << i;
            ASSERT_EQ(wav[45 + 2 * i], raw[12 * i + offset]) << "point " << i;
        }
    }
}

TEST_F(RegDecoderTest, WavRateOfOrdinaryAndSeismicRecordings) {
    struct Case {
        std::uint32_t rate;
        bool seismic;
        std::uint32_t field;
    };
    // Ordinary recordings keep their rate, while a seismic one is written at 80 times that rate.
    const Case cases[] = {{256, false, 256},
                          {2560, false, 2560},
                          {25600, false, 25600},
                          {256, true, 20480},
                          {2560, true, 204800}};
    for (const Case& c : cases) {
        test::WriteBytes(folder_ / "TmpRegSignal.bin", PatternBytes(24, 1));
        RegPointsData points;
        points.Points = 2;
        ASSERT_EQ(decoder_.ParseRegHdr(Date(), points, Info(0x1, c.seismic, c.rate), 1), kDecodeOk);
        ASSERT_EQ(decoder_.ParseRegData(), kDecodeOk);
        EXPECT_EQ(U32At(File("TmpSignal1.wav"), 24), c.field)
            << "rate " << c.rate << " seismic " << c.seismic;
    }
}

TEST_F(RegDecoderTest, ShortRawFileFailsAndIsKept) {
    // 41 bytes hold only 3 of the 4 requested 12-byte points, so conversion fails, and unlike
    // after a success the raw file stays.
    test::WriteBytes(folder_ / "TmpRegSignal.bin", PatternBytes(12 * 3 + 5, 1));
    RegPointsData points;
    points.Points = 4;
    ASSERT_EQ(decoder_.ParseRegHdr(Date(), points, Info(0x1, false), 1), kDecodeOk);
    EXPECT_EQ(decoder_.ParseRegData(), kDecodeFileError);
    EXPECT_TRUE(Exists("TmpRegSignal.bin"));
}

TEST_F(RegDecoderTest, MissingRawFileFails) {
    RegPointsData points;
    points.Points = 4;
    ASSERT_EQ(decoder_.ParseRegHdr(Date(), points, Info(0x1, false), 1), kDecodeOk);
    EXPECT_EQ(decoder_.ParseRegData(), kDecodeFileError);
}

// --- hostile records -------------------------------------------------------

TEST_F(RecordDecoderTest, SampleCountAbove10240IsRejectedWithoutWritingFiles) {
    // TmpFilesDelete runs first so that a header left by the previous iteration cannot satisfy the
    // Exists check; 65535 is the largest value the 16-bit field can hold.
    for (std::uint16_t n : {std::uint16_t(10241), std::uint16_t(65535)}) {
        decoder_.TmpFilesDelete();
        MeasFields f;
        f.mask = 0xF;
        f.samples = n;
        EXPECT_EQ(decoder_.ParseMeasRecordStage1(MeasPart1(f)), kDecodeBadRecord) << n;
        EXPECT_FALSE(Exists("TmpHdr.bin"));
        for (unsigned stage = 2; stage <= 9; ++stage) {
            // ParseMeasRecordStage dispatches by part number; after a refused part 1, every later
            // part is expected to fail.
            EXPECT_NE(decoder_.ParseMeasRecordStage(stage, PatternBytes(MeasPartLength(stage), 1)),
                      kDecodeOk);
        }
        EXPECT_FALSE(Exists("TmpSignal1.wav"));
    }
}

TEST_F(RecordDecoderTest, PartsShorterThanTheChannelNeedsAreRejected) {
    MeasFields f;
    f.mask = 0x3;
    f.samples = 10240;
    ASSERT_EQ(decoder_.ParseMeasRecordStage1(MeasPart1(f)), kDecodeOk);
    // Part 2 must hold 4000 unused bytes plus 10240 bytes of channel 1.
    EXPECT_EQ(decoder_.ParseMeasRecordStage2(PatternBytes(10240, 1)), kDecodeBadRecord);
    // Channel 2's 20480 bytes need two full 10240-byte parts, so one byte less is refused, and so
    // is an empty vector.
    EXPECT_EQ(decoder_.ParseMeasRecordStage4(PatternBytes(10239, 1)), kDecodeBadRecord);
    EXPECT_EQ(decoder_.ParseMeasRecordStage4(PatternBytes(10240, 1)), kDecodeOk);
    EXPECT_EQ(decoder_.ParseMeasRecordStage5(PatternBytes(100, 1)), kDecodeBadRecord);
    EXPECT_EQ(decoder_.ParseMeasRecordStage4({}), kDecodeBadRecord);

    // A measurement part 1 needs at least 69 bytes and a decrement part 1 at least 32, so these
    // inputs are each one byte short.
    EXPECT_EQ(decoder_.ParseMeasRecordStage1(PatternBytes(68, 1)), kDecodeBadRecord);
    EXPECT_EQ(decoder_.ParseDecrRecordStage1(PatternBytes(31, 1)), kDecodeBadRecord);

    ASSERT_EQ(decoder_.ParseDecrRecordStage1(DecrPart1({0, 0x4, 0})), kDecodeOk);
    // Channel 3 alone still needs part 3 up to 12192 + 4096 = 16288 bytes, and channel 4 alone
    // needs all 4096 bytes of part 4.
    EXPECT_EQ(decoder_.ParseDecrRecordStage2(PatternBytes(16287, 1)), kDecodeBadRecord);
    ASSERT_EQ(decoder_.ParseDecrRecordStage1(DecrPart1({0, 0x8, 0})), kDecodeOk);
    EXPECT_EQ(decoder_.ParseDecrRecordStage3(PatternBytes(4095, 1)), kDecodeBadRecord);
}

TEST_F(RecordDecoderTest, SecondPortionNeedsACompleteFirstOne) {
    MeasFields f;
    f.mask = 0x1;
    f.samples = 8000;
    ASSERT_EQ(decoder_.ParseMeasRecordStage1(MeasPart1(f)), kDecodeOk);
    // Part 3 continues channel 1, so it is refused before part 2 and refused again once the
    // channel is complete. 8000 samples are 16000 bytes: 10240 from part 2 and 5760 from part 3.
    EXPECT_EQ(decoder_.ParseMeasRecordStage3(PatternBytes(10240, 1)), kDecodeBadRecord);
    ASSERT_EQ(decoder_.ParseMeasRecordStage2(PatternBytes(kMeasPart2Bytes, 1)), kDecodeOk);
    ASSERT_EQ(decoder_.ParseMeasRecordStage3(PatternBytes(10240, 1)), kDecodeOk);
    EXPECT_EQ(decoder_.ParseMeasRecordStage3(PatternBytes(10240, 1)), kDecodeBadRecord);
    EXPECT_EQ(File("TmpSignal1.wav").size(), 44u + 16000);
}

TEST_F(RecordDecoderTest, ObjectIndexOutsideTheTableGivesAnEmptyName) {
    MeasFields f;
    f.object = 200;
    // Object indices 200 and 20 lie past the table, so the 32-byte name field is all zero,
    // matching ObjectNameEntry.
    ASSERT_EQ(decoder_.ParseMeasRecordStage1(MeasPart1(f)), kDecodeOk);
    auto hdr = File("TmpHdr.bin");
    EXPECT_TRUE(std::all_of(hdr.begin() + 16, hdr.begin() + 48, [](auto b) { return b == 0; }));
    ASSERT_EQ(decoder_.ParseDecrRecordStage1(DecrPart1({0, 1, 20})), kDecodeOk);
    hdr = File("TmpHdr.bin");
    EXPECT_TRUE(std::all_of(hdr.begin() + 16, hdr.begin() + 48, [](auto b) { return b == 0; }));
}

TEST_F(RecordDecoderTest, UnwritableFolderIsAFileError) {
    decoder_.SetWorkingFolder(folder_ / "missing-subfolder");
    // The working folder is not created on demand, so writing the header into a missing subfolder
    // fails with kDecodeFileError.
    EXPECT_EQ(decoder_.ParseMeasRecordStage1(MeasPart1({})), kDecodeFileError);
}

} // namespace
} // namespace quorvel
