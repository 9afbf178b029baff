/*
 * Builds the readout texts of the spectrum charts and tables. These are the status panels for the
 * cursor over a Meas or Decr chart, the panel captions and hints in a given language, the cell
 * hints and the information row titles. Cursor panels snap the mouse x to the nearest spectrum
 * point. For displacement, velocity and acceleration they add partial RMS values over lines around
 * that point. The RMS texts run under RunReadout with an operation name and an empty fallback.
 */
#include "ui/charts/readout_texts.h"

#include "core/messages.h"
#include "core/program_texts.h"
#include "core/user_prompt.h"
#include "dsp/meas_readouts.h"
#include "dsp/number_format.h"
#include "dsp/spectrum_ops.h"
#include "dsp/text_format.h"

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace {

// √2 turns an RMS into an amplitude, and 1/√2 turns an amplitude into an RMS.
constexpr float kSqrt2 = 1.4142135f;
constexpr float kHalfSqrt2 = 0.70710677f;

std::string Value4(float v) {
    return FormatNumber(v, ValueFormat(4, v));
}

// The selected channel's partial RMS of one spectrum; nullopt for "All".
std::optional<float> PartialRms(const MeasTabState& tab, const ChannelBuffers& spectra, int point) {
    const int channel = tab.SelectedChannel;
    // SelectedChannel is 1-based; any value outside 1..kChannelCount gives nullopt.
    if (channel < 1 || channel > kChannelCount) return std::nullopt;
    const LineSpan span = PartialRmsSpan(point);
    // Lines past the buffer read as nothing rather than past its end.
    const int count = std::clamp(span.Count, 0, kTabBufferSize - span.First);
    // A span wholly past the buffer reads as 0, not nullopt, so the panel still shows a value.
    if (span.First >= kTabBufferSize || count <= 0) return 0.0f;
    return RmsFromSpectrum(spectra[channel - 1].data() + span.First, count);
}

const char* ShownLetter(int shownParam) {
    switch (shownParam) {
    case kShowDisplacement:
        return "S";
    case kShowVelocity:
        return "V";
    case kShowVoltage:
        return "U";
    default:
        return "A";
    }
}

} // namespace

LineSpan PartialRmsSpan(int point) {
    const int line = point - 1;
    const int first = std::max(line - kPartialRmsLines, 0);
    return {first, line - first + kPartialRmsLines + 1};
}

void ReportReadoutException(const char* operation) {
    ReportException("MainWindow", operation);
}

std::string GetTextVrms(const MeasTabState& tab, int point) {
    return RunReadout("GetTextVrms", std::string(), [&]() -> std::string {
        const std::optional<float> v = PartialRms(tab, tab.SpectrV, point);
        if (!v) return {};
        return "Vrms=" + Value4(*v) + Msg(msg::MillimetresPerSecond);
    });
}

std::string GetTextSam(const MeasTabState& tab, int point) {
    return RunReadout("GetTextSam", std::string(), [&]() -> std::string {
        const std::optional<float> v = PartialRms(tab, tab.SpectrS, point);
        if (!v) return {};
        // Sam is the RMS times √2, the amplitude of that RMS.
        return "Sam=" + Value4(*v * kSqrt2) + Msg(msg::Micrometres);
    });
}

std::optional<int> NearestSpectrumPoint(const SeriesPoints& lines, double x) {
    if (lines.Size() < 2) return std::nullopt;
    const double minX = lines.X.front();
    const double maxX = lines.X.back();
    if (x < minX || x > maxX) return std::nullopt;
    const double step = lines.X[1] - lines.X[0];
    // The spacing is taken from the first two points; a step that is not positive, NaN included,
    // gives no point.
    if (!(step > 0)) return std::nullopt;
    // Adding half a step before truncating rounds to the nearest point. With minX 0 and step 0.5,
    // x 0.74 gives 1.98, so point 1; x 0.76 gives 2.02, so point 2.
    const int a = static_cast<int>(std::trunc((x - minX + step / 2) / step));
    return std::clamp(a, 0, static_cast<int>(lines.Size()) - 1);
}

StatusPanels MeasCursorPanels(const MeasTabState& tab, const SeriesPoints& lines, double x,
                              bool inside) {
    const StatusPanels cleared{std::string(), std::string(), std::string(), std::string()};
    // With fewer than two points every panel stays as it is. A cursor outside the chart or off its
    // points empties all four.
    if (lines.Size() < 2) return {};
    const std::optional<int> a = inside ? NearestSpectrumPoint(lines, x) : std::nullopt;
    if (!a) return cleared;
    StatusPanels p;
    p[0] = "F=" + FormatNumber(lines.X[*a], tab.FreqFormat) + Msg(msg::Hz);
    const std::string value = Value4(static_cast<float>(lines.Y[*a]));
    switch (tab.ShownParam) {
    case kShowDisplacement:
        p[1] = "S=" + value + Msg(msg::Micrometres);
        break;
    case kShowVelocity:
        p[1] = "V=" + value + Msg(msg::MillimetresPerSecond);
        break;
    case kShowSeismic:
        p[1] = "D=" + value;
        break;
    case kShowVoltage:
        p[1] = "U=" + value + Msg(msg::Millivolts);
        break;
    default:
        p[1] = "A=" + value + Msg(msg::MetresPerSecond2);
        break;
    }
    // Only the three mechanical quantities fill panels 2 and 3; any other quantity leaves them as
    // they are.
    if (tab.ShownParam == kShowDisplacement || tab.ShownParam == kShowVelocity ||
        tab.ShownParam == kShowAcceleration) {
        p[2] = GetTextVrms(tab, *a);
        p[3] = GetTextSam(tab, *a);
    }
    return p;
}

