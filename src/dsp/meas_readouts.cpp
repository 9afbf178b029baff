/*
 * Helpers over kMeasReadouts: how many rows a result shows, row and column titles that join a
 * readout's title or key to its unit message in a language, and the text of a value.
 */
#include "dsp/meas_readouts.h"

#include "core/messages.h"
#include "dsp/number_format.h"
#include "dsp/text_format.h"

namespace quorvel {

int MeasReadoutRowCount(bool hasVibration) {
    int rows = 0;
    for (const MeasReadout& r : kMeasReadouts)
        if (MeasReadoutShown(r, hasVibration)) ++rows;
    return rows;
}

std::string MeasReadoutTitle(const MeasReadout& r, Lang lang) {
    return std::string(r.Title) + ", " + MsgIn(r.UnitMessage, lang);
}

std::string MeasReadoutKeyTitle(const MeasReadout& r, Lang lang) {
    return std::string(r.Key) + ", " + MsgIn(r.UnitMessage, lang);
}

std::string MeasReadoutText(const MeasReadout& r, float value, const std::string& peakFreqFormat) {
    // Any format other than PeakFreq takes its pattern from ValueFormat(4, value), so the pattern
    // depends on the value itself.
    return r.Format == ReadoutFormat::PeakFreq ? FormatNumber(value, peakFreqFormat)
                                               : FormatNumber(value, ValueFormat(4, value));
}

} // namespace quorvel
