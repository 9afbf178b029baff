/*
 * Shows the averaged spectrum of one registration and the coherence of two of its channels. The
 * constructor trims the requested stretch to the samples every present channel has loaded, then
 * builds the widgets, gives them their texts and starts the first computation. Recompute plans the
 * Welch segments on the UI thread and runs the densities on a worker thread. That thread posts
 * progress and its final status back through queued calls tagged with a generation number, so
 * replies from a replaced run are dropped. OnFinished stores the result, and Draw, ShowReadout and
 * the CSV, copy and print commands all read only result_.
 */
#include "ui/analysis/averaged_spectrum_window.h"

#include "app/window_settings.h"
#include "core/messages.h"
#include "core/program_texts.h"
#include "dsp/welch_text.h"
#include "store/file_ops.h"
#include "ui/analysis/welch_chart.h"
#include "ui/common/window_size_memory.h"

#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace {

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}
QString T(ptext::Id id) {
    return QString::fromStdString(ProgramText(id));
}

// Units in the interface language.
QString UnitText(const std::string& unit) {
    // Only Russian gets its unit names translated. For any other language, and for any unit text
    // not matched below, the text passes through unchanged.
    if (LanguageFlag() != Lang::Russian) return Q(unit);
    QString u = Q(unit);
    u.replace("mm/s", QString::fromUtf8("мм/с"));
    u.replace("m/s2", QString::fromUtf8("м/с2"));
    u.replace("mV", QString::fromUtf8("мВ"));
    u.replace("Hz", QString::fromUtf8("Гц"));
    return u;
}

// Uses the general format with six significant digits by default, so 0.000123456789 shows as
// 0.000123457.
QString Num(double v, int digits = 6) {
    return QString::number(v, 'g', digits);
}

// These must follow the order of the two items added to show_ in Build, because Retranslate sets
// the item texts by these indices and Draw compares currentIndex against them.
enum ShowItem { kShowDensity = 0, kShowAmplitude = 1 };

} // namespace

AveragedSpectrumWindow::AveragedSpectrumWindow(const AveragedSpectrumOpening& opening,
                                               QWidget* parent)
    : QWidget(parent, Qt::Window), opening_(opening) {
    setAttribute(Qt::WA_DeleteOnClose, false);
    setObjectName("AveragedSpectrumWindow");
    // available_ becomes the smallest loaded sample count among the present channels, so one
    // stretch fits all of them. For example, channels with 1000 and 800 loaded samples give 800;
    // with no channel present it stays 0.
    const RegSignalData& d = *opening_.Data;
    rate_ = RateOfPeriod(d.SamplePeriod());
    bool first = true;
    for (int k = 1; k <= RegSignalData::kChannelCount; ++k) {
        if (!d.HasChannel(k)) continue;
        present_.push_back(k);
        available_ = first ? d.Loaded(k) : std::min(available_, d.Loaded(k));
        first = false;
    }
    // Clamps the stretch into the loaded samples. With available_ 800, Start 100 and Length 0 (or
    // any length over 700) gives Length 700, and Start 900 becomes 800 with Length 0.
    opening_.Start = std::min(opening_.Start, available_);
    if (opening_.Length == 0 || opening_.Length > available_ - opening_.Start)
        opening_.Length = available_ - opening_.Start;
    // Build must come first because Retranslate fills texts into the widgets it creates.
    // Retranslate also draws the still empty result, so the charts have titles before Recompute
    // starts the worker.
    Build();
    Retranslate();
    RestoreWindowSize(*this, opening_.Settings, "FormAveragedSpectrum", QSize(1000, 700));
    Recompute();
}

AveragedSpectrumWindow::~AveragedSpectrumWindow() {
    // The worker lambda captures this, so it must be told to stop and be joined before any member
    // it uses is destroyed.
    abort_ = true;
    JoinWorker();
}

