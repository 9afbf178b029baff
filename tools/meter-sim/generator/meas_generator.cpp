/*
 * Writes one cell of the vibration archive. Fixed cycles over the cell index pick the rate, line
 * count, window, quantity and channel mask. A random source seeded from the context seed and the
 * index picks everything else, so a cell comes out the same whatever other cells are written.
 * MakeChannel synthesises each enabled channel's tones, noise, scale and 16-bit samples.
 * WriteMeasCell then packs the header into part1.bin, splits the samples over the signal parts,
 * and adds date.bin and a readable signal.txt. The order of random draws fixes the output for a
 * seed, so reordering the calls changes the generated cell.
 */
#include "meas_generator.h"

#include "byte_file.h"
#include "random_source.h"
#include "signal_synth.h"
#include "time_stamp.h"
#include "wire_format.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace quorvel::metersim {

namespace {

constexpr unsigned kRates[3] = {256, 2560, 25600};
constexpr unsigned kLines[3] = {200, 400, 800};
// Picked by index % 4; each code indexes both kQuantityNames and AmplitudeRange, so a code must
// stay below 5.
constexpr std::uint8_t kQuantities[4] = {1, 0, 4, 3};
// Picked by index % 15; bit c of the chosen mask enables channel c + 1 in every channel loop
// below.
constexpr std::uint8_t kMasks[15] = {0x1, 0x3, 0x5, 0xF, 0x8, 0x2, 0x7, 0xC,
                                     0x9, 0x4, 0xA, 0xE, 0x6, 0xB, 0xD};
// Samples per channel are the transform size times one of these; the largest transform, 2048 for
// 800 lines, times 5 gives 10240.
constexpr unsigned kMultipliers[4] = {1, 2, 4, 5};
const char* const kWindowNames[3] = {"rectangular", "Blackman", "Hann"};
const char* const kQuantityNames[5] = {"displacement um", "velocity mm/s", "seismic", "voltage mV",
                                       "acceleration m/s2"};

// Typical peak of the main tone for each quantity code.
std::pair<double, double> AmplitudeRange(unsigned quantity) {
    switch (quantity) {
    case 0:
        return {5, 150};
    case 1:
        return {0.5, 25};
    case 3:
        return {20, 800};
    default:
        return {0.2, 15};
    }
}

// One channel's synthesised content; a disabled channel keeps a default Channel with no samples
// and zero scale, rms and peak, and those zeros are what reach the files.
struct Channel {
    std::vector<Tone> tones;
    double noise = 0;
    float scale = 0;
    std::vector<std::int16_t> samples;
    float rms = 0, peak = 0;
};

Channel MakeChannel(RandomSource& rng, unsigned quantity, unsigned rate, unsigned lines,
                    unsigned fft, unsigned n, float low_freq) {
    Channel ch;
    // Line spacing in Hz. For rate 2560 and 400 lines, fft is 1024 and df 2.5 Hz; a 1 Hz cut-off
    // gives kmin = max(4, ceil(0.8)) = 4 and kmax = 320, so tones lie between 10 and 800 Hz.
    const double df = double(rate) / fft;
    // Tones on spectrum lines above the cut-off and inside the line range.
    const int kmin = std::max(4, int(std::ceil(2.0 * low_freq / df)));
    const int kmax = int(lines * 8 / 10);
    const auto [amp_lo, amp_hi] = AmplitudeRange(quantity);
    // A main tone and up to two weaker ones, each on its own line, so that
    // every tone's amplitude can be read back from its spectrum line.
    const int count = rng.Int(1, 3);
    std::vector<int> used;
    // A duplicate line is drawn again, so the loop ends only if kmin..kmax holds at least count
    // distinct lines.
    while (int(ch.tones.size()) < count) {
        const int k = rng.Int(kmin, kmax);
        if (std::find(used.begin(), used.end(), k) != used.end()) continue;
        used.push_back(k);
        Tone tone;
        tone.frequency = k * df;
        tone.amplitude = ch.tones.empty() ? rng.Uniform(amp_lo, amp_hi)
                                          : ch.tones[0].amplitude * rng.Uniform(0.2, 0.6);
        tone.phase = rng.Uniform(0, 6.283185307179586);
        ch.tones.push_back(tone);
    }
    // Noise is 2 % of the main tone, and the peak adds 4 noise deviations to the tone sum.
    // Example: tones of 10 and 4 give noise 0.2, peak 14.8 and scale 14.8 / 30000.
    ch.noise = 0.02 * ch.tones[0].amplitude;
    double peak = 4 * ch.noise;
    for (const Tone& t : ch.tones)
        peak += t.amplitude;
    ch.scale = ScaleForPeak(peak);

    ch.samples.resize(n);
    double sum_sq = 0, max_abs = 0;
    for (unsigned i = 0; i < n; ++i) {
        const double v = ToneValue(ch.tones, double(i) / rate) + ch.noise * rng.Normal();
        ch.samples[i] = Quantise(v, ch.scale);
        // rms and peak come from the quantised values times the scale, so they match what a reader
        // rebuilds from the stored samples rather than the exact synthesised signal.
        const double q = ch.samples[i] * double(ch.scale);
        sum_sq += q * q;
        max_abs = std::max(max_abs, std::abs(q));
    }
    ch.rms = float(std::sqrt(sum_sq / n));
    ch.peak = float(max_abs);
    return ch;
}

} // namespace

