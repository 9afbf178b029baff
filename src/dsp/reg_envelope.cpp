/*
 * Maps a visible time range of one channel onto pixel columns and sample indices for the
 * registration chart. FirstAtOrAfter turns a time into a sample index by ceiling division.
 * ColumnEnvelope and VisibleSamples both clamp every index to Loaded(channel), so only readable
 * samples are used.
 */
#include "dsp/reg_envelope.h"

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace {

// Index of the first sample at or after time t, clamped to 0 … limit.
std::size_t FirstAtOrAfter(double t, double period, std::size_t limit) {
    // A non-positive or NaN period, and any time at or before zero, map to sample 0.
    if (!(period > 0) || t <= 0) return 0;
    const double i = std::ceil(t / period);
    // Comparing in double before the cast keeps a huge quotient from overflowing size_t. Example:
    // t = 0.25, period = 0.1 gives ceil(2.5) = 3.
    return i >= static_cast<double>(limit) ? limit : static_cast<std::size_t>(i);
}

} // namespace

double SamplesPerColumn(double period, double lower, double upper, int columns) {
    if (!(period > 0) || columns <= 0) return 0.0;
    return (upper - lower) / period / columns;
}

std::vector<SampleRange> ColumnEnvelope(const RegSignalData& data, int channel, double lower,
                                        double upper, int columns) {
    std::vector<SampleRange> out(static_cast<std::size_t>(std::max(columns, 0)));
    const std::size_t loaded = data.Loaded(channel);
    const double period = data.SamplePeriod();
    if (loaded == 0 || columns <= 0 || !(period > 0) || !(upper > lower)) return out;
    const double w = (upper - lower) / columns;
    std::size_t a = FirstAtOrAfter(lower, period, loaded);
    for (int c = 0; c < columns; ++c) {
        const std::size_t b = FirstAtOrAfter(lower + (c + 1) * w, period, loaded);
        // Starting one sample early takes in the sample before the column, so the segment joining
        // it to this column is covered. A column with a == b keeps an Empty range.
        if (a < b) out[c] = data.MinMax(channel, a > 0 ? a - 1 : 0, b);
        a = b;
        // Once the loaded part is used up, every later boundary also maps to loaded, so the
        // remaining columns stay empty.
        if (a >= loaded) break;
    }
    return out;
}

SampleSpan VisibleSamples(const RegSignalData& data, int channel, double lower, double upper) {
    const std::size_t loaded = data.Loaded(channel);
    const double period = data.SamplePeriod();
    if (loaded == 0 || !(period > 0)) return {};
    std::size_t first = FirstAtOrAfter(lower, period, loaded);
    std::size_t last = FirstAtOrAfter(upper, period, loaded);
    if (first > 0) --first;
    if (last < loaded) ++last;
    return {first, last};
}

} // namespace quorvel
