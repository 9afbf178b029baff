#pragma once
// The points the signal and spectrum charts of the Meas and Decr tabs show,
// worked out from the tab state, and the clipboard texts of chart data. No
// widget is involved.

#include "dsp/tab_state.h"

#include <array>
#include <string>
#include <vector>

namespace quorvel {

struct SeriesPoints {
    std::vector<double> X;
    std::vector<double> Y;
    std::size_t Size() const { return X.size(); }
};

// The four channel signals of a tab; an absent channel has no points. Times
// start at 0 and grow by SamplePeriod per sample, accumulated in a float.
// At most the samples the tab's buffers hold are drawn.
std::array<SeriesPoints, kChannelCount> MeasSignalSeries(const MeasTabState& tab);
// The same for a Meas result whose signals are longer than the tab buffers
// hold (up to 10240 samples): every sample, read from the unpacked signal
// files "TmpSignal1.wav" … in folder. A channel whose file cannot be read
// falls back to the buffer.
std::array<SeriesPoints, kChannelCount> MeasSignalSeriesFromFiles(const MeasTabState& tab,
                                                                  const std::string& folder);
std::array<SeriesPoints, kChannelCount> DecrSignalSeries(const DecrTabState& tab);

// A spectrum chart's content: the leading (0, 0) and one point per line at
// (i + 1) · FreqStep (accumulated in a float), and the single bar that marks
// the peak: at the peak frequency, as high as the highest line.
struct SpectrumSeries {
    SeriesPoints Lines;
    double PeakX = 0.0;
    double PeakY = 0.0;
};

// The spectrum of the selected channel (the shown quantity for Meas), or for
// "All" the line-by-line maximum over the present channels with the peak of
// the channel holding the largest peak. WorkIm receives the envelope.
SpectrumSeries MeasSpectrumSeries(MeasTabState& tab);
SpectrumSeries DecrSpectrumSeries(DecrTabState& tab);

// Left-axis titles in the current language.
std::string MeasSpectrumAxisTitle(int shownParam);
std::string DecrSpectrumAxisTitle();
std::string DecrSignalAxisTitle();

// One channel series as the copy commands see it.
struct ChannelSeriesRef {
    int Channel = 0; // 1..4
    const SeriesPoints* Points = nullptr;
};

// "Time", then "Channel n" per series (tab-separated); one line per point:
// time "0.000", values "0.00". Lines end in CR LF. Empty without series.
std::string SignalDataText(const std::vector<ChannelSeriesRef>& series);
// One line per point, frequency and value both "0.000"; no header line.
std::string SpectrumDataText(const SeriesPoints& lines);

} // namespace quorvel
