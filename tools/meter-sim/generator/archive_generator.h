#pragma once
// Writes a complete archive folder for the simulated meter.

#include "building_response.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quorvel::metersim {

struct GenerateOptions {
    std::filesystem::path dir;
    unsigned meas = 0;
    unsigned decr = 0;
    unsigned reg = 0;
    std::optional<std::uint32_t> reg_points; // default 20480 (building: one hour)
    std::uint64_t seed = 1;
    // Every registration an ambient building registration of these modes.
    bool reg_building = false;
    std::vector<BuildingMode> building_modes = DefaultBuildingModes();
};

// Creates `dir` if needed, replaces its meas/, decr/ and reg/ folders and
// writes version.bin, lowfreq.bin, objects.bin, screen.bin and the cells.
// Other files in `dir` (faults.ini, unplugged, ...) are left alone.
// Returns an empty text on success, else what went wrong.
std::string GenerateArchive(const GenerateOptions& options);

} // namespace quorvel::metersim
