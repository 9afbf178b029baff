// What the window computes: the channel, the quantity, the number of lines,
// the stretch under the scroll bar and the band limits. Each change asks the
// worker for a new result.

#include "ui/registration/reg_spectrum_window.h"

#include "ui/charts/spectrum_chart.h"
#include "ui/registration/reg_stretch_chart.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QScrollBar>
#include <QSlider>
#include <QToolButton>

#include <algorithm>

namespace quorvel {

// Enables buttons 1..4 from the bits of enabledMask, bit 0 for channel 1, and checks pressed or,
// if it is disabled, the first other enabled channel, else "All" (button 0); e.g. mask 0b0110 with
// pressed 1 checks button 2.
void RegSpectrumWindow::MirrorChannelButtons(int pressed, std::uint8_t enabledMask) {
    for (int ch = 1; ch <= 4; ++ch)
        chanButtons_[ch]->setEnabled((enabledMask >> (ch - 1)) & 1);
    int press = pressed;
    if (press >= 1 && press <= 4 && !chanButtons_[press]->isEnabled()) {
        press = 0;
        for (int ch = 1; ch <= 4; ++ch)
            if (ch != pressed && chanButtons_[ch]->isEnabled()) {
                press = ch;
                break;
            }
    }
    chanButtons_[press]->setChecked(true);
}

// Returns the checked channel 1..4, or 0 when none of them is checked.
int RegSpectrumWindow::PressedChannel() const {
    for (int ch = 1; ch <= 4; ++ch)
        if (chanButtons_[ch]->isChecked()) return ch;
    return 0;
}

std::uint8_t RegSpectrumWindow::ShownParamOfBox() const {
    // An empty box's index of -1 is taken as item 0.
    return RegShownParamForItem(sel_.Kind, std::max(0, cbParam_->currentIndex()));
}

// Applies the line count: derives the transform size and window duration, sets the charts and
// scroll bar for them and asks for a new result. creating_ is held true meanwhile so handlers
// fired by these changes return early, then restored.
void RegSpectrumWindow::onLineCountChanged() {
    const bool wasCreating = creating_;
    creating_ = true;
    if (sel_.Seismic) {
        // Seismic records always use kRegSeismicLineCount lines; the box is refilled with signals
        // blocked so the refill does not call back here.
        cbLines_->blockSignals(true);
        cbLines_->clear();
        cbLines_->addItem("1000", kRegSeismicLineCount);
        cbLines_->setCurrentIndex(0);
        cbLines_->setEnabled(false);
        cbLines_->blockSignals(false);
        lineCount_ = kRegSeismicLineCount;
    } else {
        // Without item data 800 lines are used.
        lineCount_ = cbLines_->currentData().isValid() ? cbLines_->currentData().toInt() : 800;
    }
    fftSize_ = RegFftSize(sel_.Seismic, lineCount_);
    // The window spans fftSize_ samples, that is fftSize_ - 1 periods.
    windowDuration_ = (fftSize_ - 1) * period_;
    chartSignal_->SetStretch(windowDuration_, totalDuration_);
    chartSpectr_->SetMinZoomShare(GetMinZoom(sel_.Seismic, lineCount_));
    // A record shorter than the line count leaves nothing to scroll; scrollBusy_ keeps
    // onScrollPosition from reacting to these changes.
    if (sel_.TotalPoints < lineCount_) {
        scrollBusy_ = true;
        scroll_->setRange(0, 0);
        scroll_->setValue(0);
        scroll_->setPageStep(10);
        scrollBusy_ = false;
    } else {
        scrollBusy_ = true;
        // The last start that leaves a full transform; e.g. 10000 points with a transform of 2048
        // give 7952.
        const int max = std::max(sel_.TotalPoints - fftSize_, 0);
        scroll_->setMaximum(max);
        scroll_->setPageStep(fftSize_);
        scrollBusy_ = false;
    }
    DrawTitle();
    chartSignal_->StretchZoom();
    creating_ = wasCreating;
    Recalc();
}

void RegSpectrumWindow::selectChannel(int channel) {
    // Ignored while creating_ is set, so only the changes the user makes ask for a new result.
    if (creating_) return;
    chartSignal_->ShowChannel(channel);
    Recalc();
}

void RegSpectrumWindow::onQuantityChanged() {
    if (creating_) return;
    FillParamHint();
    Recalc();
}

// The chart is moved to start at position * period_ with its width kept, and listeners get the new
// start and the window duration.
void RegSpectrumWindow::onScrollPosition(int position) {
    if (creating_ || scrollBusy_) return;
    const AxisRange r = chartSignal_->Range();
    const double min = position * period_;
    chartSignal_->SetRange({min, min + r.Width()});
    DrawTitle();
    emit stretchChanged(min, windowDuration_);
    Recalc();
}

// Sets the scroll bar from the signal chart's view: a view starting before 0 gives 0, one ending
// past the record gives the last full window, otherwise the view start's sample.
void RegSpectrumWindow::SetNewScrollBarPosition() {
    const AxisRange r = chartSignal_->Range();
    const double period = period_;
    // A period that is not positive, or NaN, leaves the scroll bar as it was.
    if (!(period > 0)) return;
    int position = 0;
    if (r.Min < 0) {
        position = 0;
    } else if (r.Max > totalDuration_) {
        position = std::max(sel_.TotalPoints - fftSize_, 0);
    } else {
        position = static_cast<int>(r.Min * sel_.SampleRate);
    }
    // visible is the number of samples the view spans less one, at least 1; it becomes the page
    // step.
    const int visible = std::max(1, static_cast<int>(r.Width() * sel_.SampleRate - 1));
    SetScrollBarPosition(static_cast<int>(header_.SampleCount) - visible + 1, visible, position);
    DrawTitle();
    emit stretchChanged(position * period, windowDuration_);
}

void RegSpectrumWindow::SetScrollBarPosition(int maximum, int largeChange, int position) {
    scrollBusy_ = true;
    // The stretch must fit: the scroll bar never starts one past the last
    // full transform.
    const int fitMax = std::max(sel_.TotalPoints - lineCount_, 0);
    // The offered maximum is capped at fitMax but raised to 8 unless fitMax is smaller: maximum 3
    // with fitMax 100 gives 8, and fitMax 5 gives 5.
    const int max = std::max({std::min(maximum, fitMax), 8 > fitMax ? fitMax : 8});
    scroll_->setRange(0, max);
    scroll_->setPageStep(std::max(1, largeChange));
    // The position is clamped into the new range.
    scroll_->setValue(std::clamp(position, 0, max));
    scrollBusy_ = false;
}

// Keeps trackMax_ at least rangeGap_ above the new minimum, updates the label, checks the range
// box and asks for a new result; trackBusy_ stops the other slider's handler from running on the
// change made here.
void RegSpectrumWindow::onRangeMinChanged(int value) {
    if (trackBusy_ || creating_) return;
    trackBusy_ = true;
    if (trackMax_->value() < value + rangeGap_) trackMax_->setValue(value + rangeGap_);
    lblRange_->setText(QString("%1...%2").arg(trackMin_->value()).arg(trackMax_->value()));
    cbRange_->setChecked(true);
    trackBusy_ = false;
    Recalc();
}

void RegSpectrumWindow::onRangeMaxChanged(int value) {
    if (trackBusy_ || creating_) return;
    trackBusy_ = true;
    // The minimum is pushed down to keep the gap, but not below 0.
    if (value - rangeGap_ < trackMin_->value()) trackMin_->setValue(std::max(0, value - rangeGap_));
    lblRange_->setText(QString("%1...%2").arg(trackMin_->value()).arg(trackMax_->value()));
    cbRange_->setChecked(true);
    trackBusy_ = false;
    Recalc();
}

// Only toggling the box changes whether ReadRecalcParams uses the slider values or the full range.
void RegSpectrumWindow::onRangeToggled() {
    if (trackBusy_ || creating_) return;
    Recalc();
}

} // namespace quorvel
