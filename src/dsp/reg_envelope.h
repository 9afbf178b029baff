#pragma once
// What the registration chart draws of one channel for a visible time range
// laid on a number of pixel columns: the minimum and maximum of the samples
// falling on each column (with the sample just before it, so the line joining
// two columns is covered), taken from the min/max summary; or, when fewer
// than two samples fall on a column, the samples themselves. Either way the
// picture is the one every sample drawn as a line would give, to the pixel.

#include "dsp/reg_signal_data.h"

#include <cstddef>
#include <vector>

namespace quorvel {

// Below this many samples per pixel column the samples are drawn as a line.
inline constexpr double kEnvelopeMinSamplesPerColumn = 2.0;

// Column c covers the times [lower + c·w, lower + (c + 1)·w), w = (upper −
// lower) / columns. A column on which no sample of the loaded part falls is
// empty.
std::vector<SampleRange> ColumnEnvelope(const RegSignalData& data, int channel, double lower,
                                        double upper, int columns);

// Samples per pixel column of a view.
double SamplesPerColumn(double period, double lower, double upper, int columns);

// Index range [First, Last) of the loaded samples a line drawing of the view
// needs: those inside it and one more at each side.
struct SampleSpan {
    std::size_t First = 0;
    std::size_t Last = 0;
};
SampleSpan VisibleSamples(const RegSignalData& data, int channel, double lower, double upper);

} // namespace quorvel
