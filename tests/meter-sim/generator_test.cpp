// The archive generator: determinism, file lengths and record layouts, and
// the simulated meter serving what it wrote.

#include "sim_library.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

namespace quorvel::metersim::test {
namespace {

namespace fs = std::filesystem;

// Single quotes make the shell that popen starts treat the whole path as one word, even when it
// contains spaces.
std::string Quote(const std::string& s) {
    return "'" + s + "'";
}

// Runs the generator; returns its exit status.
int RunGenerator(const std::string& args, std::string* output = nullptr) {
    // 2>&1 folds the generator's error messages into the captured text, so a failed ASSERT in
    // Generate prints them.
    const std::string command = Quote(QUORVEL_METER_SIM_TOOL) + " " + args + " 2>&1";
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return -1;
    std::string text;
    char buffer[4096];
    // fread returning 0 ends the loop, whether at end of output or on a read error.
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        text.append(buffer, n);
    const int status = pclose(pipe);
    if (output) *output = text;
    // -1 covers both a failed popen and a process that did not exit normally (killed by a signal),
    // so it can never be mistaken for the usage-error status 2.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A file that cannot be opened yields an empty Bytes rather than an error, so tests check sizes or
// existence separately.
Bytes ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Relative path -> content of every file below `root`.
std::map<std::string, Bytes> Snapshot(const fs::path& root) {
    // Keys are paths relative to root, so two archives generated into different folders compare
    // equal with == when their trees match, whatever order the directory iteration visits them in.
    std::map<std::string, Bytes> files;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file())
            files[fs::relative(entry.path(), root).string()] = ReadFile(entry.path());
    return files;
}

// Little-endian: bytes {0xE0, 0x2E} give 0x2EE0 = 12000.
std::uint16_t U16(const Bytes& b, std::size_t at) {
    return std::uint16_t(b[at] | b[at + 1] << 8);
}
std::uint32_t U32(const Bytes& b, std::size_t at) {
    return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
           std::uint32_t(b[at + 3]) << 24;
}
// The little-endian bits are copied into a float with memcpy rather than a pointer cast.
float F32(const Bytes& b, std::size_t at) {
    const std::uint32_t bits = U32(b, at);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}
// Two's complement reinterpretation: bytes {0xFF, 0xFF} give -1.
std::int16_t S16(const Bytes& b, std::size_t at) {
    return std::int16_t(U16(b, at));
}

// Amplitude of the component at `frequency` (a whole number of cycles in the
// signal): 2 |DFT| / N.
double ToneAmplitude(const std::vector<double>& x, double frequency, double rate) {
    // Correlates the signal with a cosine and a sine at the frequency; a sine of amplitude A over
    // whole cycles gives |DFT| = A N / 2, hence the factor 2. With rate 256, N = 256 and f = 10,
    // the window holds exactly 10 cycles.
    double re = 0, im = 0;
    for (std::size_t n = 0; n < x.size(); ++n) {
        const double phase = 2 * M_PI * frequency * double(n) / rate;
        re += x[n] * std::cos(phase);
        im -= x[n] * std::sin(phase);
    }
    return 2 * std::hypot(re, im) / double(x.size());
}

// Lines of a signal.txt file that describe channels, by channel number.
std::map<unsigned, std::string> ChannelLines(const fs::path& file) {
    // sscanf returns 1 only when the channel number was parsed, so other lines are skipped; a
    // repeated channel number keeps its last line.
    std::ifstream in(file);
    std::map<unsigned, std::string> lines;
    for (std::string line; std::getline(in, line);) {
        unsigned channel = 0;
        if (std::sscanf(line.c_str(), "channel %u:", &channel) == 1) lines[channel] = line;
    }
    return lines;
}

// Dir only names a subfolder of the temporary root; it is the generator that creates it.
class MeterSimGenerator : public ::testing::Test {
protected:
    fs::path Dir(const std::string& name) const { return temp.Root() / name; }
    // The generator's combined output is attached to the failure message when the exit status is
    // not 0.
    void Generate(const fs::path& dir, const std::string& args) {
        std::string output;
        ASSERT_EQ(RunGenerator("generate " + Quote(dir.string()) + " " + args, &output), 0)
            << output;
    }

