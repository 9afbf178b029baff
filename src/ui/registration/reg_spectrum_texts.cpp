// Texts of the registration spectrum window in the current language: captions,
// titles, hints over the controls and the grid cells.

#include "ui/registration/reg_spectrum_window.h"

#include "core/messages.h"
#include "core/program_texts.h"
#include "dsp/cell_format.h"
#include "ui/charts/readout_texts.h"
#include "ui/charts/spectrum_chart.h"
#include "ui/registration/modes_window.h"
#include "ui/registration/reg_spectrum_model.h"
#include "ui/registration/reg_stretch_chart.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace {

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

} // namespace

// Sets the texts that do not depend on the record's kind: the window title, the hints, the "All"
// button and the axis titles.
void RegSpectrumWindow::FillCaptions() {
    setWindowTitle(QString::fromStdString(ProgramText(ptext::RegSpectrumTitle)));
    reportButton_->setToolTip(QString::fromStdString(ProgramText(ptext::GostReport)));
    chanButtons_[0]->setText(Q(Msg(msg::All)));
    chartSignal_->SetBottomTitle(Q(Msg(msg::TimeSecAxis)));
    chartSpectr_->SetBottomTitle(Q(Msg(msg::FrequencyHzAxis)));
    cbRange_->setText(Q(Msg(msg::RangeHz)));
    abortButton_->setToolTip(Q(Msg(msg::StopCopyingHint)));
}

void RegSpectrumWindow::DrawTitle() {
    // The header's year counts from 2000 and the time is taken as UTC.
    QDateTime start(QDate(2000 + header_.Year, header_.Month, header_.Day),
                    QTime(header_.Hour, header_.Minute, header_.Second), Qt::UTC);
    // The stretch start is added as scroll position times period in milliseconds, rounded; e.g.
    // position 5000 at a period of 0.0005 adds 2500 ms.
    start = start.addMSecs(static_cast<qint64>(std::llround(scroll_->value() * period_ * 1000.0)));
    // The text is kept for the protocol's measurement date in ReportValues.
    titleDateTime_ = start.toString("dd.MM.yy, hh:mm:ss").toStdString();
    // The title joins the start time, the object, Fmax with its range text and the line count as
    // the box shows it.
    const std::string title = titleDateTime_ + ". " + Msg(msg::ObjectPrefix) + ObjectText(header_) +
                              ". Fmax=" + RangeText(header_) + ProgramText(ptext::HzSpectrumLines) +
                              cbLines_->currentText().toStdString();
    panelTitle_->setText(Q(title));
}

void RegSpectrumWindow::FillParamHint() {
    // For velocity and acceleration the hint follows the box's items A, V, S; the index is clamped
    // to 0..2, so an empty box gives the first hint.
    if (sel_.Kind == kRegVelocity || sel_.Kind == kRegAcceleration) {
        static const int hints[] = {msg::Acceleration, msg::Velocity, msg::Displacement};
        cbParam_->setToolTip(Q(Msg(hints[std::clamp(cbParam_->currentIndex(), 0, 2)])));
    } else {
        cbParam_->setToolTip(Q(Msg(sel_.Kind == kRegSeismic ? msg::SeismicSignal : msg::Voltage)));
    }
}

// The quantity box's hint and the signal chart's left title, by Kind.
void RegSpectrumWindow::FillKindTexts() {
    FillParamHint();
    switch (sel_.Kind) {
    case kRegVelocity:
    case kRegAcceleration:
        chartSignal_->SetLeftTitle(
            Q(Msg(sel_.Kind == kRegVelocity ? msg::VelocityAxis : msg::AccelerationAxis)));
        break;
    case kRegSeismic:
        chartSignal_->SetLeftTitle(Q(Msg(msg::SeismicSignal)));
        break;
    // Any kind not matched above gets the voltage axis title.
    default:
        chartSignal_->SetLeftTitle(Q(Msg(msg::VoltageAxis)));
        break;
    }
}

// Puts a read-only item in the info grid; setItem takes ownership and replaces an earlier item at
// that cell.
void RegSpectrumWindow::SetInfoTitle(int row, int column, const std::string& text) {
    auto* item = new QTableWidgetItem(Q(text));
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    sgInfo_->setItem(row, column, item);
}