void AveragedSpectrumWindow::Build() {
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    layout->addLayout(bar);

    auto* group = new QButtonGroup(this);
    group->setExclusive(true);
    // The button group ids equal the channel numbers, with 0 meaning all channels. PressedChannel
    // and Draw rely on that mapping, and a button for a channel the registration lacks stays
    // disabled.
    for (int k = 0; k <= 4; ++k) {
        auto* b = new QToolButton(this);
        b->setObjectName(k == 0 ? QStringLiteral("sbChanAll") : QStringLiteral("sbChan%1").arg(k));
        b->setText(k == 0 ? QString() : QString::number(k));
        b->setCheckable(true);
        b->setEnabled(k == 0 || std::count(present_.begin(), present_.end(), k) > 0);
        group->addButton(b, k);
        bar->addWidget(b);
        channelButtons_[k] = b;
    }
    // Falls back to "All" when the opening asks for a channel that is not present, so the checked
    // button is never a disabled one.
    const int pressed = std::count(present_.begin(), present_.end(), opening_.PressedChannel) > 0
                            ? opening_.PressedChannel
                            : 0;
    channelButtons_[pressed]->setChecked(true);
    connect(group, &QButtonGroup::idClicked, this, [this](int) { Draw(); });

    linesLabel_ = new QLabel(this);
    bar->addWidget(linesLabel_);
    lines_ = new QComboBox(this);
    lines_->setObjectName("cbLines");
    bar->addWidget(lines_);
    FillLineChoices();
    connect(lines_, &QComboBox::activated, this, [this](int) { Recompute(); });

    scale_ = new QComboBox(this);
    scale_->setObjectName("cbScale");
    // Both items start with empty texts that Retranslate fills. Index 1 is the logarithmic scale,
    // which matches the SetLogarithmic(true) the spectrum chart gets below.
    scale_->addItems({QString(), QString()});
    scale_->setCurrentIndex(1);
    bar->addWidget(scale_);
    connect(scale_, &QComboBox::currentIndexChanged, this, [this](int i) {
        spectrum_->SetLogarithmic(i == 1);
        Draw();
    });

    show_ = new QComboBox(this);
    show_->setObjectName("cbShow");
    show_->addItems({QString(), QString()});
    bar->addWidget(show_);
    connect(show_, &QComboBox::currentIndexChanged, this, [this](int) { Draw(); });

    // The coherence pair and the output commands take a second row, so the
    // window fits a small screen in both languages.
    auto* second = new QHBoxLayout;
    coherenceLabel_ = new QLabel(this);
    second->addWidget(coherenceLabel_);
    for (int i = 0; i < 2; ++i) {
        coherence_[i] = new QComboBox(this);
        coherence_[i]->setObjectName(i == 0 ? "cbCoherenceI" : "cbCoherenceJ");
        for (int k : present_)
            coherence_[i]->addItem(QString::number(k), k);
        second->addWidget(coherence_[i]);
        connect(coherence_[i], &QComboBox::activated, this, [this](int) { Recompute(); });
    }
    if (present_.size() >= 2) coherence_[1]->setCurrentIndex(1);

    progress_ = new QProgressBar(this);
    progress_->setObjectName("ProgressBar");
    progress_->setRange(0, 100);
    progress_->setMaximumWidth(160);
    bar->addWidget(progress_);
    stop_ = new QPushButton(this);
    stop_->setObjectName("btnStop");
    bar->addWidget(stop_);
    connect(stop_, &QPushButton::clicked, this, [this] { Stop(); });
    bar->addStretch(1);
    second->addStretch(1);

    copy_ = new QPushButton(this);
    print_ = new QPushButton(this);
    export_ = new QPushButton(this);
    copy_->setObjectName("btnCopy");
    print_->setObjectName("btnPrint");
    export_->setObjectName("btnExportCsv");
    second->addWidget(copy_);
    second->addWidget(print_);
    second->addWidget(export_);
    layout->addLayout(second);
    connect(copy_, &QPushButton::clicked, this, [this] { spectrum_->CopyImage(); });
    connect(print_, &QPushButton::clicked, this, [this] { Print(); });
    connect(export_, &QPushButton::clicked, this, [this] {
        const QString path = QFileDialog::getSaveFileName(this, export_->text(), QString(),
                                                          QStringLiteral("CSV (*.csv)"));
        if (!path.isEmpty()) ExportCsv(path);
    });

    auto* split = new QSplitter(Qt::Vertical, this);
    spectrum_ = new WelchChart(split);
    spectrum_->setObjectName("ChartAveragedSpectrum");
    spectrum_->SetLogarithmic(true);
    coherenceChart_ = new WelchChart(split);
    coherenceChart_->setObjectName("ChartCoherence");
    coherenceChart_->SetFixedValueRange(0.0, 1.05);
    split->addWidget(spectrum_);
    split->addWidget(coherenceChart_);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 1);
    layout->addWidget(split, 1);
    for (WelchChart* c : {spectrum_, coherenceChart_})
        connect(c, &ChartBase::cursorMoved, this, [this](double x, bool inside) {
            if (inside) ShowReadout(x);
        });
    // Only zooming the spectrum chart is forwarded, so the coherence chart follows its frequency
    // range but not the other way round.
    connect(spectrum_, &ChartBase::rangeChangedByUser, this, [this] {
        coherenceChart_->SetRange(spectrum_->Range());
        coherenceChart_->RequestReplot();
    });

    info_ = new QLabel(this);
    info_->setObjectName("PanelInfo");
    readout_ = new QLabel(this);
    readout_->setObjectName("StatusReadout");
    readout_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(info_);
    layout->addWidget(readout_);
}

