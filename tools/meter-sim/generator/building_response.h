#pragma once
// Ambient vibration of a building with known modes, as a registration on
// four channels records it: each mode's coordinate is white noise through its
// single-degree-of-freedom filter (a two-pole resonator whose poles are
// those of the continuous oscillator at the mode's natural frequency and
// damping ratio), the channels are the modes mixed by their shapes, and each
// channel carries independent sensor noise of a given fraction of its RMS.

#include "random_source.h"

#include <array>
#include <string>
#include <vector>

namespace quorvel::metersim {

struct BuildingMode {
    double frequency = 0;          // natural frequency, Hz
    double damping = 0;            // damping ratio
    std::array<double, 4> shape{}; // per channel
    double rms = 1.0;              // RMS of the mode's coordinate
};

// The building of the demonstration registrations: 1.80 Hz (damping 0.020,
// mostly channel 1, the major axis), 2.35 Hz (0.025, channel 2, the minor
// axis) and 5.60 Hz (0.015, channel 3, the vertical), channel 4 a second
// sensor lower in the building.
std::vector<BuildingMode> DefaultBuildingModes();

// Parses "F/ZETA/S1/S2/S3/S4,..." (frequency, damping ratio and shape of each
// mode, modes separated by commas). Returns false on a malformed text.
bool ParseBuildingModes(const std::string& text, std::vector<BuildingMode>& modes);

std::string BuildingModesText(const std::vector<BuildingMode>& modes);

class BuildingResponse {
public:
    // sensorNoise: fraction of each channel's RMS (0.03 for 3 %). The first
    // ten decay times are run and dropped so that the output starts steady.
    BuildingResponse(std::vector<BuildingMode> modes, double sampleRate, double sensorNoise,
                     std::uint64_t seed);

    // The next sample of the four channels.
    std::array<double, 4> Next();
    // RMS of each channel without sensor noise (the modes are independent).
    const std::array<double, 4>& ChannelRms() const { return channelRms_; }

private:
    struct Resonator {
        double a1 = 0, a2 = 0, gain = 0, y1 = 0, y2 = 0;
    };
    std::array<double, 4> Step();

    std::vector<BuildingMode> modes_;
    std::vector<Resonator> resonators_;
    std::array<double, 4> channelRms_{};
    std::array<double, 4> noise_{};
    RandomSource rng_;
};

} // namespace quorvel::metersim
