/*
 * Tests the WAV side of the signal store. It covers encoding and decoding the 44-byte header and
 * choosing the rate field by result kind. It also covers converting a stored 16-bit signal to
 * scaled floats into a caller's buffer, into a vector or into a float file, and the numeric result
 * codes those conversions return. A fixture gives each test its own temporary folder and writes a
 * known ramp, so every expected value traces back to sample i holding i - 1000 and channel 2
 * scaling by 0.5.
 */
#include "store/signal_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

using namespace quorvel;
namespace fs = std::filesystem;

namespace {

class SignalFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The seed and test name make the folder name distinct per test, so no test reads
        // another's leftovers; TearDown removes the folder whole.
        dir =
            fs::temp_directory_path() /
            ("quorvel_signal_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string WriteRamp(std::uint32_t rateField, std::uint32_t count) {
        std::vector<std::int16_t> s(count);
        for (std::uint32_t i = 0; i < count; ++i)
            s[i] = static_cast<std::int16_t>(i - 1000);
        // Every call writes the same name, so a later ramp replaces the earlier one, as in the
        // two-case loop below.
        const std::string path = (dir / "TmpSignal2.wav").string();
        EXPECT_TRUE(WriteSignalWav(path, rateField, s.data(), count));
        return path;
    }

    fs::path dir;
};

ResultHeader Header(std::uint32_t count, std::uint8_t quantity) {
    ResultHeader h;
    h.SampleCount = count;
    h.Quantity = quantity;
    // Only the second scale is non-zero; the tests pass channel 2 and expect values scaled by 0.5,
    // so channel 2 reads ChannelScale[1].
    h.ChannelScale = {0.0f, 0.5f, 0.0f, 0.0f};
    return h;
}

} // namespace

TEST(WavHeader, CanonicalLayout) {
    // 20480 Hz and 2048 16-bit samples give data size 2048 * 2 = 4096, RIFF size 4096 + 36, byte
    // rate 20480 * 2 = 40960 and block align 2.
    const auto b = EncodeWavHeader(20480, 2048);
    EXPECT_EQ(std::memcmp(b.data(), "RIFF", 4), 0);
    EXPECT_EQ(b[4] | (b[5] << 8) | (b[6] << 16), 4096 + 36);
    EXPECT_EQ(std::memcmp(&b[8], "WAVEfmt ", 8), 0);
    EXPECT_EQ(b[16], 16);
    EXPECT_EQ(b[20], 1);
    EXPECT_EQ(b[22], 1);
    EXPECT_EQ(b[24] | (b[25] << 8) | (b[26] << 16), 20480);
    EXPECT_EQ(b[28] | (b[29] << 8) | (b[30] << 16), 40960);
    EXPECT_EQ(b[32], 2);
    EXPECT_EQ(b[34], 16);
    EXPECT_EQ(std::memcmp(&b[36], "data", 4), 0);
    EXPECT_EQ(b[40] | (b[41] << 8), 4096);
    const auto decoded = DecodeWavHeader(b.data());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->SampleRate, 20480u);
    EXPECT_EQ(decoded->DataSize, 4096u);
}

TEST(WavHeader, RateFieldRules) {
    ResultHeader h;
    struct Case {
        ResultKind kind;
        std::uint16_t rate;
        bool seismic;
        std::uint32_t field;
    } cases[] = {
        {ResultKind::Meas, 25600, false, 25600}, {ResultKind::Meas, 256, false, 256},
        {ResultKind::Decr, 256, false, 20480},   {ResultKind::Decr, 2560, false, 204800},
        {ResultKind::Reg, 2560, false, 2560},    {ResultKind::Reg, 256, true, 20480},
        {ResultKind::Reg, 2560, true, 204800},
    };
    for (const Case& c : cases) {
        h.SampleRate = c.rate;
        EXPECT_EQ(WavRateField(c.kind, h, c.seismic), c.field) << KindName(c.kind) << " " << c.rate;
    }
}

TEST_F(SignalFileTest, BufferModeKeepsTheFirstSamples) {
    const std::string wav = WriteRamp(25600, 5000);
    std::vector<float> buf(2048, -1.0f);
    std::size_t n = 0;
    // The header claims 5000 samples but the buffer holds 2048, so n stops at 2048 and only the
    // first samples arrive; buf[0] is (0 - 1000) * 0.5 = -500.
    EXPECT_EQ(SignalWavToFloat(wav, Header(5000, 1), 2, buf.data(), buf.size(), &n), 0);
    EXPECT_EQ(n, 2048u);
    EXPECT_EQ(buf[0], -500.0f);
    EXPECT_EQ(buf[2047], (2047 - 1000) * 0.5f);

    std::vector<float> all;
    // LoadSignalValues sizes the vector itself and takes all 5000 samples.
    EXPECT_EQ(LoadSignalValues(wav, Header(5000, 1), 2, all), 0);
    ASSERT_EQ(all.size(), 5000u);
    EXPECT_EQ(all[4999], (4999 - 1000) * 0.5f);
}

