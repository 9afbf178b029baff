#pragma once
// The spectrogram pane under the registration chart: the spectrogram of one
// channel on the chart's time axis (it follows scroll and zoom), a colour
// scale in dB with its legend, and the time, frequency and level under the
// cursor. It is computed on worker threads while the registration fills, the
// visible range first (for a view longer than the pane is wide, one segment
// per pixel column before the rest), and drawn from the summary of the
// segment spectra: per pixel the largest density it covers, so a short burst
// stays visible at any zoom.

#include "dsp/reg_signal_data.h"
#include "dsp/spectrogram.h"

#include <QWidget>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

class QTimer;

namespace quorvel {

class SpectrogramPane : public QWidget {
    Q_OBJECT
public:
    explicit SpectrogramPane(QWidget* parent = nullptr);
    ~SpectrogramPane() override;

    // The registration and its channel (1..4); fullScale: the largest
    // magnitude a sample of the channel can have (sets the top of the level
    // scale). Null data clears the pane.
    void SetData(RegSignalDataPtr data, int channel, float fullScale);
    // The visible time range in seconds (the chart's bottom axis).
    void SetView(double t0, double t1);
    // Left and right margins of the plot area in pixels, to line up with the
    // chart above (the legend is drawn in the right margin).
    void SetPlotMargins(int left, int right);
    QRect PlotArea() const;

    const SpectrogramSummary* Summary() const { return summary_.get(); }
    int Channel() const { return channel_; }
    // Every segment of the loaded registration is computed.
    bool Complete() const;
    // The cursor text at a point of the pane (empty outside the plot); the
    // pane shows it over its plot while the mouse moves there.
    QString CursorText(QPoint pos) const;
    const QString& ShownCursorText() const { return cursorText_; }
    void Retranslate();

signals:
    // The picture changed (more segments computed).
    void updated();
    // The cursor's text (time, frequency, level); empty when it left.
    void cursorTextChanged(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void StopWorker();
    void Work(RegSignalDataPtr data, int channel, std::shared_ptr<SpectrogramSummary> summary);

    RegSignalDataPtr data_;
    int channel_ = 0;
    std::shared_ptr<SpectrogramSummary> summary_;
    double t0_ = 0.0, t1_ = 1.0;
    int left_ = 60, right_ = 90;
    QString levelTitle_, freqTitle_;
    QString cursorText_;             // shown over the plot while the mouse is on it
    std::atomic<int> columns_{1000}; // plot width, read by the worker

    std::thread worker_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::condition_variable wake_;
    std::pair<double, double> wanted_{0.0, 0.0}; // the view the worker serves first
    bool viewChanged_ = false;
    QTimer* repaint_ = nullptr;
    std::atomic<bool> dirty_{false};
};

} // namespace quorvel
