/*
 * Writes registration cells. Each cell gets header files (date, point count, per-channel meta and
 * an optional quantity byte) and a data.bin of four-channel 24-bit points written block by block.
 * WriteRegCell switches between ordinary tone recordings and seismic damped bursts by index
 * parity. WriteBuildingRegCell fills the same layout from a BuildingResponse driven by the given
 * modes. Both take a per-cell random source of the Reg kind, whose draw order fixes every value,
 * and both call WriteRegHeaderFiles before streaming data.bin and writing signal.txt.
 */
#include "reg_generator.h"

#include "byte_file.h"
#include "random_source.h"
#include "signal_synth.h"
#include "time_stamp.h"
#include "wire_format.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace quorvel::metersim {

namespace {

constexpr unsigned kOrdinaryRates[3] = {256, 2560, 25600};
constexpr std::uint8_t kOrdinaryQuantities[3] = {1, 4, 0};
constexpr std::uint8_t kChannelMask = 0x0F;
// Points per write, which keeps the buffer bounded whatever `points` is. Example: 10000 points go
// out as blocks of 4096, 4096 and 1808.
constexpr std::size_t kBlockPoints = 4096;

// One channel's recipe: tones for ordinary cells, burst for seismic ones; only the part matching
// the cell kind gets filled.
struct Track {
    std::vector<Tone> tones; // ordinary recordings
    DampedOscillation burst; // seismic recordings
    double noise = 0;
    float scale = 0;
};

Track MakeTrack(RandomSource& rng, bool seismic, double real_rate, double duration) {
    Track t;
    if (seismic) {
        // A burst at 5 to 20 % of the real rate stays well below Nyquist, and an onset at 10 to 50
        // % of the duration leaves noise-only points before it.
        t.burst.frequency = rng.Uniform(0.05, 0.2) * real_rate;
        t.burst.decrement = rng.Uniform(0.05, 0.3);
        t.burst.amplitude = rng.Uniform(0.5, 3.0);
        t.burst.onset = rng.Uniform(0.1, 0.5) * duration;
        t.noise = 0.05 * t.burst.amplitude; // ambient microtremor
        // DampedValue never exceeds the burst amplitude, so amplitude plus four noise deviations
        // bounds the signal for the scale.
        t.scale = ScaleForPeak(t.burst.amplitude + 4 * t.noise);
    } else {
        const int count = rng.Int(1, 3);
        double peak = 0;
        for (int k = 0; k < count; ++k) {
            // Tones reach up to 30 % of the rate; the peak is the plain sum of amplitudes, which
            // bounds every mix of phases.
            Tone tone{rng.Uniform(0.01, 0.3) * real_rate, rng.Uniform(0.5, 20.0),
                      rng.Uniform(0, 6.283185307179586)};
            peak += tone.amplitude;
            t.tones.push_back(tone);
        }
        t.noise = 0.02 * t.tones[0].amplitude;
        t.scale = ScaleForPeak(peak + 4 * t.noise);
    }
    return t;
}

// A 24-bit big-endian sample whose upper two bytes are `sample`; the low byte
// carries the finer resolution the program drops.
void Put24(std::uint8_t* p, std::int16_t sample, std::uint8_t fine) {
    // The int16 bit pattern goes big-endian into the first two bytes; for example -2 gives 0xFF,
    // 0xFE, then the fine byte.
    const std::uint16_t high = std::uint16_t(sample);
    p[0] = std::uint8_t(high >> 8);
    p[1] = std::uint8_t(high);
    p[2] = fine;
}

// date.bin, points.bin, meta.bin and param.bin of a cell; returns its folder.
std::filesystem::path WriteRegHeaderFiles(const GeneratorContext& context, unsigned index,
                                          const TimeStamp& time, std::uint32_t points,
                                          unsigned rate_code, unsigned object, bool seismic,
                                          const std::array<float, 4>& scales, bool with_param,
                                          std::uint8_t quantity) {
    const auto dir = context.root / "reg" / std::to_string(index);
    std::filesystem::create_directories(dir);

    const auto stamp = time.CellDateBytes();
    WriteBytes(dir / "date.bin", std::vector<std::uint8_t>(stamp.begin(), stamp.end()));
    std::vector<std::uint8_t> count(kRegPointsLength);
    PutU32(count.data(), points);
    WriteBytes(dir / "points.bin", count);

    // meta.bin layout: rate code, object, four float scales at bytes 2 to 17, seismic flag at 18
    // and channel mask at 19; the rest stays zero.
    std::vector<std::uint8_t> meta(kRegMetaLength, 0);
    meta[0] = std::uint8_t(rate_code);
    meta[1] = std::uint8_t(object);
    for (unsigned c = 0; c < 4; ++c)
        PutF32(&meta[2 + 4 * c], scales[c]);
    meta[18] = seismic ? 1 : 0;
    meta[19] = kChannelMask;
    WriteBytes(dir / "meta.bin", meta);
    // Removing an unwanted param.bin keeps a rerun over an existing folder from leaving a stale
    // one; remove reports a missing file without an error.
    if (with_param)
        WriteBytes(dir / "param.bin", {quantity});
    else
        std::filesystem::remove(dir / "param.bin");
    return dir;
}

} // namespace

