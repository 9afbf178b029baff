#pragma once
// The numbers beside a spectrum chart of the Meas or Decr tab: the spectrum
// table (sgMeasSpectr / sgDecrSpectr, one row per line, one column per
// present channel), the information table (sgMeasInfo / sgDecrInfo: peak
// frequency and the vibration values or decrement and period per channel),
// the four-panel status bar under the spectrum chart (StatusBarMeasSpectr /
// StatusBarDecrSpectr) with its captions and hints, and the hints over the
// tables. The values come from the tab state; the readout fields (PeakFreq,
// PeakBin, MaxPeakAmp, MaxPeakChannel) must be computed before filling.

#include "dsp/decr_resolution.h"
#include "dsp/tab_state.h"
#include "ui/charts/readout_texts.h"

#include <QObject>
#include <QPointer>

#include <array>
#include <vector>

class QColor;
class QLabel;
class QTableWidget;
class QWidget;

namespace quorvel {

class PanelLabel;
class SpectrStatusBar;

class ReadoutTables : public QObject {
    Q_OBJECT
public:
    // kind Meas or Decr. The widgets are created without a parent; the
    // caller places them.
    explicit ReadoutTables(ResultKind kind, QObject* parent = nullptr);
    ~ReadoutTables() override;

    ResultKind Kind() const { return kind_; }
    // The spectrum table above the information table, with the title
    // "Signal spectrum" over them.
    QWidget* TablesWidget() const { return ownedTables_; }
    QTableWidget* SpectrTable() const { return spectr_; }
    QTableWidget* InfoTable() const { return info_; }
    SpectrStatusBar* StatusBar() const { return statusBar_; }
    PanelLabel* StatusPanel(int i) const;

    // FillStringGridSpectrMeas / FillStringGridSpectrDecr.
    void FillMeas(const MeasTabState& tab);
    void FillDecr(const DecrTabState& tab);
    // Empties both tables (the row titles stay) and the status bar.
    void Clear();
    // Header cells and row titles in the current language; the status
    // panels are emptied.
    void Retranslate();

    // Makes the spectrum table's row (1-based) current and centres it.
    void SelectSpectrRow(int row);

    // Status bar panels; nullopt leaves a panel as it is.
    void ShowPanels(const StatusPanels& panels);
    void ClearPanels();
    QString PanelText(int i) const;

    // The quantity the Meas readouts show (for the status bar captions).
    void SetShownParam(int shownParam) { shownParam_ = shownParam; }

    // Decr: a decrement the spectrum does not resolve (half-power width under
    // four lines) is drawn on this colour, and its hint adds the width and the
    // decay decrement.
    static QColor UnresolvedColour();
    // The resolution of the Decr channel in information column (1-based).
    const DecrResolution* DecrColumnResolution(int column) const;

    // Texts the hints over the tables would show at a cell (row 1-based,
    // empty over the header, the row titles or an empty cell).
    QString SpectrCellHint(int row, int column) const;
    QString InfoCellHint(int row, int column) const;
    // Hint of status panel i as the mouse over it would show.
    QString StatusPanelHint(int panel) const;

    // Copy commands of the tables' context menus.
    bool CopyAllSpectr();
    bool CopySelectSpectr();
    // The information table under the title of the result: its table and row.
    bool CopyAllInfo(const QTableWidget& resultTable, int resultRow);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Column 0 of both tables wide enough for its texts; the channel columns
    // share the rest of the spectrum table's client width (the information
    // table's channel columns take the same widths).
    void LayoutChannelColumns();
    void FillMeasGrids(const MeasTabState& tab);
    void FillDecrGrids(const DecrTabState& tab);
    void SetChannelHeaders(std::uint8_t mask);
    void SetCell(QTableWidget* table, int row, int column, const std::string& text);

    const ResultKind kind_;
    // Deleted here unless the window took them over (they then go with it).
    QPointer<QWidget> ownedTables_;
    QPointer<QWidget> ownedStatus_;
    QTableWidget* spectr_ = nullptr;
    QTableWidget* info_ = nullptr;
    SpectrStatusBar* statusBar_ = nullptr;
    int shownParam_ = kShowAcceleration;
    // Line values of the Meas channel columns 1.. as filled.
    std::vector<std::vector<float>> columnValues_;
    // Decr channel columns 1.. as filled.
    std::vector<DecrResolution> decrColumns_;
    std::vector<bool> decrMarked_; // drawn on UnresolvedColour()
};

} // namespace quorvel
