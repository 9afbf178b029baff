// The registration spectrum window's life: it takes over the registration it
// was opened on, sets its controls for it, runs its worker and stops it when
// the window closes.

#include "ui/registration/reg_spectrum_window.h"

#include "core/messages.h"
#include "dsp/number_format.h"
#include "ui/charts/spectrum_chart.h"
#include "ui/common/gui_thread.h"
#include "ui/registration/reg_spectrum_model.h"
#include "ui/registration/reg_stretch_chart.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QTableWidget>

#include <algorithm>

namespace quorvel {

namespace {

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// Items of the line box as the window shows them.
QString LineItemText(int lines) {
    return Q(FormatInteger(lines, "# ##0")).trimmed();
}

} // namespace

RegSpectrumWindow::RegSpectrumWindow(const RegSpectrOpening& o, QWidget* parent)
    : QWidget(parent, Qt::Window), slot_(o.Slot), settings_(o.Settings), source_(o.Source),
      header_(o.Header), worker_(std::make_unique<SignalSelThread>(*this)),
      shown_(std::make_unique<RegSelection>(false)), sel_(worker_->Selection()), help_(o.Help) {
    setAttribute(Qt::WA_DeleteOnClose, false);
    setObjectName("frmRegSpectr");
    BuildControls();
    FillCaptions();
    LoadSettings();

    MirrorChannelButtons(o.MainPressedChannel, o.MainEnabledMask);

    // The registration's constants, as the worker will use them.
    sel_.Setup(header_);
    // Times of samples in double precision: i * period, never accumulated.
    period_ = 1.0 / static_cast<double>(sel_.SampleRate);
    totalDuration_ = (sel_.TotalPoints - 1) * period_;
    const bool seismic = sel_.Seismic;
    const RegLineChoice choice = RegLineChoices(header_.SampleCount, seismic);
    reportButton_->setVisible(seismic && header_.SampleCount >= 2048);
    connect(reportButton_, &QPushButton::clicked, this, &RegSpectrumWindow::printProtocol);

    chartSignal_->SetSource(&source_, period_);
    chartSignal_->SetFullExtent(
        SignalExtent(header_.SampleCount, header_.SampleRate, header_.Quantity));
    chartSignal_->ShowChannel(PressedChannel());
    if (o.MainRange.Width() > 0) chartSignal_->SetRange(o.MainRange);

    const double band = static_cast<float>(
        800 * static_cast<double>(seismic ? sel_.FreqStep : sel_.SampleRate / (800 * 2.56f)));
    const double axisMax =
        seismic ? static_cast<float>(1000 * static_cast<double>(sel_.FreqStep)) : band;
    chartSpectr_->SetFullExtent(axisMax);
    chartSpectr_->SetRange({0.0, axisMax});
    chartSpectr_->SetStyle(o.SpectrStyle);

    // Line choices.
    cbLines_->clear();
    for (int lines : choice.LineCounts)
        cbLines_->addItem(LineItemText(lines), lines);
    cbLines_->setCurrentIndex(choice.Initial);
    tooFew_ = choice.TooFewSamples;
    if (tooFew_) {
        panelInfo_->setText(Q(Msg(msg::TooFewSamples)));
        QFont f = panelInfo_->font();
        f.setPointSize(12);
        panelInfo_->setFont(f);
        panelInfo_->show();
    }
    worker_->SetTooFewSamples(tooFew_);

    // Track bars.
    trackBusy_ = true;
    const int maxMax = static_cast<int>(axisMax + 0.5);
    rangeGap_ = std::max(static_cast<int>(2 * sel_.FreqStep), 2);
    trackMax_->setRange(0, maxMax);
    trackMin_->setRange(0, std::max(0, maxMax - rangeGap_));
    trackMax_->setValue(maxMax);
    trackMin_->setValue(0);
    lblRange_->setText("0..." + QString::number(maxMax));
    trackBusy_ = false;

    // The displayed quantity.
    cbParam_->clear();
    switch (sel_.Kind) {
    case kRegVelocity:
    case kRegAcceleration:
        cbParam_->addItems({"A", "V", "S"});
        cbParam_->setCurrentIndex(RegInitialParamItem(sel_.Kind));
        cbParam_->setEnabled(true);
        break;
    case kRegSeismic:
        cbParam_->addItem("D");
        cbParam_->setEnabled(false);
        break;
    default:
        cbParam_->addItem("U");
        cbParam_->setEnabled(false);
        break;
    }
    FillKindTexts();

    // Information grid.
    int column = 1;
    for (int k = 0; k < kChannelCount; ++k) {
        channelColumn_[k] = column;
        if (header_.HasChannel(k + 1)) ++column;
    }
    sgInfo_->setColumnCount(column);
    const bool voltage = sel_.Kind == kRegVoltage;
    sgInfo_->setRowCount(voltage ? 2 : 4);
    FillInfoTitles();
    for (int k = 0; k < kChannelCount; ++k)
        if (header_.HasChannel(k + 1)) SetInfoTitle(0, channelColumn_[k], std::to_string(k + 1));
    sgInfo_->setFixedHeight(voltage ? 44 : 80);

    SetNewScrollBarPosition();
    onLineCountChanged();
    worker_->Start();
    creating_ = false;
    sgInfo_->setCurrentCell(1, 1);
}

RegSpectrumWindow::~RegSpectrumWindow() {
    StopWorker();
    // The spectrum table outlives the shown selection (child widgets go after
    // the members): let its model forget the selection first.
    if (spectrModel_) spectrModel_->Clear();
}

void RegSpectrumWindow::Recalc() {
    if (creating_ && !worker_) return;
    worker_->SetRecalcEvent();
}

RegRecalcParams RegSpectrumWindow::ReadRecalcParams() {
    RegRecalcParams p;
    RunOnObjectThread(
        this,
        [&] {
            p.SelStart = scroll_->value();
            p.SelChannel = static_cast<std::uint8_t>(PressedChannel());
            p.LineCount = lineCount_;
            p.ShownParam = ShownParamOfBox();
            p.RangeChecked = cbRange_->isChecked();
            p.RangeMin = p.RangeChecked ? trackMin_->value() : trackMin_->minimum();
            p.RangeMax = p.RangeChecked ? trackMax_->value() : trackMax_->maximum();
        },
        true);
    return p;
}

RegSamples RegSpectrumWindow::ReadSamples(std::uint8_t& shownChannel) {
    RunOnObjectThread(
        this, [&] { shownChannel = static_cast<std::uint8_t>(PressedChannel()); }, true);
    return source_.Samples;
}

void RegSpectrumWindow::FillStringGridSpectr(const RegSelection& selection) {
    RunOnObjectThread(
        this,
        [&] {
            if (worker_->TerminateRequested()) return;
            shown_->CopyResultsFrom(selection);
            ShowResults();
        },
        true);
}

void RegSpectrumWindow::StopWorker() {
    if (!worker_) return;
    worker_->RequestTerminate();
    // The worker may be waiting for a call on this thread: serve it until
    // the worker has ended.
    while (!worker_->Finished())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    worker_->Join();
}

void RegSpectrumWindow::closeEvent(QCloseEvent* event) {
    if (copying_) {
        // A large copy is on the stack below this event: stop it, and close
        // once it has returned.
        copyAbort_ = true;
        closeAfterCopy_ = true;
        event->ignore();
        return;
    }
    if (!closed_) {
        closed_ = true;
        hide();
        StopWorker();
        SaveSettings();
        emit closedSlot(slot_);
    }
    event->accept();
}

} // namespace quorvel
