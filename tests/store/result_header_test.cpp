/*
 * Checks the 104-byte result header and the helpers computed from it: the field offsets of the
 * little-endian encoding, the round trip through a byte buffer and a file, the record file names
 * of each kind, the FFT size, the kind and quantity name tables, and how a container's kind is
 * decided. SampleHeader gives one header with every field set to a distinct value, and later tests
 * copy it and change one or two fields.
 */
#include "store/result_header.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

using namespace quorvel;

namespace {

// Distinct values per field make a misplaced offset show up as a wrong byte. SampleCount's four
// bytes all differ, so byte order is visible too.
ResultHeader SampleHeader() {
    ResultHeader h;
    h.Number = 42;
    h.Second = 9;
    h.Minute = 3;
    h.Hour = 14;
    h.Day = 17;
    h.Month = 5;
    h.Year = 23;
    h.SampleCount = 0x01020304;
    h.SampleRate = 2560;
    h.LineCount = 800;
    h.ObjectName[0] = {0xCE, 0xE1, 0xFA, 0xE5, 0xEA, 0xF2}; // "Объект" in Windows-1251
    h.ObjectName[1] = {'O', 'b', 'j', 'e', 'c', 't'};
    h.ChannelScale = {1.5f, -0.25f, 0.0f, 3.0e-4f};
    h.ChannelExtraA[1] = {1, 2, 3, 4};
    h.ChannelExtraB[3] = {9, 8, 7, 6};
    h.CutoffFreq = 2.5f;
    h.ChannelMask = 0x0B;
    h.Quantity = 4;
    h.Reserved102 = 0x77;
    h.Window = 1;
    return h;
}

} // namespace

TEST(ResultHeader, EncodesEveryFieldAtItsOffsetLittleEndian) {
    const ResultHeader h = SampleHeader();
    const ResultHeaderBytes b = EncodeResultHeader(h);
    // Offsets checked: Number at 0-1, and the time stamp from Second at 2 to Year at 7.
    // SampleCount is at 8-11, rate and line count at 12 and 14, and the two object names at 16 and
    // 32. Channel scales start at 48, so scale 1 is at 52. ChannelExtraA starts at 64 and
    // ChannelExtraB at 80, four bytes per channel. Cutoff follows at 96, then the four single
    // bytes at 100-103.
    EXPECT_EQ(b[0], 42);
    EXPECT_EQ(b[1], 0);
    EXPECT_EQ(b[2], 9);
    EXPECT_EQ(b[7], 23);
    EXPECT_EQ(b[8], 0x04);
    EXPECT_EQ(b[11], 0x01);
    // 2560 is 0x0A00, so with the low byte first b[12] is 0 and b[13] is 0x0A.
    EXPECT_EQ(b[12] | (b[13] << 8), 2560);
    EXPECT_EQ(b[14] | (b[15] << 8), 800);
    EXPECT_EQ(b[16], 0xCE);
    EXPECT_EQ(b[32], 'O');
    float scale1;
    std::memcpy(&scale1, &b[52], 4);
    EXPECT_EQ(scale1, -0.25f);
    EXPECT_EQ(b[68], 1);
    EXPECT_EQ(b[92], 9);
    float cutoff;
    std::memcpy(&cutoff, &b[96], 4);
    EXPECT_EQ(cutoff, 2.5f);
    EXPECT_EQ(b[100], 0x0B);
    EXPECT_EQ(b[101], 4);
    EXPECT_EQ(b[102], 0x77);
    EXPECT_EQ(b[103], 1);
}

TEST(ResultHeader, RoundTripsThroughBytesAndFile) {
    const ResultHeader h = SampleHeader();
    // Decoding returns an optional, and it equals h only if every field survives encoding and
    // decoding unchanged.
    EXPECT_EQ(DecodeResultHeader(EncodeResultHeader(h).data()), h);

    const auto path = std::filesystem::temp_directory_path() / "quorvel_hdr_test.bin";
    ASSERT_TRUE(WriteHeaderFile(path.string(), h));
    EXPECT_EQ(std::filesystem::file_size(path), 104u);
    const auto back = ReadHeaderFile(path.string());
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, h);
    // One byte short is enough for the read to fail, so the reader needs all 104 bytes.
    std::filesystem::resize_file(path, 103);
    EXPECT_FALSE(ReadHeaderFile(path.string()).has_value());
    std::filesystem::remove(path);

    const std::uint8_t shortBytes[10] = {};
    EXPECT_FALSE(DecodeResultHeader(std::span<const std::uint8_t>(shortBytes)).has_value());
}