void WriteRegCell(const GeneratorContext& context, unsigned index, std::uint32_t points) {
    RandomSource rng = RandomSource::For(context.seed, std::uint64_t(GeneratedKind::Reg), index);
    // Odd cells are seismic. Example index 5: rate code (5 / 2) % 2 = 0, real rate 256 / 12.5 =
    // 20.48 Hz, quantity 2. Index 4: ordinary, rate code 2 (25600 Hz), quantity
    // kOrdinaryQuantities[2] = 0.
    const bool seismic = index % 2 == 1;
    const unsigned rate_code = seismic ? (index / 2) % 2 : (index / 2) % 3;
    const unsigned nominal = kOrdinaryRates[rate_code];
    const double real_rate = seismic ? nominal / 12.5 : nominal;
    const std::uint8_t quantity = seismic ? 2 : kOrdinaryQuantities[(index / 2) % 3];
    // index % 4 == 3 implies an odd index, so only seismic cells go without param.bin.
    const bool with_param = index % 4 != 3;
    const unsigned object = unsigned(rng.Int(0, 19));
    // Cells are an hour apart and land 1200 to 2400 s into their hour; the spacing exceeds the
    // jitter, so times increase with the index.
    const TimeStamp time = TimeStamp::FromSeconds(context.first_time + 1200 +
                                                  std::int64_t(index) * 3600 + rng.Int(0, 1200));
    const double duration = points / real_rate;

    // All four tracks are drawn first, in channel order. The sample loop then draws one normal and
    // one fine byte per channel per point, and that order fixes the data for a seed.
    std::array<Track, 4> tracks;
    for (Track& t : tracks)
        t = MakeTrack(rng, seismic, real_rate, duration);

    std::array<float, 4> scales{};
    for (unsigned c = 0; c < 4; ++c)
        scales[c] = tracks[c].scale;
    const auto dir = WriteRegHeaderFiles(context, index, time, points, rate_code, object, seismic,
                                         scales, with_param, quantity);

    // Points: channel 4, 3, 2, 1, each 24 bits big-endian.
    std::ofstream data(dir / "data.bin", std::ios::binary | std::ios::trunc);
    std::vector<std::uint8_t> block;
    for (std::uint32_t first = 0; first < points; first += kBlockPoints) {
        const std::uint32_t n = std::min<std::uint32_t>(kBlockPoints, points - first);
        block.assign(std::size_t(n) * kRegPointLength, 0);
        for (std::uint32_t i = 0; i < n; ++i) {
            const double t = (first + i) / real_rate;
            for (unsigned c = 0; c < 4; ++c) {
                const Track& tr = tracks[c];
                const double value = (seismic ? DampedValue(tr.burst, t) : ToneValue(tr.tones, t)) +
                                     tr.noise * rng.Normal();
                // Channel c lands at offset 3 * (3 - c), so each point holds channel 4 first and
                // channel 1 last.
                Put24(&block[i * kRegPointLength + 3 * (3 - c)], Quantise(value, tr.scale),
                      std::uint8_t(rng.Int(0, 255)));
            }
        }
        data.write(reinterpret_cast<const char*>(block.data()), std::streamsize(block.size()));
    }
    // A failed open or write leaves the stream's failure state set, and this check turns either
    // case into a WriteError.
    if (!data.flush()) throw WriteError("cannot write " + (dir / "data.bin").string());

    char head[220];
    std::snprintf(head, sizeof head,
                  "registration %u, %04u-%02u-%02u %02u:%02u:%02u, object %u, %s, rate code %u "
                  "(%.2f Hz), quantity %u%s, %u points, channel mask 0x0F\n",
                  index, time.year, time.month, time.day, time.hour, time.minute, time.second,
                  object, seismic ? "seismic" : "ordinary", rate_code, real_rate,
                  unsigned(quantity), with_param ? "" : " (no param.bin)", points);
    std::string text = head;
    for (unsigned c = 0; c < 4; ++c) {
        char line[220];
        if (seismic) {
            const DampedOscillation& b = tracks[c].burst;
            std::snprintf(line, sizeof line,
                          "channel %u: scale %.9g, noise rms %.4f, burst %.4f Hz, log decrement "
                          "%.3f, amplitude %.4f, onset %.3f s\n",
                          c + 1, double(tracks[c].scale), tracks[c].noise, b.frequency, b.decrement,
                          b.amplitude, b.onset);
            text += line;
        } else {
            std::snprintf(line, sizeof line,
                          "channel %u: scale %.9g, noise rms %.4f, tones: ", c + 1,
                          double(tracks[c].scale), tracks[c].noise);
            text += line + ToneText(tracks[c].tones) + "\n";
        }
    }
    WriteText(dir / "signal.txt", text);
}