TEST_F(SignalFileTest, FileModeWritesCountIntervalAndValues) {
    struct Case {
        std::uint32_t rate;
        float interval;
    } cases[] = {{20480, (1.0f / 20480.0f) * 1000.0f}, {2560, 1.0f / 2560.0f}};
    for (const Case& c : cases) {
        const std::string wav = WriteRamp(c.rate, 4100);
        ASSERT_EQ(SignalWavToFloatFile(wav, Header(4100, 4), 2), 0);
        const std::string out = (dir / "TmpFloatSignalA2.bin").string();
        EXPECT_EQ(FloatSignalPath(wav, Header(4100, 4), 2), out);
        // 8 leading bytes for the count and the interval, then one 4-byte float per sample: 8 + 4
        // * 4100 = 16408.
        ASSERT_EQ(fs::file_size(out), 8u + 4 * 4100);
        const auto info = ReadFloatSignalInfo(out);
        ASSERT_TRUE(info);
        EXPECT_EQ(info->SampleCount, 4100u);
        EXPECT_EQ(info->Interval, c.interval);
        std::ifstream in(out, std::ios::binary);
        // Seeks to the last float, sample 4099, whose ramp value 3099 scales to 1549.5.
        in.seekg(8 + 4 * 4099);
        float last;
        in.read(reinterpret_cast<char*>(&last), 4);
        EXPECT_EQ(last, 3099 * 0.5f);
    }
}

TEST_F(SignalFileTest, ResultCodes) {
    const std::string wav = WriteRamp(256, 100);
    float buf[2048];
    // Quantity 7: no file is created.
    EXPECT_EQ(SignalWavToFloatFile(wav, Header(100, 7), 2), 1);
    EXPECT_FALSE(fs::exists(dir / "TmpFloatSignalV2.bin"));
    // Channel 5 gives 2 and a missing file gives 3.
    EXPECT_EQ(SignalWavToFloatFile(wav, Header(100, 1), 5), 2);
    EXPECT_EQ(SignalWavToFloat((dir / "missing.wav").string(), Header(100, 1), 2, buf), 3);
    // Longer sample count than the file holds.
    EXPECT_EQ(SignalWavToFloat(wav, Header(101, 1), 2, buf), 8);
    EXPECT_EQ(SignalWavToFloatFile(wav, Header(101, 1), 2), 8);
    // A header shorter than 44 bytes.
    const std::string stub = (dir / "stub.wav").string();
    std::ofstream(stub) << "RIFF";
    EXPECT_EQ(SignalWavToFloat(stub, Header(1, 1), 2, buf), 5);
}

// A damaged header may claim any sample count: the chart's buffer is sized
// from what the file holds, so a 2 KB result never asks for 16 GiB.
TEST_F(SignalFileTest, LoadSignalValuesTrustsTheFileNotTheHeadersCount) {
    const std::string wav = WriteRamp(2560, 1000);
    std::vector<float> values(3, 9.0f);
    // The header's count is checked against what the file holds, so both 0xFFFFFFFF and 1001 fail
    // for a 1000-sample file; the vector, seeded with three values, comes back empty on each
    // failure, the open failure included.
    EXPECT_EQ(LoadSignalValues(wav, Header(0xFFFFFFFFu, 1), 2, values), kWavToFloatShortRead);
    EXPECT_TRUE(values.empty());
    EXPECT_EQ(LoadSignalValues(wav, Header(1001, 1), 2, values), kWavToFloatShortRead);
    EXPECT_TRUE(values.empty());
    EXPECT_EQ(LoadSignalValues(wav, Header(1000, 1), 2, values), kWavToFloatDone);
    ASSERT_EQ(values.size(), 1000u);
    EXPECT_EQ(values[999], (999 - 1000) * 0.5f);
    EXPECT_EQ(LoadSignalValues((dir / "missing.wav").string(), Header(10, 1), 2, values),
              kWavToFloatCannotOpen);
    EXPECT_TRUE(values.empty());
}

// The limit follows Quantity and LineCount, not SampleCount. Quantity 4 with 800 lines and
// kSeismicSignal with none both get the Meas limit. Quantity 1 with none gets 0xFFFFFFFF / 12 =
// 357913941.
TEST(SignalFileLimits, ByKindNeverByTheCountField) {
    ResultHeader meas = Header(0xFFFFFFFFu, 4);
    meas.LineCount = 800;
    EXPECT_EQ(MaxSignalSampleCount(meas), kMaxMeasSampleCount);
    ResultHeader decr = Header(0xFFFFFFFFu, kSeismicSignal);
    decr.LineCount = 0;
    EXPECT_EQ(MaxSignalSampleCount(decr), kMaxMeasSampleCount);
    ResultHeader reg = Header(0xFFFFFFFFu, 1);
    reg.LineCount = 0;
    EXPECT_EQ(MaxSignalSampleCount(reg), 357913941u); // 12-byte points in a 32-bit stream
}
