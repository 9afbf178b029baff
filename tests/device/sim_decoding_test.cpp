// Records written into a simulated meter's archive from the wire layouts are
// fetched with the commands and decoded into byte-exact result files.

#include "device/record_decoder.h"

#include "record_builders.h"
#include "sim_fixture.h"

namespace quorvel {
namespace {

using namespace test::records;
using test::PatternBytes;
using test::ReadBytes;
using test::U32At;

// Each test starts from a meter whose object table and low-frequency value are already loaded into
// the decoder, so decoded headers can carry them.
class SimDecodingTest : public test::SimFixture {
protected:
    void SetUp() override {
        // The base SetUp must run first: it creates the archive folder and builds the cmds_ used
        // below.
        SimFixture::SetUp();
        // The value must be in the archive before GetLowFreqCmd fetches it. The 0.5 reappears in
        // header bytes 96 to 99 in the vibration test.
        Put("lowfreq.bin", FloatBytes(0.5f));
        decoder_.SetWorkingFolder(work_);
        ASSERT_EQ(cmds_->GetObjectsCmd(), 0);
        ASSERT_EQ(cmds_->GetLowFreqCmd(), 0);
        decoder_.SetObjectTable(cmds_->ObjectTable);
        decoder_.SetLowFreq(cmds_->LowFreq);
        // Forgets the setup requests, so each test's Requests() lists only the frames it caused.
        ClearRequests();
    }

    // Fetches and decodes a vibration record the way the archive reading does.
    int ReadMeasRecord(std::uint32_t cell) {
        // Removes the temporary files of an earlier record, so only this record's header and
        // signals remain. The result is 1 if a fetch failed, 2 if decoding refused a part and 0
        // when all parts are done.
        decoder_.TmpFilesDelete();
        cmds_->CellIndex = cell;
        cmds_->PartIndex = 1;
        // Part 1 carries the header, and the signal parts to fetch are known only after it is
        // parsed.
        if (cmds_->GetDataPartCmd() != 0) return 1;
        if (decoder_.ParseMeasRecordStage1(cmds_->LastReply()) != 0) return 2;
        // The part list comes from the parsed channel mask and sample count, so a different header
        // changes which requests are sent.
        for (unsigned part :
             MeasSignalParts(decoder_.Header().ChannelMask, decoder_.Header().SampleCount)) {
            cmds_->PartIndex = part;
            if (cmds_->GetDataPartCmd() != 0) return 1;
            if (decoder_.ParseMeasRecordStage(part, cmds_->LastReply()) != 0) return 2;
        }
        return 0;
    }

    RecordDecoder decoder_;
};

TEST_F(SimDecodingTest, VibrationRecordFetchesOnlyTheNeededParts) {
    MeasFields f;
    f.samples = 4096;
    // Mask 0x5 selects channels 1 and 3. At 4096 two-byte samples, each channel holds 8192 bytes.
    f.mask = 0x5;
    f.object = 19;
    Put("meas/0/part1.bin", MeasPart1(f));
    // The vector is indexed by part number, so entries 0 and 1 stay empty.
    std::vector<std::vector<std::uint8_t>> parts(10);
    for (unsigned k = 2; k <= 9; ++k) {
        parts[k] = PatternBytes(MeasPartLength(k), k);
        Put("meas/0/part" + std::to_string(k) + ".bin", parts[k]);
    }
    ASSERT_EQ(ReadMeasRecord(0), 0);
    // Only parts 1, 2 and 6 are requested: part 2 holds channel 1 from offset 4000, and part 6
    // holds channel 3 from offset 0. The other stored parts are never fetched.
    EXPECT_EQ(Requests(), (std::vector<std::string>{"15 00 00 00 00 01", "15 00 00 00 00 02",
                                                    "15 00 00 00 00 06"}));
    const auto hdr = ReadBytes(work_ / "TmpHdr.bin");
    ASSERT_EQ(hdr.size(), 104u);
    // Erased name of object 19 (index 19 -> number 20).
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(hdr.data() + 32), 9), "Noname-20");
    EXPECT_EQ(std::vector<std::uint8_t>(hdr.begin() + 96, hdr.begin() + 100), FloatBytes(0.5f));
    const auto wav1 = ReadBytes(work_ / "TmpSignal1.wav");
    const auto wav3 = ReadBytes(work_ / "TmpSignal3.wav");
    ASSERT_EQ(wav1.size(), 44u + 8192);
    ASSERT_EQ(wav3.size(), 44u + 8192);
    // The RIFF size is the file size minus 8: 44 + 8192 - 8 = 8228.
    EXPECT_EQ(U32At(wav1, 4), 8228u);
    EXPECT_TRUE(std::equal(wav1.begin() + 44, wav1.end(), parts[2].begin() + 4000));
    EXPECT_TRUE(std::equal(wav3.begin() + 44, wav3.end(), parts[6].begin()));
}

