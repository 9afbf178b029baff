#pragma once
// Peak picking on a spectrum: the local maxima inside a band of lines ranked
// by their prominence on a logarithmic scale (how far a peak rises above the
// higher of the two lowest points between it and higher ground on either
// side, within the band), so that a narrow resonance standing out of a low
// floor outranks a wide hump of the floor.

#include <span>
#include <vector>

namespace quorvel {

struct SpectrumPeak {
    int Line = 0;
    double Prominence = 0.0; // in decades (log10 of the ratio)
};

// Local maxima k of values with firstLine <= k <= lastLine, 1 <= k <
// values.size() - 1, values[k] > values[k - 1] and values[k] >= values[k + 1],
// with their prominence; in order of line.
std::vector<SpectrumPeak> LocalMaxima(std::span<const double> values, int firstLine, int lastLine);

// The count most prominent local maxima (ties: the higher value), returned in
// order of line. Empty when the band holds no local maximum.
std::vector<int> MostProminentPeaks(std::span<const double> values, int firstLine, int lastLine,
                                    int count);

} // namespace quorvel
