#pragma once
// Moving the visible part of a chart's bottom axis: the mouse wheel (scroll,
// or zoom with Ctrl), the navigation keys and the default and peak zooms.
// Every operation takes the visible range and the chart's full extent and
// returns the new range; no widget is involved.

namespace quorvel {

struct AxisRange {
    double Min = 0.0;
    double Max = 0.0;
    double Width() const { return Max - Min; }
    bool operator==(const AxisRange&) const = default;
};

enum class ChartType { Signal, Spectrum };

// Wheel: delta > 0 is turning forward. Ctrl zooms (moves the maximum by 5 %
// of the width), otherwise the view scrolls by 5 % of the width. Zooming in
// stops below 0.001 s on a signal chart and below a tenth of the full band on
// a spectrum chart; a spectrum chart ignores a delta of 0.
// The registration spectrum window narrows the spectrum limit by its line count.
inline constexpr double kSpectrumMinShare = 0.1; // of the full band
AxisRange WheelRange(ChartType type, AxisRange r, double full, int delta, bool ctrl,
                     double spectrumMinShare = kSpectrumMinShare);

AxisRange HomeRange(AxisRange r);
AxisRange EndRange(AxisRange r, double full);
AxisRange PageUpRange(AxisRange r, double full);
AxisRange PageDownRange(AxisRange r, double full);
// The whole extent.
AxisRange DefaultRange(double full);
// Default zoom of the registration chart: a window of min(window, full)
// starting at the current minimum (at 0 when that is negative), moved back to
// end at full when it would pass it.
AxisRange RegDefaultRange(AxisRange r, double full, double window);
// A tenth of the full band centred on the peak, kept inside 0 … full.
AxisRange PeakZoomRange(double peak, double full, double share = kSpectrumMinShare);

// Full extent of a signal chart from the result header: SampleCount · b / rate
// with b = 12.5 for the seismic quantity, else 1; 0 when the rate is 0.
double SignalExtent(unsigned sampleCount, unsigned headerRate, int quantity);

} // namespace quorvel
