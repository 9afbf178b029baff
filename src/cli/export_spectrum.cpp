/*
 * Turns the spectrum that a Meas or Decr tab computes into CSV text. For each requested channel,
 * the signal file is loaded into the tab state's buffer and the tab's own spectrum calculation
 * runs; a pointer to the resulting line buffer is kept. A final loop then writes one row per
 * spectrum line, with the frequency first and then each channel's value, in the order the channels
 * were given. The tab state lives in a unique_ptr local to SpectrumCsv, so the kept pointers stay
 * valid until the text is built.
 */
#include "cli/export_spectrum.h"

#include "cli/cli_input.h"
#include "dsp/number_format.h"
#include "dsp/tab_setup.h"
#include "dsp/tab_spectrum.h"
#include "store/signal_export.h"
#include "store/signal_file.h"

#include <memory>

namespace quorvel::cli {

namespace {

const char* SpectrumUnit(int shownParam) {
    switch (shownParam) {
    case kShowDisplacement:
        return "um";
    case kShowVelocity:
        return "mm/s";
    case kShowVoltage:
        return "mV";
    default:
        return "m/s2";
    }
}

std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// For a Meas column, (1, "mm/s") gives "Channel 1, mm/s". An empty unit, as Decr columns pass,
// gives just "Channel 1". The comma inside the title is why it is quoted.
std::string ColumnTitle(int channel, const char* unit) {
    std::string t = "Channel " + std::to_string(channel);
    if (*unit) t += std::string(", ") + unit;
    return Quoted(t);
}

} // namespace

std::string SpectrumCsv(const std::string& folder, ResultKind kind, const ResultHeader& h,
                        const std::vector<int>& channels, int unitItem) {
    if (kind == ResultKind::Reg)
        throw BadInput("a registration has no tab spectrum; export its signal");
    // Channel numbers are 1-based, matching SignalFileName and the Signal[k - 1] slots below. Any
    // conversion result other than kWavToFloatDone aborts the whole export.
    const auto load = [&](int k, TabBuffer& into) {
        if (SignalWavToFloat(folder + SignalFileName(k), h, k, into.data(), kTabBufferSize) !=
            kWavToFloatDone)
            throw BadInput("the signal file of channel " + std::to_string(k) +
                           " is missing or cannot be read");
    };
    std::string out = Quoted("Frequency, Hz");
    std::vector<const TabBuffer*> lines;
    int count = 0;
    float step = 0.0f;
    std::string freqFormat; // the tab's own: as many decimals as the step has
    std::unique_ptr<MeasTabState> meas;
    std::unique_ptr<DecrTabState> decr;
    if (kind == ResultKind::Meas) {
        meas = std::make_unique<MeasTabState>();
        SetupMeasTab(*meas, h, unitItem);
        for (int k : channels) {
            load(k, meas->Signal[k - 1]);
            if (CalcSpectrMeas(*meas, k) != 0)
                throw BadInput("a line count of " + std::to_string(h.LineCount) +
                               " gives no transform size this program analyses");
            lines.push_back(&ShownSpectrum(*meas, k - 1));
            out += "," + ColumnTitle(k, SpectrumUnit(meas->ShownParam));
        }
        count = meas->LineCount;
        step = meas->FreqStep;
        freqFormat = meas->FreqFormat;
    } else {
        decr = std::make_unique<DecrTabState>();
        SetupDecrTab(*decr, h);
        for (int k : channels) {
            load(k, decr->Signal[k - 1]);
            CalcSpectrDecr(*decr, k);
            lines.push_back(&decr->SpectrP[k - 1]);
            out += "," + ColumnTitle(k, "");
        }
        // A Decr spectrum has kDecrLineCount lines, whatever line count the header holds.
        count = kDecrLineCount;
        step = decr->FreqStep;
        freqFormat = decr->FreqFormat;
    }
    out += "\n";
    // Line i sits at (i + 1) * step, so the first row is one step above 0 Hz: with a 0.5 Hz step,
    // the rows start at 0.5 Hz, then 1 Hz, then 1.5 Hz.
    for (int i = 0; i < count; ++i) {
        // The line's frequency as the tab shows it ("3.15" at 0.01 Hz), not
        // the float product's rounding error (3.1499999).
        out += FormatNumber(static_cast<double>(i + 1) * step, freqFormat);
        for (const TabBuffer* s : lines) {
            out += ",";
            AppendShortestNumber(out, (*s)[static_cast<std::size_t>(i)], true);
        }
        out += "\n";
    }
    return out;
}

} // namespace quorvel::cli
