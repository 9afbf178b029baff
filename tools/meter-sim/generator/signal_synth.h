#pragma once
// Test signals of the generated records: sums of sines, damped oscillations,
// and their quantisation to the meter's 16-bit samples.

#include "random_source.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quorvel::metersim {

struct Tone {
    double frequency = 0; // Hz
    double amplitude = 0; // physical unit
    double phase = 0;     // radians
};

// A free oscillation starting at `onset` seconds:
// amplitude * exp(-decrement * frequency * (t - onset)) * sin(2 pi frequency (t - onset)),
// so that successive peaks shrink by the factor exp(-decrement).
struct DampedOscillation {
    double frequency = 0;
    double decrement = 0; // logarithmic decrement
    double amplitude = 0;
    double onset = 0;
};

double ToneValue(const std::vector<Tone>& tones, double t);
double DampedValue(const DampedOscillation& d, double t);

// Scale factor (physical units per sample step) that keeps `peak` inside the
// 16-bit range with some headroom, as a 32-bit float.
float ScaleForPeak(double peak);
std::int16_t Quantise(double value, float scale);

std::string ToneText(const std::vector<Tone>& tones);

} // namespace quorvel::metersim
