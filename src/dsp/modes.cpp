/*
 * Finds modes by checking the request, building the channels' cross-spectral matrix, decomposing
 * it into singular value spectra, picking the most prominent peaks of the first singular value
 * inside the band and estimating a mode at each. SetModePeaks reruns only the estimation on the
 * kept spectra. BandLines and ModeAxis are small helpers for bands and channel labels.
 */
#include "dsp/modes.h"

#include "dsp/spectrum_peaks.h"

#include <algorithm>
#include <cmath>

namespace quorvel {

ModesStatus FindModes(const ModesRequest& request, std::span<const std::span<const float>> channels,
                      ModesResult& result, const WelchControl& control) {
    if (channels.size() < 2) return ModesStatus::TooFewChannels;
    const WelchPlan& plan = request.Plan;
    const int lastLine = request.LastLine > 0 ? request.LastLine : plan.LineCount;
    if (request.Count < 1 || request.FirstLine < 0 || lastLine > plan.LineCount ||
        request.FirstLine > lastLine)
        return ModesStatus::BadInput;

    CrossSpectralMatrix csd;
    const WelchStatus status = CrossSpectralDensity(plan, channels, csd, control);
    if (status == WelchStatus::Aborted) return ModesStatus::Aborted;
    if (status != WelchStatus::Ok) return ModesStatus::BadInput;

    // result.Plan must be set before SetModePeaks, which reads its FftSize and SampleRate for
    // every estimate.
    result.Plan = plan;
    if (!DecomposeSpectralMatrix(csd, result.Spectra, control.Abort)) return ModesStatus::Aborted;
    const std::vector<double> s1 = result.Spectra.First();
    const std::vector<int> peaks =
        MostProminentPeaks(s1, request.FirstLine, lastLine, request.Count);
    if (peaks.empty()) return ModesStatus::NoPeak;
    SetModePeaks(result, peaks);
    if (control.Abort && control.Abort->load()) return ModesStatus::Aborted;
    return ModesStatus::Ok;
}

void SetModePeaks(ModesResult& result, std::vector<int> peakLines) {
    std::sort(peakLines.begin(), peakLines.end());
    peakLines.erase(std::unique(peakLines.begin(), peakLines.end()), peakLines.end());
    result.Modes.clear();
    for (int line : peakLines)
        if (line >= 1 && line < result.Spectra.Lines)
            result.Modes.push_back(
                EstimateMode(result.Spectra, line, result.Plan.FftSize, result.Plan.SampleRate));
}

std::pair<int, int> BandLines(const WelchPlan& plan, double minHz, double maxHz) {
    const double step = plan.FreqStep();
    // The 1e-9 margin keeps a limit that falls on a line despite rounding: maxHz 0.3 with a 0.1 Hz
    // step is 2.9999999999999996 lines, and the floor of that would give 2, not 3. The band can
    // come out empty (first > last).
    const int first = std::max(1, static_cast<int>(std::ceil(minHz / step - 1e-9)));
    const int last = std::min(plan.LineCount, static_cast<int>(std::floor(maxHz / step + 1e-9)));
    return {first, last};
}

std::string ModeAxis(int channelNumber) {
    switch (channelNumber) {
    case 1:
        return "X";
    case 2:
        return "Y";
    case 3:
        return "Z";
    default:
        return "-";
    }
}

} // namespace quorvel
