// Signal export: miniSEED read back with libmseed's own reader, UFF 58
// parsed back record by record, and the failures that must leave nothing
// behind.

#include "store/file_ops.h"
#include "store/mseed_codes.h"
#include "store/signal_export.h"
#include "store/signal_file.h"
#include "store/signal_writers.h"
#include "store/text_codec.h"

#include <gtest/gtest.h>
#include <libmseed.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace quorvel {
namespace {

namespace fs = std::filesystem;

// Reads the whole file as raw bytes, so line endings stay as written.
std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A result's files in a private folder: channel k holds a sine of its own
// frequency with a channel scale of its own.
class ExportFixture : public ::testing::Test {
protected:
    // mkdtemp fills in the XXXXXX in place and creates the folder. The path is kept with a
    // trailing separator so file names can be appended to it.
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "quorvel-sigexp-XXXXXX").string();
        ASSERT_TRUE(::mkdtemp(pattern.data()));
        folder = WithSlash(pattern);
    }
    void TearDown() override {
        // The error_code overload keeps cleanup from throwing.
        std::error_code ec;
        fs::remove_all(folder, ec);
    }

    // kind 0/1/2; rate in the header; count samples per channel.
    SignalExportSource Make(ResultKind kind, std::uint16_t sampleRate, std::uint8_t quantity,
                            std::uint32_t count, std::uint8_t mask = 0b1111) {
        // The header's time is 2024-02-29 23:59:58, a leap day that a date check has to accept.
        // The line count follows the kind: 0 for Reg, 1000 for Decr and 800 for Meas.
        ResultHeader h;
        h.Number = 7;
        h.Year = 24;
        h.Month = 2;
        h.Day = 29;
        h.Hour = 23;
        h.Minute = 59;
        h.Second = 58;
        h.SampleCount = count;
        h.SampleRate = sampleRate;
        h.LineCount = kind == ResultKind::Reg ? 0 : kind == ResultKind::Decr ? 1000 : 800;
        h.Quantity = quantity;
        h.ChannelMask = mask;
        // Each channel gets a different scale, so reading a channel with another channel's scale
        // gives wrong values.
        h.ChannelScale = {0.001f, 0.0025f, 0.37f, 3.0517578e-5f};
        // The Latin name feeds the default station code BRIDG and the first UFF ID line.
        SetObjectNameText(h.ObjectName[1], "Bridge-7 north");
        SetObjectNameText(h.ObjectName[0], "Мост");
        SignalExportSource s{folder, kind, h, {}};
        // The rate field written into every WAV depends on the kind, the header and whether the
        // quantity is seismic.
        const std::uint32_t field = WavRateField(kind, h, quantity == kSeismicSignal);
        // Only channels in the mask get a file and an entry in channels, in ascending order.
        for (int k = 1; k <= 4; ++k) {
            if (!h.HasChannel(k)) continue;
            std::vector<std::int16_t> samples(count);
            // A sine of amplitude 30000 stays inside int16. Frequency and phase depend on k, so no
            // two channels hold the same samples.
            for (std::uint32_t i = 0; i < count; ++i)
                samples[i] = static_cast<std::int16_t>(
                    std::lround(30000.0 * std::sin(0.001 * (k + 1) * i + k)));
            EXPECT_TRUE(WriteSignalWav(folder + SignalFileName(k), field, samples.data(), count));
            s.channels.push_back(k);
        }
        return s;
    }

    // The physical values the charts show for a channel.
    std::vector<float> Values(const SignalExportSource& s, int channel) {
        std::vector<float> v;
        // Expected values come from the same loader the charts use, applying the header's scale
        // for that channel.
        EXPECT_EQ(LoadSignalValues(folder + SignalFileName(channel), s.header, channel, v),
                  kWavToFloatDone);
        return v;
    }

    SignalExportStatus Export(const SignalExportSource& s, SignalFormat f, const std::string& out,
                              MseedCodes codes = {}) {
        // Default codes are empty, which leaves the exporter to derive them from the header.
        SignalExportOptions o;
        o.format = f;
        o.codes = codes;
        return ExportSignals(s, out, o);
    }

    std::string folder;
};