void WriteMeasCell(const GeneratorContext& context, unsigned index) {
    RandomSource rng = RandomSource::For(context.seed, std::uint64_t(GeneratedKind::Meas), index);
    // Rate code repeats every 3 cells and line code every 9. Example index 5: rate 25600 Hz, line
    // code 2 (400 lines), window (5 + 1) % 3 = 0, quantity kQuantities[1].
    const unsigned rate_code = index % 3;
    const unsigned line_code = (index / 3) % 3 + 1;
    const unsigned window = (index + index / 3) % 3;
    const unsigned quantity = kQuantities[index % 4];
    const std::uint8_t mask = kMasks[index % 15];
    const unsigned rate = kRates[rate_code];
    const unsigned lines = kLines[line_code - 1];
    const unsigned fft = lines * 256 / 100;
    const unsigned n = fft * kMultipliers[rng.Int(0, 3)];
    const unsigned object = unsigned(rng.Int(0, 19));
    const std::uint16_t number = std::uint16_t(101 + index);
    // Cells are 1800 s apart with at most 600 s of jitter, so times strictly increase with the
    // index.
    const TimeStamp time =
        TimeStamp::FromSeconds(context.first_time + std::int64_t(index) * 1800 + rng.Int(0, 600));

    // Channels are synthesised in order 1 to 4 from the one source; skipped channels draw nothing.
    std::array<Channel, 4> channels;
    for (unsigned c = 0; c < 4; ++c)
        if (mask & (1u << c))
            channels[c] = MakeChannel(rng, quantity, rate, lines, fft, n, context.low_freq);

    // Header bytes not set here stay zero, as do the scale, rms and peak slots of disabled
    // channels.
    std::vector<std::uint8_t> part1(kMeasPart1Length, 0);
    time.WriteRecordHead(part1.data(), number, object);
    part1[11] = std::uint8_t(quantity);
    part1[12] = std::uint8_t(rate_code);
    PutU16(&part1[15], std::uint16_t(n));
    part1[17] = std::uint8_t(window);
    part1[18] = 0;
    part1[19] = mask;
    part1[36] = std::uint8_t(line_code);
    for (unsigned c = 0; c < 4; ++c) {
        if (!(mask & (1u << c))) continue;
        PutF32(&part1[20 + 4 * c], channels[c].scale);
        PutF32(&part1[37 + 4 * c], channels[c].rms);
        PutF32(&part1[53 + 4 * c], channels[c].peak);
    }

    const auto dir = context.root / "meas" / std::to_string(index);
    std::filesystem::create_directories(dir);
    WriteBytes(dir / "part1.bin", part1);

    // Parts 2..9: the first and second 10240 bytes of channels 1..4.
    for (unsigned part = 2; part <= kMeasPartCount; ++part) {
        // Parts pair up per channel: parts 2 and 3 hold channel 1, parts 4 and 5 channel 2, and so
        // on. Part 7 gives c = 2, second half; each part takes kMeasSignalPartLength / 2 samples
        // starting at portion times that count.
        const unsigned c = (part - 2) / 2;
        const std::size_t portion = (part - 2) % 2;
        // Only part 2 places its samples after kMeasPart2SignalOffset bytes. Slots past the end of
        // a shorter channel stay zero, and so does every slot of a disabled one.
        const std::size_t offset = part == 2 ? kMeasPart2SignalOffset : 0;
        std::vector<std::uint8_t> bytes(MeasPartLength(part), 0);
        const auto& samples = channels[c].samples;
        const std::size_t first = portion * kMeasSignalPartLength / 2;
        for (std::size_t i = first; i < samples.size() && i < first + kMeasSignalPartLength / 2;
             ++i)
            PutI16(&bytes[offset + 2 * (i - first)], samples[i]);
        WriteBytes(dir / ("part" + std::to_string(part) + ".bin"), bytes);
    }

    // date.bin holds the cell date bytes first, then the record number at offset 6.
    std::vector<std::uint8_t> date(kCellDateLength);
    const auto stamp = time.CellDateBytes();
    std::copy(stamp.begin(), stamp.end(), date.begin());
    PutU16(&date[6], number);
    WriteBytes(dir / "date.bin", date);

    // signal.txt repeats the synthesis parameters as text; snprintf cuts any line that does not
    // fit its buffer.
    char head[200];
    std::snprintf(head, sizeof head,
                  "vibration record %u, %04u-%02u-%02u %02u:%02u:%02u, object %u, %s, "
                  "rate %u Hz, %u lines, %u samples per channel, %s window\n",
                  unsigned(number), time.year, time.month, time.day, time.hour, time.minute,
                  time.second, object, kQuantityNames[quantity], rate, lines, n,
                  kWindowNames[window]);
    std::string text = head;
    for (unsigned c = 0; c < 4; ++c) {
        if (!(mask & (1u << c))) continue;
        char line[120];
        std::snprintf(line, sizeof line, "channel %u: scale %.9g, noise rms %.4f, tones: ", c + 1,
                      double(channels[c].scale), channels[c].noise);
        text += line + ToneText(channels[c].tones) + "\n";
    }
    WriteText(dir / "signal.txt", text);
}

} // namespace quorvel::metersim
