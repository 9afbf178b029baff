#pragma once
// The readouts the Meas tab computes for each channel, as one list. The
// readout table beside the Meas spectrum, the values table (CSV and JSON)
// and the command line's analyse all walk this list, so a further readout is
// one more entry here (plus the field that holds it in MeasTabState and
// ChannelValues, and its computation in ComputeMeasReadouts).

#include "core/message_ids.h"
#include "core/result_kind.h"
#include "dsp/result_summary.h"
#include "dsp/tab_state.h"

#include <array>
#include <string>

namespace quorvel {

// How a readout's value is written in the tables.
enum class ReadoutFormat {
    PeakFreq,   // the tab's PeakFreqFormat (decimals of the frequency step)
    FourDigits, // four significant digits
};

struct MeasReadout {
    const char* Key;    // field name in the values table and in JSON: "PeakFreq"
    const char* Title;  // title before the unit in the tables: "Fmax"
    int UnitMessage;    // the unit, from the message table
    bool VibrationOnly; // not shown for a voltage signal
    std::array<float, kChannelCount> MeasTabState::*TabValues; // per channel, 0-based
    float ChannelValues::*SummaryValue;                        // in the values table
    ReadoutFormat Format;
};

inline constexpr std::array<MeasReadout, 3> kMeasReadouts{{
    {"PeakFreq", "Fmax", msg::Hz, false, &MeasTabState::PeakFreq, &ChannelValues::PeakFreq,
     ReadoutFormat::PeakFreq},
    {"Vrms", "Vrms", msg::MillimetresPerSecond, true, &MeasTabState::Vrms, &ChannelValues::Vrms,
     ReadoutFormat::FourDigits},
    {"Sam", "Srms", msg::Micrometres, true, &MeasTabState::Sam, &ChannelValues::Sam,
     ReadoutFormat::FourDigits},
}};

// Whether a readout is shown for a result with or without vibration values
// (a voltage signal has none).
inline bool MeasReadoutShown(const MeasReadout& r, bool hasVibration) {
    return hasVibration || !r.VibrationOnly;
}
// How many readouts are shown: the rows of the readout table below its title.
int MeasReadoutRowCount(bool hasVibration);
// "Fmax, Hz": the row title in the readout table and in analyse's text.
std::string MeasReadoutTitle(const MeasReadout& r, Lang lang);
// "Vrms, mm/s" with the key: the column title of the values table.
std::string MeasReadoutKeyTitle(const MeasReadout& r, Lang lang);
// The value's text as the readout table shows it.
std::string MeasReadoutText(const MeasReadout& r, float value, const std::string& peakFreqFormat);
// The readout's value for channel k (0-based) of the tab.
inline float MeasReadoutValue(const MeasReadout& r, const MeasTabState& tab, int k) {
    return (tab.*r.TabValues)[static_cast<std::size_t>(k)];
}

} // namespace quorvel
