/*
 * Writes one decrement cell. A RandomSource built from the seed, the Decr kind and the index draws
 * the object, the time and each active axis's damped oscillation. The samples are quantised to 16
 * bits with a per-axis scale. The results fill date.bin, part1 (record head, rate code, mask,
 * scales), part3 (channels 1-3 at their offsets) and part4 (channel 4), and signal.txt lists the
 * parameters used. Because each cell has its own generator, its content does not depend on how
 * many other cells are written.
 */
#include "decr_generator.h"

#include "byte_file.h"
#include "random_source.h"
#include "signal_synth.h"
#include "time_stamp.h"
#include "wire_format.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace quorvel::metersim {

namespace {

// Chosen by index % 6. Bit c marks channel c+1: 0x7 is channels 1-3, 0xF all four, 0x1 channel 1,
// 0x3 channels 1-2, 0x4 channel 3 and 0x5 channels 1 and 3.
constexpr std::uint8_t kMasks[6] = {0x7, 0xF, 0x1, 0x3, 0x4, 0x5};

struct Axis {
    DampedOscillation motion;
    double noise = 0;
    float scale = 0;
    std::vector<std::int16_t> samples;
};

Axis MakeAxis(RandomSource& rng, double real_rate, unsigned rate_code) {
    Axis axis;
    // Frequencies sit on spectrum lines of the 2048-point transform.
    const double df = real_rate / kDecrSamples;
    const auto [f_lo, f_hi] = rate_code == 0 ? std::pair{1.2, 4.0} : std::pair{5.0, 40.0};
    axis.motion.frequency = std::round(rng.Uniform(f_lo, f_hi) / df) * df;
    // Rounded to three decimals, matching the %.3f printed in signal.txt.
    axis.motion.decrement = std::round(rng.Uniform(0.03, 0.25) * 1000) / 1000;
    axis.motion.amplitude = rng.Uniform(0.5, 5.0);
    // Onset lies 3-8 % of the record length into it, in seconds.
    axis.motion.onset = rng.Uniform(0.03, 0.08) * kDecrSamples / real_rate;
    axis.noise = 0.005 * axis.motion.amplitude;
    // The scale leaves headroom for the peak amplitude plus four noise standard deviations.
    axis.scale = ScaleForPeak(axis.motion.amplitude + 4 * axis.noise);
    axis.samples.resize(kDecrSamples);
    for (std::size_t i = 0; i < kDecrSamples; ++i) {
        const double v =
            DampedValue(axis.motion, double(i) / real_rate) + axis.noise * rng.Normal();
        axis.samples[i] = Quantise(v, axis.scale);
    }
    return axis;
}

void PutSamples(std::vector<std::uint8_t>& bytes, std::size_t offset,
                const std::vector<std::int16_t>& samples) {
    for (std::size_t i = 0; i < samples.size(); ++i)
        PutI16(&bytes[offset + 2 * i], samples[i]);
}

} // namespace

void WriteDecrCell(const GeneratorContext& context, unsigned index) {
    RandomSource rng = RandomSource::For(context.seed, std::uint64_t(GeneratedKind::Decr), index);
    // Even cells record slowly (20.48 Hz, 1.2-4 Hz motions) and odd cells fast (204.8 Hz, 5-40
    // Hz).
    const unsigned rate_code = index % 2;
    const double real_rate = rate_code == 0 ? 20.48 : 204.8;
    const std::uint8_t mask = kMasks[index % 6];
    const unsigned object = unsigned(rng.Int(0, 19));
    // main allows at most 65535 cells, so the record number stays within 1..65535.
    const std::uint16_t number = std::uint16_t(1 + index);
    // Cells are 2400 s apart with up to 900 s of jitter, so times stay in index order. For
    // example, cell 2 lies 5400-6300 s after first_time.
    const TimeStamp time = TimeStamp::FromSeconds(context.first_time + 600 +
                                                  std::int64_t(index) * 2400 + rng.Int(0, 900));

    std::array<Axis, 4> axes;
    // Axes are drawn only for active channels, in channel order, so the mask shapes the random
    // sequence of the cell.
    for (unsigned c = 0; c < 4; ++c)
        if (mask & (1u << c)) axes[c] = MakeAxis(rng, real_rate, rate_code);

    std::vector<std::uint8_t> part1(kDecrPart1Length, 0);
    time.WriteRecordHead(part1.data(), number, object);
    // Byte 13 holds the rate code, byte 15 the mask, and bytes 16 + 4*c the scale of channel c+1.
    // Inactive channels keep a zero scale.
    part1[13] = std::uint8_t(rate_code);
    part1[15] = mask;
    for (unsigned c = 0; c < 4; ++c)
        if (mask & (1u << c)) PutF32(&part1[16 + 4 * c], axes[c].scale);

    std::vector<std::uint8_t> part3(kDecrPart3Length, 0);
    // An inactive axis has no samples, so its area stays zero.
    for (unsigned c = 0; c < 3; ++c)
        PutSamples(part3, kDecrChannelOffsets[c], axes[c].samples);
    std::vector<std::uint8_t> part4(kDecrPart4Length, 0);
    PutSamples(part4, 0, axes[3].samples);

    std::vector<std::uint8_t> date(kCellDateLength);
    const auto stamp = time.CellDateBytes();
    std::copy(stamp.begin(), stamp.end(), date.begin());
    // The record number is stored at byte 6 of date.bin.
    PutU16(&date[6], number);

    const auto dir = context.root / "decr" / std::to_string(index);
    std::filesystem::create_directories(dir);
    WriteBytes(dir / "date.bin", date);
    WriteBytes(dir / "part1.bin", part1);
    WriteBytes(dir / "part3.bin", part3);
    WriteBytes(dir / "part4.bin", part4);

    char head[200];
    std::snprintf(head, sizeof head,
                  "decrement record %u, %04u-%02u-%02u %02u:%02u:%02u, object %u, "
                  "sample rate %.2f Hz (rate code %u), %zu samples per channel\n",
                  unsigned(number), time.year, time.month, time.day, time.hour, time.minute,
                  time.second, object, real_rate, rate_code, kDecrSamples);
    std::string text = head;
    for (unsigned c = 0; c < 4; ++c) {
        if (!(mask & (1u << c))) continue;
        const DampedOscillation& m = axes[c].motion;
        char line[200];
        std::snprintf(line, sizeof line,
                      "channel %u: frequency %.4f Hz, period %.4f s, log decrement %.3f, "
                      "amplitude %.4f, onset %.3f s, scale %.9g\n",
                      c + 1, m.frequency, 1.0 / m.frequency, m.decrement, m.amplitude, m.onset,
                      double(axes[c].scale));
        text += line;
    }
    WriteText(dir / "signal.txt", text);
}

} // namespace quorvel::metersim