// ---------------------------------------------------------------- miniSEED

struct MseedTrace {
    double rate = 0.0;
    hptime_t start = 0;
    std::vector<float> samples;
    // The start time of each record and, parallel to it, the index within samples of that record's
    // first value.
    std::vector<hptime_t> recordStarts;
    std::vector<std::int64_t> recordFirstSample;
};

struct MseedFile {
    std::map<std::string, MseedTrace> traces; // by "NET_STA_LOC_CHA"
    std::vector<std::string> order;           // source names in file order of first record
    int records = 0;
    // Cleared by the first record that is not 4096 bytes of big-endian 32-bit floats.
    bool allFloatBigEndian4096 = true;
    // Set by any record carrying blockette 100, which holds a sample rate outside the fixed
    // header.
    bool anyBlockette100 = false;
};

// Reads every record with libmseed's reader and unpacks its samples.
MseedFile ReadMseed(const std::string& path) {
    MseedFile f;
    MSRecord* msr = nullptr;
    int rc;
    // The arguments are: record length 0 to detect it; no file position or last-record output;
    // skip non-data; unpack the samples; no verbose output. The loop stops at the first code other
    // than MS_NOERROR.
    while ((rc = ms_readmsr(&msr, path.c_str(), 0, nullptr, nullptr, 1, 1, 0)) == MS_NOERROR) {
        ++f.records;
        char name[64];
        // The source name without quality is NET_STA_LOC_CHA, the key the tests use.
        msr_srcname(msr, name, 0);
        // order records each source the first time it appears, which gives the channel order in
        // the file.
        if (!f.traces.count(name)) f.order.push_back(name);
        MseedTrace& t = f.traces[name];
        // Rate and start come from a trace's first record.
        if (t.samples.empty()) {
            t.rate = msr->samprate;
            t.start = msr->starttime;
        }
        // A byteorder of 1 is big-endian, and a sampletype of 'f' means the unpacked samples are
        // floats.
        f.allFloatBigEndian4096 = f.allFloatBigEndian4096 && msr->reclen == 4096 &&
                                  msr->encoding == DE_FLOAT32 && msr->byteorder == 1 &&
                                  msr->sampletype == 'f';
        f.anyBlockette100 = f.anyBlockette100 || msr->Blkt100 != nullptr;
        t.recordStarts.push_back(msr->starttime);
        t.recordFirstSample.push_back(static_cast<std::int64_t>(t.samples.size()));
        const auto* v = static_cast<const float*>(msr->datasamples);
        t.samples.insert(t.samples.end(), v, v + msr->numsamples);
    }
    EXPECT_EQ(rc, MS_ENDOFFILE) << ms_errorstr(rc);
    // A null file name also releases the record the reader allocated.
    ms_readmsr(&msr, nullptr, 0, nullptr, nullptr, 0, 0, 0); // closes the file
    return f;
}

// Gives microseconds since the Unix epoch for a UTC civil time, the unit of hptime_t.
hptime_t Utc(int y, unsigned m, unsigned d, int hh, int mm, int ss) {
    using namespace std::chrono;
    const auto t = sys_days{year{y} / month{m} / day{d}} + hours{hh} + minutes{mm} + seconds{ss};
    return duration_cast<microseconds>(t.time_since_epoch()).count();
}

