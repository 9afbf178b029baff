/*
 * Builds a whole archive folder from one GenerateOptions. It fills a GeneratorContext (root, seed,
 * time of the oldest record, low cut-off) that every cell writer reads, clears and recreates the
 * three cell folders, and writes the top-level reply files. It then writes cells 0..N-1 of each
 * kind in turn. Any std::exception, such as a WriteError or a filesystem error, stops generation
 * and its message is returned. Files written before the failure stay on disk.
 */
#include "archive_generator.h"

#include "byte_file.h"
#include "decr_generator.h"
#include "generator_context.h"
#include "meas_generator.h"
#include "object_names.h"
#include "random_source.h"
#include "reg_generator.h"
#include "screen_image.h"
#include "wire_format.h"

#include <exception>
#include <vector>

namespace quorvel::metersim {

namespace fs = std::filesystem;

std::string GenerateArchive(const GenerateOptions& options) {
    try {
        GeneratorContext context;
        context.root = options.dir;
        context.seed = options.seed;
        // The oldest record lies between 2024-01-01 and the end of 2025, by seed.
        RandomSource rng(options.seed);
        // The day offset is drawn from 0..729 and the second offset from 0..43199, both from the
        // seed's own generator, so the same seed always gives the same start time.
        context.first_time = 1704067200 + std::int64_t(rng.Int(0, 729)) * 86400 + rng.Int(0, 43199);
        context.low_freq = 1.0f;

        fs::create_directories(context.root);
        for (const char* kind : {"meas", "decr", "reg"}) {
            // Clearing first means cells with higher indices from an earlier, larger run do not
            // remain next to the new ones.
            fs::remove_all(context.root / kind);
            fs::create_directories(context.root / kind);
        }

        WriteBytes(context.root / "version.bin",
                   {std::begin(kDefaultVersion), std::end(kDefaultVersion)});
        std::vector<std::uint8_t> low_freq(kLowFreqLength);
        PutF32(low_freq.data(), context.low_freq);
        WriteBytes(context.root / "lowfreq.bin", low_freq);
        WriteBytes(context.root / "objects.bin", GeneratedObjectTable());
        WriteBytes(context.root / "screen.bin", GeneratedScreenImage(options.seed));

        for (unsigned i = 0; i < options.meas; ++i)
            WriteMeasCell(context, i);
        for (unsigned i = 0; i < options.decr; ++i)
            WriteDecrCell(context, i);
        // With no --reg-points, building registrations use kBuildingPoints and ordinary ones use
        // 20480 points.
        for (unsigned i = 0; i < options.reg; ++i) {
            if (options.reg_building)
                WriteBuildingRegCell(context, i, options.reg_points.value_or(kBuildingPoints),
                                     options.building_modes);
            else
                WriteRegCell(context, i, options.reg_points.value_or(20480));
        }
        return {};
    } catch (const std::exception& e) {
        return e.what();
    }
}

} // namespace quorvel::metersim