    TempArchive temp;
};

// Identical seeds must give byte-identical trees; another seed must change the sampled data but
// not the set of files.
TEST_F(MeterSimGenerator, SameSeedSameFilesOtherSeedOtherSignals) {
    const std::string counts = "--meas 5 --decr 3 --reg 2 --reg-points 3000";
    Generate(Dir("a"), counts + " --seed 42");
    Generate(Dir("b"), counts + " --seed 42");
    Generate(Dir("c"), counts + " --seed 43");
    const auto a = Snapshot(Dir("a"));
    EXPECT_EQ(a, Snapshot(Dir("b")));
    const auto c = Snapshot(Dir("c"));
    ASSERT_EQ(a.size(), c.size());
    // These three hold sampled signals, which depend on the seed; files such as version.bin do
    // not.
    for (const char* file : {"meas/0/part2.bin", "decr/0/part3.bin", "reg/0/data.bin"})
        EXPECT_NE(a.at(file), c.at(file)) << file;

    // A record does not depend on how many others were generated.
    Generate(Dir("d"), "--meas 2 --decr 1 --reg 1 --reg-points 3000 --seed 42");
    // Every file of d must exist in a (at throws otherwise) and match it, so cell k depends only
    // on the seed and its index.
    for (const auto& [name, content] : Snapshot(Dir("d")))
        EXPECT_EQ(content, a.at(name)) << name;
}

// Expected sizes follow the record layouts: a vibration channel spans two parts of 5120 16-bit
// samples (10240 bytes) each.
TEST_F(MeterSimGenerator, FilesHaveTheLengthsOfTheLayouts) {
    const unsigned points = 1234;
    Generate(Dir("x"), "--meas 10 --decr 4 --reg 5 --reg-points " + std::to_string(points));
    const fs::path root = Dir("x");
    std::map<std::string, std::uintmax_t> expected = {
        {"version.bin", 6}, {"lowfreq.bin", 4}, {"objects.bin", 640}, {"screen.bin", 153600}};
    for (unsigned i = 0; i < 10; ++i) {
        const std::string cell = "meas/" + std::to_string(i) + "/";
        expected[cell + "date.bin"] = 8;
        expected[cell + "part1.bin"] = 12069;
        // part2 is 4000 header bytes plus 10240 sample bytes.
        expected[cell + "part2.bin"] = 14240;
        for (unsigned k = 3; k <= 9; ++k)
            expected[cell + "part" + std::to_string(k) + ".bin"] = 10240;
    }
    for (unsigned i = 0; i < 4; ++i) {
        const std::string cell = "decr/" + std::to_string(i) + "/";
        expected[cell + "date.bin"] = 8;
        expected[cell + "part1.bin"] = 12032;
        // 12192 + 2048 samples × 2 bytes = 16288: channels 1 to 3 sit at offsets 4000, 8096 and
        // 12192, 4096 bytes apart.
        expected[cell + "part3.bin"] = 16288;
        expected[cell + "part4.bin"] = 4096;
    }
    for (unsigned i = 0; i < 5; ++i) {
        const std::string cell = "reg/" + std::to_string(i) + "/";
        expected[cell + "date.bin"] = 6;
        expected[cell + "points.bin"] = 4;
        expected[cell + "meta.bin"] = 20;
        // Four channels of 3 bytes each per point.
        expected[cell + "data.bin"] = points * 12;
        // Registration 3 is generated without param.bin; the check after the loop confirms it is
        // absent.
        if (i != 3) expected[cell + "param.bin"] = 1;
    }
    for (const auto& [name, size] : expected) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(fs::exists(root / name));
        EXPECT_EQ(fs::file_size(root / name), size);
    }
    EXPECT_FALSE(fs::exists(root / "reg/3/param.bin"));
    // points.bin holds the point count as a 32-bit little-endian number.
    EXPECT_EQ(U32(ReadFile(root / "reg/4/points.bin"), 0), points);
    EXPECT_EQ(ReadFile(root / "version.bin"), (Bytes{1, 0, 0, 4, 3, 0}));
    EXPECT_EQ(F32(ReadFile(root / "lowfreq.bin"), 0), 1.0f);
}

// Eighteen records with seed 3 are enough to cover every code; part1 holds day, month and year at
// 0 to 2, the record number at 5, and hours, minutes and seconds at 7 to 9.
TEST_F(MeterSimGenerator, VibrationRecordsCoverEveryCodeAndMatchTheirDates) {
    Generate(Dir("m"), "--meas 18 --decr 0 --reg 0 --seed 3");
    std::set<int> rates, lines, windows, quantities, masks;
    for (unsigned i = 0; i < 18; ++i) {
        SCOPED_TRACE(i);
        const fs::path cell = Dir("m") / "meas" / std::to_string(i);
        const Bytes p1 = ReadFile(cell / "part1.bin");
        const Bytes date = ReadFile(cell / "date.bin");
        ASSERT_EQ(p1.size(), 12069u);
        // date.bin: seconds, minutes, hours, day, month, year; record number.
        EXPECT_EQ(date[0], p1[9]);
        EXPECT_EQ(date[1], p1[8]);
        EXPECT_EQ(date[2], p1[7]);
        EXPECT_EQ(date[3], p1[0]);
        EXPECT_EQ(date[4], p1[1]);
        // The uint8_t cast makes the subtraction wrap modulo 256.
        EXPECT_EQ(date[5], std::uint8_t(p1[2] - 48));
        EXPECT_EQ(U16(date, 6), U16(p1, 5));
        EXPECT_LE(p1[10], 19);
        rates.insert(p1[12]);
        quantities.insert(p1[11]);
        windows.insert(p1[17]);
        masks.insert(p1[19]);
        lines.insert(p1[36]);

        // Offset 36 picks 200, 400 or 800 lines; times 2.56 this gives the transform length 512,
        // 1024 or 2048, which must divide N, and N cannot exceed the 10240 samples of two parts.
        const unsigned n = U16(p1, 15);
        const unsigned fft = (p1[36] == 1 ? 200 : p1[36] == 2 ? 400 : 800) * 256 / 100;
        EXPECT_EQ(n % fft, 0u);
        EXPECT_LE(n, 10240u);
        for (unsigned c = 0; c < 4; ++c) {
            SCOPED_TRACE(c + 1);
            // Bit c of the mask marks channel c + 1; its scale float at 20 + 4c is positive
            // exactly when the bit is set.
            const bool present = p1[19] & (1u << c);
            EXPECT_EQ(F32(p1, 20 + 4 * c) > 0, present);
            // The samples of the channel, from its two parts.
            const Bytes first = ReadFile(cell / ("part" + std::to_string(2 + 2 * c) + ".bin"));
            const Bytes second = ReadFile(cell / ("part" + std::to_string(3 + 2 * c) + ".bin"));
            // Only channel 1 shares its first part with the 4000-byte header.
            const std::size_t base = c == 0 ? 4000 : 0;
            std::vector<std::int16_t> samples;
            // Samples 0 to 5119 come from the first part, the rest from the second at index s -
            // 5120.
            for (unsigned s = 0; s < n; ++s)
                samples.push_back(s < 5120 ? S16(first, base + 2 * s)
                                           : S16(second, 2 * (s - 5120)));
            // Nothing beyond the N samples.
            for (unsigned s = n; s < 10240; ++s)
                ASSERT_EQ(s < 5120 ? S16(first, base + 2 * s) : S16(second, 2 * (s - 5120)), 0);
            if (!present) {
                EXPECT_TRUE(
                    std::all_of(samples.begin(), samples.end(), [](auto v) { return v == 0; }));
                continue;
            }
            // The per-channel value at offset 37 is the signal's RMS.
            double sum = 0;
            for (auto v : samples)
                sum += double(v) * F32(p1, 20 + 4 * c) * double(v) * F32(p1, 20 + 4 * c);
            EXPECT_NEAR(std::sqrt(sum / n), F32(p1, 37 + 4 * c), 1e-3 * F32(p1, 37 + 4 * c));
        }
    }
    // Each code set must be complete: quantity 2 never appears, and 15 masks are all non-empty
    // combinations of four channel bits.
    EXPECT_EQ(rates, (std::set<int>{0, 1, 2}));
    EXPECT_EQ(lines, (std::set<int>{1, 2, 3}));
    EXPECT_EQ(windows, (std::set<int>{0, 1, 2}));
    EXPECT_EQ(quantities, (std::set<int>{0, 1, 3, 4}));
    EXPECT_EQ(masks.size(), 15u);
}

// Decrement records lay part1 out differently: rate code at 13, mask at 15, scales from 16.
TEST_F(MeterSimGenerator, DecrementRecordsHoldDecayingOscillations) {
    Generate(Dir("d"), "--meas 0 --decr 6 --reg 0 --seed 5");
    std::set<int> rates;
    for (unsigned i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const fs::path cell = Dir("d") / "decr" / std::to_string(i);
        const Bytes p1 = ReadFile(cell / "part1.bin");
        const Bytes p3 = ReadFile(cell / "part3.bin");
        const Bytes p4 = ReadFile(cell / "part4.bin");
        const Bytes date = ReadFile(cell / "date.bin");
        EXPECT_EQ(date[3], p1[0]);
        EXPECT_EQ(date[5], std::uint8_t(p1[2] - 48));
        EXPECT_EQ(U16(date, 6), U16(p1, 5));
        rates.insert(p1[13]);
        const std::uint8_t mask = p1[15];
        EXPECT_NE(mask, 0);
        // Each channel holds 2048 samples: channels 1 to 3 in part3, channel 4 at the start of
        // part4.
        const std::size_t offsets[4] = {4000, 8096, 12192, 0};
        for (unsigned c = 0; c < 4; ++c) {
            SCOPED_TRACE(c + 1);
            const bool present = mask & (1u << c);
            EXPECT_EQ(F32(p1, 16 + 4 * c) > 0, present);
            const Bytes& part = c < 3 ? p3 : p4;
            double early = 0, late = 0;
            // The peak of the first 1024 samples goes to early, the last 1024 to late; the
            // conditional selects which one is both read and written.
            for (unsigned s = 0; s < 2048; ++s) {
                const double v = std::abs(S16(part, offsets[c] + 2 * s));
                (s < 1024 ? early : late) = std::max(s < 1024 ? early : late, v);
            }
            if (present)
                EXPECT_LT(late, early); // free oscillation dies away
            else
                EXPECT_EQ(early + late, 0);
        }
    }
    EXPECT_EQ(rates, (std::set<int>{0, 1}));
}

// No seed is given; odd indices must be seismic, with flag byte 18, channel mask byte 19 and rate
// code byte 0.
TEST_F(MeterSimGenerator, RegistrationsAreOrdinaryAndSeismic) {
    const unsigned points = 2000;
    Generate(Dir("r"), "--meas 0 --decr 0 --reg 4 --reg-points " + std::to_string(points));
    for (unsigned i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const fs::path cell = Dir("r") / "reg" / std::to_string(i);
        const Bytes meta = ReadFile(cell / "meta.bin");
        const bool seismic = i % 2 == 1;
        EXPECT_EQ(meta[18] != 0, seismic);
        EXPECT_EQ(meta[19], 0x0F);
        EXPECT_LE(meta[0], seismic ? 1 : 2);
        if (fs::exists(cell / "param.bin")) {
            EXPECT_EQ(ReadFile(cell / "param.bin")[0] == 2, seismic);
        }
        // Every channel carries a signal in the upper two bytes of its triples.
        const Bytes data = ReadFile(cell / "data.bin");
        ASSERT_EQ(data.size(), points * 12);
        for (unsigned c = 0; c < 4; ++c) {
            // Each 12-byte point stores channel 4 first: channel 1 at byte 9, channel 4 at byte 0;
            // the sample is big-endian, unlike the little-endian headers.
            const std::size_t at = 3 * (3 - c); // channel 4 comes first
            int peak = 0;
            for (unsigned p = 0; p < points; ++p) {
                const std::int16_t s = std::int16_t(data[p * 12 + at] << 8 | data[p * 12 + at + 1]);
                peak = std::max(peak, std::abs(int(s)));
            }
            EXPECT_GT(peak, 100) << "channel " << c + 1;
            EXPECT_GT(F32(meta, 2 + 4 * c), 0.0f);
        }
    }
}

// Registrations built with --reg-building must be deterministic, name their three default modes in
// signal.txt, and still differ from each other.
TEST_F(MeterSimGenerator, BuildingRegistrationsCarryTheirModes) {
    const unsigned points = 25600; // 100 s
    const std::string args = "--meas 0 --decr 0 --reg 2 --reg-building --reg-points " +
                             std::to_string(points) + " --seed 5";
    Generate(Dir("b1"), args);
    Generate(Dir("b2"), args);
    EXPECT_EQ(Snapshot(Dir("b1")), Snapshot(Dir("b2")));
    for (unsigned i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const fs::path cell = Dir("b1") / "reg" / std::to_string(i);
        const Bytes meta = ReadFile(cell / "meta.bin");
        EXPECT_EQ(meta[0], 0);  // 256 Hz
        EXPECT_EQ(meta[18], 0); // not seismic
        EXPECT_EQ(meta[19], 0x0F);
        EXPECT_EQ(ReadFile(cell / "param.bin"), Bytes{1}); // velocity
        EXPECT_EQ(ReadFile(cell / "data.bin").size(), points * 12);
        std::ifstream in(cell / "signal.txt");
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        for (const char* mode :
             {"mode 1.8000 Hz, damping ratio 0.0200", "mode 2.3500 Hz, damping ratio 0.0250",
              "mode 5.6000 Hz, damping ratio 0.0150"})
            EXPECT_NE(text.find(mode), std::string::npos) << mode;
    }
    EXPECT_NE(ReadFile(Dir("b1") / "reg/0/data.bin"), ReadFile(Dir("b1") / "reg/1/data.bin"));

    // One mode at 3 Hz on channel 1 only: channels 2-4 stay silent (no
    // signal, so no sensor noise), channel 1 crosses zero about 6 times a
    // second.
    Generate(Dir("b3"), "--meas 0 --decr 0 --reg 1 --reg-building --reg-points " +
                            std::to_string(points) + " --building-modes 3/0.02/1/0/0/0");
    const Bytes data = ReadFile(Dir("b3") / "reg/0/data.bin");
    std::array<int, 4> peak{};
    // A crossing is a sign change between consecutive channel 1 samples, with zero counted as
    // non-positive; a 3 Hz wave changes sign 6 times a second, about 600 times over 100 s.
    int crossings = 0;
    std::int16_t previous = 0;
    for (unsigned p = 0; p < points; ++p) {
        for (unsigned c = 0; c < 4; ++c) {
            const std::size_t at = p * 12 + 3 * (3 - c);
            const std::int16_t s = std::int16_t(data[at] << 8 | data[at + 1]);
            peak[c] = std::max(peak[c], std::abs(int(s)));
            if (c == 0) {
                if (p > 0 && (s > 0) != (previous > 0)) ++crossings;
                previous = s;
            }
        }
    }
    EXPECT_GT(peak[0], 10000);
    EXPECT_EQ(peak[1] + peak[2] + peak[3], 0);
    EXPECT_NEAR(crossings / (points / 256.0), 6.0, 1.2); // noise adds a few

    const std::string dir = Quote(Dir("b4").string());
    // Rejected mode lists: five fields, a damping ratio of 1.5, a non-number, and a trailing
    // comma; each must exit with status 2.
    for (const char* modes : {"3/0.02/1/0/0", "3/1.5/1/0/0/0", "x", "3/0.02/1/0/0/0,"})
        EXPECT_EQ(RunGenerator("generate " + dir +
                               " --meas 0 --decr 0 --reg 1 --reg-building "
                               "--building-modes " +
                               std::string(modes)),
                  2)
            << modes;
}

TEST_F(MeterSimGenerator, VibrationTonesAreWhereSignalTxtSays) {
    Generate(Dir("t"), "--meas 12 --decr 0 --reg 0 --seed 11");
    // Indexed by the rate code at part1 offset 12.
    constexpr double kRates[3] = {256, 2560, 25600};
    int tones = 0;
    for (unsigned i = 0; i < 12; ++i) {
        const fs::path cell = Dir("t") / "meas" / std::to_string(i);
        const Bytes p1 = ReadFile(cell / "part1.bin");
        const unsigned n = U16(p1, 15);
        const double rate = kRates[p1[12]];
        for (const auto& [c, line] : ChannelLines(cell / "signal.txt")) {
            SCOPED_TRACE(line);
            // Channel numbers in signal.txt start at 1, so the scale uses c - 1 and the samples
            // come from parts 2c and 2c + 1.
            const float scale = F32(p1, 20 + 4 * (c - 1));
            const Bytes first = ReadFile(cell / ("part" + std::to_string(2 * c) + ".bin"));
            const Bytes second = ReadFile(cell / ("part" + std::to_string(2 * c + 1) + ".bin"));
            const std::size_t base = c == 1 ? 4000 : 0;
            std::vector<double> x;
            for (unsigned s = 0; s < n; ++s)
                x.push_back(scale *
                            (s < 5120 ? S16(first, base + 2 * s) : S16(second, 2 * (s - 5120))));
            // "tones: 78.2500 Hz amplitude 164.4249; 10.0000 Hz amplitude 45.1172"
            const std::string list = line.substr(line.find("tones: ") + 7);
            double main_amplitude = 0;
            for (std::size_t at = 0; at < list.size();) {
                double f = 0, a = 0;
                ASSERT_EQ(std::sscanf(list.c_str() + at, "%lf Hz amplitude %lf", &f, &a), 2);
                main_amplitude = std::max(main_amplitude, a);
                // The allowance is 1% of the tone plus 0.5% of the largest amplitude parsed so
                // far, which leaks into neighbouring lines.
                EXPECT_NEAR(ToneAmplitude(x, f, rate), a, 0.01 * a + 0.005 * main_amplitude) << f;
                ++tones;
                // Tones are separated by "; "; without another separator the scan ends.
                const auto next = list.find("; ", at);
                at = next == std::string::npos ? list.size() : next + 2;
            }
        }
    }
    // Makes sure the parsing actually found tones rather than passing vacuously.
    EXPECT_GT(tones, 20);
}

TEST_F(MeterSimGenerator, DecrementFrequencyAndDampingAreWhereSignalTxtSays) {
    Generate(Dir("e"), "--meas 0 --decr 6 --reg 0 --seed 13");
    const std::size_t offsets[4] = {4000, 8096, 12192, 0};
    for (unsigned i = 0; i < 6; ++i) {
        const fs::path cell = Dir("e") / "decr" / std::to_string(i);
        const Bytes p1 = ReadFile(cell / "part1.bin");
        const Bytes p3 = ReadFile(cell / "part3.bin");
        const Bytes p4 = ReadFile(cell / "part4.bin");
        // Rate code 0 gives 2048 samples over 100 s, code 1 over 10 s.
        const double rate = p1[13] == 0 ? 20.48 : 204.8;
        for (const auto& [c, line] : ChannelLines(cell / "signal.txt")) {
            SCOPED_TRACE(line);
            double f = 0, period = 0, decrement = 0, amplitude = 0, onset = 0;
            ASSERT_EQ(std::sscanf(line.c_str(),
                                  "channel %*u: frequency %lf Hz, period %lf s, log decrement %lf, "
                                  "amplitude %lf, onset %lf s",
                                  &f, &period, &decrement, &amplitude, &onset),
                      5);
            const float scale = F32(p1, 16 + 4 * (c - 1));
            const Bytes& part = c < 4 ? p3 : p4;
            std::vector<double> x;
            for (unsigned s = 0; s < 2048; ++s)
                x.push_back(scale * S16(part, offsets[c - 1] + 2 * s));

            // The spectrum line of the stated frequency is the highest around it.
            const double df = rate / 2048;
            const double at_f = ToneAmplitude(x, f, rate);
            // Frequencies from f/2 up to 2f (or the Nyquist limit) are scanned, skipping those
            // within 1.5 lines of f, where the peak itself spreads.
            for (double g = f / 2; g < std::min(2 * f, rate / 2); g += df)
                if (std::abs(g - f) > 1.5 * df) {
                    EXPECT_LT(ToneAmplitude(x, g, rate), at_f) << g;
                }

            // Energy of five periods from the onset against the next five:
            // the ratio is exp(2 * 5 * decrement).
            auto energy = [&](double from, double to) {
                double e = 0;
                // Sums samples from ceil(from × rate) up to but excluding to × rate; an onset of 1
                // s at 204.8 Hz starts at sample 205.
                for (std::size_t s = std::size_t(std::ceil(from * rate)); s < to * rate; ++s)
                    e += x[s] * x[s];
                return e;
            };
            const double e1 = energy(onset, onset + 5 / f);
            const double e2 = energy(onset + 5 / f, onset + 10 / f);
            // Taking the log and dividing by 10 recovers the decrement, within 10%.
            EXPECT_NEAR(std::log(e1 / e2) / 10, decrement, 0.1 * decrement);
        }
    }
}

// 640 bytes are 20 entries of two 16-byte names: the first a Cyrillic one, the second a Latin one;
// all-0xFF names count as erased.
TEST_F(MeterSimGenerator, ObjectTableHasCyrillicEnglishAndErasedNames) {
    Generate(Dir("o"), "--meas 0 --decr 0 --reg 0");
    const Bytes table = ReadFile(Dir("o") / "objects.bin");
    ASSERT_EQ(table.size(), 640u);
    int erased = 0, cyrillic = 0, latin = 0, full = 0;
    for (unsigned k = 0; k < 20; ++k) {
        for (unsigned half = 0; half < 2; ++half) {
            const auto begin = table.begin() + k * 32 + half * 16;
            const Bytes name(begin, begin + 16);
            if (name[0] == 0xFF) {
                EXPECT_EQ(name, Bytes(16, 0xFF));
                ++erased;
                continue;
            }
            // A byte of 0xC0 or above counts as Cyrillic; a first half scores when it has one, a
            // second half when it has none.
            const bool has_cyrillic =
                std::any_of(name.begin(), name.end(), [](std::uint8_t b) { return b >= 0xC0; });
            (half == 0 ? cyrillic : latin) += half == 0 ? has_cyrillic : !has_cyrillic;
            full += std::find(name.begin(), name.end(), 0) == name.end();
        }
    }
    EXPECT_GE(erased, 6);
    EXPECT_GE(cyrillic, 10);
    EXPECT_GE(latin, 10);
    EXPECT_GE(full, 1); // a 16-byte name without terminator
    // "Цех" in Windows-1251.
    EXPECT_EQ(Bytes(table.begin(), table.begin() + 3), (Bytes{0xD6, 0xE5, 0xF5}));
}

// The archive is generated into the root itself, so the simulated meter serves these files.
TEST_F(MeterSimGenerator, TheSimulatedMeterServesAGeneratedArchive) {
    Generate(temp.Root(), "--meas 3 --decr 2 --reg 2 --reg-points 500");
    SimLibrary lib;
    MeterLink link(lib);
    // The three count replies are 3, 2 and 2 as 32-bit little-endian, equal to the --meas, --decr
    // and --reg values given.
    EXPECT_EQ(link.Command({0x17}, 4).reply, (Bytes{3, 0, 0, 0}));
    EXPECT_EQ(link.Command({0x18}, 4).reply, (Bytes{2, 0, 0, 0}));
    EXPECT_EQ(link.Command({0x1A}, 4).reply, (Bytes{2, 0, 0, 0}));
    EXPECT_EQ(link.Command({0x31}, 8).reply, (Bytes{0xE0, 0x2E, 0, 0, 0, 0, 0, 0})); // 12000
    // Part reads return the generated sizes: 14240 for a vibration part2, 16288 for a decrement
    // part3, and 640 for the object table.
    EXPECT_EQ(link.Command(PartRequest(0x15, 2, 2), 14240).read, 14240);
    EXPECT_EQ(link.Command(PartRequest(0x19, 1, 3), 16288).read, 16288);
    EXPECT_EQ(link.Command(WithCell(0x28, 239), 640).read, 640);
}

TEST_F(MeterSimGenerator, OptionsMayComeBeforeTheFolderAndWithEqualSigns) {
    Generate(Dir("a"), "--meas 2 --decr 1 --reg 1 --reg-points 64 --seed 7");
    std::string output;
    // --reg-points=0x40 is hexadecimal 64, so b must match a byte for byte.
    ASSERT_EQ(RunGenerator("generate --seed=7 --meas=2 " + Quote(Dir("b").string()) +
                               " --decr 1 --reg=1 --reg-points=0x40",
                           &output),
              0)
        << output;
    EXPECT_EQ(Snapshot(Dir("a")), Snapshot(Dir("b")));
    // Two folders, no folder, and a seed too large for its type must all fail with status 2.
    EXPECT_EQ(RunGenerator("generate " + Quote(Dir("c").string()) + " " + Quote(Dir("d").string()) +
                           " --meas 1 --decr 1 --reg 1"),
              2);
    EXPECT_EQ(RunGenerator("generate --meas 1 --decr 1 --reg 1"), 2);
    EXPECT_EQ(RunGenerator("generate " + Quote(Dir("e").string()) +
                           " --meas 1 --decr 1 --reg 1 --seed 99999999999999999999"),
              2);
}

TEST_F(MeterSimGenerator, HelpAndUsageErrors) {
    std::string help;
    EXPECT_EQ(RunGenerator("--help", &help), 0);
    for (const char* word :
         {"generate", "version.bin", "lowfreq.bin", "objects.bin", "screen.bin", "part1.bin",
          "data.bin", "--reg-points", "--seed", "--reg-building", "--building-modes"})
        EXPECT_NE(help.find(word), std::string::npos) << word;

    const std::string dir = Quote(Dir("bad").string());
    // Usage errors include an empty command, an unknown verb, a missing --reg, a non-number, a
    // zero point count and an unknown option.
    for (const std::string& args : std::vector<std::string>{
             "", "make " + dir, "generate", "generate " + dir + " --meas 1 --decr 1",
             "generate " + dir + " --meas x --decr 1 --reg 1",
             "generate " + dir + " --meas 1 --decr 1 --reg 1 --reg-points 0",
             "generate " + dir + " --meas 1 --decr 1 --reg 1 --colour red"}) {
        SCOPED_TRACE(args);
        EXPECT_EQ(RunGenerator(args), 2);
    }
    // A rejected command must not create the folder.
    EXPECT_FALSE(fs::exists(Dir("bad")));
}

} // namespace
} // namespace quorvel::metersim::test