TEST_F(SimDecodingTest, ShortPartTwoStopsTheRecord) {
    MeasFields f;
    f.samples = 2048;
    f.mask = 0x1;
    Put("meas/4/part1.bin", MeasPart1(f));
    Put("meas/4/part2.bin", PatternBytes(10240, 2)); // 4000 bytes too few
    // The fetch of the short part fails, so ReadMeasRecord returns 1 before any signal file is
    // written.
    EXPECT_EQ(ReadMeasRecord(4), 1);
    EXPECT_EQ(cmds_->LastCmdStatus, 3);
    EXPECT_FALSE(std::filesystem::exists(work_ / "TmpSignal1.wav"));
}

TEST_F(SimDecodingTest, HostileSampleCountIsRefusedBeforeAnySignalPart) {
    MeasFields f;
    // 65535 samples on all four channels, with object index 200. Stage 1 refuses this header, so
    // the result is 2 and only part 1 is ever requested.
    f.samples = 65535;
    f.mask = 0xF;
    f.object = 200;
    Put("meas/0/part1.bin", MeasPart1(f));
    EXPECT_EQ(ReadMeasRecord(0), 2);
    EXPECT_EQ(Requests(), (std::vector<std::string>{"15 00 00 00 00 01"}));
}

TEST_F(SimDecodingTest, DecrementRecord) {
    // Mask 0x9 gives channels 1 and 4. Channel 2 gets no file, as the last check shows.
    Put("decr/1/part1.bin", DecrPart1({0, 0x9, 2}));
    const auto part3 = PatternBytes(16288, 3);
    const auto part4 = PatternBytes(4096, 4);
    Put("decr/1/part3.bin", part3);
    Put("decr/1/part4.bin", part4);
    cmds_->CellIndex = 1;
    // Part 1 goes to stage 1, part 3 to stage 2 and every other part to stage 3.
    for (unsigned part : kDecrParts) {
        cmds_->PartIndex = part;
        ASSERT_EQ(cmds_->GetDecrDataPartCmd(), 0) << part;
        const int r = part == 1   ? decoder_.ParseDecrRecordStage1(cmds_->LastReply())
                      : part == 3 ? decoder_.ParseDecrRecordStage2(cmds_->LastReply())
                                  : decoder_.ParseDecrRecordStage3(cmds_->LastReply());
        ASSERT_EQ(r, 0) << part;
    }
    const auto wav1 = ReadBytes(work_ / "TmpSignal1.wav");
    const auto wav4 = ReadBytes(work_ / "TmpSignal4.wav");
    ASSERT_EQ(wav1.size(), 44u + 4096);
    ASSERT_EQ(wav4.size(), 44u + 4096);
    // The WAV sample rate sits at offset 24 and the byte rate at offset 28: 20480 Hz times 2 bytes
    // per mono sample is 40960.
    EXPECT_EQ(U32At(wav1, 24), 20480u);
    EXPECT_EQ(U32At(wav1, 28), 40960u);
    // Channel 1 starts 4000 bytes into part 3, and channel 4 starts at the beginning of part 4.
    EXPECT_TRUE(std::equal(wav1.begin() + 44, wav1.end(), part3.begin() + 4000));
    EXPECT_TRUE(std::equal(wav4.begin() + 44, wav4.end(), part4.begin()));
    EXPECT_FALSE(std::filesystem::exists(work_ / "TmpSignal2.wav"));
}