void AveragedSpectrumWindow::FillLineChoices() {
    lines_->clear();
    for (int n : kWelchLineCounts)
        lines_->addItem(QString::number(n), n);
    const int def = DefaultWelchLineCount(opening_.Length, kSpectrumMinSegments);
    // The default line count is chosen from the stretch length and kSpectrumMinSegments, and is
    // selected by its data value.
    lines_->setCurrentIndex(lines_->findData(def));
}

int AveragedSpectrumWindow::PressedChannel() const {
    // Returns the channel of the first checked button. In the exclusive group at most one button
    // is checked, and 0 is returned when none is.
    for (int k = 0; k <= 4; ++k)
        if (channelButtons_[k]->isChecked()) return k;
    return 0;
}

void AveragedSpectrumWindow::JoinWorker() {
    if (worker_.joinable()) worker_.join();
}

void AveragedSpectrumWindow::Stop() {
    // Without a running thread there is nothing to abort. Otherwise the worker sees abort_ through
    // control.Abort, and the join waits for it to return.
    if (!worker_.joinable()) return;
    abort_ = true;
    JoinWorker();
}

void AveragedSpectrumWindow::Recompute() {
    // Joins any running worker before worker_ is assigned again, since assigning to a joinable
    // std::thread terminates the program. abort_ is cleared afterwards so the new run is not
    // stopped at once.
    Stop();
    abort_ = false;
    // Any queued progress or finish call from an earlier run still carries the old number and is
    // ignored.
    const int gen = ++generation_;
    refusal_.clear();
    const int lines = lines_->currentData().toInt();
    const WelchPlanResult planned =
        MakeWelchPlan(opening_.Start, opening_.Length, lines, rate_, available_);
    std::optional<std::pair<int, int>> pair;
    const int ci = coherence_[0]->currentData().toInt(), cj = coherence_[1]->currentData().toInt();
    // A pair is set only for two different channels, so choosing the same channel twice gives a
    // spectrum without coherence.
    if (ci != 0 && cj != 0 && ci != cj) pair = std::make_pair(ci, cj);
    if (!planned.Ok() || present_.empty()) {
        refusal_ = present_.empty() ? ProgramText(ptext::NoChannels)
                                    : ProgramText(ptext::StretchShorterThanSegment) +
                                          std::to_string(WelchFftSize(lines)) +
                                          ProgramText(ptext::SamplesClosing);
        // Clearing result_ makes Draw show refusal_ in the info line and leaves both charts empty.
        result_ = {};
        Draw();
        // Told after the caller's turn, as a computed result would be.
        QMetaObject::invokeMethod(
            this,
            [this, gen] {
                if (gen == generation_) emit computed();
            },
            Qt::QueuedConnection);
        return;
    }
    progress_->setValue(0);
    progress_->show();
    stop_->setEnabled(true);
    finished_ = false;
    RegSignalDataPtr data = opening_.Data;
    // The worker gets its own copies of the data pointer and the channel list, so it reads no
    // window member except abort_ and, through posted calls, generation_.
    const std::vector<int> channels = present_;
    worker_ = std::thread([this, gen, data, channels, pair, plan = planned.Plan] {
        auto r = std::make_shared<AveragedSpectrumResult>();
        r->Plan = plan;
        r->Channels = channels;
        r->CoherencePair = pair;
        std::vector<std::span<const float>> spans;
        for (int k : channels)
            spans.push_back(data->Samples(k));
        WelchControl control;
        control.Abort = &abort_;
        int lastPercent = -1;
        // Posts an update only when the whole percent changes. For example, 3 of 7 segments done
        // gives 300 / 7 = 42. The max with 1 keeps a total of 0 from dividing by zero. lastPercent
        // lives in the thread lambda and is touched only by this thread.
        control.Progress = [this, gen, &lastPercent](std::size_t done, std::size_t total) {
            const int percent = static_cast<int>(100 * done / std::max<std::size_t>(total, 1));
            if (percent == lastPercent) return;
            lastPercent = percent;
            QMetaObject::invokeMethod(
                this,
                [this, gen, percent] {
                    if (gen == generation_) progress_->setValue(percent);
                },
                Qt::QueuedConnection);
        };
        WelchStatus status;
        if (pair) {
            // Spans are indexed by position in channels, not by channel number. With channels {1,
            // 3, 4} and the pair (3, 4), the indices are {1, 2}.
            const auto at = [&](int k) {
                return static_cast<int>(std::find(channels.begin(), channels.end(), k) -
                                        channels.begin());
            };
            status = AveragedPsdAndCoherence(plan, spans, {at(pair->first), at(pair->second)},
                                             r->Psd, r->Coherence, control);
        } else {
            status = AveragedPsd(plan, spans, r->Psd, control);
        }
        // Set before the result is posted, so Computing() already reports false while the thread
        // is still joinable and waits to be joined in OnFinished.
        finished_ = true;
        QMetaObject::invokeMethod(
            this,
            [this, gen, status, r] {
                if (gen == generation_) OnFinished(status, r);
            },
            Qt::QueuedConnection);
    });
}

