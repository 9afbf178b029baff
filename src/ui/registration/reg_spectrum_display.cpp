// Showing a result of the registration spectrum window: the spectrum chart and
// grid, the information grid, the peak zoom and the cursor readouts.

#include "ui/registration/reg_spectrum_window.h"

#include "core/messages.h"
#include "dsp/number_format.h"
#include "dsp/text_format.h"
#include "ui/charts/panel_label.h"
#include "ui/charts/spectr_status_bar.h"
#include "ui/charts/spectrum_chart.h"
#include "ui/registration/reg_spectrum_model.h"
#include "ui/registration/reg_stretch_chart.h"

#include <QApplication>
#include <QLabel>
#include <QTableView>
#include <QTableWidget>

#include <algorithm>

namespace quorvel {

namespace {

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

} // namespace

// Fills the spectrum chart, the information grid and, through the model, the spectrum table from
// shown_, the window's copy of the worker's result; it runs on the window's thread.
void RegSpectrumWindow::ShowResults() {
    const RegSelection& s = *shown_;
    // The model is reset first because SetColWidth at the end reads its column count.
    spectrModel_->Show(&s);
    // Series: the leading (0, 0), then one point per line.
    SpectrumSeries series;
    series.Lines.X.reserve(static_cast<std::size_t>(s.LineCount) + 1);
    series.Lines.Y.reserve(static_cast<std::size_t>(s.LineCount) + 1);
    series.Lines.X.push_back(0.0);
    series.Lines.Y.push_back(0.0);
    const float* line = s.ChartSpectrum();
    // Point j sits at j * FreqStep and holds line j - 1; e.g. a step of 2.5 with 800 lines runs X
    // from 0 to 2000 in 801 points.
    for (int j = 1; j <= s.LineCount; ++j) {
        // The product is taken in double, so each frequency is j times the step rather than a
        // running sum of steps.
        series.Lines.X.push_back(static_cast<float>(j * static_cast<double>(s.FreqStep)));
        series.Lines.Y.push_back(line[j - 1]);
    }
    series.PeakX = s.MaxBarX();
    series.PeakY = s.MaxBarY();
    chartSpectr_->SetLeftTitle(Q(s.SpectrAxisTitle()));
    chartSpectr_->Draw(series, s.FreqStep);
    // Absent channels keep their cells; row 0 holds the channel titles the constructor set, so
    // rows start at 1.
    for (int k = 0; k < kChannelCount; ++k) {
        if (!s.Header.HasChannel(k + 1)) continue;
        for (int row = 1; row < sgInfo_->rowCount(); ++row) {
            auto* item = new QTableWidgetItem(Q(s.InfoText(k, row)));
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // channelColumn_ maps channel index 0..3 to its grid column; setItem takes ownership
            // of the new item and replaces the previous one.
            sgInfo_->setItem(row, channelColumn_[k], item);
        }
    }
    // Holding Ctrl when a result arrives zooms the spectrum to the peak and the signal chart to
    // the stretch.
    if (QApplication::keyboardModifiers() & Qt::ControlModifier) {
        SpectrMaxZoom();
        chartSignal_->StretchZoom();
    }
    SetColWidth();
    // With tooFew_ set, the panel carrying the too-few-samples text stays over the window.
    if (!tooFew_) panelInfo_->hide();
}

// Zooms the spectrum chart around a channel's peak frequency and selects and centres that peak's
// row in the table.
void RegSpectrumWindow::SpectrMaxZoom() {
    const RegSelection& s = *shown_;
    // With no lines there is no peak to zoom to.
    if (s.LineCount == 0) return;
    const int pressed = PressedChannel();
    // Channel buttons count 1..4 while PeakFreq and PeakBin index 0..3; button 0 ("All") yields no
    // pressed channel.
    const int k = pressed >= 1 ? pressed - 1 : s.MaxPeakChannel;
    // With "All": the peak of the channel whose peak amplitude is largest.
    const double peak = s.PeakFreq[k];
    chartSpectr_->SetRange(
        PeakZoomRange(peak, chartSpectr_->FullExtent(), GetMinZoom(s.Seismic, s.LineCount)));
    // PeakBin is a table row; a negative or too large bin leaves the table's selection as it was.
    const int row = s.PeakBin[k];
    if (row >= 0 && row < spectrModel_->rowCount()) {
        sgSpectr_->selectRow(row);
        sgSpectr_->scrollTo(spectrModel_->index(row, 0), QAbstractItemView::PositionAtCenter);
    }
}

// Writes the frequency and value nearest the cursor x into the status bar panels, or clears them
// when the cursor is off the plot or outside the plotted frequencies.
void RegSpectrumWindow::SpectrCursor(double x, bool inside) {
    const RegSelection& s = *shown_;
    const SeriesPoints& points = chartSpectr_->Series().Lines;
    if (!inside || points.Size() < 2 || x < points.X.front() || x > points.X.back()) {
        ClearStatusSpectr();
        return;
    }
    // The step comes from the first two points, which holds because the points are evenly spaced
    // from 0.
    const double step = points.X[1] - points.X[0];
    // Rounds to the nearest point: with a step of 2.5 and x = 6.3, (6.3 + 1.25) / 2.5 = 3.02 gives
    // point 3 at 7.5.
    const int a = static_cast<int>((x - points.X[0] + step / 2) / step);
    if (a < 0 || a >= static_cast<int>(points.Size())) return;
    const float y = static_cast<float>(points.Y[static_cast<std::size_t>(a)]);
    StatusSpectrPanel(0)->setText(
        "F=" + Q(FormatNumber(points.X[static_cast<std::size_t>(a)], s.FreqFormat)) +
        Q(Msg(msg::Hz)));
    // The value's format is chosen from y itself; seismic spectra show only this value and clear
    // panels 2 and 3.
    const std::string value = FormatNumber(y, ValueFormat(4, y));
    if (s.Seismic) {
        StatusSpectrPanel(1)->setText("P=" + Q(value));
        StatusSpectrPanel(2)->clear();
        StatusSpectrPanel(3)->clear();
        return;
    }
    // Both arrays are indexed by ShownParam clamped to 0..4; entry 2 has no unit message, marked
    // -1, so no unit is appended.
    static const char* prefix[] = {"S=", "V=", "D=", "U=", "A="};
    static const int unit[] = {msg::Micrometres, msg::MillimetresPerSecond, -1, msg::Millivolts,
                               msg::MetresPerSecond2};
    const int sp = std::clamp<int>(s.ShownParam, 0, 4);
    StatusSpectrPanel(1)->setText(prefix[sp] + Q(value) + (unit[sp] >= 0 ? Q(Msg(unit[sp])) : ""));
    // Only these quantities fill panels 2 and 3 with the Vrms and Sam texts of point a; for the
    // others those panels keep their earlier text.
    if (sp == kShowDisplacement || sp == kShowVelocity || sp == kShowAcceleration) {
        StatusSpectrPanel(2)->setText(Q(s.TextVrms(a)));
        StatusSpectrPanel(3)->setText(Q(s.TextSam(a)));
    }
}

PanelLabel* RegSpectrumWindow::StatusSpectrPanel(int i) const {
    return statusBarSpectr_->Panel(i);
}

void RegSpectrumWindow::ClearStatusSpectr() {
    statusBarSpectr_->Clear();
}

} // namespace quorvel