TEST_F(ExportFixture, MiniSeedReadsBackWithItsExactRateTimeAndEverySample) {
    struct Case {
        ResultKind kind;
        std::uint16_t headerRate;
        std::uint8_t quantity;
        std::uint32_t count;
        double rate;                           // what the reader must give, bit for bit
        std::vector<std::string> channelCodes; // defaults for channels 1..4
    };
    const Case cases[] = {
        {ResultKind::Decr, 256, kSeismicSignal, 2048, 20.48, {"SH1", "SH2", "SHZ", "SH3"}},
        {ResultKind::Decr, 2560, kSeismicSignal, 2048, 204.8, {"EH1", "EH2", "EHZ", "EH3"}},
        {ResultKind::Reg, 2560, kAcceleration, 250001, 2560.0, {"GN1", "GN2", "GNZ", "GN3"}},
        {ResultKind::Reg, 256, kSeismicSignal, 5000, 20.48, {"SH1", "SH2", "SHZ", "SH3"}},
        {ResultKind::Meas, 25600, kVoltage, 10240, 25600.0, {"JY1", "JY2", "JYZ", "JY3"}},
        {ResultKind::Meas, 256, kVelocity, 2048, 256.0, {"DH1", "DH2", "DHZ", "DH3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        // Any seismic case with a header rate of 256 or 2560 reads back at 20.48 or 204.8 Hz, and
        // every other case at its header rate. The 250001-sample case spans many records and ends
        // in a partly filled one.
        const SignalExportSource s = Make(c.kind, c.headerRate, c.quantity, c.count);
        const std::string out = folder + "out.mseed";
        const auto st = Export(s, SignalFormat::Mseed, out);
        ASSERT_TRUE(st.ok()) << SignalExportErrorText(st, out);
        // The output is made of whole 4096-byte records.
        EXPECT_EQ(fs::file_size(out) % 4096, 0u);

        const MseedFile f = ReadMseed(out);
        EXPECT_TRUE(f.allFloatBigEndian4096);
        EXPECT_FALSE(f.anyBlockette100); // the rate is in the fixed header, exactly
        ASSERT_EQ(f.order.size(), 4u);
        for (int k = 1; k <= 4; ++k) {
            // The default codes are network XX, a station taken from the Latin object name,
            // location 00, and the channel code listed in the case.
            const std::string name = "XX_BRIDG_00_" + c.channelCodes[static_cast<size_t>(k - 1)];
            EXPECT_EQ(f.order[static_cast<size_t>(k - 1)], name);
            ASSERT_EQ(f.traces.count(name), 1u) << name;
            const MseedTrace& t = f.traces.at(name);
            EXPECT_EQ(t.rate, c.rate) << name; // bit for bit
            EXPECT_EQ(t.start, Utc(2024, 2, 29, 23, 59, 58)) << name;
            const std::vector<float> expected = Values(s, k);
            ASSERT_EQ(t.samples.size(), expected.size()) << name;
            // Comparing bytes demands that the exported samples equal the loader's floats exactly.
            EXPECT_EQ(std::memcmp(t.samples.data(), expected.data(), 4 * expected.size()), 0)
                << name;
            // Every record starts at the time of its first sample (SEED keeps 100 us).
            for (std::size_t r = 0; r < t.recordStarts.size(); ++r) {
                // A record's expected start is the first start plus its first sample index divided
                // by the rate, in microseconds. At 20.48 Hz a record starting at sample 1024
                // begins 50 s, or 50000000 us, after the first.
                const double want =
                    static_cast<double>(t.start) + t.recordFirstSample[r] / c.rate * 1e6;
                EXPECT_LE(std::abs(static_cast<double>(t.recordStarts[r]) - want), 100.0)
                    << name << " record " << r;
            }
        }
    }
}

TEST_F(ExportFixture, MiniSeedCarriesTheCodesAskedForAndOnlyTheExportedChannels) {
    // Mask 0b1010 selects channels 2 and 4 only.
    SignalExportSource s = Make(ResultKind::Reg, 2560, kAcceleration, 3000, 0b1010);
    MseedCodes codes;
    codes.Network = "QV";
    codes.Station = "ST01";
    codes.Location = "";
    // Channels is indexed by channel - 1, so this overrides channel 4. Channel 2 keeps its default
    // GN2, and the empty location leaves nothing between the underscores.
    codes.Channels[3] = "HNE";
    const std::string out = folder + "codes.mseed";
    ASSERT_TRUE(Export(s, SignalFormat::Mseed, out, codes).ok());
    const MseedFile f = ReadMseed(out);
    EXPECT_EQ(f.order, (std::vector<std::string>{"QV_ST01__GN2", "QV_ST01__HNE"}));
}

TEST(MseedCodes, DefaultsFollowTheObjectNameTheRateAndTheQuantity) {
    struct Station {
        const char* latinName;
        const char* code;
    };
    // In these cases the station code keeps the Latin name's letters and digits, upper-cased, at
    // most five. With none left it falls back to QRVL, and the other name slot plays no part.
    for (const Station& c : {Station{"Bridge-7 north", "BRIDG"}, Station{"a1-b2", "A1B2"},
                             Station{"", "QRVL"}, Station{"--- ***", "QRVL"}, Station{"x", "X"}}) {
        ResultHeader h;
        SetObjectNameText(h.ObjectName[1], c.latinName);
        SetObjectNameText(h.ObjectName[0], "Школа 5");
        EXPECT_EQ(DefaultStationCode(h), c.code) << c.latinName;
    }
    struct Band {
        double rate;
        char code;
    };
    // 10 Hz is still S while 9.99 Hz falls to M, so the S/M boundary lies between them. 1 Hz gives
    // L.
    for (const Band& b : {Band{20.48, 'S'}, Band{204.8, 'E'}, Band{256, 'D'}, Band{2560, 'G'},
                          Band{25600, 'J'}, Band{10, 'S'}, Band{9.99, 'M'}, Band{1, 'L'}})
        EXPECT_EQ(MseedBandCode(b.rate), b.code) << b.rate;
    // A channel code is the band letter from the rate, then a letter for the quantity, then 1, 2,
    // Z or 3 for channels 1 to 4. The quantity letters are N for acceleration, H for displacement
    // and the seismic signal, and Y for voltage.
    EXPECT_EQ(DefaultChannelCode(2560, kAcceleration, 1), "GN1");
    EXPECT_EQ(DefaultChannelCode(2560, kDisplacement, 3), "GHZ");
    EXPECT_EQ(DefaultChannelCode(20.48, kSeismicSignal, 4), "SH3");
    EXPECT_EQ(DefaultChannelCode(256, kVoltage, 2), "DY2");
}

TEST(MseedCodes, CodesSeedDoesNotAllowAreRefused) {
    struct Case {
        MseedCodeField field;
        const char* code;
        MseedCodeProblem problem;
    };
    // Accepted lengths: network one or two, station up to five, location none to two, channel
    // exactly three. Lower case, '-', space, '_', '.' and non-ASCII bytes are refused. A
    // four-character channel reports TooLong rather than NotThree.
    const Case cases[] = {
        {MseedCodeField::Network, "XX", MseedCodeProblem::None},
        {MseedCodeField::Network, "X", MseedCodeProblem::None},
        {MseedCodeField::Network, "XXX", MseedCodeProblem::TooLong},
        {MseedCodeField::Network, "", MseedCodeProblem::Empty},
        {MseedCodeField::Network, "x1", MseedCodeProblem::BadCharacter},
        {MseedCodeField::Station, "ABCDE", MseedCodeProblem::None},
        {MseedCodeField::Station, "ABCDEF", MseedCodeProblem::TooLong},
        {MseedCodeField::Station, "AB-1", MseedCodeProblem::BadCharacter},
        {MseedCodeField::Station, "AB 1", MseedCodeProblem::BadCharacter},
        {MseedCodeField::Station, "\xD0\x9C", MseedCodeProblem::BadCharacter},
        {MseedCodeField::Location, "", MseedCodeProblem::None},
        {MseedCodeField::Location, "10", MseedCodeProblem::None},
        {MseedCodeField::Location, "100", MseedCodeProblem::TooLong},
        {MseedCodeField::Location, "_1", MseedCodeProblem::BadCharacter},
        {MseedCodeField::Channel, "HNZ", MseedCodeProblem::None},
        {MseedCodeField::Channel, "HN", MseedCodeProblem::NotThree},
        {MseedCodeField::Channel, "HNZZ", MseedCodeProblem::TooLong},
        {MseedCodeField::Channel, "hnz", MseedCodeProblem::BadCharacter},
        {MseedCodeField::Channel, "H.Z", MseedCodeProblem::BadCharacter},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckMseedCode(c.field, c.code), c.problem)
            << MseedCodeFieldName(c.field) << " \"" << c.code << "\"";

    ResultHeader h;
    MseedCodes asked;
    asked.Channels[2] = "HNZZ";
    std::string why;
    // Channels[2] is channel 3. Resolving fails on it and names the code in the reason.
    EXPECT_FALSE(ResolveMseedCodes(asked, h, 2560, &why));
    EXPECT_EQ(why, "channel code \"HNZZ\" is longer than 3 characters");
}

TEST_F(ExportFixture, AnImpossibleDateOrCodeGivesNoMiniSeedFile) {
    SignalExportSource s = Make(ResultKind::Meas, 2560, kAcceleration, 100);
    const std::string out = folder + "x.mseed";
    // Month 13 is refused as BadDate, then a seven-character station as BadCode. In neither case
    // does the target or its ".part" file appear.
    s.header.Month = 13;
    EXPECT_EQ(Export(s, SignalFormat::Mseed, out).error, SignalExportError::BadDate);
    s.header.Month = 2;
    MseedCodes codes;
    codes.Station = "TOOLONG";
    EXPECT_EQ(Export(s, SignalFormat::Mseed, out, codes).error, SignalExportError::BadCode);
    EXPECT_FALSE(fs::exists(out));
    EXPECT_FALSE(fs::exists(out + ".part"));
}

// ---------------------------------------------------------------- UFF 58

std::vector<std::string> Lines(const std::string& text) {
    // getline drops each newline, and a final newline adds no empty line.
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Fortran-style fixed fields of a record line.
std::string Field(const std::string& line, std::size_t from, std::size_t width) {
    // A field starting past the line end is empty, and substr cuts a width that runs past it.
    return from >= line.size() ? std::string() : line.substr(from, width);
}
// strtol and strtod skip the leading blanks of right-aligned fields, and an empty field reads as
// 0.
long Int(const std::string& line, std::size_t from, std::size_t width) {
    return std::strtol(Field(line, from, width).c_str(), nullptr, 10);
}
double Real(const std::string& line, std::size_t from, std::size_t width) {
    return std::strtod(Field(line, from, width).c_str(), nullptr);
}
std::string Trimmed(std::string s) {
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    while (!s.empty() && s.front() == ' ')
        s.erase(s.begin());
    return s;
}

struct UffDataset {
    // ids holds the five ID lines, records 1 to 5. values holds the data of record 12.
    std::vector<std::string> ids; // records 1..5
    std::string record6, record7, record8, record9, record10, record11;
    std::vector<double> values;
};

// Parses a file of dataset-58 blocks, checking the frame of each.
std::vector<UffDataset> ParseUff(const std::string& text) {
    const auto lines = Lines(text);
    std::vector<UffDataset> sets;
    std::size_t i = 0;
    // Every UFF line is at most 80 characters.
    for (const std::string& l : lines)
        EXPECT_LE(l.size(), 80u) << l;
    while (i < lines.size()) {
        // Each dataset opens with -1 and 58 in six-character fields, then eleven header lines,
        // then data lines up to its own closing -1.
        EXPECT_EQ(lines[i], "    -1") << "line " << i;
        EXPECT_EQ(lines.at(i + 1), "    58");
        UffDataset d;
        for (int r = 0; r < 5; ++r)
            d.ids.push_back(lines.at(i + 2 + static_cast<std::size_t>(r)));
        d.record6 = lines.at(i + 7);
        d.record7 = lines.at(i + 8);
        d.record8 = lines.at(i + 9);
        d.record9 = lines.at(i + 10);
        d.record10 = lines.at(i + 11);
        d.record11 = lines.at(i + 12);
        i += 13;
        // The value count is the second I10 field of record 7.
        const long count = Int(d.record7, 10, 10);
        while (i < lines.size() && lines[i] != "    -1") {
            const std::string& l = lines[i++];
            // Data lines consist of whole E13.5 fields, 13 characters each.
            EXPECT_EQ(l.size() % 13, 0u) << l;
            for (std::size_t at = 0; at + 13 <= l.size(); at += 13)
                d.values.push_back(Real(l, at, 13));
        }
        EXPECT_EQ(static_cast<long>(d.values.size()), count);
        EXPECT_LT(i, lines.size()) << "a dataset without its closing -1";
        // Skips the closing -1 so the next turn of the loop meets the next dataset's opening one.
        ++i;
        sets.push_back(d);
    }
    return sets;
}

TEST_F(ExportFixture, UffDataset58ParsesBackFieldByField) {
    // Mask 0b1101 exports channels 1, 3 and 4, one dataset each.
    const SignalExportSource s = Make(ResultKind::Meas, 2560, kAcceleration, 2048, 0b1101);
    const std::string out = folder + "meas.uff";
    ASSERT_TRUE(Export(s, SignalFormat::Uff, out).ok());
    const std::string text = Slurp(out);
    // Lines end in a bare newline.
    EXPECT_EQ(text.find('\r'), std::string::npos);
    const auto sets = ParseUff(text);
    ASSERT_EQ(sets.size(), 3u);
    const int channels[] = {1, 3, 4};
    const char* ids4[] = {"Channel 1, m/s2", "Channel 3, m/s2", "Channel 4, m/s2"};
    // Channel 1 maps to node 1 direction 1, channel 3 to node 1 direction 3, and channel 4 to node
    // 2 direction 1.
    const long nodes[] = {1, 1, 2}, directions[] = {1, 3, 1};
    for (std::size_t j = 0; j < sets.size(); ++j) {
        SCOPED_TRACE(j);
        const UffDataset& d = sets[j];
        EXPECT_EQ(Trimmed(d.ids[0]), "Bridge-7 north");
        EXPECT_EQ(Trimmed(d.ids[1]), "M00007_2024_02_29_23_59_58_800");
        EXPECT_EQ(Trimmed(d.ids[2]), "2024-02-29 23:59:58");
        EXPECT_EQ(Trimmed(d.ids[3]), ids4[j]);
        // Record 6: 2(I5,I10),2(1X,10A1,I10,I4).
        EXPECT_EQ(d.record6.size(), 80u);
        EXPECT_EQ(Int(d.record6, 0, 5), 1); // time response
        EXPECT_EQ(Int(d.record6, 5, 10), channels[j]);
        EXPECT_EQ(Int(d.record6, 41, 10), nodes[j]);
        EXPECT_EQ(Int(d.record6, 51, 4), directions[j]);
        // Record 7: 3I10,3E13.5.
        EXPECT_EQ(Int(d.record7, 0, 10), 2); // real single precision
        EXPECT_EQ(Int(d.record7, 10, 10), 2048);
        EXPECT_EQ(Int(d.record7, 20, 10), 1); // even spacing
        EXPECT_EQ(Real(d.record7, 30, 13), 0.0);
        // The abscissa increment is 1/2560 = 3.90625e-4 s, exact in its printed form.
        EXPECT_EQ(Real(d.record7, 43, 13), 3.90625e-4);
        EXPECT_EQ(Field(d.record7, 43, 13), "  3.90625E-04");
        // Records 8-11: I10,3I5,2(1X,20A1).
        EXPECT_EQ(Int(d.record8, 0, 10), 17);
        EXPECT_EQ(Trimmed(Field(d.record8, 26, 20)), "Time");
        EXPECT_EQ(Trimmed(Field(d.record8, 47, 20)), "s");
        EXPECT_EQ(Int(d.record9, 0, 10), 12);
        EXPECT_EQ(Trimmed(Field(d.record9, 47, 20)), "m/s2");
        EXPECT_EQ(Int(d.record10, 0, 10), 0);
        EXPECT_EQ(Int(d.record11, 0, 10), 0);
        // Record 12: 6E13.5, the physical values to 6 significant digits.
        const std::vector<float> v = Values(s, channels[j]);
        ASSERT_EQ(d.values.size(), v.size());
        for (std::size_t i = 0; i < v.size(); ++i)
            ASSERT_NEAR(d.values[i], v[i], 5e-6 * std::abs(v[i]) + 1e-30) << i;
    }
    // 2048 values: 341 full lines of 6 and one of 2 before the closing -1.
    const auto lines = Lines(text);
    // lines[13] is the first data line, six fields of 13 characters. Since 2048 = 341 * 6 + 2, the
    // last data line, just before the final -1, holds two fields, 26 characters.
    EXPECT_EQ(lines[13].size(), 78u);
    EXPECT_EQ(lines[lines.size() - 2].size(), 26u);
}

TEST_F(ExportFixture, UffOrdinateFollowsWhatTheSamplesAre) {
    struct Case {
        ResultKind kind;
        std::uint8_t quantity;
        long dataType;
        const char* unit;
    };
    // Velocity and displacement both give type 11 in mm/s here. Voltage and the seismic signal
    // both give type 0, with mV and NONE.
    for (const Case& c : {Case{ResultKind::Meas, kAcceleration, 12, "m/s2"},
                          Case{ResultKind::Meas, kVelocity, 11, "mm/s"},
                          Case{ResultKind::Meas, kDisplacement, 11, "mm/s"},
                          Case{ResultKind::Reg, kVoltage, 0, "mV"},
                          Case{ResultKind::Decr, kSeismicSignal, 0, "NONE"}}) {
        const SignalExportSource s = Make(c.kind, 256, c.quantity, 10, 0b0001);
        const std::string out = folder + "q.uff";
        ASSERT_TRUE(Export(s, SignalFormat::Uff, out).ok());
        const auto sets = ParseUff(Slurp(out));
        ASSERT_EQ(sets.size(), 1u);
        EXPECT_EQ(Int(sets[0].record9, 0, 10), c.dataType) << int(c.quantity);
        EXPECT_EQ(Trimmed(Field(sets[0].record9, 47, 20)), c.unit) << int(c.quantity);
    }
    // A decrement record at 20.48 Hz: the increment to the format's precision,
    // the exact rate in ID line 5.
    const SignalExportSource s = Make(ResultKind::Decr, 256, kSeismicSignal, 10, 0b0001);
    ASSERT_TRUE(Export(s, SignalFormat::Uff, folder + "d.uff").ok());
    const auto sets = ParseUff(Slurp(folder + "d.uff"));
    EXPECT_EQ(Field(sets.at(0).record7, 43, 13), "  4.88281E-02");
    EXPECT_EQ(Trimmed(sets[0].ids[4]), "sample rate 20.48 Hz");
}

TEST(UffNumbers, AreThoseOfPrintfE13Point5) {
    // The hand-picked values sit on rounding edges (9.999995, 99999.95, 123456.5), at the ends of
    // the float range and at both zeros. The random ones add arbitrary finite bit patterns plus
    // int16 values times a fixed scale, like sample data.
    std::vector<float> values = {0.0f,      -0.0f,     1.0f,         -1.0f,     0.1f,
                                 9.999995f, 9.999994f, 99999.95f,    1e-30f,    3.4e38f,
                                 1.4e-45f,  123456.5f, -0.00012345f, 1234565.0f};
    std::mt19937 random(7);
    std::uniform_int_distribution<std::uint32_t> bits(0, 0xFFFFFFFFu);
    while (values.size() < 200000) {
        const std::uint32_t b = bits(random);
        float v;
        std::memcpy(&v, &b, 4);
        if (std::isfinite(v)) values.push_back(v);
        values.push_back(static_cast<float>(static_cast<std::int16_t>(b)) * 0.0012207031f);
    }
    int differ = 0;
    for (float v : values) {
        std::string ours;
        AppendUffNumber(ours, v);
        char want[32];
        std::snprintf(want, sizeof want, "%13.5E", static_cast<double>(v));
        // Only the first four mismatches are printed, but all of them are counted.
        if (ours != want && ++differ < 5) ADD_FAILURE() << ours << " != " << want;
    }
    EXPECT_EQ(differ, 0);
}

// ---------------------------------------------------------------- failures

TEST_F(ExportFixture, AFailedOrStoppedExportLeavesTheTargetAsItWas) {
    // Four channels of 300000 samples make a progress total of 1200000. The callback returns false
    // on its third call, so each format in the table must abort there.
    const SignalExportSource s = Make(ResultKind::Reg, 2560, kAcceleration, 300000);
    const std::string out = folder + "keep.csv";
    { std::ofstream(out) << "old"; }
    for (const SignalFormatInfo& f : SignalFormats()) {
        SCOPED_TRACE(f.name);
        SignalExportOptions o;
        o.format = f.format;
        int calls = 0;
        o.progress = [&](std::uint64_t done, std::uint64_t total) {
            EXPECT_LE(done, total);
            EXPECT_EQ(total, 4u * 300000u);
            return ++calls < 3;
        };
        const auto st = ExportSignals(s, out, o);
        EXPECT_EQ(st.error, SignalExportError::Aborted);
        EXPECT_EQ(calls, 3);
        EXPECT_EQ(Slurp(out), "old");
        EXPECT_FALSE(fs::exists(out + ".part"));
    }

    // A channel file that runs short is found before anything is written.
    fs::resize_file(folder + SignalFileName(3), 44 + 2 * 1000);
    const auto st = Export(s, SignalFormat::Mseed, out);
    EXPECT_EQ(st.error, SignalExportError::ChannelUnreadable);
    EXPECT_EQ(st.channel, 3);
    EXPECT_EQ(Slurp(out), "old");

    // An output folder that does not exist.
    const auto nowhere = Export(Make(ResultKind::Meas, 2560, kAcceleration, 10), SignalFormat::Uff,
                                folder + "no/such.uff");
    EXPECT_EQ(nowhere.error, SignalExportError::CannotWrite);
    EXPECT_EQ(SignalExportErrorText(nowhere, "F"), "cannot write F");
}

TEST(SignalFormats, TheTableNamesEachFormatOnce) {
    // The table lists csv, wav, mseed and uff in that order. Lookup by name and by format both
    // return the table entry itself, and an unknown name returns null.
    std::vector<std::string> names, extensions;
    for (const SignalFormatInfo& f : SignalFormats()) {
        names.push_back(f.name);
        extensions.push_back(f.extension);
        EXPECT_EQ(FindSignalFormat(f.name), &f);
        EXPECT_EQ(&SignalFormatOf(f.format), &f);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"csv", "wav", "mseed", "uff"}));
    EXPECT_EQ(extensions, (std::vector<std::string>{".csv", ".wav", ".mseed", ".uff"}));
    EXPECT_EQ(FindSignalFormat("xls"), nullptr);
}

} // namespace
} // namespace quorvel