void AveragedSpectrumWindow::OnFinished(WelchStatus status,
                                        std::shared_ptr<AveragedSpectrumResult> r) {
    // The worker has posted its last call and is returning, so this join is short. After Stop has
    // already joined it, the call does nothing.
    JoinWorker();
    progress_->hide();
    stop_->setEnabled(false);
    // An aborted run leaves the previous result_ in place and only records why. Any other status
    // besides Ok and Aborted changes neither result_ nor refusal_.
    if (status == WelchStatus::Ok) {
        result_ = *r;
    } else if (status == WelchStatus::Aborted) {
        refusal_ = ProgramText(ptext::ComputationStopped);
    }
    Draw();
    emit computed();
}

void AveragedSpectrumWindow::Draw() {
    spectrum_->ClearAll();
    coherenceChart_->ClearAll();
    const AveragedSpectrumResult& r = result_;
    const int quantity = opening_.Header.Quantity;
    const bool amplitude = show_->currentIndex() == kShowAmplitude;
    spectrum_->SetLeftTitle(
        (amplitude ? T(ptext::AmplitudeRmsAxis) + UnitText(AmplitudeUnitText(quantity))
                   : T(ptext::PowerSpectralDensityAxis) + UnitText(DensityUnitText(quantity))));
    // Channel data is cleared here, but the left title is still set, so it follows the density or
    // amplitude choice even while no result exists.
    if (r.Psd.empty()) {
        info_->setText(Q(refusal_));
        spectrum_->RequestReplot();
        coherenceChart_->RequestReplot();
        return;
    }
    const int pressed = PressedChannel();
    const double step = r.Plan.FreqStep();
    for (std::size_t c = 0; c < r.Channels.size(); ++c) {
        // With "All" (0) every computed channel is drawn. Otherwise only the pressed one is drawn,
        // and the result itself keeps every channel.
        if (pressed != 0 && pressed != r.Channels[c]) continue;
        spectrum_->SetChannel(r.Channels[c],
                              amplitude ? AmplitudeSpectrum(r.Plan, r.Psd[c]) : r.Psd[c], step);
    }
    const double fmax = r.Plan.Frequency(r.Plan.LineCount);
    for (WelchChart* chart : {spectrum_, coherenceChart_}) {
        chart->SetFullExtent(fmax);
        const AxisRange range = chart->Range();
        // Resets the view to the whole band when the range is empty or inverted, when it reaches
        // past the new top frequency by more than 0.01 %, or when it ends at or below 1 Hz.
        if (!(range.Max > range.Min) || range.Max > fmax * 1.0001 || range.Max <= 1.0)
            chart->SetRange({0.0, fmax});
    }
    if (r.CoherencePair && !r.Coherence.empty())
        coherenceChart_->SetChannel(r.CoherencePair->first, r.Coherence, step);
    coherenceChart_->SetLeftTitle(
        r.CoherencePair
            ? T(ptext::CoherencePrefix) +
                  QStringLiteral("%1-%2").arg(r.CoherencePair->first).arg(r.CoherencePair->second)
            : T(ptext::Coherence));
    // The summary gets the stretch twice, first as sample numbers and then in seconds through
    // rate_, followed by the rate, line count, frequency step, segment count and FFT size.
    info_->setText(QString::fromStdString(ProgramText(ptext::AveragedSpectrumSummary))
                       .arg(Q(opening_.RecordName))
                       .arg(r.Plan.Start)
                       .arg(r.Plan.Start + r.Plan.Length)
                       .arg(Num(r.Plan.Start / rate_))
                       .arg(Num((r.Plan.Start + r.Plan.Length) / rate_))
                       .arg(Num(rate_))
                       .arg(r.Plan.LineCount)
                       .arg(Num(step))
                       .arg(r.Plan.Segments)
                       .arg(r.Plan.FftSize));
    spectrum_->RequestReplot();
    coherenceChart_->RequestReplot();
}

