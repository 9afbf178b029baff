#pragma once
// The signal chart of a registration spectrum window (ChartAllSignal): the
// registration's channels over the visible time range, drawn per pixel
// column as the vertical line from the column's minimum to its maximum (the
// raw samples when fewer than two fall on a pixel), so that a long recording
// draws as fast as a short one and no spike is lost; and the red frame of
// the analysed stretch.

#include "ui/charts/chart_base.h"
#include "ui/registration/reg_window_source.h"

#include <array>
#include <cstddef>
#include <functional>
#include <string>

namespace quorvel {

class StretchFrame;

class RegStretchChart : public ChartBase {
    Q_OBJECT
public:
    explicit RegStretchChart(QWidget* parent = nullptr);

    void SetSource(const RegWindowSource* source, double samplePeriod);
    // Shows channel 1..4 alone, or all four with 0.
    void ShowChannel(int channel);
    bool IsChannelShown(int channel) const;
    // The analysed stretch: its length in seconds and the recording's.
    void SetStretch(double windowDuration, double totalDuration);
    // Default zoom (Ctrl + Down, "Default scale"): exactly the analysed
    // stretch, from the visible minimum, kept inside the recording.
    void DefaultZoom(bool ctrl) override;
    void StretchZoom();
    QCPGraph* Graph(int channel) const { return graphs_[channel - 1]; }
    // The frame's sides in pixels as drawn last (for tests): left, right,
    // top, bottom; a side not drawn is -1; all -1 when no frame is drawn.
    std::array<double, 4> FrameSides() const;
    // "Copy chart data" of the visible part: "Time" and a column per shown
    // channel, time "0.0000", values "0.00", CR LF lines. progress(lines
    // done) is called every kRegCopyProgressLines lines; when it returns
    // false the copy stops there and false is returned.
    bool VisibleDataText(std::string& text,
                         const std::function<bool(std::size_t)>& progress = {}) const;
    // The number of sample lines the visible part holds (0: nothing to copy).
    std::size_t VisibleLineCount() const;

protected:
    void FitValueAxis() override;
    // The samples are summed per pixel column: a new width needs them anew.
    void resizeEvent(QResizeEvent* event) override;

private:
    void Rebuild(int channel);

    const RegWindowSource* source_ = nullptr;
    double period_ = 0.0;
    std::array<QCPGraph*, kChannelCount> graphs_{};
    StretchFrame* frame_ = nullptr;
    double windowDuration_ = 0.0;
    double totalDuration_ = 0.0;
};

} // namespace quorvel
