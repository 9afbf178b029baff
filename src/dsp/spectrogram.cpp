/*
 * Quantises each segment's density row into byte levels and draws max-level pictures from them.
 * Store writes a row and then publishes it with a release store on its flag, which Ready reads
 * with acquire. Render and SegmentsIn can therefore run while ComputeSpectrogram or
 * ComputeSpectrogramSparse are still feeding Store through ForEachSegmentDensity. SpectrogramTopDb
 * supplies the topDb the constructor takes.
 */
#include "dsp/spectrogram.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace quorvel {

SpectrogramSummary::SpectrogramSummary(const WelchPlan& plan, double topDb)
    : plan_(plan), topDb_(topDb),
      levels_(plan.Segments * static_cast<std::size_t>(plan.Lines()), 0),
      ready_(new std::atomic<std::uint8_t>[plan.Segments]) {
    // Each flag is cleared explicitly, so no segment reads as stored before Store publishes it.
    for (std::size_t s = 0; s < plan.Segments; ++s)
        ready_[s].store(0, std::memory_order_relaxed);
}

namespace {

// log2 of a positive normal float: the exponent plus the natural logarithm
// of the mantissa as a quartic, over ln 2 (error below 1e-4, that is below
// 0.001 dB).
inline float FastLog2(float x) {
    std::uint32_t bits;
    std::memcpy(&bits, &x, 4);
    // The biased exponent minus 127 is the integer part of log2.
    const float e = static_cast<float>(static_cast<int>((bits >> 23) & 0xFF) - 127);
    // Forcing the exponent field to 127 maps the mantissa into [1, 2), where the quartic
    // approximates its natural logarithm.
    bits = (bits & 0x007FFFFF) | 0x3F800000;
    float m;
    std::memcpy(&m, &bits, 4);
    const float p =
        -1.7417939f + m * (2.8212026f + m * (-1.4699568f + m * (0.44717955f - 0.056570851f * m)));
    return e + p * 1.4426950409f;
}

} // namespace

std::uint8_t SpectrogramSummary::Quantise(float density) const {
    // Levels: 10 log10(d) / step - floor / step = log2(d) * 10 log10(2) / step - ...
    constexpr float kPerOctave = static_cast<float>(3.0102999566398120 / kStepDb);
    // The negated test also sends NaN, zero, negative and subnormal values to level 0; FastLog2
    // needs a positive normal float.
    if (!(density >= std::numeric_limits<float>::min())) return 0;
    if (density > std::numeric_limits<float>::max()) return kLevels - 1;
    const float steps = FastLog2(density) * kPerOctave - static_cast<float>(FloorDb() / kStepDb);
    if (!(steps > 0.0f)) return 0;
    if (steps >= kLevels - 1) return kLevels - 1;
    // Example: with topDb 0 the floor is -127.5 dB, so a density of 1e-6 (-60 dB) gives (-60 +
    // 127.5) / 0.5 = 135 steps, level 135.
    return static_cast<std::uint8_t>(steps + 0.5f);
}

void SpectrogramSummary::Store(std::size_t segment, std::span<const float> density) {
    // A segment that is already ready is not rewritten, so rows from a sparse pass stay and
    // readyCount_ counts each segment once.
    if (segment >= plan_.Segments || Ready(segment)) return;
    std::uint8_t* row = levels_.data() + segment * plan_.Lines();
    // A shorter input leaves the rest of the row at its initial 0.
    const std::size_t n = std::min<std::size_t>(density.size(), plan_.Lines());
    for (std::size_t k = 0; k < n; ++k)
        row[k] = Quantise(density[k]);
    // Released after the row bytes are written, so a reader whose Ready returns true sees the
    // whole row.
    ready_[segment].store(1, std::memory_order_release);
    readyCount_.fetch_add(1, std::memory_order_acq_rel);
}

std::pair<std::size_t, std::size_t> SpectrogramSummary::SegmentsIn(double t0, double t1) const {
    // Centre of s: (Start + s * hop + N / 2) / fs.
    const double hop = static_cast<double>(plan_.Hop());
    const double base = static_cast<double>(plan_.Start) + plan_.FftSize / 2.0;
    const auto index = [&](double t) {
        // ceil gives the first segment whose centre is at or after t; the clamp to [0, Segments]
        // turns times outside the record into an empty range at either end.
        const double s = std::ceil((t * plan_.SampleRate - base) / hop);
        return static_cast<std::size_t>(std::clamp(s, 0.0, static_cast<double>(plan_.Segments)));
    };
    // The max keeps last >= first even when t1 < t0.
    return {index(t0), std::max(index(t0), index(t1))};
}

