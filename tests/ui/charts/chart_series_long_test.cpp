// A Meas record may hold up to 10240 samples per channel while the tab keeps
// 2048 for its transform: the signal chart draws all of them from the files.

#include "dsp/tab_state.h"
#include "store/signal_file.h"
#include "ui/charts/chart_series.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

namespace quorvel {
namespace {

namespace fs = std::filesystem;

TEST(MeasSignalSeriesFromFiles, DrawsEverySampleOfALongRecord) {
    const fs::path dir = fs::temp_directory_path() /
                         ("quorvel-long-signal-" + std::to_string(std::random_device{}()));
    fs::create_directories(dir);
    constexpr std::uint32_t kCount = 5000;
    std::vector<std::int16_t> samples(kCount);
    for (std::uint32_t i = 0; i < kCount; ++i)
        samples[i] = static_cast<std::int16_t>(i % 1000);
    ASSERT_TRUE(WriteSignalWav((dir / "TmpSignal2.wav").string(), 2560, samples.data(), kCount));

    auto tab = std::make_unique<MeasTabState>();
    tab->Header.SampleCount = kCount;
    tab->Header.SampleRate = 2560;
    tab->Header.ChannelMask = 0x02;
    tab->Header.ChannelScale = {0.0f, 0.5f, 0.0f, 0.0f};
    tab->Header.Quantity = 1;
    tab->SampleCount = kCount;
    tab->ChannelMask = 0x02;
    tab->SamplePeriod = 1.0f / 2560.0f;
    for (int i = 0; i < kTabBufferSize; ++i)
        tab->Signal[1][i] = (i % 1000) * 0.5f;

    const auto buffered = MeasSignalSeries(*tab);
    EXPECT_EQ(buffered[1].Size(), std::size_t(kTabBufferSize));

    const auto whole = MeasSignalSeriesFromFiles(*tab, dir.string() + "/");
    ASSERT_EQ(whole[1].Size(), std::size_t(kCount));
    EXPECT_EQ(whole[0].Size(), 0u);
    EXPECT_DOUBLE_EQ(whole[1].Y[4999], (4999 % 1000) * 0.5);
    EXPECT_NEAR(whole[1].X[4999], 4999.0 / 2560.0, 1e-3);
    // The first samples are the ones the buffer holds.
    for (int i : {0, 1, 2047})
        EXPECT_DOUBLE_EQ(whole[1].Y[i], buffered[1].Y[i]);

    // Without the files the buffer is drawn.
    const auto fallback = MeasSignalSeriesFromFiles(*tab, (dir / "missing").string() + "/");
    EXPECT_EQ(fallback[1].Size(), std::size_t(kTabBufferSize));
    fs::remove_all(dir);
}

} // namespace
} // namespace quorvel
