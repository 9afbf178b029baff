/*
 * Computes and formats the values of a decrement protocol. ComputeDecrProtocol reads the result
 * header, derives the rates as the Decr tab does and empties the work folder. For each present
 * channel 1..3 it extracts that channel's signal file from the result's zip container. ComputeAxis
 * then turns the file into a spectrum, which it optionally band-limits, squares and normalises,
 * and from it takes the spectral decrement, half-power width and decay decrement.
 * ProtocolValueTexts turns the numbers into printed texts, optionally putting decay decrements in
 * place of unresolved ones, and DecrProtocolVariable feeds those texts, the titles and the free
 * fields into the page's variables.
 */
#include "dsp/decr_protocol_values.h"

#include "core/messages.h"
#include "core/program_texts.h"
#include "core/protocol_texts.h"
#include "dsp/cell_format.h"
#include "dsp/decay_decrement.h"
#include "dsp/decr_resolution.h"
#include "dsp/number_format.h"
#include "dsp/spectrum_ops.h"
#include "dsp/tab_setup.h"
#include "dsp/window.h"
#include "store/file_ops.h"
#include "store/results_archive.h"
#include "store/signal_file.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace quorvel {

namespace {

// floor(limit / df) with the quotient rounded to float first.
long long FloorOfFloatQuotient(int limit, float df) {
    // The quotient is taken in double and rounded to float before the floor, so a value just under
    // a whole number lands on it: limit 5, df 0.1f gives 49.9999993 in double, 50.0f as float,
    // floor 50.
    const float q = static_cast<float>(static_cast<double>(limit) / static_cast<double>(df));
    // A zero df gives an infinite quotient and a NaN gives the negative branch; both become a
    // large sentinel instead of an undefined conversion, and ClearLines clamps it to the spectrum.
    if (!std::isfinite(q)) return q > 0 ? (1LL << 40) : -(1LL << 40);
    return static_cast<long long>(std::floor(q));
}

// The product is rounded to float in the same way, so it compares with the limit under the same
// rounding as the quotient.
float FloatProduct(long long n, float df) {
    return static_cast<float>(static_cast<double>(n) * static_cast<double>(df));
}

// The bounds are clamped to 0 .. kDecrLineCount, so negative or oversized indexes clear nothing
// outside the spectrum, and from >= to clears nothing.
void ClearLines(float* p, long long from, long long to) {
    from = std::max(from, 0LL);
    to = std::min<long long>(to, kDecrLineCount);
    for (long long i = from; i < to; ++i)
        p[i] = 0.0f;
}

// Buffers of one axis: the transform needs 2048 values and the half-level
// search may look 20 lines past the 1000 of the spectrum.
struct AxisBuffers {
    // Re first receives the samples and is then turned into the spectrum in place, Im is imaginary
    // scratch, and Signal keeps the samples for the decay estimate.
    TabBuffer Re{};
    TabBuffer Im{};
    TabBuffer Signal{};
};

struct AxisNumbers {
    DecrementResult Spectrum;
    float HalfPowerWidthLines = 0.0f;
    DecayDecrementResult Decay;
};

// Period and decrement of one channel; false when its signal file cannot be
// had.
bool ComputeAxis(const std::string& container, const ResultHeader& h, const DecrTabState& rates,
                 int channel, const std::string& workFolder, const BandRange& range, AxisBuffers& b,
                 AxisNumbers& numbers) {
    DecrementResult& out = numbers.Spectrum;
    const std::string entry = SignalFileName(channel);
    // A non-zero return means the entry could not be extracted; the axis then keeps its zero
    // defaults.
    if (ExtractOneFromZip(container, entry, workFolder) != 0) return false;
    b.Re.fill(0.0f);
    b.Im.fill(0.0f);
    // Only kWavToFloatDone counts as success; any other status abandons the axis.
    if (SignalWavToFloat(workFolder + entry, h, channel, b.Re.data(), kTabBufferSize) !=
        kWavToFloatDone)
        return false;
    // The copy must come before CalcSpectrum, because the spectrum overwrites Re and
    // DecayDecrement needs the time signal.
    b.Signal = b.Re;
    if (!CalcSpectrum(b.Re.data(), b.Im.data(), kTabBufferSize, rates.SampleRate, h.CutoffFreq,
                      h.Window))
        return false;
    // The band limit is applied before squaring and normalising, so the peak and the half-power
    // width are found only inside the range.
    if (range.Enabled) LimitProtocolSpectrum(b.Re.data(), rates.FreqStep, range.Min, range.Max);
    SquareSpectrum(b.Re.data(), kDecrLineCount);
    NormalizeToPeak(b.Re.data(), kDecrLineCount);
    out = DecrementBySpectrum(b.Re.data(), kDecrLineCount, kTabBufferSize, rates.FreqStep);
    numbers.HalfPowerWidthLines = HalfPowerWidthLines(b.Re.data());
    // The decay band-pass is centred on 1 / Period: a period of 0.5 s gives 2 Hz, a pass band of
    // 1.5 to 2.5 Hz. With no period there is no centre, so the decay stays invalid.
    if (out.Period > 0.0f)
        numbers.Decay = DecayDecrement(std::span<const float>(b.Signal.data(), kTabBufferSize),
                                       rates.SampleRate, 1.0 / out.Period);
    return true;
}

// The order must match the ProtocolField enum, since both ProtocolFieldName and ProtocolFieldOf
// index this table by the field number.
constexpr const char* kFieldNames[kProtocolFieldCount] = {
    "ObjectAddr", "ObjectAssignment", "FirmName", "Customer", "Post1",
    "Post2",      "Initials1",        "Initials2"};

} // namespace