void WriteBuildingRegCell(const GeneratorContext& context, unsigned index, std::uint32_t points,
                          const std::vector<BuildingMode>& modes) {
    // Same kind and index as WriteRegCell, and the same first two draws, so object and time equal
    // those an ordinary or seismic cell of this index would get.
    RandomSource rng = RandomSource::For(context.seed, std::uint64_t(GeneratedKind::Reg), index);
    constexpr unsigned rate_code = 0; // 256 Hz
    constexpr double rate = 256.0;
    constexpr std::uint8_t quantity = 1; // velocity, mm/s
    const unsigned object = unsigned(rng.Int(0, 19));
    const TimeStamp time = TimeStamp::FromSeconds(context.first_time + 1200 +
                                                  std::int64_t(index) * 3600 + rng.Int(0, 1200));
    std::vector<BuildingMode> scaled = modes;
    for (BuildingMode& m : scaled)
        m.rms *= kBuildingVelocity;
    // Seed for the building model: 31 random bits shifted above the index, which sits in the low
    // 16 bits.
    const std::uint64_t seed = std::uint64_t(rng.Int(0, 0x7FFFFFFF)) << 16 | index;
    BuildingResponse building(scaled, rate, kBuildingSensorNoise, seed);
    std::array<float, 4> scales{};
    // The scale maps 5 channel RMS to 30000 steps; Quantise clamps at 32767 steps, about 5.46 RMS,
    // so rarer excursions are clipped.
    for (unsigned c = 0; c < 4; ++c)
        scales[c] = ScaleForPeak(5.0 * building.ChannelRms()[c]);
    // Building cells are always written as non-seismic (flag 0) and always with a param.bin
    // holding quantity 1.
    const auto dir = WriteRegHeaderFiles(context, index, time, points, rate_code, object, false,
                                         scales, true, quantity);

    std::ofstream data(dir / "data.bin", std::ios::binary | std::ios::trunc);
    std::vector<std::uint8_t> block;
    for (std::uint32_t first = 0; first < points; first += kBlockPoints) {
        const std::uint32_t n = std::min<std::uint32_t>(kBlockPoints, points - first);
        block.assign(std::size_t(n) * kRegPointLength, 0);
        for (std::uint32_t i = 0; i < n; ++i) {
            // Each Next call yields one point for all four channels in time order, so data.bin
            // never needs the whole record in memory.
            const std::array<double, 4> v = building.Next();
            for (unsigned c = 0; c < 4; ++c)
                Put24(&block[i * kRegPointLength + 3 * (3 - c)], Quantise(v[c], scales[c]),
                      std::uint8_t(rng.Int(0, 255)));
        }
        data.write(reinterpret_cast<const char*>(block.data()), std::streamsize(block.size()));
    }
    if (!data.flush()) throw WriteError("cannot write " + (dir / "data.bin").string());

    char head[220];
    std::snprintf(head, sizeof head,
                  "registration %u, %04u-%02u-%02u %02u:%02u:%02u, object %u, ambient building "
                  "vibration, rate code 0 (256.00 Hz), quantity 1, %u points, channel mask 0x0F, "
                  "sensor noise %.0f %% of each channel's rms\n",
                  index, time.year, time.month, time.day, time.hour, time.minute, time.second,
                  object, points, kBuildingSensorNoise * 100);
    std::string text = head;
    for (unsigned c = 0; c < 4; ++c) {
        char line[120];
        std::snprintf(line, sizeof line, "channel %u: scale %.9g, rms %.6f mm/s\n", c + 1,
                      double(scales[c]), building.ChannelRms()[c]);
        text += line;
    }
    text += BuildingModesText(scaled);
    WriteText(dir / "signal.txt", text);
}

} // namespace quorvel::metersim
