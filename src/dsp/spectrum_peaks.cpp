/*
 * Finds the local maxima of a spectrum inside a line range, rates each by its prominence in
 * decades (log10 levels), and picks the most prominent few. MostProminentPeaks sorts the maxima
 * from LocalMaxima by prominence and returns the chosen lines in increasing order.
 */
#include "dsp/spectrum_peaks.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quorvel {

namespace {

double Level(double v) {
    // Zero lines (a cleared or silent band) sit far below any real value.
    return v > 0.0 ? std::log10(v) : -300.0;
}

} // namespace

std::vector<SpectrumPeak> LocalMaxima(std::span<const double> values, int firstLine, int lastLine) {
    std::vector<SpectrumPeak> peaks;
    const int n = static_cast<int>(values.size());
    // The range is narrowed to 1..n-2 so both neighbours k - 1 and k + 1 exist; fewer than three
    // values give no peaks.
    firstLine = std::max(firstLine, 1);
    lastLine = std::min(lastLine, n - 2);
    if (firstLine > lastLine) return peaks;
    std::vector<double> level(values.size());
    for (int k = 0; k < n; ++k)
        level[k] = Level(values[k]);
    const int bandFirst = std::max(firstLine - 1, 0), bandLast = std::min(lastLine + 1, n - 1);
    for (int k = firstLine; k <= lastLine; ++k) {
        // Strictly above the left neighbour but only at least the right one, so a flat top counts
        // once, at its leftmost line.
        if (!(values[k] > values[k - 1] && values[k] >= values[k + 1])) continue;
        // Lowest point on each side before the level rises above the peak.
        double leftMin = level[k], rightMin = level[k];
        // Each walk stops where the level rises above the peak or one line beyond the range.
        for (int i = k - 1; i >= bandFirst && level[i] <= level[k]; --i)
            leftMin = std::min(leftMin, level[i]);
        for (int i = k + 1; i <= bandLast && level[i] <= level[k]; ++i)
            rightMin = std::min(rightMin, level[i]);
        // Prominence is the peak minus the higher of the two minima: minima of -2 and -1 under a
        // peak at 0 give 1 decade.
        peaks.push_back({k, level[k] - std::max(leftMin, rightMin)});
    }
    return peaks;
}

std::vector<int> MostProminentPeaks(std::span<const double> values, int firstLine, int lastLine,
                                    int count) {
    std::vector<SpectrumPeak> peaks = LocalMaxima(values, firstLine, lastLine);
    // Equal prominence is settled by the larger value; stable_sort keeps full ties in line order.
    std::stable_sort(peaks.begin(), peaks.end(), [&](const SpectrumPeak& a, const SpectrumPeak& b) {
        if (a.Prominence != b.Prominence) return a.Prominence > b.Prominence;
        return values[a.Line] > values[b.Line];
    });
    std::vector<int> lines;
    for (int i = 0; i < std::min<int>(count, static_cast<int>(peaks.size())); ++i)
        lines.push_back(peaks[i].Line);
    // The chosen lines are returned in increasing line order, not by prominence.
    std::sort(lines.begin(), lines.end());
    return lines;
}

} // namespace quorvel
