/*
 * Turns a tab's buffers into plot series and clipboard text. Each signal series holds one present
 * channel (its ChannelMask bit set), timed from 0 in steps of SamplePeriod. The measurement
 * variant can replace a channel's points with values read from that channel's file. A spectrum
 * series is either the selected channel's lines or, with no channel selected, the per-line maximum
 * over the present channels. That maximum is built in tab.WorkIm, which is why the spectrum
 * builders take the tab as non-const. The text builders write tab-separated rows ending in CRLF.
 */
#include "ui/charts/chart_series.h"

#include "store/signal_file.h"

#include "core/messages.h"
#include "dsp/number_format.h"
#include "dsp/tab_spectrum.h"

#include <algorithm>

namespace quorvel {

namespace {

constexpr const char* kCrLf = "\r\n";

template <typename Tab> std::array<SeriesPoints, kChannelCount> SignalSeriesOf(const Tab& tab) {
    std::array<SeriesPoints, kChannelCount> out;
    // SampleCount is capped at kTabBufferSize before Signal[k] is indexed. A channel whose mask
    // bit is clear keeps an empty series.
    const std::size_t count = std::min<std::size_t>(tab.SampleCount, kTabBufferSize);
    for (int k = 0; k < kChannelCount; ++k) {
        if (!((tab.ChannelMask >> k) & 1)) continue;
        SeriesPoints& s = out[k];
        s.X.reserve(count);
        s.Y.reserve(count);
        // Times are accumulated by repeated float addition of SamplePeriod, not by multiplying the
        // index.
        float t = 0.0f;
        for (std::size_t i = 0; i < count; ++i) {
            s.X.push_back(t);
            s.Y.push_back(tab.Signal[k][i]);
            t += tab.SamplePeriod;
        }
    }
    return out;
}

// Envelope of the present channels' spectra (picked by `spectrum`) in `work`.
template <typename Pick>
void BuildEnvelope(std::uint8_t mask, int lines, TabBuffer& work, Pick spectrum) {
    // Channel 1 seeds the envelope, or zeros when it is absent; the others are merged by maximum.
    // With 3 lines, channel 2 {1, 5, 2} and channel 3 {4, 0, 3} give {4, 5, 3}.
    if (mask & 1)
        std::copy_n(spectrum(0).begin(), lines, work.begin());
    else
        std::fill_n(work.begin(), lines, 0.0f);
    for (int k = 1; k < kChannelCount; ++k) {
        if (!((mask >> k) & 1)) continue;
        const TabBuffer& s = spectrum(k);
        for (int i = 0; i < lines; ++i)
            work[i] = std::max(work[i], s[i]);
    }
}

SpectrumSeries SeriesOfLines(const float* values, int lines, float step, float peakFreq) {
    SpectrumSeries out;
    out.Lines.X.reserve(lines + 1);
    out.Lines.Y.reserve(lines + 1);
    // A leading (0, 0) point starts the line at the origin, and line i sits at (i + 1) · step:
    // step 0.5 gives X = 0, 0.5, 1, 1.5.
    out.Lines.X.push_back(0.0);
    out.Lines.Y.push_back(0.0);
    float x = step;
    for (int i = 0; i < lines; ++i) {
        out.Lines.X.push_back(x);
        out.Lines.Y.push_back(values[i]);
        x += step;
    }
    out.PeakX = peakFreq;
    // The leading 0 keeps Y non-empty, so PeakY is 0 when there are no lines and is never below 0.
    out.PeakY = *std::max_element(out.Lines.Y.begin(), out.Lines.Y.end());
    return out;
}

template <typename Tab, typename Pick>
SpectrumSeries SpectrumSeriesOf(Tab& tab, int lines, Pick spectrum) {
    lines = std::clamp(lines, 0, kTabBufferSize);
    const int selected = tab.SelectedChannel;
    // SelectedChannel is 1-based. Any value outside 1 … kChannelCount shows the envelope, labelled
    // with the peak frequency of MaxPeakChannel (0-based, clamped).
    if (selected >= 1 && selected <= kChannelCount)
        return SeriesOfLines(spectrum(selected - 1).data(), lines, tab.FreqStep,
                             tab.PeakFreq[selected - 1]);
    BuildEnvelope(tab.ChannelMask, lines, tab.WorkIm, spectrum);
    const int peakChannel = std::clamp(tab.MaxPeakChannel, 0, kChannelCount - 1);
    return SeriesOfLines(tab.WorkIm.data(), lines, tab.FreqStep, tab.PeakFreq[peakChannel]);
}

} // namespace

std::array<SeriesPoints, kChannelCount> MeasSignalSeries(const MeasTabState& tab) {
    return SignalSeriesOf(tab);
}

std::array<SeriesPoints, kChannelCount> MeasSignalSeriesFromFiles(const MeasTabState& tab,
                                                                  const std::string& folder) {
    // The buffer series are the fallback. Each present channel whose file loads with
    // kWavToFloatDone is replaced by all of the file's values, without the buffer cap. The folder
    // is joined to the file name by plain concatenation.
    std::array<SeriesPoints, kChannelCount> out = SignalSeriesOf(tab);
    std::vector<float> values;
    for (int k = 0; k < kChannelCount; ++k) {
        if (!((tab.ChannelMask >> k) & 1)) continue;
        const std::string path = folder + SignalFileName(k + 1);
        if (LoadSignalValues(path, tab.Header, k + 1, values) != kWavToFloatDone) continue;
        SeriesPoints& s = out[k];
        s.X.clear();
        s.Y.clear();
        s.X.reserve(values.size());
        s.Y.reserve(values.size());
        float t = 0.0f;
        for (float v : values) {
            s.X.push_back(t);
            s.Y.push_back(v);
            t += tab.SamplePeriod;
        }
    }
    return out;
}

std::array<SeriesPoints, kChannelCount> DecrSignalSeries(const DecrTabState& tab) {
    return SignalSeriesOf(tab);
}

SpectrumSeries MeasSpectrumSeries(MeasTabState& tab) {
    return SpectrumSeriesOf(tab, tab.LineCount,
                            [&tab](int k) -> const TabBuffer& { return ShownSpectrum(tab, k); });
}

SpectrumSeries DecrSpectrumSeries(DecrTabState& tab) {
    return SpectrumSeriesOf(tab, kDecrLineCount,
                            [&tab](int k) -> const TabBuffer& { return tab.SpectrP[k]; });
}

std::string MeasSpectrumAxisTitle(int shownParam) {
    // Any other shownParam gives the acceleration title.
    switch (shownParam) {
    case kShowDisplacement:
        return Msg(msg::DisplacementAxis);
    case kShowVelocity:
        return Msg(msg::VelocityAxis);
    case kShowVoltage:
        return Msg(msg::VoltageAxis);
    default:
        return Msg(msg::AccelerationAxis);
    }
}

std::string DecrSpectrumAxisTitle() {
    return Msg(msg::PowerAxis);
}

std::string DecrSignalAxisTitle() {
    return Msg(msg::SeismicAxis);
}

std::string SignalDataText(const std::vector<ChannelSeriesRef>& series) {
    std::vector<ChannelSeriesRef> shown;
    for (const ChannelSeriesRef& s : series)
        if (s.Points && s.Points->Size() > 0) shown.push_back(s);
    // Series with no points object or with zero points are left out. The result is an empty string
    // when none remain.
    if (shown.empty()) return {};
    std::string text = Msg(msg::Time);
    for (const ChannelSeriesRef& s : shown)
        text += "\t" + Msg(msg::Channel) + std::to_string(s.Channel);
    text += kCrLf;
    // The series of one result have equal lengths; never read past the
    // shortest.
    std::size_t rows = shown.front().Points->Size();
    for (const ChannelSeriesRef& s : shown)
        rows = std::min(rows, s.Points->Size());
    const SeriesPoints& times = *shown.front().Points;
    for (std::size_t i = 0; i < rows; ++i) {
        // The time column comes only from the first shown series; times get three decimals and
        // values two.
        text += FormatNumber(times.X[i], "0.000");
        for (const ChannelSeriesRef& s : shown)
            text += "\t" + FormatNumber(s.Points->Y[i], "0.00");
        text += kCrLf;
    }
    return text;
}

std::string SpectrumDataText(const SeriesPoints& lines) {
    std::string text;
    // One row per point, the leading (0, 0) included, with no header row and three decimals in
    // both columns.
    for (std::size_t i = 0; i < lines.Size(); ++i)
        text +=
            FormatNumber(lines.X[i], "0.000") + "\t" + FormatNumber(lines.Y[i], "0.000") + kCrLf;
    return text;
}

} // namespace quorvel