StatusPanels DecrCursorPanels(const DecrTabState& tab, const SeriesPoints& lines, double x,
                              bool inside) {
    if (lines.Size() < 2) return {};
    const std::optional<int> a = inside ? NearestSpectrumPoint(lines, x) : std::nullopt;
    if (!a) return {std::string(), std::string(), std::string(), std::string()};
    StatusPanels p;
    p[0] = "F=" + FormatNumber(lines.X[*a], tab.FreqFormat) + Msg(msg::Hz);
    p[1] = "P=" + Value4(static_cast<float>(lines.Y[*a]));
    return p;
}

std::string SpectrStatusCaption(ResultKind kind, int panel, Lang lang) {
    switch (panel) {
    case 0:
        return MsgIn(msg::FrequencyHzAxis, lang);
    case 1:
        return ProgramTextIn(kind == ResultKind::Decr ? ptext::NormalizedAmplitudeCaption
                                                      : ptext::LineAmplitudeCaption,
                             lang);
    case 2:
        // A Decr bar has captions for panels 0 and 1 only.
        if (kind == ResultKind::Decr) return {};
        return ProgramTextIn(ptext::VrmsTenLinesCaption, lang);
    case 3:
        if (kind == ResultKind::Decr) return {};
        return ProgramTextIn(ptext::SamTenLinesCaption, lang);
    default:
        return {};
    }
}

std::string SpectrStatusHint(ResultKind kind, int panel, Lang lang) {
    switch (panel) {
    case 0:
        return ProgramTextIn(ptext::CursorFrequencyHint, lang);
    case 1:
        return ProgramTextIn(kind == ResultKind::Decr ? ptext::NormalizedAmplitudeHint
                                                      : ptext::LineAmplitudeHint,
                             lang);
    case 2:
        if (kind == ResultKind::Decr) return {};
        return ProgramTextIn(ptext::VrmsTenLinesHint, lang);
    case 3:
        if (kind == ResultKind::Decr) return {};
        return ProgramTextIn(ptext::SamTenLinesHint, lang);
    default:
        return {};
    }
}

bool MeasRmsPanelsApply(bool tableHasData, int shownParam) {
    // An empty table keeps the RMS panels whatever the parameter.
    return !tableHasData || shownParam == kShowDisplacement || shownParam == kShowVelocity ||
           shownParam == kShowAcceleration;
}

std::string MeasSpectrCellHint(const std::string& channelHeader, const std::string& freqText,
                               int shownParam, float value) {
    const std::string pattern = ValueFormat(4, value);
    const std::string p = ShownLetter(shownParam);
    // The rms line is the amplitude times 1/√2, printed with the amplitude's format.
    return Msg(msg::Channel) + channelHeader + "\nF=" + freqText + "\n" + p +
           "am=" + FormatNumber(value, pattern) + "\n" + p +
           "rms=" + FormatNumber(value * kHalfSqrt2, pattern);
}

std::string DecrSpectrCellHint(const std::string& channelHeader, const std::string& freqText,
                               const std::string& cellText) {
    return Msg(msg::Channel) + channelHeader + "\nF=" + freqText + "\nP=" + cellText;
}

std::string InfoCellHint(const std::string& channelHeader,
                         const std::vector<std::string>& rowTitles,
                         const std::vector<std::string>& cells) {
    std::string hint = Msg(msg::Channel) + channelHeader;
    const std::size_t rows = std::min(rowTitles.size(), cells.size());
    // Index 0 is skipped, and the shorter list sets how many rows are listed.
    for (std::size_t r = 1; r < rows; ++r)
        hint += "\n" + rowTitles[r] + ": " + cells[r];
    return hint;
}

std::vector<std::string> MeasInfoRowTitles(bool hasVibration) {
    std::vector<std::string> titles{Msg(msg::Parameter)};
    for (const MeasReadout& r : kMeasReadouts)
        if (MeasReadoutShown(r, hasVibration))
            titles.push_back(MeasReadoutTitle(r, LanguageFlag()));
    return titles;
}

std::vector<std::string> DecrInfoRowTitles() {
    // The first title heads column 0; the rest title the decrement-table rows in fill order.
    return {Msg(msg::Parameter), "Fmax, " + Msg(msg::Hz), "Decr", "T, " + Msg(msg::Sec)};
}

} // namespace quorvel
