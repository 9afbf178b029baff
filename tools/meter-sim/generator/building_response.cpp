/*
 * Simulates a building's ambient vibration on four channels. Each mode becomes a discrete two-pole
 * resonator driven by random normal draws and scaled so its coordinate has the mode's RMS. Each
 * channel sums the resonator outputs weighted by the mode shapes. The constructor derives the
 * coefficients, the channel RMS and the sensor-noise levels, then runs the filters until they
 * settle. Next adds per-channel sensor noise to each Step. Free functions parse and print mode
 * lists.
 */
#include "building_response.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <sstream>

namespace quorvel::metersim {

std::vector<BuildingMode> DefaultBuildingModes() {
    return {
        {1.80, 0.020, {1.00, 0.15, 0.05, 0.45}, 1.0},
        {2.35, 0.025, {-0.12, 1.00, 0.08, 0.40}, 1.0},
        {5.60, 0.015, {0.10, -0.20, 1.00, 0.30}, 0.6},
    };
}

// Modes are replaced only when the whole text parses, so a failure leaves the caller's list as it
// was. Each mode gets rms 1.0.
bool ParseBuildingModes(const std::string& text, std::vector<BuildingMode>& modes) {
    std::vector<BuildingMode> out;
    // getline produces no empty last item, so a trailing comma is rejected here. An empty middle
    // item, as in "a,,b", yields no fields and fails the count check.
    if (text.empty() || text.back() == ',') return false;
    std::stringstream list(text);
    std::string item;
    while (std::getline(list, item, ',')) {
        std::vector<double> v;
        std::stringstream fields(item);
        std::string field;
        while (std::getline(fields, field, '/')) {
            char* end = nullptr;
            const double x = std::strtod(field.c_str(), &end);
            // An empty field ("1//2") and a field with trailing characters ("1.8Hz") are both
            // rejected, since strtod must consume the whole field.
            if (field.empty() || *end != '\0' || !std::isfinite(x)) return false;
            v.push_back(x);
        }
        // The frequency must be positive and the damping ratio strictly between 0 and 1, which
        // keeps the sqrt(1 - zeta^2) used later real and non-zero. Shape values may be any finite
        // number.
        if (v.size() != 6 || !(v[0] > 0) || !(v[1] > 0 && v[1] < 1)) return false;
        out.push_back({v[0], v[1], {v[2], v[3], v[4], v[5]}, 1.0});
    }
    if (out.empty()) return false;
    modes = std::move(out);
    return true;
}

std::string BuildingModesText(const std::vector<BuildingMode>& modes) {
    std::string text;
    char line[200];
    for (const BuildingMode& m : modes) {
        std::snprintf(line, sizeof line,
                      "mode %.4f Hz, damping ratio %.4f (log decrement %.5f), shape %.3f %.3f "
                      "%.3f %.3f, coordinate rms %.3f\n",
                      m.frequency, m.damping,
                      2 * std::numbers::pi * m.damping / std::sqrt(1 - m.damping * m.damping),
                      m.shape[0], m.shape[1], m.shape[2], m.shape[3], m.rms);
        text += line;
    }
    return text;
}

BuildingResponse::BuildingResponse(std::vector<BuildingMode> modes, double sampleRate,
                                   double sensorNoise, std::uint64_t seed)
    : modes_(std::move(modes)), rng_(seed) {
    const double dt = 1.0 / sampleRate;
    double settle = 0;
    std::array<double, 4> power{};
    for (const BuildingMode& m : modes_) {
        const double w = 2 * std::numbers::pi * m.frequency;
        // The poles r*exp(±i*wd*dt) equal exp(s*dt) for the continuous poles s = -zeta*w ± i*wd.
        // Here r is the per-step decay and wd is the damped angular frequency.
        const double r = std::exp(-m.damping * w * dt);
        const double wd = w * std::sqrt(1 - m.damping * m.damping);
        Resonator res;
        res.a1 = 2 * r * std::cos(wd * dt);
        res.a2 = -r * r;
        // Output variance per unit input variance of y = a1 y1 + a2 y2 + x.
        const double gain =
            (1 - res.a2) / ((1 + res.a2) * ((1 - res.a2) * (1 - res.a2) - res.a1 * res.a1));
        // Dividing by the square root of the unit-input variance means a unit-variance input gives
        // the coordinate an RMS of m.rms.
        res.gain = m.rms / std::sqrt(gain);
        resonators_.push_back(res);
        // 1/(zeta*w) is the decay time constant, and ten of the longest are run. For the default
        // 1.80 Hz mode with zeta 0.020 this is about 44.2 s, roughly 11 300 steps at 256 Hz.
        settle = std::max(settle, 10.0 / (m.damping * w));
        for (int c = 0; c < 4; ++c)
            power[c] += m.shape[c] * m.shape[c] * m.rms * m.rms;
    }
    for (int c = 0; c < 4; ++c) {
        channelRms_[c] = std::sqrt(power[c]);
        // Sensor noise scales with each channel's RMS, so a channel with all-zero shapes gets no
        // noise.
        noise_[c] = sensorNoise * channelRms_[c];
    }
    // The warm-up uses Step, so its samples carry no sensor noise and are thrown away.
    for (long i = 0, n = std::lround(settle * sampleRate); i < n; ++i)
        Step();
}

std::array<double, 4> BuildingResponse::Step() {
    std::array<double, 4> out{};
    for (std::size_t k = 0; k < modes_.size(); ++k) {
        Resonator& r = resonators_[k];
        const double y = r.a1 * r.y1 + r.a2 * r.y2 + r.gain * rng_.Normal();
        // y2 must take the old y1 before y1 is overwritten, or both would hold the new sample.
        r.y2 = r.y1;
        r.y1 = y;
        for (int c = 0; c < 4; ++c)
            out[c] += modes_[k].shape[c] * y;
    }
    return out;
}

std::array<double, 4> BuildingResponse::Next() {
    std::array<double, 4> out = Step();
    for (int c = 0; c < 4; ++c)
        out[c] += noise_[c] * rng_.Normal();
    return out;
}

} // namespace quorvel::metersim