void RegSpectrumWindow::FillInfoTitles() {
    SetInfoTitle(0, 0, Msg(msg::Parameter));
    SetInfoTitle(1, 0, "Fmax, " + Msg(msg::Hz));
    // Voltage grids have only rows 0 and 1, so rows 2 and 3 get titles for the other kinds; the
    // seismic rows hold the decrement and period that ReportValues reads.
    if (sel_.Kind == kRegSeismic) {
        SetInfoTitle(2, 0, "Decr");
        SetInfoTitle(3, 0, "T, " + Msg(msg::Sec));
    } else if (sel_.Kind != kRegVoltage) {
        SetInfoTitle(2, 0, "Vrms, " + Msg(msg::MillimetresPerSecond));
        SetInfoTitle(3, 0, "Sam, " + Msg(msg::Micrometres));
    }
}

// Refreshes every text in the current language: captions, kind texts, info titles, actions
// carrying a message number in kMessageProperty, the table header, child modes windows, the status
// readouts (cleared) and the title.
void RegSpectrumWindow::Retranslate() {
    FillCaptions();
    FillKindTexts();
    FillInfoTitles();
    spectrTitle_->setText(Q(Msg(msg::CalculateSpectrum)));
    for (QAction* action : findChildren<QAction*>()) {
        const QVariant message = action->property(kMessageProperty);
        if (message.isValid()) action->setText(Q(Msg(message.toInt())));
        // The modes command's text comes from ModesCommandText rather than a message number.
        if (action->objectName() == "itmModes") action->setText(ModesCommandText() + "...");
    }
    spectrModel_->RetranslateHeader();
    // The modes windows opened from this one.
    for (ModesWindow* modes : findChildren<ModesWindow*>(Qt::FindDirectChildrenOnly))
        modes->Retranslate();
    // The spectrum axis title depends on the shown result, so it is set only once a result has
    // lines.
    if (shown_->LineCount > 0) chartSpectr_->SetLeftTitle(Q(shown_->SpectrAxisTitle()));
    if (tooFew_) panelInfo_->setText(Q(Msg(msg::TooFewSamples)));
    ClearStatusSpectr();
    DrawTitle();
    // The titles' column fits the texts of the new language.
    SetColWidth();
}

// Builds a table cell's hint from the texts the table shows, with row counted from 1 as in Cell;
// header cells and empty cells give none. Seismic hints use the cell's text, the others the
// unrounded Value with the shown quantity.
QString RegSpectrumWindow::SpectrCellHint(int row, int column) const {
    if (row < 1 || column < 1) return {};
    const QString cell = spectrModel_->Cell(row, column);
    if (cell.isEmpty()) return {};
    const std::string channel = spectrModel_->Cell(0, column).toStdString();
    const std::string freq = spectrModel_->Cell(row, 0).toStdString();
    if (sel_.Seismic) return Q(DecrSpectrCellHint(channel, freq, cell.toStdString()));
    return Q(
        MeasSpectrCellHint(channel, freq, shown_->ShownParam, spectrModel_->Value(row, column)));
}

QString RegSpectrumWindow::InfoCellHint(int row, int column) const {
    const auto cell = [this](int r, int c) {
        const QTableWidgetItem* item = sgInfo_->item(r, c);
        return item ? item->text().toStdString() : std::string();
    };
    // Only a non-empty cell of a channel column gets a hint; index 0 of both vectors is left blank
    // so their indices follow the grid's rows.
    if (row < 0 || column < 1 || cell(row, column).empty()) return {};
    std::vector<std::string> titles{std::string()};
    std::vector<std::string> cells{std::string()};
    // At most rows 1..3 are passed; a voltage grid of 2 rows passes only row 1.
    for (int r = 1; r < sgInfo_->rowCount() && r <= 3; ++r) {
        titles.push_back(cell(r, 0));
        cells.push_back(cell(r, column));
    }
    // The qualified name calls the free function rather than this member of the same name.
    return Q(quorvel::InfoCellHint(cell(0, column), titles, cells));
}

} // namespace quorvel
