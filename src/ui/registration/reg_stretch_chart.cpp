/*
 * Draws a registration's channels on the signal chart, with a red frame over the analysed stretch,
 * and turns the visible part into copy text. The chart reads its samples through the
 * RegWindowSource given to SetSource and the stretch lengths through SetStretch. FitValueAxis, run
 * on every resize, rebuilds each channel's graph for the visible range and pixel width, sets the
 * value axis and moves the frame's start to the visible minimum. StretchFrame recomputes its sides
 * from the axes on each draw. LinesOf picks the sample lines of the visible range, which
 * VisibleLineCount counts and VisibleDataText writes out.
 */
#include "ui/registration/reg_stretch_chart.h"

#include "core/messages.h"
#include "dsp/number_format.h"
#include "dsp/reg_copy_text.h"
#include "ui/charts/channel_palette.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace quorvel {

// Draws the red frame on the chart's top layer.
class StretchFrame : public QCPLayerable {
public:
    explicit StretchFrame(QCustomPlot* plot) : QCPLayerable(plot, "overlay") {}

    double Start = 0.0;  // visible minimum (s)
    double Length = 0.0; // WindowDuration (s)
    double Total = 0.0;  // TotalDuration (s)
    // Left, right, top and bottom in pixels; -1 marks a side that is not drawn.
    std::array<double, 4> Sides{-1, -1, -1, -1};

    void Compute(const QCPAxisRect* area, const QCPAxis* x) {
        Sides = {-1, -1, -1, -1};
        const double max = x->range().upper;
        // No frame when the start lies past the recording, the axis ends below zero, or the length
        // is not positive (a NaN length fails this test too).
        if (Start > Total || max < 0 || !(Length > 0)) return;
        const QRect r = area->rect();
        double left = x->coordToPixel(Start) + 5;
        double right = x->coordToPixel(Start + Length);
        bool leftSide = true, rightSide = true;
        // Example: Total 10 s, Start 8 s, Length 4 s: 12 > 10.05, so the right edge is put at 10
        // s.
        if (Start + Length > 1.005 * Total) {
            // At the recording's end the frame ends there, without a left side.
            right = x->coordToPixel(Total);
            leftSide = false;
        }
        // Clipped at the plot area's right edge; the vertical side is then left out because the
        // frame goes on beyond the view.
        if (right > r.right()) {
            right = r.right();
            rightSide = false;
        }
        Sides = {leftSide ? left : -1, rightSide ? right : -1, r.top() + 3.0, r.bottom() - 3.0};
        // Kept even when a vertical side is dropped, so the top and bottom lines still span the
        // whole frame.
        left_ = left;
        right_ = right;
    }

protected:
    void applyDefaultAntialiasingHint(QCPPainter* painter) const override {
        // The one-pixel red lines are drawn without blending.
        painter->setRenderHint(QPainter::Antialiasing, false);
    }
    void draw(QCPPainter* painter) override {
        auto* plot = parentPlot();
        Compute(plot->axisRect(), plot->xAxis);
        // Compute leaves the top at -1 exactly when there is no frame.
        if (Sides[2] < 0) return;
        painter->setPen(QPen(Qt::red, 1));
        const double top = Sides[2], bottom = Sides[3];
        painter->drawLine(QPointF(left_, top), QPointF(right_, top));
        painter->drawLine(QPointF(left_, bottom), QPointF(right_, bottom));
        if (Sides[0] >= 0) painter->drawLine(QPointF(left_, top), QPointF(left_, bottom));
        if (Sides[1] >= 0) painter->drawLine(QPointF(right_, top), QPointF(right_, bottom));
    }

private:
    double left_ = 0, right_ = 0;
};

RegStretchChart::RegStretchChart(QWidget* parent) : ChartBase(ChartType::Signal, parent) {
    for (int k = 0; k < kChannelCount; ++k) {
        graphs_[k] = addGraph();
        graphs_[k]->setPen(QPen(ChannelPalette::Channel(k + 1)));
        // Rebuild already reduces the samples per pixel column, so the graphs take its points as
        // they are.
        graphs_[k]->setAdaptiveSampling(false);
    }
    frame_ = new StretchFrame(this);
}

void RegStretchChart::SetSource(const RegWindowSource* source, double samplePeriod) {
    // Only the pointer is kept: the source must outlive the chart's drawing and copying.
    source_ = source;
    period_ = samplePeriod;
}