TEST_F(SimDecodingTest, RegistrationFromQueriesAndStream) {
    const std::uint32_t points = 2500;
    std::vector<std::uint8_t> data = PatternBytes(points * 12, 8);
    data[0] = 0x12;
    data[1] = 0x34;
    data[2] = 0x56;
    Put("reg/0/date.bin", {5, 4, 3, 2, 1, 26});
    // Little-endian 0x000009C4 is 2500 points.
    Put("reg/0/points.bin", {0xC4, 0x09, 0, 0});
    std::vector<std::uint8_t> meta(20, 0);
    meta[0] = 0;    // 256 Hz
    meta[1] = 200;  // object index outside the table
    meta[18] = 1;   // seismic
    meta[19] = 0x8; // channel 4
    Put("reg/0/meta.bin", meta);
    Put("reg/0/data.bin", data);

    // Each of the three queries carries its own cell index, and all of them point at cell 0.
    cmds_->CellDate.CellIndex = cmds_->RegPoints.CellIndex = cmds_->RegCellInfo.CellIndex = 0;
    ASSERT_EQ(cmds_->GetRegCellDateCmd(), 0);
    ASSERT_EQ(cmds_->GetRegCellPointsCmd(), 0);
    ASSERT_EQ(cmds_->GetRegCellMetadataCmd(), 0);
    cmds_->CellIndex = 0;
    // Without param.bin the query returns 2, so the parameters are built from the cell metadata
    // instead.
    EXPECT_EQ(cmds_->GetRegistrarMeasParamCmd(), 2); // no param.bin
    cmds_->RegistrarMeasParam = FallbackRegistrarMeasParam(cmds_->RegCellInfo);
    decoder_.TmpFilesDelete();
    ASSERT_EQ(decoder_.ParseRegHdr(cmds_->CellDate, cmds_->RegPoints, cmds_->RegCellInfo,
                                   cmds_->RegistrarMeasParam),
              0);
    // At 12 bytes per point, 2500 × 12 = 30000 = 0x7530, which is sent as "30 75 00 00" in the 1F
    // frame.
    cmds_->RegDataBytes = cmds_->RegPoints.Points * 12;
    ASSERT_EQ(cmds_->RegGetDataCmd(), 0);
    ASSERT_EQ(decoder_.ParseRegData(), 0);

    const auto hdr = ReadBytes(work_ / "TmpHdr.bin");
    ASSERT_EQ(hdr.size(), 104u);
    EXPECT_EQ(U32At(hdr, 8), points);
    // The last date byte lands at header offset 7.
    EXPECT_EQ(hdr[7], 26);
    EXPECT_EQ(hdr[101], 2); // seismic fallback quantity
    // Object index 200 is outside the table, so name bytes 16 to 47 stay zero instead of holding a
    // Noname text.
    EXPECT_TRUE(std::all_of(hdr.begin() + 16, hdr.begin() + 48, [](auto b) { return b == 0; }));
    const auto wav = ReadBytes(work_ / "TmpSignal4.wav");
    // Only channel 4 is written, at 2 bytes per point.
    ASSERT_EQ(wav.size(), 44u + 2 * points);
    EXPECT_EQ(U32At(wav, 24), 20480u);
    // The first two stream bytes appear in swapped order in the signal.
    EXPECT_EQ(wav[44], 0x34);
    EXPECT_EQ(wav[45], 0x12);
    // The raw stream file does not remain after ParseRegData.
    EXPECT_FALSE(std::filesystem::exists(work_ / "TmpRegSignal.bin"));
    // One frame per call, in the order the calls were made.
    EXPECT_EQ(Requests(),
              (std::vector<std::string>{"1C 00 00 00 00", "1E 00 00 00 00", "1D 00 00 00 00",
                                        "30 00 00 00 00", "1F 00 00 00 00 30 75 00 00"}));
}

} // namespace
} // namespace quorvel
