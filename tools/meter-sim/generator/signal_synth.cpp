/*
 * Shared signal helpers: summed sine tones, a damped burst, a scale that maps a peak to 30000
 * 16-bit steps, quantisation with clamping, and a text listing of tones.
 */
#include "signal_synth.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace quorvel::metersim {

double ToneValue(const std::vector<Tone>& tones, double t) {
    double sum = 0;
    for (const Tone& tone : tones)
        sum += tone.amplitude * std::sin(2 * std::numbers::pi * tone.frequency * t + tone.phase);
    return sum;
}

double DampedValue(const DampedOscillation& d, double t) {
    if (t < d.onset) return 0;
    const double s = t - d.onset;
    // The envelope falls by exp(-decrement) over each period 1 / frequency, so decrement acts per
    // cycle.
    return d.amplitude * std::exp(-d.decrement * d.frequency * s) *
           std::sin(2 * std::numbers::pi * d.frequency * s);
}

float ScaleForPeak(double peak) {
    // The floor avoids a zero scale, which Quantise would divide by.
    return float(std::max(peak, 1e-6) / 30000.0);
}

std::int16_t Quantise(double value, float scale) {
    const double steps = std::round(value / double(scale));
    return std::int16_t(std::clamp(steps, -32768.0, 32767.0));
}

std::string ToneText(const std::vector<Tone>& tones) {
    std::string text;
    char buffer[96];
    for (const Tone& tone : tones) {
        std::snprintf(buffer, sizeof buffer, "%s%.4f Hz amplitude %.4f", text.empty() ? "" : "; ",
                      tone.frequency, tone.amplitude);
        text += buffer;
    }
    return text;
}

} // namespace quorvel::metersim