void RegStretchChart::ShowChannel(int channel) {
    for (int k = 0; k < kChannelCount; ++k)
        graphs_[k]->setVisible(channel == 0 || channel == k + 1);
    ReplotAfterNavigation();
}

bool RegStretchChart::IsChannelShown(int channel) const {
    // channel must be 1..4; there is no range check.
    return graphs_[channel - 1]->visible();
}

void RegStretchChart::SetStretch(double windowDuration, double totalDuration) {
    windowDuration_ = windowDuration;
    totalDuration_ = totalDuration;
    // Copied into the frame so that its next draw uses the new lengths.
    frame_->Length = windowDuration;
    frame_->Total = totalDuration;
}

void RegStretchChart::StretchZoom() {
    const AxisRange r = Range();
    // A stretch longer than the recording is cut to the recording's length.
    const double width = std::min(windowDuration_, totalDuration_);
    if (!(width > 0)) return;
    AxisRange n{r.Min < 0 ? 0.0 : r.Min, 0.0};
    n.Max = n.Min + width;
    // Example: width 5 s, total 20 s, visible minimum 18 s: 18..23 goes past the end, so the range
    // becomes 15..20.
    if (n.Max > totalDuration_) {
        n.Max = totalDuration_;
        n.Min = n.Max - width;
    }
    Navigate(n);
}

void RegStretchChart::DefaultZoom(bool ctrl) {
    // Without Ctrl the default zoom does nothing.
    if (ctrl) StretchZoom();
}

std::array<double, 4> RegStretchChart::FrameSides() const {
    // Recomputed from the current axes, so the sides match the present geometry even before the
    // next draw.
    frame_->Compute(axisRect(), xAxis);
    return frame_->Sides;
}

void RegStretchChart::Rebuild(int channel) {
    QCPGraph* g = graphs_[channel - 1];
    const RegChannelSamples s = source_ ? source_->Samples[channel - 1] : RegChannelSamples{};
    QVector<QCPGraphData> data;
    // No samples or no valid period: the graph is emptied.
    if (s.Data == nullptr || s.Count == 0 || !(period_ > 0)) {
        g->data()->set(data, true);
        return;
    }
    const AxisRange r = Range();
    const auto clampIndex = [&](double t) {
        // Example: t = 0.5 s at a period of 1 ms gives index 500, kept within 0..Count.
        const double i = std::floor(t / period_);
        return static_cast<std::size_t>(std::clamp(i, 0.0, static_cast<double>(s.Count)));
    };
    // One sample beyond each edge so that the line reaches the border.
    const std::size_t first = clampIndex(r.Min) > 0 ? clampIndex(r.Min) - 1 : 0;
    // End is exclusive: for 1.0..2.0 s at 1 ms the samples are 999..2001, unless Count comes
    // first.
    const std::size_t last = std::min(clampIndex(r.Max) + 2, s.Count);
    const int columns = std::max(1, axisRect()->width());
    if (last <= first) {
        g->data()->set(data, true);
        return;
    }
    const std::size_t n = last - first;
    // At most two samples per pixel column: the raw samples are drawn.
    if (n <= 2 * static_cast<std::size_t>(columns)) {
        data.reserve(static_cast<int>(n));
        for (std::size_t i = first; i < last; ++i)
            data.append(QCPGraphData(static_cast<double>(i) * period_, s.Data[i]));
    } else {
        // Per pixel column the minimum and the maximum, in the order they
        // occur, so that the joined line covers every sample's value.
        data.reserve(2 * columns + 2);
        // Example: 100000 samples over 500 columns gives 200 per column; column c covers samples
        // first + 200c up to first + 200(c + 1).
        const double per = static_cast<double>(n) / columns;
        for (int c = 0; c < columns; ++c) {
            const auto a = first + static_cast<std::size_t>(c * per);
            const auto b = std::min(last, first + static_cast<std::size_t>((c + 1) * per));
            if (b <= a) continue;
            float lo, hi;
            // source_ is set here, since samples exist; the registration's own summary is used
            // when it gives one.
            if (source_->MinMax) {
                std::tie(lo, hi) = source_->MinMax(channel, a, b);
            } else {
                const auto [mn, mx] = std::minmax_element(s.Data + a, s.Data + b);
                lo = *mn;
                hi = *mx;
            }
            // Both points share the column's start time, so the line joins them as one vertical
            // segment.
            const double x = static_cast<double>(a) * period_;
            data.append(QCPGraphData(x, lo));
            data.append(QCPGraphData(x, hi));
        }
    }
    g->data()->set(data, true);
}

