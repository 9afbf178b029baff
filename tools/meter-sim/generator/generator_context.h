#pragma once
// What every record writer of the generator needs to know.

#include <cstdint>
#include <filesystem>

namespace quorvel::metersim {

// Record kinds as the per-record random sources tell them apart.
enum class GeneratedKind : std::uint64_t { Meas = 1, Decr = 2, Reg = 3, Screen = 4 };

struct GeneratorContext {
    std::filesystem::path root;
    std::uint64_t seed = 1;
    std::int64_t first_time = 0; // seconds since 1970 of the oldest record
    float low_freq = 1.0f;       // the meter's low cut-off, Hz
};

} // namespace quorvel::metersim
