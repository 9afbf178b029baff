#pragma once
// Deterministic random numbers for the archive generator. The engine's output
// is fixed by the standard; the distributions are computed here rather than
// taken from the library, whose algorithms may differ between versions, so a
// seed gives the same archive everywhere.

#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>

namespace quorvel::metersim {

class RandomSource {
public:
    explicit RandomSource(std::uint64_t seed) : engine_(seed) {}

    // An independent source for one record, the same whatever else is generated.
    static RandomSource For(std::uint64_t seed, std::uint64_t kind, std::uint64_t index) {
        return RandomSource(Mix(Mix(seed) ^ Mix(kind * 0x9E3779B97F4A7C15ull + index + 1)));
    }

    // Uniform in [0, 1).
    double Uniform() { return double(engine_() >> 11) * 0x1.0p-53; }
    double Uniform(double low, double high) { return low + (high - low) * Uniform(); }
    // Uniform integer in [low, high].
    // The span is counted in 64 bits, so that [0, INT_MAX] does not overflow.
    int Int(int low, int high) {
        const std::uint64_t span = std::uint64_t(std::int64_t(high) - std::int64_t(low) + 1);
        return int(std::int64_t(low) + std::int64_t(engine_() % span));
    }
    // Standard normal (Box-Muller).
    double Normal() {
        const double u1 = 1.0 - Uniform(); // (0, 1]
        const double u2 = Uniform();
        return std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * std::numbers::pi * u2);
    }

private:
    // splitmix64 finaliser.
    static std::uint64_t Mix(std::uint64_t x) {
        x += 0x9E3779B97F4A7C15ull;
        x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
        x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
        return x ^ (x >> 31);
    }

    std::mt19937_64 engine_;
};

} // namespace quorvel::metersim