void RegStretchChart::resizeEvent(QResizeEvent* /*event*/) {
    // As QCustomPlot's own: the viewport follows the widget; then the plot
    // area is laid out at once, so that the columns are summed for its new
    // width before the chart is drawn (once).
    setViewport(rect());
    updateLayout();
    FitValueAxis();
    RequestReplot();
}

void RegStretchChart::FitValueAxis() {
    double lo = std::numeric_limits<double>::max(), hi = std::numeric_limits<double>::lowest();
    for (int ch = 1; ch <= kChannelCount; ++ch) {
        // Every channel is rebuilt, hidden ones too, so a graph is ready when it is shown again;
        // only visible graphs set the axis.
        Rebuild(ch);
        if (!graphs_[ch - 1]->visible()) continue;
        bool found = false;
        const QCPRange v = graphs_[ch - 1]->data()->valueRange(found);
        if (!found) continue;
        lo = std::min(lo, v.lower);
        hi = std::max(hi, v.upper);
    }
    // No visible values: a default range of -1..1.
    if (lo > hi) {
        lo = -1;
        hi = 1;
    }
    // A flat signal, for example all 3.0, gets the range 2..4.
    if (hi - lo < 1e-9) {
        lo -= 1;
        hi += 1;
    }
    // 5% margin on each side: 0..10 becomes -0.5..10.5.
    const double pad = (hi - lo) * 0.05;
    yAxis->setRange(lo - pad, hi + pad);
    // The frame starts at the visible minimum.
    frame_->Start = Range().Min;
}

namespace {

struct VisibleLines {
    std::vector<int> shown; // channels 1..4
    std::size_t first = 0, last = 0;
    double startTime = 0; // the visible minimum: the time of the first line
};

VisibleLines LinesOf(const RegWindowSource* source, double period,
                     const std::array<QCPGraph*, kChannelCount>& graphs, AxisRange r) {
    VisibleLines v;
    if (!source || !(period > 0)) return v;
    std::size_t samples = 0;
    for (int ch = 1; ch <= kChannelCount; ++ch)
        if (graphs[ch - 1]->visible() && source->Samples[ch - 1].Data) {
            v.shown.push_back(ch);
            // The longest shown channel bounds the lines; shorter channels leave empty cells.
            samples = std::max(samples, source->Samples[ch - 1].Count);
        }
    // As the main window's registration chart copies: trunc(width / period)
    // lines from the sample nearest the visible minimum.
    const RegCopyRange range = VisibleCopyRange(r.Min, r.Width(), period);
    v.first = range.First;
    v.last = std::min(samples, range.First + range.Lines);
    v.startTime = range.StartTime;
    // No shown channel, or an empty range, gives zero lines.
    if (v.shown.empty() || v.last < v.first) v.last = v.first;
    return v;
}

} // namespace

std::size_t RegStretchChart::VisibleLineCount() const {
    const VisibleLines v = LinesOf(source_, period_, graphs_, Range());
    return v.last - v.first;
}

bool RegStretchChart::VisibleDataText(std::string& text,
                                      const std::function<bool(std::size_t)>& progress) const {
    text.clear();
    const VisibleLines v = LinesOf(source_, period_, graphs_, Range());
    // Nothing shown gives empty text and still counts as a completed copy.
    if (v.shown.empty()) return true;
    text = Msg(msg::Time);
    for (int ch : v.shown)
        text += "\t" + Msg(msg::Channel) + std::to_string(ch);
    text += "\r\n";
    for (std::size_t i = v.first; i < v.last; ++i) {
        const std::size_t done = i - v.first;
        if (progress && done > 0 && done % kRegCopyProgressLines == 0 && !progress(done))
            return false;
        bool any = false;
        std::string line =
            FormatNumber(v.startTime + static_cast<double>(i - v.first) * period_, "0.0000");
        for (int ch : v.shown) {
            const RegChannelSamples& s = source_->Samples[ch - 1];
            line += '\t';
            if (i < s.Count) {
                line += FormatNumber(s.Data[i], "0.00");
                any = true;
            }
        }
        // Once no shown channel has sample i, the remaining lines would be empty, so the copy
        // ends.
        if (!any) break;
        text += line + "\r\n";
    }
    return true;
}

} // namespace quorvel