void AveragedSpectrumWindow::ShowReadout(double x) {
    const AveragedSpectrumResult& r = result_;
    if (r.Psd.empty()) return;
    const int line =
        std::clamp(static_cast<int>(std::lround(x / r.Plan.FreqStep())), 0, r.Plan.LineCount);
    const int quantity = opening_.Header.Quantity;
    const bool amplitude = show_->currentIndex() == kShowAmplitude;
    const QString unit =
        UnitText(amplitude ? AmplitudeUnitText(quantity) : DensityUnitText(quantity));
    const QString rmsUnit = UnitText(AmplitudeUnitText(quantity));
    QString text = T(ptext::FrequencyPrefix) + Num(r.Plan.Frequency(line)) + T(ptext::HzSuffix);
    const int pressed = PressedChannel();
    for (std::size_t c = 0; c < r.Channels.size(); ++c) {
        if (pressed != 0 && pressed != r.Channels[c]) continue;
        // The amplitude spectrum of a channel is rebuilt from its density on every cursor move,
        // and only one line of it is read.
        const double v = amplitude ? AmplitudeSpectrum(r.Plan, r.Psd[c])[line] : r.Psd[c][line];
        text += QStringLiteral(";  ") + T(ptext::ChannelPrefix) + QString::number(r.Channels[c]) +
                QStringLiteral(": ") + Num(v) + QStringLiteral(" ") + unit + QStringLiteral(", ") +
                T(ptext::BandRmsPrefix) + Num(BandRms(r.Plan, r.Psd[c])) +
                (rmsUnit.isEmpty() ? QString() : QStringLiteral(" ") + rmsUnit);
    }
    if (r.CoherencePair && !r.Coherence.empty())
        text += QStringLiteral(";  ") + T(ptext::CoherenceLowerPrefix) + Num(r.Coherence[line], 4);
    readout_->setText(text);
}

