/*
 * Computes and draws a spectrogram of one channel on a background thread while the registration is
 * still filling, and shows it on the chart's time axis. SetData stops any running worker, builds a
 * Welch plan over the channel's full capacity and a shared summary, then starts Work with its own
 * copies of the data and the summary. The GUI thread and the worker share the wanted view and its
 * change flag under a mutex, and stop_, dirty_ and columns_ as atomics. A 40 ms timer repaints
 * whenever the worker has marked new results, and stops once everything is complete. Painting and
 * the cursor readout query the summary for the current view.
 */
#include "ui/analysis/spectrogram_pane.h"

#include "core/messages.h"
#include "core/program_texts.h"
#include "report/spectrogram_picture.h"

#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace {

// Segments computed per step of the worker: small enough to turn to a new
// view quickly, large enough to keep both cores busy.
constexpr std::size_t kChunk = 256;
// Samples a spectrogram segment spans at most, and the line count it uses.
constexpr int kPaneLines = 800;

QString T(ptext::Id id) {
    return QString::fromStdString(ProgramText(id));
}

} // namespace

SpectrogramPane::SpectrogramPane(QWidget* parent) : QWidget(parent) {
    setObjectName("SpectrogramPane");
    setMouseTracking(true);
    setMinimumHeight(120);
    repaint_ = new QTimer(this);
    repaint_->setInterval(40);
    // The timer repaints only when the worker has flagged new results, and stops once every loaded
    // segment is done and nothing is left to show.
    connect(repaint_, &QTimer::timeout, this, [this] {
        if (dirty_.exchange(false)) {
            update();
            emit updated();
        }
        if (Complete() && !dirty_) repaint_->stop();
    });
    Retranslate();
}

SpectrogramPane::~SpectrogramPane() {
    StopWorker();
}

void SpectrogramPane::StopWorker() {
    // With no worker running there is nothing to stop.
    if (!worker_.joinable()) return;
    {
        // Set under the mutex so the worker's wait predicate cannot miss it.
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    worker_.join();
    // Reset after the join so the next worker starts unaborted; the same flag is the Welch code's
    // abort switch.
    stop_ = false;
}

void SpectrogramPane::SetData(RegSignalDataPtr data, int channel, float fullScale) {
    // The old worker must finish before data_ and summary_ are replaced.
    StopWorker();
    data_ = std::move(data);
    channel_ = channel;
    summary_.reset();
    if (data_ && data_->HasChannel(channel)) {
        const double rate = 1.0 / data_->SamplePeriod();
        // The plan covers the channel's whole capacity, not just the loaded samples, so segments
        // can be computed as samples arrive.
        const std::size_t total = data_->Capacity(channel);
        const int lines = std::min(kPaneLines, DefaultWelchLineCount(total, 64));
        const WelchPlanResult r = MakeWelchPlan(0, total, lines, rate, total);
        // When the plan fails there is no summary and no worker, and the pane shows only its grey
        // plot area.
        if (r.Ok()) {
            summary_ = std::make_shared<SpectrogramSummary>(
                r.Plan, SpectrogramTopDb(r.Plan, std::max(fullScale, 1e-6f)));
            {
                std::lock_guard lock(mutex_);
                // Seeds the worker with the current view, since SetView may have been called
                // before any data was set.
                wanted_ = {t0_, t1_}; // the view shown now comes first
                viewChanged_ = true;
            }
            worker_ = std::thread(&SpectrogramPane::Work, this, data_, channel, summary_);
            repaint_->start();
        }
    }
    update();
}

void SpectrogramPane::SetView(double t0, double t1) {
    // Empty or reversed ranges are ignored; a repeated range is ignored only once a summary
    // exists.
    if (!(t1 > t0) || (t0 == t0_ && t1 == t1_ && summary_)) return;
    t0_ = t0;
    t1_ = t1;
    {
        std::lock_guard lock(mutex_);
        wanted_ = {t0, t1};
        viewChanged_ = true;
    }
    wake_.notify_all();
    update();
}

void SpectrogramPane::SetPlotMargins(int left, int right) {
    if (left == left_ && right == right_) return;
    left_ = left;
    right_ = right;
    // Stored atomically because the worker reads it to decide on the sparse pass.
    columns_ = std::max(1, PlotArea().width());
    update();
}

QRect SpectrogramPane::PlotArea() const {
    return rect().adjusted(left_, 4, -right_, -4);
}

void SpectrogramPane::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    columns_ = std::max(1, PlotArea().width());
}