const char* ProtocolFieldName(int field) {
    // An out-of-range field number gives an empty name instead of reading past the table.
    return field >= 0 && field < kProtocolFieldCount ? kFieldNames[field] : "";
}

std::optional<int> ProtocolFieldOf(std::string_view name) {
    for (int f = 0; f < kProtocolFieldCount; ++f)
        if (name == kFieldNames[f]) return f;
    return std::nullopt;
}

bool ProtocolFieldsFilled(const ProtocolFields& fields) {
    // Only the exact placeholder counts as unfilled, so an empty string passes.
    return std::none_of(fields.begin(), fields.end(),
                        [](const std::string& text) { return text == kEmptyFieldText; });
}

std::string DecrProtocolVariable(std::string_view name, const ProtocolFields& fields,
                                 const ProtocolValues& values, Lang lang) {
    static constexpr std::pair<const char*, int> kTitles[] = {
        {"ProtocolTitle", 20},   {"ObjectAddrTitle", 6},  {"ObjectAssignmentTitle", 7},
        {"FirmNameTitle", 8},    {"CustomerTitle", 9},    {"MeasDateTimeTitle", 10},
        {"PeriodXTitle", 11},    {"PeriodYTitle", 12},    {"PeriodZTitle", 13},
        {"DecrementXTitle", 14}, {"DecrementYTitle", 15}, {"DecrementZTitle", 16},
    };
    for (const auto& [title, p] : kTitles)
        if (name == title) return ProtocolTextIn(p, lang);
    if (const auto field = ProtocolFieldOf(name)) return fields[static_cast<std::size_t>(*field)];
    if (name == "MeasDateTime") return values.MeasDateTime;
    // The per-axis names are built by appending the axis letter, with a = 0 giving "PeriodX" and
    // "DecrementX".
    static constexpr const char* kAxes = "XYZ";
    for (int a = 0; a < kProtocolAxisCount; ++a) {
        if (name == std::string("Period") + kAxes[a]) return values.Period[a];
        if (name == std::string("Decrement") + kAxes[a]) return values.Decrement[a];
    }
    // An unknown name comes back unchanged, so the page shows it literally.
    return std::string(name);
}

ProtocolRecordRange ProtocolRangeOfSelection(int top, int bottom) {
    // A reversed or single-row selection prints one protocol at top; top 3, bottom 5 gives first
    // row 3 and count 3.
    if (bottom <= top) return {top, 1};
    return {top, bottom - top + 1};
}

std::string DecrReportFolder(const WorkingFolder& folder) {
    return folder.Path() + "DecrReport/";
}

void LimitProtocolSpectrum(float* p, float df, int minHz, int maxHz) {
    long long n = FloorOfFloatQuotient(minHz, df);
    if (n > 0 && static_cast<float>(minHz) <= FloatProduct(n, df)) --n;
    ClearLines(p, 0, n);
    long long m = FloorOfFloatQuotient(maxHz, df);
    if (static_cast<float>(maxHz) >= FloatProduct(m, df)) ++m;
    ClearLines(p, m - 1, kDecrLineCount);
}

DecrProtocolNumbers ComputeDecrProtocol(const ProjectStore& store, int index,
                                        const std::string& workFolder, const BandRange& range) {
    DecrProtocolNumbers numbers;
    ResultHeader h;
    // With no header, every number keeps its default and HeaderFound stays false, so the date
    // prints "-" as well.
    if (HeaderRead(store, ResultKind::Decr, index, h) != 0) return numbers;
    numbers.HeaderFound = true;
    numbers.MeasDateTime = DateText(h) + ", " + TimeText(h);

    // The sample rate and frequency step exactly as the Decr tab derives them.
    auto rates = std::make_unique<DecrTabState>();
    SetupDecrTab(*rates, h);

    // Emptying the folder first means each signal file read afterwards comes from this result's
    // container.
    EnsureFolder(workFolder);
    DeleteFilesFromFolder(workFolder);
    const std::string container =
        store.Folder.Path() + GetRecordFileName(ResultKind::Decr, h) + ".zip";
    // A missing container or signal file leaves its axes at 0: they print "-".
    auto buffers = std::make_unique<AxisBuffers>();
    // k is the channel number 1..3 and k - 1 the axis index; channel 4 is never read.
    for (int k = 1; k <= kProtocolAxisCount; ++k) {
        if (!h.HasChannel(k)) continue;
        AxisNumbers d;
        if (!ComputeAxis(container, h, *rates, k, workFolder, range, *buffers, d)) continue;
        numbers.Period[k - 1] = d.Spectrum.Period;
        numbers.Decrement[k - 1] = d.Spectrum.Decrement;
        numbers.HalfPowerWidthLines[k - 1] = d.HalfPowerWidthLines;
        // A skipped axis keeps Resolved false and Period 0, so UnresolvedAxes does not list it.
        numbers.Resolved[k - 1] = d.HalfPowerWidthLines >= kResolvedWidthLines;
        // Fewer than kDecayMinPeaks peaks leaves the decay decrement 0 with 0 cycles, which later
        // code reads as no decay value.
        if (d.Decay.Valid) {
            numbers.DecayDecrement[k - 1] = static_cast<float>(d.Decay.Decrement);
            numbers.DecayCycles[k - 1] = d.Decay.Cycles;
        }
    }
    DeleteFilesFromFolder(workFolder);
    return numbers;
}

