// Runs the built quorvel-cli on containers written here byte by byte.

#include "cli/json_writer.h"
#include "dsp/tab_setup.h"
#include "dsp/tab_spectrum.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace quorvel {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Little-endian, low byte first, as every multi-byte field of the header and the WAV file is
// stored.
void Put16(Bytes& b, std::size_t at, std::uint16_t v) {
    b[at] = v & 0xFF;
    b[at + 1] = v >> 8;
}
void Put32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = (v >> (8 * i)) & 0xFF;
}
// memcpy takes the float's bit pattern without breaking aliasing rules, so the reader gets the
// exact IEEE bits.
void PutFloat(Bytes& b, std::size_t at, float f) {
    std::uint32_t v;
    std::memcpy(&v, &f, 4);
    Put32(b, at, v);
}

// The defaults describe one channel (mask bit 0) of 2048 samples at 2560 Hz shown as 800 lines, a
// frequency step of 2560 / 2048 = 1.25 Hz; a scale of 1/10000 turns a sine of amplitude 10000 into
// amplitude 1.0.
struct HeaderFields {
    std::uint16_t number = 42;
    std::uint32_t sampleCount = 2048;
    std::uint16_t sampleRate = 2560;
    std::uint16_t lineCount = 800;
    float scale = 1.0f / 10000.0f;
    float cutoff = 0.0f;
    std::uint8_t mask = 0b0001;
    std::uint8_t quantity = 4;
    std::uint8_t window = 0;
};

// The 104-byte header record, little-endian, field by field.
Bytes HeaderBytes(const HeaderFields& f) {
    Bytes b(104, 0);
    Put16(b, 0, f.number);
    b[2] = 9;  // second
    b[3] = 3;  // minute
    b[4] = 14; // hour
    b[5] = 17; // day
    b[6] = 5;  // month
    b[7] = 23; // year
    Put32(b, 8, f.sampleCount);
    Put16(b, 12, f.sampleRate);
    Put16(b, 14, f.lineCount);
    std::memcpy(&b[16], "\xCC\xEE\xF1\xF2", 4); // "Мост" in Windows-1251
    std::memcpy(&b[32], "Bridge", 6);
    // A channel scale is written only for channels present in the mask; the others stay 0.
    for (int k = 0; k < 4; ++k)
        PutFloat(b, 48 + 4 * k, (f.mask >> k) & 1 ? f.scale : 0.0f);
    PutFloat(b, 96, f.cutoff);
    b[100] = f.mask;
    b[101] = f.quantity;
    b[103] = f.window;
    return b;
}

// Canonical 44-byte WAV header followed by 16-bit samples.
Bytes WavBytes(std::uint32_t rateField, const std::vector<std::int16_t>& samples) {
    // Two bytes per mono 16-bit sample; the RIFF size counts everything after its first 8 bytes,
    // 36 header bytes plus the data.
    const std::uint32_t dataSize = static_cast<std::uint32_t>(samples.size() * 2);
    Bytes b(44 + dataSize, 0);
    std::memcpy(&b[0], "RIFF", 4);
    Put32(b, 4, dataSize + 36);
    std::memcpy(&b[8], "WAVEfmt ", 8);
    // Format chunk: 16 bytes long, PCM, one channel, byte rate rate x 2, block align 2, 16 bits
    // per sample.
    Put32(b, 16, 16);
    Put16(b, 20, 1);
    Put16(b, 22, 1);
    // rateField goes in unchanged; the seismic tests pass 204800 here and expect a 204.8 Hz sample
    // rate in the output.
    Put32(b, 24, rateField);
    Put32(b, 28, rateField * 2);
    Put16(b, 32, 2);
    Put16(b, 34, 16);
    std::memcpy(&b[36], "data", 4);
    Put32(b, 40, dataSize);
    for (std::size_t i = 0; i < samples.size(); ++i)
        Put16(b, 44 + 2 * i, static_cast<std::uint16_t>(samples[i]));
    return b;
}

// Sample i is amplitude x sin(2 pi freq i / fs), rounded; amplitude must stay within the int16
// range.
std::vector<std::int16_t> SineSamples(int n, double amplitude, double freq, double fs) {
    std::vector<std::int16_t> s(n);
    for (int i = 0; i < n; ++i)
        s[i] =
            static_cast<std::int16_t>(std::lround(amplitude * std::sin(2 * M_PI * freq * i / fs)));
    return s;
}