std::vector<std::int16_t> SpectrogramSummary::Render(double t0, double t1, double f0, double f1,
                                                     int width, int height) const {
    std::vector<std::int16_t> out(
        static_cast<std::size_t>(std::max(width, 0)) * std::max(height, 0), -1);
    if (width <= 0 || height <= 0 || !(t1 > t0) || !(f1 > f0) || plan_.Segments == 0) return out;
    const int lines = plan_.Lines();
    const double step = plan_.FreqStep();
    const double hopTime = plan_.Hop() / plan_.SampleRate;
    const double halfSegmentTime = plan_.FftSize / 2.0 / plan_.SampleRate;

    // Lines of each pixel row: [lo, hi], the nearest line when none falls in.
    std::vector<std::pair<int, int>> rowLines(height, {0, -1});
    for (int r = 0; r < height; ++r) {
        const double hi = f1 - (f1 - f0) * r / height, lo = f1 - (f1 - f0) * (r + 1) / height;
        int a = static_cast<int>(std::ceil(lo / step)),
            b = static_cast<int>(std::ceil(hi / step)) - 1;
        if (r == 0) b = static_cast<int>(std::floor(hi / step)); // the top edge is inside
        // A row narrower than one line takes the nearest line: lo 2.2, hi 2.4, step 1 give a = 3,
        // b = 2, so both become lround(2.3) = 2.
        if (a > b) a = b = static_cast<int>(std::lround((lo + hi) / 2 / step));
        a = std::max(a, 0);
        // After clamping, a row lying wholly above the top line has a > b and is skipped below.
        b = std::min(b, lines - 1);
        rowLines[r] = {a, b};
    }

    std::vector<std::uint8_t> colMax(lines);
    for (int c = 0; c < width; ++c) {
        const double ta = t0 + (t1 - t0) * c / width, tb = t0 + (t1 - t0) * (c + 1) / width;
        auto [first, last] = SegmentsIn(ta, tb);
        if (first >= last) {
            // Narrower than a hop, or before the first segment's centre or
            // after the last one's: the segment centred nearest, if it
            // covers the column's middle (so the record's first and last
            // half segments are drawn too).
            const double mid = (ta + tb) / 2;
            // Index of the segment whose centre is nearest the column's middle, clamped to the
            // existing segments.
            const double s =
                std::clamp(std::round((mid * plan_.SampleRate - plan_.Start - plan_.FftSize / 2.0) /
                                      plan_.Hop()),
                           0.0, static_cast<double>(plan_.Segments - 1));
            // The nearest segment is used only within max(hop, half a segment) of the middle;
            // farther columns stay -1.
            if (std::abs(plan_.SegmentCentre(static_cast<std::size_t>(s)) - mid) >
                std::max(hopTime, halfSegmentTime))
                continue;
            first = static_cast<std::size_t>(s);
            last = first + 1;
        }
        // colMax is reset for each column and then holds, per line, the largest level among its
        // ready segments.
        std::fill(colMax.begin(), colMax.end(), 0);
        bool any = false;
        for (std::size_t s = first; s < last; ++s) {
            if (!Ready(s)) continue;
            any = true;
            const std::uint8_t* row = levels_.data() + s * lines;
            std::uint8_t* m = colMax.data();
            for (int k = 0; k < lines; ++k)
                m[k] = std::max(m[k], row[k]);
        }
        // A column whose segments are not yet stored stays -1.
        if (!any) continue;
        for (int r = 0; r < height; ++r) {
            const auto [a, b] = rowLines[r];
            if (a > b) continue;
            std::uint8_t v = 0;
            for (int k = a; k <= b; ++k)
                v = std::max(v, colMax[k]);
            out[static_cast<std::size_t>(r) * width + c] = v;
        }
    }
    return out;
}

double SpectrogramTopDb(const WelchPlan& plan, float peakAbs) {
    // The 1e-12 floor keeps the logarithm finite for a silent registration.
    const double a = std::max(static_cast<double>(std::abs(peakAbs)), 1e-12);
    // Example: A = 1, FftSize 1024, fs 1024 Hz gives 16 / 3 = 5.33, 7.27 dB, rounded up to 8 dB.
    const double bound = 16.0 * a * a * plan.FftSize / (3.0 * plan.SampleRate);
    return std::ceil(10.0 * std::log10(bound));
}

WelchStatus ComputeSpectrogram(std::span<const float> samples, SpectrogramSummary& summary,
                               std::size_t first, std::size_t count, const WelchControl& control) {
    return ForEachSegmentDensity(
        summary.Plan(), samples, first, count,
        [&](std::size_t s, std::span<const float> row) { summary.Store(s, row); }, control);
}

WelchStatus ComputeSpectrogramSparse(std::span<const float> samples, SpectrogramSummary& summary,
                                     std::size_t first, std::size_t last, std::size_t columns,
                                     const WelchControl& control) {
    // last is clipped to the plan; an empty range stores nothing and reports Ok.
    last = std::min(last, summary.Plan().Segments);
    if (first >= last) return WelchStatus::Ok;
    const std::size_t count = last - first;
    // Example: 1000 segments over 300 columns give stride 3 and (999) / 3 + 1 = 334 segments at
    // first, first + 3, ..., first + 999; zero columns counts as one, so stride equals count.
    const std::size_t stride = std::max<std::size_t>(1, count / std::max<std::size_t>(columns, 1));
    return ForEachSegmentDensity(
        summary.Plan(), samples, first, (count - 1) / stride + 1,
        [&](std::size_t s, std::span<const float> row) { summary.Store(s, row); }, control, stride);
}

} // namespace quorvel
