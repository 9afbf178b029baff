// quorvel-meter-sim: writes archive folders for the simulated meter.

#include "archive_generator.h"
#include "building_response.h"
#include "fault_settings.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Printed as is on --help or -h; it spells out the folder layout and the accepted ranges enforced
// below.
constexpr const char* kHelp = R"(Usage:
  quorvel-meter-sim generate DIR --meas N --decr N --reg N [--reg-points P] [--seed S]
                    [--reg-building [--building-modes F/Z/S1/S2/S3/S4,...]]
  quorvel-meter-sim --help

Writes an archive folder for the simulated meter (libquorvel-meter-sim.so,
which answers from the folder named by QUORVEL_SIM_DIR). The same seed
always gives the same files; a record does not depend on how many others
are generated.

DIR receives (its meas/, decr/ and reg/ folders are replaced, other files
such as faults.ini are left alone):
  version.bin          01 00 00 04 03 00
  lowfreq.bin          the low cut-off, 1.0 Hz as a 32-bit float
  objects.bin          20 object names: Russian names in Windows-1251 (one of
                       exactly 16 bytes), English names, erased entries (0xFF)
                       and entries erased in one half only
  screen.bin           a 320 x 240 RGB 5-6-5 screen picture
  meas/<i>/            N vibration records: date.bin, part1.bin ... part9.bin
                       Sines plus noise on 1-4 channels (all 15 channel sets),
                       rates 256/2560/25600 Hz, line codes 200/400/800, the
                       rectangular/Blackman/Hann windows, quantities
                       displacement, velocity, voltage and acceleration, and
                       1, 2, 4 or 5 transform lengths of samples (up to 10240)
  decr/<i>/            N decrement records: date.bin, part1.bin, part3.bin,
                       part4.bin. A free oscillation per channel (axis) with a
                       known frequency and logarithmic decrement, 2048 samples
                       at 20.48 or 204.8 Hz
  reg/<i>/             N registrations of 4 channels: date.bin, points.bin,
                       meta.bin, param.bin (missing in cells 3, 7, 11, ...),
                       data.bin (P points of 12 bytes, 24-bit big-endian).
                       Even cells ordinary (256/2560/25600 Hz), odd cells
                       seismic (20.48/204.8 Hz, quantity 2). With
                       --reg-building every registration is ambient
                       vibration of a building with known modes instead
                       (256 Hz, velocity, one hour unless --reg-points)
  */<i>/signal.txt     the frequencies, amplitudes, decrements and scales
                       used for the record, for checking analysis results

Options:
  --meas N         vibration records (0..65535)
  --decr N         decrement records (0..65535)
  --reg N          registrations (0..65535)
  --reg-points P   points per registration (1..357913941, default 20480)
  --seed S         seed of the random signals (default 1)
  --reg-building   registrations of a building's ambient vibration: each
                   mode's coordinate is white noise through its single-
                   degree-of-freedom filter, the channels are the modes mixed
                   by their shapes, plus 3 % sensor noise. Default modes:
                   1.80 Hz (damping ratio 0.020, mostly channel 1), 2.35 Hz
                   (0.025, channel 2), 5.60 Hz (0.015, channel 3)
  --building-modes F/Z/S1/S2/S3/S4,...
                   the modes of --reg-building: natural frequency in Hz,
                   damping ratio and the shape on channels 1-4 of each mode
)";

// Exit status 2 marks a usage error, while main returns 1 when generation itself fails.
int Usage(const std::string& problem) {
    std::fprintf(stderr, "quorvel-meter-sim: %s\nTry 'quorvel-meter-sim --help'.\n",
                 problem.c_str());
    return 2;
}

// Both bounds are inclusive, and ParseInteger also accepts a sign and a 0x prefix, so "--meas
// 0x10" is 16.
bool ParseNumber(const char* text, std::int64_t low, std::int64_t high, std::int64_t& out) {
    auto value = quorvel::metersim::ParseInteger(text);
    if (!value || *value < low || *value > high) return false;
    out = *value;
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage("missing command");
    // --help or -h anywhere wins over every other check, even an unknown command or an option
    // value such as "--seed -h".
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
            std::fputs(kHelp, stdout);
            return 0;
        }
    }
    if (std::strcmp(argv[1], "generate") != 0)
        return Usage(std::string("unknown command '") + argv[1] + "'");

    quorvel::metersim::GenerateOptions options;
    bool have_dir = false;
    bool meas = false, decr = false, reg = false;
    // Options come as "--name value" or "--name=value", before or after DIR.
    for (int i = 2; i < argc; ++i) {
        std::string name = argv[i];
        // Checked before the "--" test so that the bare switch does not take the next argument as
        // its value. The "--reg-building=MODES" form contains '=' and is handled below.
        if (name == "--reg-building") { // a switch: takes no value
            options.reg_building = true;
            continue;
        }
        // Any argument not starting with "--" is the folder, including one starting with a single
        // '-'.
        if (name.rfind("--", 0) != 0) {
            if (have_dir) return Usage("more than one archive folder: " + name);
            options.dir = name;
            have_dir = true;
            continue;
        }
        std::string text;
        if (const auto eq = name.find('='); eq != std::string::npos) {
            text = name.substr(eq + 1);
            name.erase(eq);
        } else {
            // The next argument is taken as the value even if it starts with "--".
            if (i + 1 >= argc) return Usage("missing value of " + name);
            text = argv[++i];
        }
        std::int64_t value = 0;
        bool ok;
        if (name == "--meas" || name == "--decr" || name == "--reg") {
            // The field is set before ok is checked, but a bad value ends the run at the check
            // below.
            ok = ParseNumber(text.c_str(), 0, 65535, value);
            (name == "--meas"   ? options.meas
             : name == "--decr" ? options.decr
                                : options.reg) = unsigned(value);
            (name == "--meas" ? meas : name == "--decr" ? decr : reg) = true;
        } else if (name == "--reg-points") {
            // 0xFFFFFFFF / 12 = 357913941, so data.bin, at 12 bytes per point, stays within 32
            // bits.
            ok = ParseNumber(text.c_str(), 1, 0xFFFFFFFFll / 12, value);
            options.reg_points = std::uint32_t(value);
        } else if (name == "--reg-building") { // "--reg-building=MODES"
            options.reg_building = true;
            // On a bad list the modes stay as they were, but the bad-value check then ends the
            // run.
            ok = quorvel::metersim::ParseBuildingModes(text, options.building_modes);
        } else if (name == "--building-modes") {
            ok = quorvel::metersim::ParseBuildingModes(text, options.building_modes);
        } else if (name == "--seed") {
            // ParseInteger is signed, so seeds are limited to 0..INT64_MAX.
            ok = ParseNumber(text.c_str(), 0, INT64_MAX, value);
            options.seed = std::uint64_t(value);
        } else {
            return Usage("unknown option " + name);
        }
        if (!ok) return Usage("bad value of " + name + ": " + text);
    }
    // An empty argument ("") also counts as a missing folder.
    if (!have_dir || options.dir.empty()) return Usage("missing archive folder");
    // Each count must be given explicitly, even when it is 0.
    if (!meas || !decr || !reg) return Usage("--meas, --decr and --reg are required");

    const std::string error = quorvel::metersim::GenerateArchive(options);
    if (!error.empty()) {
        std::fprintf(stderr, "quorvel-meter-sim: %s\n", error.c_str());
        // Any exception text from GenerateArchive is reported once here with exit status 1.
        return 1;
    }
    return 0;
}