// Writes the entries into a fresh archive, replacing any file at path.
void WriteZip(const fs::path& path, const std::map<std::string, Bytes>& entries,
              bool stored = false) {
    int err = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    ASSERT_NE(z, nullptr);
    for (const auto& [name, bytes] : entries) {
        // libzip keeps a reference to these bytes until zip_close, which the caller's map
        // outlives; an ASSERT here returns from this helper only, not from the calling test.
        zip_source_t* src = zip_source_buffer(z, bytes.data(), bytes.size(), 0);
        ASSERT_NE(src, nullptr);
        const zip_int64_t index = zip_file_add(z, name.c_str(), src, ZIP_FL_OVERWRITE);
        ASSERT_GE(index, 0);
        if (stored) {
            // Stored entries keep their bytes verbatim in the archive, which the damaged-entry
            // test needs to find and alter the header.
            ASSERT_EQ(zip_set_file_compression(z, index, ZIP_CM_STORE, 0), 0);
        }
    }
    // Nothing reaches the disk before zip_close.
    ASSERT_EQ(zip_close(z), 0);
}

struct RunResult {
    int status = -1;
    std::string out, err;
};

class Analyse : public ::testing::Test {
protected:
    fs::path dir;
    // The folder name joins the process id and the test name, so concurrent test processes and the
    // tests of one run do not share files.
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("quorvel-cli-test-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    static std::string Slurp(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    // Runs the executable at QUORVEL_CLI_PATH through the shell with paths in single quotes, sends
    // stdout and stderr to files and reads them back; a process ended by a signal gives status -1.
    RunResult Run(const std::string& args) {
        const fs::path out = dir / "stdout.txt", err = dir / "stderr.txt";
        const std::string cmd = std::string("'") + QUORVEL_CLI_PATH + "' " + args + " >'" +
                                out.string() + "' 2>'" + err.string() + "'";
        const int raw = std::system(cmd.c_str());
        RunResult r;
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        r.out = Slurp(out);
        r.err = Slurp(err);
        return r;
    }

    // A measurement container: the header plus a channel 1 signal of a 100 Hz sine, amplitude
    // 10000, at 2560 Hz, whose WAV rate field is the header's sample rate.
    fs::path MeasContainer(const HeaderFields& f, const std::string& name) {
        const fs::path path = dir / name;
        WriteZip(path, {{"TmpHdr.bin", HeaderBytes(f)},
                        {"TmpSignal1.wav", WavBytes(f.sampleRate, SineSamples(f.sampleCount, 10000,
                                                                              100.0, 2560.0))}});
        return path;
    }
};

// The number after "key": in the JSON text (the first one).
std::string JsonValue(const std::string& json, const std::string& key, std::size_t from = 0) {
    const std::string k = "\"" + key + "\": ";
    const auto at = json.find(k, from);
    if (at == std::string::npos) return "";
    const auto start = at + k.size();
    const auto end = json.find_first_of(",\n}", start);
    return json.substr(start, end - start);
}

TEST_F(Analyse, MeasJsonCarriesTheLibraryValues) {
    HeaderFields f;
    const fs::path path = MeasContainer(f, "M00042_2023_05_17_14_03_09_800.zip");
    const RunResult r = Run("analyse '" + path.string() + "' --json --quantity V");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");

    // The same computation in process.
    auto tab = std::make_unique<MeasTabState>();
    // The same header fields and scaled samples as the container, set up to show velocity.
    ResultHeader h;
    h.SampleCount = f.sampleCount;
    h.SampleRate = f.sampleRate;
    h.LineCount = f.lineCount;
    h.ChannelMask = f.mask;
    h.Quantity = f.quantity;
    h.ChannelScale[0] = f.scale;
    SetupMeasTab(*tab, h, kUnitItemV);
    const auto samples = SineSamples(f.sampleCount, 10000, 100.0, 2560.0);
    for (int i = 0; i < 2048; ++i)
        tab->Signal[0][i] = static_cast<float>(samples[i]) * f.scale;
    ASSERT_EQ(CalcSpectrMeas(*tab, 1), 0);
    ComputeMeasReadouts(*tab);

    EXPECT_EQ(JsonValue(r.out, "Kind"), "\"Meas\"");
    EXPECT_EQ(JsonValue(r.out, "RecordFileName"), "\"M00042_2023_05_17_14_03_09_800\"");
    EXPECT_NE(r.out.find("\"ObjectName\": [\n      \"Мост\",\n      \"Bridge\"\n    ]"),
              std::string::npos)
        << r.out.substr(0, 800);
    EXPECT_EQ(JsonValue(r.out, "ShownParam"), "1");
    EXPECT_EQ(JsonValue(r.out, "FreqStep"), "1.25");
    EXPECT_EQ(JsonValue(r.out, "PeakBin"), "79");
    // Both sides format the library's floats with cli::JsonFloat, so equal text means equal
    // values, not merely close ones.
    EXPECT_EQ(JsonValue(r.out, "Vrms"), cli::JsonFloat(tab->Vrms[0]));
    EXPECT_EQ(JsonValue(r.out, "Sam"), cli::JsonFloat(tab->Sam[0]));
    EXPECT_EQ(JsonValue(r.out, "PeakFreq"), cli::JsonFloat(tab->PeakFreq[0]));
    // Acceleration amplitude 1.0 at 100 Hz is velocity 1 / (2 pi x 100) m/s = 1.5915 mm/s, whose
    // rms is 1.5915 / sqrt 2 = 1.1254.
    EXPECT_NEAR(std::stof(JsonValue(r.out, "Vrms")), 1.1254f, 2e-3f);
    // Line 79 of the velocity spectrum, read back as the very same float.
    const auto lines = r.out.find("\"Lines\": [");
    ASSERT_NE(lines, std::string::npos);
    // Skips the 10 characters of "Lines": [ and reads 80 comma-separated items, leaving item 79 in
    // item.
    std::istringstream in(r.out.substr(lines + 10));
    std::string item;
    for (int i = 0; i <= 79; ++i)
        std::getline(in, item, ',');
    EXPECT_EQ(std::stof(item), tab->SpectrV[0][79]);
}

TEST_F(Analyse, OptionValuesMayFollowAnEqualsSign) {
    const fs::path path = MeasContainer(HeaderFields{}, "M3.zip");
    const RunResult spaced = Run("analyse '" + path.string() + "' --json --quantity V");
    // The equals form, another option order and a lower-case quantity letter must give identical
    // output.
    const RunResult joined = Run("analyse --quantity=v '" + path.string() + "' --json");
    ASSERT_EQ(joined.status, 0) << joined.err;
    EXPECT_EQ(joined.out, spaced.out);
    EXPECT_EQ(JsonValue(joined.out, "ShownParam"), "1");
}

TEST_F(Analyse, RangeClearsTheLinesOutsideTheBand) {
    const fs::path path = MeasContainer(HeaderFields{}, "M1.zip");
    // The band 200 to 400 Hz leaves out the 100 Hz line, so almost nothing remains.
    const RunResult r = Run("analyse '" + path.string() + "' --json --range 200:400");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_LT(std::stof(JsonValue(r.out, "Vrms")), 1e-3f);
}

TEST_F(Analyse, TextOutputShowsTheTables) {
    const fs::path path = MeasContainer(HeaderFields{}, "M2.zip");
    const RunResult r = Run("analyse '" + path.string() + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Kind: Meas"), std::string::npos);
    // Rates and steps as a person writes them, not as 9-digit floats.
    EXPECT_NE(r.out.find("Sample rate: 2560 Hz  Frequency step: 1.25 Hz"), std::string::npos);
    EXPECT_NE(r.out.find("Fmax, Hz"), std::string::npos);
    EXPECT_NE(r.out.find("100.0"), std::string::npos) << r.out.substr(0, 600);
    EXPECT_NE(r.out.find("\n100.00      1.000"), std::string::npos); // line 79 of SpectrA
}

TEST_F(Analyse, NameWithoutKindLetterUsesTheQuantity) {
    HeaderFields f;
    // Quantity 2 with 1000 lines and no kind letter in the file name is expected to be classed
    // Decr.
    f.quantity = 2;
    f.lineCount = 1000;
    const fs::path path = dir / "result.zip";
    std::vector<std::int16_t> s(2048);
    for (int i = 0; i < 2048; ++i) {
        // A 15 Hz oscillation at 204.8 samples a second, decaying as exp(-0.04 w t): damping ratio
        // 0.04, so the decrement is about 2 pi x 0.04 = 0.251, checked within 5%.
        const double t = i / 204.8, w = 2 * M_PI * 15.0;
        s[i] = static_cast<std::int16_t>(
            std::lround(20000 * std::exp(-0.04 * w * t) * std::sin(w * t)));
    }
    WriteZip(path, {{"TmpHdr.bin", HeaderBytes(f)}, {"TmpSignal1.wav", WavBytes(204800, s)}});
    const RunResult r = Run("analyse '" + path.string() + "' --json");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(JsonValue(r.out, "Kind"), "\"Decr\"");
    // The record name is expected to start with D and the header number 42.
    EXPECT_EQ(JsonValue(r.out, "RecordFileName").substr(0, 7), "\"D00042");
    EXPECT_NEAR(std::stof(JsonValue(r.out, "Period")), 1.0 / 15.0, 1e-3);
    const double expected = 2 * M_PI * 0.04;
    EXPECT_NEAR(std::stof(JsonValue(r.out, "Decrement")), expected, 0.05 * expected);
    // 204.8 / 2048 = 0.1 Hz; the JSON carries nine significant digits of that float, the text
    // output below just 0.1.
    EXPECT_EQ(JsonValue(r.out, "FreqStep"), "0.100000001"); // reads back as the float 0.1f
    EXPECT_EQ(std::stof(JsonValue(r.out, "FreqStep")), 0.1f);
    const RunResult text = Run("analyse '" + path.string() + "'");
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_NE(text.out.find("Sample rate: 204.8 Hz  Frequency step: 0.1 Hz"), std::string::npos)
        << text.out.substr(0, 600);
}

// A registration container: the header with no record number and no line
// count, and one 16-bit signal file per present channel.
fs::path RegContainer(const fs::path& dir, const std::string& name, HeaderFields f,
                      const std::vector<std::vector<std::int16_t>>& channels,
                      std::uint32_t rateField) {
    f.number = 0;
    f.lineCount = 0;
    std::map<std::string, Bytes> entries{{"TmpHdr.bin", HeaderBytes(f)}};
    // File k + 1 is written only when mask bit k is set, so an empty vector can fill the slot of
    // an absent channel.
    for (std::size_t k = 0; k < channels.size(); ++k)
        if ((f.mask >> k) & 1)
            entries["TmpSignal" + std::to_string(k + 1) + ".wav"] =
                WavBytes(rateField, channels[k]);
    const fs::path path = dir / name;
    WriteZip(path, entries);
    return path;
}

// The numbers of the JSON array under "key" (the first one after from).
std::vector<double> JsonArray(const std::string& json, const std::string& key,
                              std::size_t from = 0) {
    // The numbers start 5 characters past the key (two quotes, colon, space, bracket) and end at
    // the first ] after the match; stod skips the spaces and newlines before each item.
    const auto at = json.find("\"" + key + "\": [", from);
    std::vector<double> out;
    if (at == std::string::npos) return out;
    std::istringstream in(
        json.substr(at + key.size() + 5, json.find(']', at) - at - key.size() - 5));
    std::string item;
    while (std::getline(in, item, ','))
        out.push_back(std::stod(item));
    return out;
}

// Amplitude spectrum of x[start .. start + n - 1] (zeros past the end) by a
// plain DFT in double precision: line i = 2 |X[i + 1]| / n.
std::vector<double> DftLines(const std::vector<double>& x, std::size_t start, int n, int lines) {
    std::vector<double> out(static_cast<std::size_t>(lines));
    for (int i = 0; i < lines; ++i) {
        // re and im are the real and imaginary parts of the bin; the factor 2 / n turns a bin into
        // the amplitude of a real sine lying exactly on a line.
        double re = 0, im = 0;
        for (int t = 0; t < n; ++t) {
            const std::size_t at = start + static_cast<std::size_t>(t);
            const double v = at < x.size() ? x[at] : 0.0;
            const double a = 2 * M_PI * (i + 1) * t / n;
            re += v * std::cos(a);
            im -= v * std::sin(a);
        }
        out[static_cast<std::size_t>(i)] = 2 * std::hypot(re, im) / n;
    }
    return out;
}

TEST_F(Analyse, RegistrationStretchAgreesWithAnIndependentTransform) {
    HeaderFields f;
    f.sampleCount = 20000;
    f.mask = 0b0101; // channels 1 and 3
    f.quantity = 4;  // acceleration
    // Channel 1: 100 Hz up to sample 10000, then 200 Hz; channel 3: 50 Hz.
    auto ch1 = SineSamples(20000, 10000, 100.0, 2560.0);
    // From sample 10000 on, channel 1 carries 200 Hz at amplitude 8000, so the stretch starting
    // there sees only 200 Hz.
    const auto late = SineSamples(20000, 8000, 200.0, 2560.0);
    std::copy(late.begin() + 10000, late.end(), ch1.begin() + 10000);
    const auto ch3 = SineSamples(20000, 5000, 50.0, 2560.0);
    const fs::path path =
        RegContainer(dir, "R_2023_05_17_14_03_09_000020000.zip", f, {ch1, {}, ch3}, 2560);
    const RunResult r = Run("analyse '" + path.string() + "' --start 10000 --json");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(JsonValue(r.out, "Kind"), "\"Reg\"");
    EXPECT_EQ(JsonValue(r.out, "RecordFileName"), "\"R_2023_05_17_14_03_09_000020000\"");
    EXPECT_EQ(JsonValue(r.out, "LineCount"), "0"); // the header's own
    // The analysis block is found by SampleRate directly followed by FreqStep; later lookups start
    // from there to pass over the header's own fields.
    const auto top = r.out.find("\"SampleRate\": 2560,\n  \"FreqStep");
    ASSERT_NE(top, std::string::npos) << r.out.substr(0, 1500);
    EXPECT_EQ(JsonValue(r.out, "FreqStep", top), "1.25");
    EXPECT_EQ(JsonValue(r.out, "LineCount", top), "800");
    // 800 lines use a 2048-point transform, 2560 / 2048 = 1.25 Hz a line.
    EXPECT_EQ(JsonValue(r.out, "FftSize", top), "2048");
    EXPECT_EQ(JsonValue(r.out, "Start", top), "10000");
    EXPECT_EQ(JsonValue(r.out, "ShownParam", top), "4"); // acceleration starts as A

    const struct {
        const std::vector<std::int16_t>* samples;
        int channel;
        int peakBin;
    } expected[] = {{&ch1, 1, 159}, {&ch3, 3, 39}};
    std::size_t from = top;
    for (const auto& e : expected) {
        SCOPED_TRACE(e.channel);
        // Each channel block is searched after the previous one, so channel 3's values are not
        // confused with channel 1's.
        from = r.out.find("\"Channel\": " + std::to_string(e.channel), from);
        ASSERT_NE(from, std::string::npos);
        std::vector<double> x(e.samples->size());
        for (std::size_t i = 0; i < x.size(); ++i)
            x[i] = (*e.samples)[i] * static_cast<double>(f.scale);
        const auto want = DftLines(x, 10000, 2048, 800);
        const auto got = JsonArray(r.out, "Lines", from);
        ASSERT_EQ(got.size(), 800u);
        double vsum = 0;
        for (int i = 0; i < 800; ++i) {
            // The tolerance, 1e-5 absolute plus 1e-4 relative, allows for the single-precision
            // result against this double-precision reference.
            ASSERT_NEAR(got[i], want[i], 1e-5 + 1e-4 * want[i]) << i;
            // Divides each acceleration line by 2 pi f, with f = (i + 1) x 1.25 Hz, and by 1000
            // for mm/s, giving velocity; the rms of a sum of sines is the root of half the sum of
            // their squared amplitudes.
            const double v = want[i] / (2 * M_PI * (i + 1) * 1.25 / 1000);
            vsum += v * v;
        }
        EXPECT_EQ(JsonValue(r.out, "PeakBin", from), std::to_string(e.peakBin));
        EXPECT_NEAR(std::stod(JsonValue(r.out, "Vrms", from)), std::sqrt(0.5 * vsum),
                    1e-4 * std::sqrt(0.5 * vsum));
        EXPECT_NEAR(std::stod(JsonValue(r.out, "PeakFreq", from)), (e.peakBin + 1) * 1.25, 0.01);
    }

    const RunResult text = Run("analyse '" + path.string() + "' --start 10000");
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_NE(text.out.find("Kind: Reg"), std::string::npos);
    EXPECT_NE(text.out.find("Start: 10000  Lines: 800  FFT size: 2048  Shown: A, m/s2"),
              std::string::npos)
        << text.out.substr(0, 800);
    EXPECT_NE(text.out.find("\n200.00      0.800"), std::string::npos); // line 159, channel 1
}

TEST_F(Analyse, RegistrationLinesQuantityAndRange) {
    HeaderFields f;
    f.sampleCount = 9000;
    f.quantity = 1; // velocity
    const auto s = SineSamples(9000, 10000, 100.0, 2560.0);
    // No kind letter: the header without a line count is a registration.
    const fs::path path = RegContainer(dir, "recording.zip", f, {s}, 2560);
    const RunResult v = Run("analyse '" + path.string() + "' --json");
    ASSERT_EQ(v.status, 0) << v.err;
    EXPECT_EQ(JsonValue(v.out, "Kind"), "\"Reg\"");
    EXPECT_EQ(JsonValue(v.out, "ShownParam"), "1"); // velocity starts as V
    // Velocity amplitude 1.0 gives an rms of 1 / sqrt 2.
    EXPECT_NEAR(std::stod(JsonValue(v.out, "Vrms")), 1.0 / std::sqrt(2.0), 1e-3);

    // --quantity A switches the shown parameter to 4 although the header says velocity.
    const RunResult a = Run("analyse '" + path.string() + "' --json --quantity A --lines 3200");
    ASSERT_EQ(a.status, 0) << a.err;
    EXPECT_EQ(JsonValue(a.out, "ShownParam"), "4");
    EXPECT_EQ(JsonValue(a.out, "FftSize"), "8192");
    EXPECT_EQ(JsonValue(a.out, "FreqStep"), "0.3125");
    EXPECT_EQ(JsonValue(a.out, "PeakBin"), "319"); // 100 Hz at 0.3125 Hz a line
    EXPECT_NEAR(std::stod(JsonValue(a.out, "PeakFreq")), 100.0, 0.01);

    const RunResult band = Run("analyse '" + path.string() + "' --json --range 200:400");
    ASSERT_EQ(band.status, 0) << band.err;
    EXPECT_LT(std::stod(JsonValue(band.out, "Vrms")), 1e-3);
}

// A container whose file name carries no kind letter is classed by its
// header alone, and analyse and export class it alike: a registration (no
// line count) is no measurement to export, whatever its quantity.
TEST_F(Analyse, AnalyseAndExportGiveAContainerTheSameKind) {
    HeaderFields f;
    f.sampleCount = 4096;
    f.quantity = 1; // velocity: the quantity alone would say Meas
    const fs::path path =
        RegContainer(dir, "stretch.zip", f, {SineSamples(4096, 10000, 100.0, 2560.0)}, 2560);
    const RunResult a = Run("analyse '" + path.string() + "' --json");
    ASSERT_EQ(a.status, 0) << a.err;
    EXPECT_EQ(JsonValue(a.out, "Kind"), "\"Reg\"");
    const RunResult e = Run("export '" + path.string() + "' --format csv --spectrum -o '" +
                            (dir / "out.csv").string() + "'");
    // Status 2 is the failure status that every bad-input test expects.
    EXPECT_EQ(e.status, 2);
    EXPECT_NE(e.err.find("a registration has no tab spectrum"), std::string::npos) << e.err;
}

TEST_F(Analyse, SeismicRegistrationGivesTheDecrement) {
    HeaderFields f;
    f.sampleCount = 4096;
    f.quantity = 2;
    std::vector<std::int16_t> s(4096);
    for (int i = 0; i < 4096; ++i) {
        const double t = i / 204.8, w = 2 * M_PI * 15.0;
        s[i] = static_cast<std::int16_t>(
            std::lround(20000 * std::exp(-0.04 * w * t) * std::sin(w * t)));
    }
    // The 204800 rate field gives the seismic settings expected below: 1000 lines of 0.1 Hz.
    const fs::path path = RegContainer(dir, "R_seismic.zip", f, {s}, 204800);
    const RunResult r = Run("analyse '" + path.string() + "' --json");
    ASSERT_EQ(r.status, 0) << r.err;
    // The LineCount lookup starts at the first FreqStep, past the header's own zero line count.
    EXPECT_EQ(JsonValue(r.out, "LineCount", r.out.find("\"FreqStep")), "1000");
    EXPECT_EQ(JsonValue(r.out, "ShownParam"), "2");
    EXPECT_EQ(std::stof(JsonValue(r.out, "FreqStep")), 0.1f);
    EXPECT_NEAR(std::stof(JsonValue(r.out, "Period")), 1.0 / 15.0, 1e-3);
    const double expected = 2 * M_PI * 0.04;
    EXPECT_NEAR(std::stof(JsonValue(r.out, "Decrement")), expected, 0.05 * expected);
    // A seismic result is expected to carry no Vrms, and its lines are power scaled so the largest
    // is exactly 1.0.
    EXPECT_EQ(r.out.find("\"Vrms\""), std::string::npos);
    const auto lines = JsonArray(r.out, "Lines");
    ASSERT_EQ(lines.size(), 1000u);
    EXPECT_EQ(*std::max_element(lines.begin(), lines.end()), 1.0); // normalised power
}

TEST_F(Analyse, RegistrationStretchesThatCannotBeAnalysed) {
    HeaderFields f;
    f.sampleCount = 3000;
    f.quantity = 4;
    const auto s = SineSamples(3000, 10000, 100.0, 2560.0);
    const fs::path path = RegContainer(dir, "R_3000.zip", f, {s}, 2560);
    // 2200 + 800 lines is the last stretch that fits; its tail is zeros.
    EXPECT_EQ(Run("analyse '" + path.string() + "' --start 2200 --json").status, 0);
    f.sampleCount = 500;
    const fs::path tiny = RegContainer(dir, "R_500.zip", f, {SineSamples(500, 1, 1, 2560)}, 2560);
    f.sampleCount = 2000;
    f.quantity = 2;
    const fs::path seismic =
        RegContainer(dir, "R_2000.zip", f, {std::vector<std::int16_t>(2000, 1)}, 204800);
    const fs::path meas = MeasContainer(HeaderFields{}, "M5.zip");
    // Failing cases: a start one past the last fitting stretch, 1600 lines needing more samples
    // than 3000, 1000 lines outside seismic, 300 lines, a negative or non-numeric start, a
    // 500-sample container, a short seismic one, and --start on a measurement.
    const std::string cases[] = {
        "'" + path.string() + "' --start 2201",
        "'" + path.string() + "' --lines 1600",
        "'" + path.string() + "' --lines 1000",
        "'" + path.string() + "' --lines 300",
        "'" + path.string() + "' --start -1",
        "'" + path.string() + "' --start x",
        "'" + tiny.string() + "'",
        "'" + seismic.string() + "'",
        "'" + meas.string() + "' --start 10",
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(args);
        const RunResult r = Run("analyse " + args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        ASSERT_FALSE(r.err.empty());
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    }
    // 1000 lines is the seismic line count: the message says so instead of
    // counting the samples 1000 lines would need.
    const RunResult thousand = Run("analyse '" + path.string() + "' --lines 1000");
    EXPECT_NE(thousand.err.find(": 1000 lines are for seismic registrations only;"),
              std::string::npos)
        << thousand.err;
    const RunResult tooMany = Run("analyse '" + path.string() + "' --lines 1600");
    EXPECT_NE(tooMany.err.find(": 1600 lines need 4096 samples per channel"), std::string::npos)
        << tooMany.err;
}

TEST_F(Analyse, HelpListsTheCommand) {
    const RunResult r = Run("--help");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("analyse"), std::string::npos);
}

// Name and input maker of one bad-input case; the name becomes the test name suffix.
struct BadCase {
    const char* name;
    // Writes the input into dir and returns the arguments.
    std::string (*make)(const fs::path& dir);
};

// Every container case writes M_bad.zip, a name starting with the measurement letter M, so
// failures come from the contents.
std::string Container(const fs::path& dir, const std::map<std::string, Bytes>& entries) {
    const fs::path p = dir / "M_bad.zip";
    WriteZip(p, entries);
    return "analyse '" + p.string() + "'";
}

const BadCase kBadCases[] = {
    {"MissingFile",
     [](const fs::path& d) { return "analyse '" + (d / "none.zip").string() + "'"; }},
    {"NotAZip",
     [](const fs::path& d) {
         // Text that is no zip archive, under a .zip name.
         std::ofstream(d / "M_text.zip") << "this is not a zip archive";
         return "analyse '" + (d / "M_text.zip").string() + "'";
     }},
    {"NoHeader",
     [](const fs::path& d) {
         // A signal file without TmpHdr.bin.
         return Container(d, {{"TmpSignal1.wav", WavBytes(2560, {1, 2})}});
     }},
    {"ShortHeader",
     [](const fs::path& d) {
         // 50 bytes, fewer than the 104 a header takes.
         return Container(d, {{"TmpHdr.bin", Bytes(50, 0)}});
     }},
    {"QuantityOutOfRange",
     [](const fs::path& d) {
         HeaderFields f;
         f.quantity = 7;
         return Container(d, {{"TmpHdr.bin", HeaderBytes(f)}});
     }},
    {"ShortSignal",
     [](const fs::path& d) {
         // 2000 samples where the header gives 2048.
         return Container(d, {{"TmpHdr.bin", HeaderBytes(HeaderFields{})},
                              {"TmpSignal1.wav", WavBytes(2560, std::vector<std::int16_t>(2000))}});
     }},
    {"ChannelWithoutFile",
     [](const fs::path& d) {
         HeaderFields f;
         // Channels 1 and 2 in the mask but only TmpSignal1.wav in the archive.
         f.mask = 0b0011;
         return Container(d, {{"TmpHdr.bin", HeaderBytes(f)},
                              {"TmpSignal1.wav", WavBytes(2560, std::vector<std::int16_t>(2048))}});
     }},
    {"BadQuantityOption",
     [](const fs::path& d) {
         return Container(d, {{"TmpHdr.bin", HeaderBytes(HeaderFields{})}}) + " --quantity X";
     }},
    {"BadRange",
     [](const fs::path& d) {
         // A range whose upper bound lies below its lower one.
         return Container(d, {{"TmpHdr.bin", HeaderBytes(HeaderFields{})}}) + " --range 50:10";
     }},
    {"NoContainer", [](const fs::path&) { return std::string("analyse"); }},
    {"Folder",
     [](const fs::path& d) {
         // A folder with a .zip name.
         fs::create_directories(d / "M_folder.zip");
         return "analyse '" + (d / "M_folder.zip").string() + "'";
     }},
    {"EmptyFile",
     [](const fs::path& d) {
         std::ofstream(d / "M_empty.zip").close();
         return "analyse '" + (d / "M_empty.zip").string() + "'";
     }},
    {"WavShorterThanItsHeader",
     [](const fs::path& d) {
         // 20 bytes, less than the 44-byte WAV header.
         return Container(
             d, {{"TmpHdr.bin", HeaderBytes(HeaderFields{})}, {"TmpSignal1.wav", Bytes(20, 0)}});
     }},
};

TEST_F(Analyse, AnEntryWithDamagedDataIsNotTakenAsGood) {
    // The header is stored uncompressed; one changed byte of its number breaks
    // the entry's checksum while the archive still lists it.
    const fs::path p = dir / "M_damaged.zip";
    WriteZip(p, {{"TmpHdr.bin", HeaderBytes(HeaderFields{})}}, true);
    std::string bytes = Slurp(p);
    const Bytes headerBytes = HeaderBytes(HeaderFields{});
    const std::string header(headerBytes.begin(), headerBytes.end());
    const auto at = bytes.find(header);
    ASSERT_NE(at, std::string::npos);
    // at points at the header's first byte, the low byte of the record number; flipping its lowest
    // bit turns 42 into 43 while the archive's checksum still describes 42.
    bytes[at] = static_cast<char>(bytes[at] ^ 0x01);
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
    const RunResult r = Run("analyse '" + p.string() + "'");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    // The single error line must name the entry and say it is damaged.
    EXPECT_NE(r.err.find("TmpHdr.bin"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("damaged"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
}

// Inherits the Analyse folder set-up and Run, so every case gets its own folder.
class AnalyseBadInput : public Analyse, public ::testing::WithParamInterface<BadCase> {};

TEST_P(AnalyseBadInput, OneLineOnStderrAndStatusTwo) {
    const RunResult r = Run(GetParam().make(dir));
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    ASSERT_FALSE(r.err.empty());
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err; // exactly one line
}

// Uses each case's name as the test name, which gtest requires to be letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, AnalyseBadInput, ::testing::ValuesIn(kBadCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace quorvel
