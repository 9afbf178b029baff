/*
 * Attaches a spectrogram pane and its toggle button to the registration chart panel and keeps the
 * pane in step with the chart. The button, the settings value and SetShown decide visibility. When
 * shown, the chart's right margin is fixed to leave room for the colour scale. Sync runs after
 * every replot and every channel-button click. It lines up the pane's margins with the chart's
 * plot, hands the pane new data only when the registration or the channel changes, and passes on
 * the chart's visible time range.
 */
#include "ui/analysis/reg_spectrogram_binding.h"

#include "app/settings_file.h"
#include "core/program_texts.h"
#include "ui/analysis/spectrogram_pane.h"
#include "ui/registration/reg_chart_panel.h"

#include <QBoxLayout>
#include <QToolButton>

namespace quorvel {

namespace {

constexpr const char* kSection = "Graph";
constexpr const char* kKey = "Spectrogram";
constexpr int kLegendWidth = 96; // right margin of both plots: the colour scale

} // namespace

RegSpectrogramBinding::RegSpectrogramBinding(RegChartPanel& panel,
                                             std::function<ResultHeader()> header, QObject* parent)
    : QObject(parent), panel_(panel), header_(std::move(header)) {
    QWidget* area = panel_.Area();
    auto* column = qobject_cast<QBoxLayout*>(area->layout());
    button_ = new QToolButton(area);
    button_->setObjectName("sbRegSpectrogram");
    button_->setCheckable(true);
    button_->setAutoRaise(true);
    pane_ = new SpectrogramPane(area);
    pane_->hide();
    if (column) {
        // The column's first item is taken to be the row of channel buttons; the button goes to
        // position 5 of that row.
        if (auto* row = qobject_cast<QBoxLayout*>(column->itemAt(0)->layout()))
            row->insertWidget(5, button_);
        // The pane sits right below the chart and takes the column's spare height (stretch 1).
        column->insertWidget(column->indexOf(panel_.Chart()) + 1, pane_, 1);
    }
    connect(button_, &QToolButton::toggled, this, [this](bool on) { SetShown(on); });
    ChartRegSignal* chart = panel_.Chart();
    // Scroll and zoom reach the pane at once, without waiting for a replot.
    connect(chart->xAxis, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), this,
            [this](const QCPRange& r) {
                if (pane_->isVisible()) pane_->SetView(r.lower, r.upper);
            });
    connect(chart, &QCustomPlot::afterReplot, this, [this] { Sync(); });
    // Buttons 0 to 4 are the channel buttons; 0 is the case ShownChannel treats as no pressed
    // channel.
    for (int c = 0; c <= 4; ++c)
        connect(panel_.ChannelButton(c), &QToolButton::clicked, this, [this] { Sync(); });
    Retranslate();
}

void RegSpectrogramBinding::SetSettings(SettingsFile* settings) {
    settings_ = settings;
    // Defaults to hidden when the settings hold no value.
    if (settings_) SetShown(settings_->ReadBool(kSection, kKey, false));
}

bool RegSpectrogramBinding::Shown() const {
    return button_->isChecked();
}

void RegSpectrogramBinding::SetShown(bool shown) {
    // setChecked re-enters SetShown through toggled with the states now equal, so the work below
    // runs once.
    if (button_->isChecked() != shown) {
        button_->setChecked(shown); // comes back here through toggled
        return;
    }
    if (settings_) settings_->WriteBool(kSection, kKey, shown);
    pane_->setVisible(shown);
    QCPAxisRect* rect = panel_.Chart()->axisRect();
    if (shown) {
        // The right margin is fixed and the others stay automatic, so the pane can draw its colour
        // scale in the same width.
        rect->setAutoMargins(QCP::msLeft | QCP::msTop | QCP::msBottom);
        QMargins m = rect->margins();
        m.setRight(kLegendWidth);
        rect->setMargins(m);
    } else {
        rect->setAutoMargins(QCP::msAll);
        // The pointer is cleared so that showing the pane again makes Sync hand it the data once
        // more.
        pane_->SetData(nullptr, 0, 0.0f); // stops its work
        shownData_ = nullptr;
    }
    panel_.Chart()->replot();
    Sync();
}

int RegSpectrogramBinding::ShownChannel() const {
    const RegSignalDataPtr& data = panel_.Chart()->Data();
    const int pressed = panel_.PressedChannel();
    if (!data) return 0;
    // The pressed channel if it was recorded, else the lowest recorded channel, else 0.
    if (pressed != 0 && data->HasChannel(pressed)) return pressed;
    for (int k = 1; k <= RegSignalData::kChannelCount; ++k)
        if (data->HasChannel(k)) return k;
    return 0;
}

void RegSpectrogramBinding::Sync() {
    if (!pane_->isVisible()) return;
    ChartRegSignal* chart = panel_.Chart();
    const QRect plot = chart->axisRect()->rect();
    // Both lie in the same area: the pane's plot spans the chart's.
    const int offset = chart->x() - pane_->x();
    pane_->SetPlotMargins(plot.left() + offset, pane_->width() - (plot.right() + 1 + offset));
    const RegSignalDataPtr& data = chart->Data();
    const int channel = ShownChannel();
    // Only a change of registration or channel restarts the pane's work, since SetData stops its
    // worker.
    if (data.get() != shownData_ || channel != shownChannel_) {
        shownData_ = data.get();
        shownChannel_ = channel;
        float fullScale = 0.0f;
        if (data && channel > 0) {
            const ResultHeader h = header_ ? header_() : ResultHeader{};
            // 32768 times the magnitude of the header's channel scale.
            fullScale = 32768.0f * std::abs(h.ChannelScale[channel - 1]);
            if (!(fullScale > 0.0f)) {
                const SampleRange r = data->MinMax(channel, 0, data->Loaded(channel));
                // A zero or invalid scale falls back to four times the largest loaded magnitude,
                // e.g. min -0.2 and max 0.5 give 2.0; with no samples, 1.
                fullScale = r.Empty ? 1.0f : 4.0f * std::max(std::abs(r.Min), std::abs(r.Max));
            }
        }
        pane_->SetData(data, channel, fullScale);
    }
    const QCPRange r = chart->xAxis->range();
    // Sent every time; SetView ignores a range it already has.
    pane_->SetView(r.lower, r.upper);
}

void RegSpectrogramBinding::Retranslate() {
    button_->setText(QString::fromStdString(ProgramText(ptext::Spectrogram)));
    button_->setToolTip(QString::fromUtf8(ProgramText(ptext::SpectrogramHint)));
    pane_->Retranslate();
}

} // namespace quorvel
