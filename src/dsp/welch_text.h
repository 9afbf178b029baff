#pragma once
// What the averaged-spectrum window and the command line show of a result in
// the same words and numbers: the unit of a density, the rate of a
// registration, the amplitude spectrum, and the CSV table of the densities.

#include "dsp/welch.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quorvel {

// Unit of a density of a quantity (codes of the result header): "(mm/s)^2/Hz"
// for displacement and velocity records (their signals are velocities),
// "(mV)^2/Hz", "(m/s2)^2/Hz", or "1/Hz" for a seismic signal.
std::string DensityUnitText(int quantity);
// Unit of the amplitude spectrum and of band RMS: "mm/s", "mV", "m/s2" or "".
std::string AmplitudeUnitText(int quantity);

// The real sample rate of a registration from its stored 32-bit sample period:
// the nearest of the meter's rates (25600, 2560, 256, 204.8, 20.48 Hz) when
// the period is one of them to float precision, else 1 / period.
double RateOfPeriod(double period);

// RMS amplitude per line: sqrt(P[k] * 1.5 * fs / FftSize), 1.5 lines being
// the noise bandwidth of the Hann window; a sine of amplitude A on a line
// shows A / sqrt(2) there.
std::vector<double> AmplitudeSpectrum(const WelchPlan& plan, const WelchDensity& psd);

// A number with 9 significant digits ("%.9g").
std::string Number9(double value);

// The CSV table: a title line "Frequency, Hz","Channel K, unit",... (and
// "Coherence I-J"), then one line per spectral line k: its frequency, the
// density of each channel (and the coherence), numbers with 9 significant
// digits. channels[c] is the number (1..4) of psd[c].
std::string AveragedSpectrumCsv(const WelchPlan& plan, const std::vector<int>& channels,
                                const std::vector<WelchDensity>& psd, const std::string& unit,
                                std::optional<std::pair<int, int>> coherencePair = std::nullopt,
                                const std::vector<double>& coherence = {});

} // namespace quorvel
