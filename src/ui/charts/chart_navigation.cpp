/*
 * Pure arithmetic on AxisRange values. Each function takes the visible range and the full extent
 * and returns the new range, which ChartBase applies through SetRange.
 */
#include "ui/charts/chart_navigation.h"

#include <algorithm>

namespace quorvel {

namespace {

constexpr double kWheelStep = 0.05;
constexpr double kSignalMinWidth = 0.001; // s

} // namespace

AxisRange WheelRange(ChartType type, AxisRange r, double full, int delta, bool ctrl,
                     double spectrumMinShare) {
    if (type == ChartType::Spectrum && delta == 0) return r;
    const double width = r.Width();
    const double d = kWheelStep * width;
    const bool forward = delta > 0;
    if (ctrl) {
        // Ctrl moves only Max, by 5 % of the width (width 10: minus 0.5 forward, plus 0.5 back).
        // The limit is checked before the step, so the width can end up to one step below it.
        const double least = type == ChartType::Signal ? kSignalMinWidth : spectrumMinShare * full;
        if (forward && width < least) return r;
        r.Max = forward ? r.Max - d : r.Max + d;
        // Zooming out past full slides the window left instead: {80, 100} with full 100 gives Max
        // 101, so Min becomes 79 and Max 100; Min is not lowered below 0.
        if (r.Max > full) {
            r.Min -= r.Max - full;
            r.Max = full;
            r.Min = std::max(r.Min, 0.0);
        }
        return r;
    }
    if (forward) {
        r.Min += d;
        r.Max += d;
        if (r.Max > full) {
            const double over = r.Max - full;
            r.Min -= over;
            r.Max -= over;
        }
    } else if (r.Min > 0) {
        r.Min -= d;
        r.Max -= d;
    } else {
        // Scrolling back from Min <= 0 snaps to {0, width}.
        r = {0.0, width};
    }
    return r;
}

AxisRange HomeRange(AxisRange r) {
    return {0.0, r.Width()};
}

AxisRange EndRange(AxisRange r, double full) {
    return {full - r.Width(), full};
}

AxisRange PageUpRange(AxisRange r, double full) {
    const double width = r.Width();
    // Steps back a whole width: {5, 15} gives {0, 10}.
    const double min = std::max(r.Min - width, 0.0);
    return {min, std::min(min + width, full)};
}

AxisRange PageDownRange(AxisRange r, double full) {
    const double width = r.Width();
    const double max = std::min(r.Max + width, full);
    return {max - width, max};
}

AxisRange DefaultRange(double full) {
    return {0.0, full};
}

AxisRange RegDefaultRange(AxisRange r, double full, double window) {
    const double width = std::min(window, full);
    AxisRange out{std::max(r.Min, 0.0), 0.0};
    out.Max = out.Min + width;
    // With window 30, full 100 and Min 90, {90, 120} passes full and becomes {70, 100}.
    if (out.Max > full) out = {full - width, full};
    return out;
}

AxisRange PeakZoomRange(double peak, double full, double share) {
    const double width = share * full;
    AxisRange r{peak - width / 2, peak + width / 2};
    // Peak 3, full 100: width 10, so {-2, 8} becomes {0, 10}.
    if (r.Min < 0) r = {0.0, width};
    if (r.Max > full) r = {full - width, full};
    return r;
}

double SignalExtent(unsigned sampleCount, unsigned headerRate, int quantity) {
    if (headerRate == 0) return 0.0;
    // The product is sampleCount · (b / rate): 1000 samples at rate 100 give 10, or 125 when
    // quantity is 2.
    const double b = quantity == 2 ? 12.5 : 1.0;
    return sampleCount * (b / headerRate);
}

} // namespace quorvel