bool SpectrogramPane::Complete() const {
    // No data or no summary counts as complete, so the repaint timer can stop.
    if (!summary_ || !data_) return true;
    const WelchPlan& p = summary_->Plan();
    const std::size_t loadedSegments = WelchSegmentCount(data_->Loaded(channel_), p.FftSize);
    return summary_->ReadyCount() >= std::min(loadedSegments, p.Segments) && data_->Finished();
}

// The worker: over and over, the first segments not yet computed that the
// loaded samples allow, those of the wanted view first, until every segment
// is done (or the pane stops it).
void SpectrogramPane::Work(RegSignalDataPtr data, int channel,
                           std::shared_ptr<SpectrogramSummary> summary) {
    const WelchPlan& plan = summary->Plan();
    WelchControl control;
    control.Abort = &stop_;
    std::pair<std::size_t, std::size_t> view{0, 0};
    bool sparseDone = false;
    while (!stop_) {
        {
            std::lock_guard lock(mutex_);
            if (viewChanged_) {
                // Widened by one FFT length, in seconds, on each side to catch segments that
                // overlap the edges; e.g. FftSize 2048 at 1000 Hz gives 2.048 s.
                view = summary->SegmentsIn(wanted_.first - plan.FftSize / plan.SampleRate,
                                           wanted_.second + plan.FftSize / plan.SampleRate);
                viewChanged_ = false;
                sparseDone = false;
            }
        }
        // Re-read on every pass because the registration grows while the worker runs.
        const std::span<const float> samples = data->Samples(channel);
        const std::size_t usable =
            std::min(WelchSegmentCount(samples.size(), plan.FftSize), plan.Segments);
        const auto width = static_cast<std::size_t>(columns_.load());
        // A view of many more segments than columns: one per column first.
        const std::size_t viewLast = std::min(view.second, usable);
        // A sparse pass runs once per view change, and only when the view holds more than twice as
        // many computable segments as the plot has columns.
        if (!sparseDone && viewLast > view.first && viewLast - view.first > 2 * width) {
            ComputeSpectrogramSparse(samples, *summary, view.first, viewLast, width, control);
            sparseDone = true;
            dirty_ = true;
            continue;
        }
        // The next run of missing segments: in the view first, then anywhere.
        std::size_t first = usable;
        // The first missing segment inside the view wins; otherwise the first missing one from the
        // start.
        for (std::size_t s = view.first; s < viewLast; ++s)
            if (!summary->Ready(s)) {
                first = s;
                break;
            }
        if (first == usable)
            for (std::size_t s = 0; s < usable; ++s)
                if (!summary->Ready(s)) {
                    first = s;
                    break;
                }
        if (first < usable) {
            std::size_t last = first;
            // A run stops at kChunk segments or at the first segment already computed.
            while (last < usable && last - first < kChunk && !summary->Ready(last))
                ++last;
            if (ComputeSpectrogram(samples, *summary, first, last - first, control) ==
                WelchStatus::BadInput)
                break; // cannot happen with segments inside the samples; never spin
            dirty_ = true;
            continue;
        }
        // Stops once loading is finished and every usable segment is ready; otherwise waits up to
        // 50 ms, so new samples are picked up by the timeout and a new view or stop wakes it
        // sooner.
        if (data->Finished() && summary->ReadyCount() >= usable) break; // all done
        // Wait for more samples or a new view.
        std::unique_lock lock(mutex_);
        wake_.wait_for(lock, std::chrono::milliseconds(50),
                       [this] { return stop_ || viewChanged_; });
    }
    // A last mark, so the timer repaints whatever the final pass produced.
    dirty_ = true;
}