std::string AveragedSpectrumWindow::CsvText() const {
    // Returns an empty string when there is no result, which ExportCsv turns into false and
    // CopyData into leaving the clipboard untouched.
    if (result_.Psd.empty()) return {};
    return AveragedSpectrumCsv(result_.Plan, result_.Channels, result_.Psd,
                               DensityUnitText(opening_.Header.Quantity), result_.CoherencePair,
                               result_.Coherence);
}

bool AveragedSpectrumWindow::ExportCsv(const QString& path) const {
    const std::string text = CsvText();
    if (text.empty()) return false;
    return WriteFileReplacing(path.toStdString(), text.data(), text.size());
}

void AveragedSpectrumWindow::CopyData() const {
    const std::string text = CsvText();
    if (!text.empty()) QApplication::clipboard()->setText(Q(text));
}

void AveragedSpectrumWindow::Print() {
    PrintSettings print;
    // Print settings are loaded and stored under the window's key only when a settings file was
    // given. Without one, the printout uses default PrintSettings.
    if (opening_.Settings) print = LoadPrintSettings(*opening_.Settings, "FormAveragedSpectrum");
    spectrum_->PrintWithPreview(windowTitle() + QStringLiteral(". ") + info_->text(), print);
    if (opening_.Settings) SavePrintSettings(*opening_.Settings, "FormAveragedSpectrum", print);
}

void AveragedSpectrumWindow::Retranslate() {
    setWindowTitle(T(ptext::AveragedSpectrumTitle) + QStringLiteral(" — ") +
                   Q(opening_.RecordName));
    channelButtons_[0]->setText(Q(Msg(msg::All)));
    linesLabel_->setText(T(ptext::LinesLabel));
    scale_->setItemText(0, T(ptext::LinearScale));
    scale_->setItemText(1, T(ptext::LogarithmicScale));
    show_->setItemText(kShowDensity, T(ptext::PowerSpectralDensity));
    show_->setItemText(kShowAmplitude, T(ptext::AmplitudeSpectrumRms));
    coherenceLabel_->setText(T(ptext::CoherenceOfChannelsLabel));
    stop_->setText(T(ptext::Stop));
    copy_->setText(T(ptext::Copy));
    print_->setText(T(ptext::PrintEllipsis));
    export_->setText(T(ptext::ExportCsv));
    for (WelchChart* c : {spectrum_, coherenceChart_})
        c->SetBottomTitle(QString::fromStdString(Msg(msg::FrequencyHzAxis)));
    // Both menus are cleared and rebuilt so that calling Retranslate again neither duplicates
    // their actions nor keeps old-language texts. The print and export entries take their texts
    // from the buttons set just above.
    QMenu* menu = spectrum_->PopupMenu();
    menu->clear();
    menu->addAction(Q(Msg(msg::CopyChartImage)), spectrum_, &ChartBase::CopyImage);
    menu->addAction(T(ptext::CopyData), this, [this] { CopyData(); });
    menu->addAction(print_->text(), this, [this] { Print(); });
    // Clicking the export button reuses its file dialog and export path.
    menu->addAction(export_->text(), export_, &QPushButton::click);
    QMenu* cmenu = coherenceChart_->PopupMenu();
    cmenu->clear();
    cmenu->addAction(Q(Msg(msg::CopyChartImage)), coherenceChart_, &ChartBase::CopyImage);
    cmenu->addAction(T(ptext::CopyData), this, [this] { CopyData(); });
    Draw();
}

void AveragedSpectrumWindow::closeEvent(QCloseEvent* event) {
    // Stops and joins the worker before the window closes, because WA_DeleteOnClose is off and the
    // widget outlives the close.
    Stop();
    StoreWindowSize(*this, opening_.Settings, "FormAveragedSpectrum");
    QWidget::closeEvent(event);
}

} // namespace quorvel
