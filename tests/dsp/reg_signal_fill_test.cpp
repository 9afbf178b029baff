/*
 * Tests the two-step loading of a registration's float signal files. PrepareRegSignalData probes
 * the files named in a RegFillFiles and returns a sized RegSignalData, or an empty pointer when no
 * selected channel is readable. FillRegSignalData then reads each selected channel, in channel
 * order, in blocks of up to 1024 samples. It reports each block through RegFillControl::blockRead
 * and consults abortRequested and terminating to stop early. While a channel is read, a copy named
 * after its channel number lies in the registration folder, and it is gone once the fill ends.
 */
#include "dsp/reg_signal_fill.h"

#include "reg_fill_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace quorvel {
namespace {

using testing::Ramp;
using testing::RegFolder;

// One blockRead report: the channel number and the sample count of the block. The defaulted ==
// lets a whole sequence of reports be compared with a single EXPECT_EQ.
struct Read {
    int channel;
    std::size_t n;
    bool operator==(const Read&) const = default;
};

// Bits 0 to 3 of the mask select channels 1 to 4, so 0b0101 means channels 1 and 3. All four file
// names are set whether or not their bit is set or the file exists, so a selected channel without
// a file can be tested.
RegFillFiles Files(const RegFolder& folder, std::uint8_t mask) {
    RegFillFiles f;
    f.ChannelMask = mask;
    f.RegFolder = folder.Path();
    for (int k = 1; k <= 4; ++k)
        f.FloatSignalFile[k - 1] = folder.Path("TmpFloatSignalA" + std::to_string(k) + ".bin");
    return f;
}

// Mask 0b0101 reads channel 1 completely before channel 3, and 3000 samples split as 1024 + 1024 +
// 952.
TEST(RegSignalFill, ThreeThousandSamplesAreReadInBlocksOf1024And1024And952) {
    RegFolder folder;
    const std::vector<float> one = Ramp(3000, 1), three = Ramp(3000, 3);
    // The third argument is the sample period. SamplePeriod returns it widened to double, so the
    // exact comparison below holds.
    folder.WriteFloatFile("TmpFloatSignalA1.bin", one, 1.0f / 2560);
    folder.WriteFloatFile("TmpFloatSignalA3.bin", three, 1.0f / 2560);
    const RegFillFiles files = Files(folder, 0b0101);

    std::shared_ptr<RegSignalData> data = PrepareRegSignalData(files);
    ASSERT_TRUE(data);
    EXPECT_EQ(data->TotalPoints(), 3000u);
    EXPECT_EQ(data->ChannelMask(), 0b0101);
    EXPECT_DOUBLE_EQ(data->SamplePeriod(), static_cast<double>(1.0f / 2560));

    std::vector<Read> reads;
    RegFillControl control;
    control.blockRead = [&](int k, std::size_t n) {
        reads.push_back({k, n});
        // The copy being read lies in the registration folder meanwhile.
        EXPECT_TRUE(std::filesystem::exists(folder.Path(std::to_string(k) + ".bin")));
    };
    EXPECT_EQ(FillRegSignalData(*data, files, control), RegFillOutcome::Complete);
    const std::vector<Read> want{{1, 1024}, {1, 1024}, {1, 952}, {3, 1024}, {3, 1024}, {3, 952}};
    EXPECT_EQ(reads, want);
    EXPECT_TRUE(data->Finished());
    const auto s1 = data->Samples(1), s3 = data->Samples(3);
    EXPECT_EQ(std::vector<float>(s1.begin(), s1.end()), one);
    EXPECT_EQ(std::vector<float>(s3.begin(), s3.end()), three);
    // The copies are gone again.
    EXPECT_FALSE(std::filesystem::exists(folder.Path("1.bin")));
    EXPECT_FALSE(std::filesystem::exists(folder.Path("3.bin")));
}

// Both channels hold 5000 samples with period 0.001. The abort check turns true once two blocks
// are reported, so channel 1 stops at 2 × 1024 = 2048 samples.
TEST(RegSignalFill, AnAbortStopsBetweenBlocksAndTheNextFillReadsEverything) {
    RegFolder folder;
    for (int k = 1; k <= 2; ++k)
        folder.WriteFloatFile("TmpFloatSignalA" + std::to_string(k) + ".bin", Ramp(5000, k),
                              0.001f);
    const RegFillFiles files = Files(folder, 0b0011);

    auto first = PrepareRegSignalData(files);
    std::size_t blocks = 0;
    RegFillControl control;
    control.blockRead = [&](int, std::size_t) { ++blocks; };
    control.abortRequested = [&] { return blocks == 2; };
    EXPECT_EQ(FillRegSignalData(*first, files, control), RegFillOutcome::Aborted);
    EXPECT_EQ(first->Loaded(1), 2048u);
    EXPECT_EQ(first->Loaded(2), 0u); // the abort stands for the rest of the fill
    // An aborted fill still leaves the data marked finished, and the channel copy is removed.
    EXPECT_TRUE(first->Finished());
    EXPECT_FALSE(std::filesystem::exists(folder.Path("1.bin")));

    // A fresh RegSignalData from the same files is independent of the first. The default control
    // has no callbacks set.
    auto second = PrepareRegSignalData(files);
    EXPECT_EQ(FillRegSignalData(*second, files, {}), RegFillOutcome::Complete);
    EXPECT_EQ(second->Loaded(1), 5000u);
    EXPECT_EQ(second->Loaded(2), 5000u);
    EXPECT_EQ(second->Samples(2)[4999], Ramp(5000, 2)[4999]);
    // The first registration's samples stay as they were for whoever holds them.
    EXPECT_EQ(first->Loaded(1), 2048u);
}

TEST(RegSignalFill, ACountFieldBeyondTheFileNeverAllocatesOrReadsMore) {
    RegFolder folder;
    // The fourth argument puts a count of four billion into the file while only 1500 samples
    // follow it. Capacity and bytes must come from what the file really holds.
    folder.WriteFloatFile("TmpFloatSignalA1.bin", Ramp(1500, 1), 0.5f, 4'000'000'000LL);
    const RegFillFiles files = Files(folder, 0b0001);
    const FloatFileExtent e = ProbeFloatSignalFile(files.FloatSignalFile[0]);
    EXPECT_TRUE(e.Readable);
    EXPECT_EQ(e.Samples, 1500u);
    auto data = PrepareRegSignalData(files);
    ASSERT_TRUE(data);
    EXPECT_EQ(data->Capacity(1), 1500u);
    // 1500 samples × 4 bytes for the one selected channel.
    EXPECT_EQ(data->SampleBytes(), 1500 * sizeof(float));
    EXPECT_EQ(FillRegSignalData(*data, files, {}), RegFillOutcome::Complete);
    EXPECT_EQ(data->Loaded(1), 1500u);
}

TEST(RegSignalFill, AMissingFileEndsTheFillWithWhatWasRead) {
    RegFolder folder;
    folder.WriteFloatFile("TmpFloatSignalA1.bin", Ramp(100, 1), 0.5f);
    folder.WriteFloatFile("TmpFloatSignalA4.bin", Ramp(100, 4), 0.5f);
    // Prepare drops channel 2 from the data's mask, giving 0b1001. The fill uses the files' own
    // mask, reaches channel 2 after channel 1 and ends there.
    RegFillFiles files = Files(folder, 0b1011); // channel 2 has no file
    auto data = PrepareRegSignalData(files);
    ASSERT_TRUE(data);
    EXPECT_EQ(data->ChannelMask(), 0b1001);
    EXPECT_EQ(FillRegSignalData(*data, files, {}), RegFillOutcome::Incomplete);
    EXPECT_EQ(data->Loaded(1), 100u);
    EXPECT_EQ(data->Loaded(4), 0u); // the remaining channels are skipped

    // Only channel 3 is selected and it has no file, so prepare returns an empty pointer.
    files.ChannelMask = 0b0100;
    EXPECT_FALSE(PrepareRegSignalData(files)); // nothing readable at all
}

TEST(RegSignalFill, TerminationEndsTheFillAfterTheCurrentBlock) {
    RegFolder folder;
    folder.WriteFloatFile("TmpFloatSignalA1.bin", Ramp(4096, 1), 0.5f);
    folder.WriteFloatFile("TmpFloatSignalA2.bin", Ramp(4096, 2), 0.5f);
    const RegFillFiles files = Files(folder, 0b0011);
    auto data = PrepareRegSignalData(files);
    RegFillControl control;
    // Termination is reported at once, yet the block in progress is kept: 1024 of channel 1's 4096
    // samples, and nothing of channel 2.
    control.terminating = [] { return true; };
    EXPECT_EQ(FillRegSignalData(*data, files, control), RegFillOutcome::Terminated);
    EXPECT_EQ(data->Loaded(1), 1024u);
    EXPECT_EQ(data->Loaded(2), 0u);
}

} // namespace
} // namespace quorvel