void SpectrogramPane::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    const QRect plot = PlotArea();
    if (plot.width() <= 0 || plot.height() <= 0) return;
    painter.fillRect(plot, QColor(230, 230, 230));
    if (!summary_) return;
    const WelchPlan& p = summary_->Plan();
    report::SpectrogramView view;
    view.t0 = t0_;
    view.t1 = t1_;
    view.f0 = 0.0;
    // The frequency axis runs from 0 to the frequency of line LineCount.
    view.f1 = p.Frequency(p.LineCount);
    double top = 0.0;
    painter.drawImage(plot.topLeft(),
                      report::SpectrogramCells(*summary_, view, plot.width(), plot.height(), &top));
    painter.setPen(palette().windowText().color());
    painter.drawRect(plot.adjusted(0, 0, -1, -1));

    // Frequency labels at the left, a few.
    const QFontMetrics fm = fontMetrics();
    // About one tick per 40 pixels of height, and at least 2.
    const auto ticks = report::NiceTicks(view.f0, view.f1, std::max(2, plot.height() / 40));
    for (double f : ticks) {
        // The height is proportional to f / f1; e.g. f1 = 500 Hz, height 200, f = 250 Hz lands 100
        // px above the bottom.
        const int y = plot.bottom() - static_cast<int>(std::lround(f / view.f1 * plot.height()));
        const QString label = QString::number(f, 'g', 6);
        painter.drawLine(plot.left() - 4, y, plot.left(), y);
        painter.drawText(
            QPoint(plot.left() - 6 - fm.horizontalAdvance(label), y + fm.ascent() / 2 - 1), label);
    }
    painter.save();
    // The rotated title is centred on the plot's vertical middle.
    painter.translate(fm.height(), plot.center().y() + fm.horizontalAdvance(freqTitle_) / 2);
    painter.rotate(-90);
    painter.drawText(QPoint(0, 0), freqTitle_);
    painter.restore();
    // The cursor's readout in the plot's top left corner.
    if (!cursorText_.isEmpty()) {
        const QRect box(plot.left() + 4, plot.top() + 4, fm.horizontalAdvance(cursorText_) + 8,
                        fm.height() + 4);
        painter.fillRect(box, QColor(255, 255, 255, 210));
        painter.setPen(Qt::black);
        painter.drawText(box, Qt::AlignCenter, cursorText_);
        painter.setPen(palette().windowText().color());
    }
    // The legend fills the right margin, less 10 pixels.
    const QRect legend(plot.right() + 8, plot.top(), right_ - 10, plot.height());
    report::PaintSpectrogramLegend(painter, legend, top, view.dbRange, levelTitle_);
}

QString SpectrogramPane::CursorText(QPoint pos) const {
    const QRect plot = PlotArea();
    if (!summary_ || !plot.contains(pos)) return {};
    const WelchPlan& p = summary_->Plan();
    // The +0.5 takes the centre of the pixel; e.g. view 0..10 s over 100 px, pixel 0 reads 0.05 s.
    const double t = t0_ + (t1_ - t0_) * (pos.x() - plot.left() + 0.5) / plot.width();
    const double fmax = p.Frequency(p.LineCount);
    const double f = fmax * (plot.bottom() - pos.y() + 0.5) / plot.height();
    // A single cell covering exactly this pixel's time and frequency span; a negative value shows
    // as a dash.
    const auto cell =
        summary_->Render(t0_ + (t1_ - t0_) * (pos.x() - plot.left()) / plot.width(),
                         t0_ + (t1_ - t0_) * (pos.x() - plot.left() + 1) / plot.width(),
                         fmax * (plot.bottom() - pos.y()) / plot.height(),
                         fmax * (plot.bottom() - pos.y() + 1) / plot.height(), 1, 1);
    QString level = QStringLiteral("—");
    if (!cell.empty() && cell[0] >= 0)
        level = QString::number(summary_->LevelDb(cell[0]), 'f', 1) + T(ptext::DecibelSuffix);
    return T(ptext::TimeIs) + QString::number(t, 'f', 3) + T(ptext::SecondsFrequencyIs) +
           QString::number(f, 'f', 2) + T(ptext::HzLevelIs) + level;
}

void SpectrogramPane::mouseMoveEvent(QMouseEvent* event) {
    const QString text = CursorText(event->position().toPoint());
    // Unchanged text causes no repaint and no signal.
    if (text == cursorText_) return;
    cursorText_ = text;
    update();
    emit cursorTextChanged(text);
}

void SpectrogramPane::leaveEvent(QEvent*) {
    cursorText_.clear();
    update();
    emit cursorTextChanged(QString());
}

void SpectrogramPane::Retranslate() {
    levelTitle_ = T(ptext::LevelDecibels);
    // The axis title comes from the message table, not the program texts.
    freqTitle_ = QString::fromStdString(Msg(msg::FrequencyHzAxis));
    update();
}

} // namespace quorvel