std::string ProtocolPeriodText(float period) {
    // Only a period of exactly 0 prints "-".
    return period != 0.0f ? FormatNumber(period, "0.0000") : kProtocolNoValue;
}

std::string ProtocolDecrementText(float decrement, float period) {
    // The decrement's visibility follows its axis's period, so a computed decrement of 0 still
    // prints as a number.
    return period != 0.0f ? FormatNumber(decrement, "0.000 000") : kProtocolNoValue;
}

ProtocolValues ProtocolValueTexts(const DecrProtocolNumbers& numbers) {
    ProtocolValues v;
    v.MeasDateTime = numbers.HeaderFound ? numbers.MeasDateTime : kProtocolNoValue;
    for (int a = 0; a < kProtocolAxisCount; ++a) {
        v.Period[a] = ProtocolPeriodText(numbers.Period[a]);
        v.Decrement[a] = ProtocolDecrementText(numbers.Decrement[a], numbers.Period[a]);
    }
    return v;
}

ProtocolValues ProtocolValueTexts(const DecrProtocolNumbers& numbers, bool decayForUnresolved) {
    ProtocolValues v = ProtocolValueTexts(numbers);
    if (!decayForUnresolved) return v;
    // Substitution happens only for unresolved axes that have at least one decay cycle; every
    // other decrement keeps its spectral text.
    for (int a : UnresolvedAxes(numbers))
        if (numbers.DecayCycles[a] > 0)
            v.Decrement[a] = ProtocolDecrementText(numbers.DecayDecrement[a], numbers.Period[a]);
    return v;
}

std::vector<int> UnresolvedAxes(const DecrProtocolNumbers& numbers) {
    std::vector<int> axes;
    // Axes with period 0 are excluded, since their false Resolved only means they were not
    // computed.
    for (int a = 0; a < kProtocolAxisCount; ++a)
        if (numbers.Period[a] != 0.0f && !numbers.Resolved[a]) axes.push_back(a);
    return axes;
}

std::string UnresolvedProtocolQuestion(const std::vector<DecrProtocolNumbers>& records, Lang lang) {
    const auto T = [lang](ptext::Id id) -> const std::string& { return ProgramTextIn(id, lang); };
    static constexpr ptext::Id kAxes[] = {ptext::AlongMajorAxis, ptext::AlongMinorAxis,
                                          ptext::AlongVerticalAxis};
    std::string lines;
    bool anyDecay = false;
    for (const DecrProtocolNumbers& n : records) {
        for (int a : UnresolvedAxes(n)) {
            // Each unresolved axis adds one line: the date, the axis, the width with one decimal
            // and the spectral decrement, followed by the decay decrement with its cycles or the
            // "none" text.
            lines += "\n- " + n.MeasDateTime + ", " + T(kAxes[a]) + ": " + T(ptext::WidthIs) +
                     FormatNumber(n.HalfPowerWidthLines[a], "0.0") + T(ptext::LinesDecrementIs) +
                     ProtocolDecrementText(n.Decrement[a], n.Period[a]) + T(ptext::ByTheDecayIs);
            if (n.DecayCycles[a] > 0) {
                anyDecay = true;
                lines +=
                    ProtocolDecrementText(n.DecayDecrement[a], n.Period[a]) +
                    ProgramTextWith(ptext::DecayCycles, lang, std::to_string(n.DecayCycles[a]));
            } else {
                lines += T(ptext::NoneValue);
            }
        }
    }
    // When no record has an unresolved axis, the result is empty, so there is nothing to ask.
    if (lines.empty()) return {};
    std::string text = T(ptext::UnresolvedDecrementsExplained);
    text += lines + "\n\n";
    // The closing question depends on whether any listed axis had a decay decrement to offer.
    text += T(anyDecay ? ptext::PrintDecayDecrementsQuestion : ptext::NoDecayDecrementsQuestion);
    return text;
}

ProtocolValues GivenProtocolValues(std::string measDateTime,
                                   std::array<std::string, kProtocolAxisCount> periods,
                                   std::array<std::string, kProtocolAxisCount> decrements) {
    ProtocolValues v;
    v.MeasDateTime = std::move(measDateTime);
    v.Period = std::move(periods);
    v.Decrement = std::move(decrements);
    v.ValuesGiven = true;
    return v;
}

} // namespace quorvel