TEST(ResultHeader, RecordFileNames) {
    ResultHeader h = SampleHeader();
    // Meas names give the letter, then the number as five zero-padded digits. The year follows,
    // expanded from 23 to 2023, then month, day, hour, minute and second, and last the line count.
    EXPECT_EQ(GetRecordFileName(ResultKind::Meas, h), "M00042_2023_05_17_14_03_09_800");
    h.LineCount = 1000;
    EXPECT_EQ(GetRecordFileName(ResultKind::Decr, h), "D00042_2023_05_17_14_03_09_1000");
    h.SampleCount = 1228800;
    // Reg names carry no number and give the sample count as nine zero-padded digits: 1228800
    // becomes 001228800.
    EXPECT_EQ(GetRecordFileName(ResultKind::Reg, h), "R_2023_05_17_14_03_09_001228800");
    h.Number = 65535;
    EXPECT_EQ(GetRecordFileName(ResultKind::Meas, h).substr(0, 6), "M65535");
    EXPECT_EQ(GetRecordFileName(static_cast<ResultKind>(3), h), "");
    EXPECT_EQ(GetRecordFileName(static_cast<ResultKind>(-1), h), "");
}

TEST(ResultHeader, FftSize) {
    ResultHeader h;
    h.Quantity = 2;
    h.LineCount = 400;
    // With quantity 1 the size is 2.56 times the line count in each case shown: 400 gives 1024,
    // 800 gives 2048 and 3200 gives 8192. Quantity 2 at 400 lines gives twice that.
    EXPECT_EQ(GetFftSize(h), 2048);
    h.Quantity = 1;
    EXPECT_EQ(GetFftSize(h), 1024);
    h.LineCount = 800;
    EXPECT_EQ(GetFftSize(h), 2048);
    h.LineCount = 3200;
    EXPECT_EQ(GetFftSize(h), 8192);
}

TEST(ResultHeader, KindAndQuantityNames) {
    EXPECT_EQ(KindLetter(ResultKind::Meas), "M");
    EXPECT_EQ(HeadersFileName(ResultKind::Decr), "TmpArchDecr.arch");
    EXPECT_EQ(CommentSectionName(ResultKind::Reg), "CommentReg");
    EXPECT_EQ(HeadersFileName(static_cast<ResultKind>(3)), "");
    EXPECT_EQ(QuantityText(2, Lang::Russian), "Декремент");
    EXPECT_EQ(QuantityText(2, Lang::English), "Seismic signal");
    EXPECT_EQ(QuantityText(5, Lang::English), "");
    EXPECT_EQ(QuantityFileLetter(0), "V");
    EXPECT_EQ(QuantityFileLetter(1), "V");
    EXPECT_EQ(QuantityFileLetter(3), "U");
    EXPECT_EQ(QuantityFileLetter(4), "A");
}

// One container, one kind: the name's letter first, then the header (no line
// count is a registration, the seismic quantity a decrement measurement).
TEST(ResultHeader, KindOfContainer) {
    ResultHeader meas = SampleHeader();
    ResultHeader decr = SampleHeader();
    decr.Quantity = kSeismicSignal;
    decr.LineCount = 1000;
    ResultHeader reg = SampleHeader();
    reg.LineCount = 0;
    ResultHeader seismicReg = reg;
    seismicReg.Quantity = kSeismicSignal;
    // A file name that starts with a kind letter wins even against a header of another kind.
    // Otherwise a zero line count means Reg, and this is checked before the seismic quantity means
    // Decr, as seismicReg shows.
    const struct {
        const char* path;
        const ResultHeader& header;
        ResultKind kind;
    } cases[] = {
        {"/a/M00042_2023_05_17_14_03_09_800.zip", reg, ResultKind::Meas},
        {"D00001.zip", meas, ResultKind::Decr},
        {"/x/R_2023.zip", meas, ResultKind::Reg},
        {"/x/result.zip", meas, ResultKind::Meas},
        {"/x/result.zip", decr, ResultKind::Decr},
        {"/x/result.zip", reg, ResultKind::Reg},
        {"/x/result.zip", seismicReg, ResultKind::Reg},
        {"/Meas/result.zip", reg, ResultKind::Reg}, // only the file name counts
        {"", decr, ResultKind::Decr},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KindOfContainer(c.path, c.header), c.kind) << c.path;
}
