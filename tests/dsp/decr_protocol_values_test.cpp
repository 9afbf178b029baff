// The values of the decrement protocol: computed from the stored signals of
// each printed Decr result, as the Decr tab computes them, with the
// protocol's own range rule and its "-" for what cannot be computed.

#include "decr_protocol_fixture.h"

#include "dsp/decr_protocol_values.h"
#include "dsp/spectrum_ops.h"
#include "dsp/tab_setup.h"
#include "dsp/tab_spectrum.h"
#include "store/zip_archive.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

namespace quorvel {
namespace {

namespace fs = std::filesystem;
using testing::DecrProject;
using testing::DecrResultSpec;

// What the Decr tab shows for a result: its period and decrement per channel.
std::unique_ptr<DecrTabState> TabOf(const DecrProject& p, int index, const BandRange& range = {}) {
    auto tab = std::make_unique<DecrTabState>();
    ResultHeader h;
    EXPECT_EQ(HeaderRead(p.store, ResultKind::Decr, index, h), 0);
    SetupDecrTab(*tab, h);
    const std::string folder = p.base + "tab/";
    fs::create_directories(folder);
    const std::string container =
        p.store.Folder.Path() + GetRecordFileName(ResultKind::Decr, h) + ".zip";
    EXPECT_EQ(ExtractAllFromZip(container, folder), 0);
    for (int k = 1; k <= 4; ++k) {
        if (!h.HasChannel(k)) continue;
        EXPECT_EQ(SignalWavToFloat(folder + "TmpSignal" + std::to_string(k) + ".wav", h, k,
                                   tab->Signal[k - 1].data(), kTabBufferSize),
                  kWavToFloatDone);
        EXPECT_EQ(CalcSpectrDecr(*tab, k, range), 0);
    }
    return tab;
}

class DecrProtocolValues : public ::testing::Test {
protected:
    DecrProject project;
    std::string work() const { return DecrReportFolder(project.store.Folder); }
};

TEST_F(DecrProtocolValues, RowsThreeToFiveGiveThreeProtocolsInRowOrder) {
    for (int day = 1; day <= 6; ++day) {
        DecrResultSpec s;
        s.day = day;
        s.frequency[0] = 1.0f + 0.25f * static_cast<float>(day);
        project.Add(s);
    }
    const ProtocolRecordRange range = ProtocolRangeOfSelection(3, 5);
    ASSERT_EQ(range.FirstRow, 3);
    ASSERT_EQ(range.Count, 3);
    for (int r = 0; r < range.Count; ++r) {
        const int row = range.FirstRow + r;
        const DecrProtocolNumbers n = ComputeDecrProtocol(project.store, row - 1, work(), {});
        ASSERT_TRUE(n.HeaderFound);
        EXPECT_EQ(n.MeasDateTime, "0" + std::to_string(row) + ".05.2023, 14:03:09");
        // The period of the X axis follows the row's own signal: 1 / f.
        EXPECT_NEAR(n.Period[0], 1.0f / (1.0f + 0.25f * static_cast<float>(row)), 0.002f);
        // The numbers are exactly those the Decr tab shows for that row.
        const auto tab = TabOf(project, row - 1);
        for (int a = 0; a < kProtocolAxisCount; ++a) {
            EXPECT_EQ(n.Period[a], tab->Period[a]) << "row " << row << " axis " << a;
            EXPECT_EQ(n.Decrement[a], tab->Decrement[a]) << "row " << row << " axis " << a;
        }
    }
    EXPECT_EQ(ProtocolRangeOfSelection(4, 4).Count, 1);
}

TEST_F(DecrProtocolValues, AnAbsentChannelPrintsADash) {
    DecrResultSpec s;
    s.mask = 0b1101; // channels 1, 3 and 4: no minor axis
    project.Add(s);
    const ProtocolValues v = ProtocolValueTexts(ComputeDecrProtocol(project.store, 0, work(), {}));
    EXPECT_FALSE(v.ValuesGiven);
    EXPECT_EQ(v.Period[1], "-");
    EXPECT_EQ(v.Decrement[1], "-");
    EXPECT_NE(v.Period[0], "-");
    EXPECT_NE(v.Period[2], "-");
    EXPECT_EQ(v.Period[0].size(), std::string("0.6667").size()) << v.Period[0];
    EXPECT_EQ(v.Decrement[2].find(' '), 5u) << v.Decrement[2]; // "0.0xx xxx"
}

TEST_F(DecrProtocolValues, MissingFilesPrintDashesForTheirAxes) {
    DecrResultSpec s;
    const ResultHeader first = project.Add(s);
    s.day = 2;
    const ResultHeader second = project.Add(s);

    // The first container is gone: every axis "-", the date from the header.
    fs::remove(project.ContainerPath(first));
    ProtocolValues v = ProtocolValueTexts(ComputeDecrProtocol(project.store, 0, work(), {}));
    EXPECT_EQ(v.MeasDateTime, "01.05.2023, 14:03:09");
    for (int a = 0; a < kProtocolAxisCount; ++a) {
        EXPECT_EQ(v.Period[a], "-");
        EXPECT_EQ(v.Decrement[a], "-");
    }

    // The second container lost its channel 2 signal: only Y is "-".
    const std::string scratch = project.base + "scratch/";
    fs::create_directories(scratch);
    ASSERT_EQ(ExtractAllFromZip(project.ContainerPath(second), scratch), 0);
    fs::remove(scratch + "TmpSignal2.wav");
    ASSERT_EQ(ZipFolderContents(project.ContainerPath(second), scratch), 0);
    v = ProtocolValueTexts(ComputeDecrProtocol(project.store, 1, work(), {}));
    EXPECT_NE(v.Period[0], "-");
    EXPECT_EQ(v.Period[1], "-");
    EXPECT_EQ(v.Decrement[1], "-");
    EXPECT_NE(v.Period[2], "-");

    // A row past the archive has no header: nothing but dashes.
    v = ProtocolValueTexts(ComputeDecrProtocol(project.store, 7, work(), {}));
    EXPECT_EQ(v.MeasDateTime, "-");
    EXPECT_EQ(v.Period[0], "-");
}

TEST_F(DecrProtocolValues, TheWorkFolderIsEmptiedAfterEachProtocol) {
    project.Add(DecrResultSpec{});
    fs::create_directories(work());
    { std::ofstream(work() + "left-over.wav") << "x"; }
    ComputeDecrProtocol(project.store, 0, work(), {});
    ASSERT_TRUE(fs::is_directory(work()));
    EXPECT_TRUE(fs::is_empty(work()));
}

TEST_F(DecrProtocolValues, TheRangeChoosesWhichPeakGivesThePeriod) {
    // Channel 1 holds 1.5 Hz; with the range 2..5 Hz only noise of the
    // spectrum's skirt remains, the period moves away from 1/1.5 s.
    DecrResultSpec s;
    s.frequency[0] = 1.5f;
    s.frequency[1] = 3.0f;
    project.Add(s);
    const BandRange range{true, 2, 5};
    const DecrProtocolNumbers whole = ComputeDecrProtocol(project.store, 0, work(), {});
    const DecrProtocolNumbers limited = ComputeDecrProtocol(project.store, 0, work(), range);
    EXPECT_NEAR(whole.Period[0], 1.0f / 1.5f, 0.002f);
    EXPECT_LT(limited.Period[0], 0.5f);
    EXPECT_GE(limited.Period[0], 0.2f);
    // Channel 2's peak lies inside the range: unchanged.
    EXPECT_EQ(limited.Period[1], whole.Period[1]);
}

// At both steps, for whole-hertz limits, the rule keeps exactly the lines
// from min to max inclusive (line i lies at (i + 1) * df).
TEST(LimitProtocolSpectrum, KeepsTheLinesFromMinToMaxAtBothSteps) {
    struct Case {
        float df;
        int min, max;
    };
    const Case cases[] = {{0.1f, 0, 100},  {0.1f, 10, 20}, {0.1f, 3, 7},   {0.1f, 1, 1},
                          {0.1f, 99, 100}, {0.1f, 0, 0},   {0.01f, 0, 10}, {0.01f, 1, 2},
                          {0.01f, 3, 7},   {0.01f, 9, 10}, {0.01f, 5, 5},  {0.01f, 7, 30}};
    for (const Case& c : cases) {
        TabBuffer p;
        p.fill(1.0f);
        LimitProtocolSpectrum(p.data(), c.df, c.min, c.max);
        const int step = c.df < 0.05f ? 100 : 10; // lines per hertz
        for (int i = 0; i < kDecrLineCount; ++i) {
            const int tenths = i + 1; // frequency in lines
            const bool inside = tenths >= c.min * step && tenths <= c.max * step;
            ASSERT_EQ(p[i], inside ? 1.0f : 0.0f)
                << "df " << c.df << " range " << c.min << ".." << c.max << " line " << i;
        }
        for (int i = kDecrLineCount; i < kTabBufferSize; ++i)
            ASSERT_EQ(p[i], 1.0f) << "line " << i << " lies past the spectrum";
    }
}

TEST(ProtocolTexts, FormatsAndDashes) {
    EXPECT_EQ(ProtocolPeriodText(0.4f), "0.4000");
    EXPECT_EQ(ProtocolPeriodText(0.0f), "-");
    EXPECT_EQ(ProtocolDecrementText(0.0567f, 0.4f), "0.056 700");
    EXPECT_EQ(ProtocolDecrementText(0.0567f, 0.0f), "-");
    EXPECT_EQ(ProtocolDecrementText(1.25f, 2.0f), "1.250 000");

    DecrProtocolNumbers n;
    n.HeaderFound = true;
    n.MeasDateTime = "05.03.2023, 14:05:33";
    n.Period = {0.5f, 0.0f, 2.0f};
    n.Decrement = {0.1f, 0.3f, 0.0f};
    const ProtocolValues v = ProtocolValueTexts(n);
    EXPECT_EQ(v.MeasDateTime, "05.03.2023, 14:05:33");
    EXPECT_EQ(v.Period, (std::array<std::string, 3>{"0.5000", "-", "2.0000"}));
    EXPECT_EQ(v.Decrement, (std::array<std::string, 3>{"0.100 000", "-", "0.000 000"}));

    const ProtocolValues given =
        GivenProtocolValues("1.2.2024, 3:04", {"0.5", "-", "x"}, {"0.1", "-", "y"});
    EXPECT_TRUE(given.ValuesGiven);
    EXPECT_EQ(given.MeasDateTime, "1.2.2024, 3:04");
    EXPECT_EQ(given.Period[2], "x");
    EXPECT_EQ(given.Decrement[0], "0.1");
}

} // namespace
} // namespace quorvel
