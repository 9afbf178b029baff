/*
 * Formats Welch results for display and export: density and amplitude units by quantity code, the
 * sample rate recovered from a stored period, an RMS amplitude spectrum from a density, and a CSV
 * table whose numbers all go through Number9.
 */
#include "dsp/welch_text.h"

#include "store/result_header.h"
#include "store/signal_export.h"

#include <cmath>
#include <cstdio>

namespace quorvel {

std::string DensityUnitText(int quantity) {
    switch (quantity) {
    case kDisplacement:
    case kVelocity:
        return "(mm/s)^2/Hz";
    case kVoltage:
        return "(mV)^2/Hz";
    case kAcceleration:
        return "(m/s2)^2/Hz";
    default:
        return "1/Hz";
    }
}

// The unit of the recorded signal, as the signal export names it.
std::string AmplitudeUnitText(int quantity) {
    return SignalUnit(quantity);
}

double RateOfPeriod(double period) {
    if (!(period > 0.0)) return 0.0;
    for (double rate : {25600.0, 2560.0, 256.0, 204.8, 20.48})
        if (std::abs(period * rate - 1.0) < 1e-6) return rate;
    return 1.0 / period;
}

std::vector<double> AmplitudeSpectrum(const WelchPlan& plan, const WelchDensity& psd) {
    std::vector<double> a(psd.size());
    const double band = 1.5 * plan.FreqStep();
    for (std::size_t k = 0; k < psd.size(); ++k)
        a[k] = std::sqrt(std::max(psd[k], 0.0) * band);
    return a;
}

std::string Number9(double value) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.9g", value);
    return buf;
}

std::string AveragedSpectrumCsv(const WelchPlan& plan, const std::vector<int>& channels,
                                const std::vector<WelchDensity>& psd, const std::string& unit,
                                std::optional<std::pair<int, int>> coherencePair,
                                const std::vector<double>& coherence) {
    // psd must not be empty. The coherence column is written only when coherence covers as many
    // lines as the first density.
    const bool withCoherence = coherencePair && coherence.size() >= psd.front().size();
    std::string out = "\"Frequency, Hz\"";
    for (int k : channels)
        out += ",\"Channel " + std::to_string(k) + ", " + unit + "\"";
    if (withCoherence)
        out += ",\"Coherence " + std::to_string(coherencePair->first) + "-" +
               std::to_string(coherencePair->second) + "\"";
    out += "\n";
    // Rows run over plan.Lines(), so each density must hold at least that many values.
    for (int k = 0; k < plan.Lines(); ++k) {
        out += Number9(plan.Frequency(k));
        for (const auto& p : psd)
            out += "," + Number9(p[k]);
        if (withCoherence) out += "," + Number9(coherence[k]);
        out += "\n";
    }
    return out;
}

} // namespace quorvel
