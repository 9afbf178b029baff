#pragma once
// The registration spectrum window: the registration that was selected when
// it opened, a stretch of it marked by the scroll bar and a red frame, and the
// spectrum, vibration values or decrement of that stretch, computed by the
// window's own SignalSelThread. Up to 50 such windows may be open; each keeps
// its registration, shared with the main window and the other windows, never
// copied. The work is split over reg_spectrum_*.cpp: the window's life, its
// controls, texts, layout, the stretch computed, the display of a result, the
// copy commands, the protocol and the synthesis.

#include "app/settings_file.h"
#include "dsp/decr_protocol_values.h"
#include "dsp/signal_sel_thread.h"
#include "store/result_header.h"
#include "ui/charts/chart_navigation.h"
#include "ui/registration/reg_window_source.h"

#include <QWidget>

#include <array>
#include <atomic>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QScrollBar;
class QSlider;
class QSplitter;
class QTableView;
class QTableWidget;
class QToolButton;

namespace quorvel {

class ChartBase;
class PanelLabel;
class RegStretchChart;
class SpectrStatusBar;
class RegSpectrumModel;
class SpectrumChart;

// What the main window hands a new window.
struct RegSpectrOpening {
    int Slot = 0;
    ResultHeader Header; // of the registration table's current row
    RegWindowSource Source;
    int MainPressedChannel = 0;       // 1..4, 0 for "All"
    std::uint8_t MainEnabledMask = 0; // bit k: channel button k + 1 enabled
    AxisRange MainRange;              // visible range of the main registration chart
    int SpectrStyle = 0;              // 0 histogram, 1 line, 2 mixed
    SettingsFile* Settings = nullptr; // geometry and print settings; may be null
    std::function<void()> Help;       // the main window's help (the help key)
};

class RegSpectrumWindow : public QWidget, public SignalSelHost {
    Q_OBJECT
public:
    explicit RegSpectrumWindow(const RegSpectrOpening& opening, QWidget* parent = nullptr);
    ~RegSpectrumWindow() override;

    int Slot() const { return slot_; }
    bool TooFewSamples() const { return tooFew_; }
    const SignalSelThread& Worker() const { return *worker_; }
    // The results as last shown (the window's own copy).
    const RegSelection& Shown() const { return *shown_; }

    // Controls, by their names.
    QLabel* PanelTitle() const { return panelTitle_; }
    QLabel* PanelInfo() const { return panelInfo_; }
    RegStretchChart* ChartAllSignal() const { return chartSignal_; }
    SpectrumChart* ChartSpectr() const { return chartSpectr_; }
    QScrollBar* ScrollBarPosition() const { return scroll_; }
    QToolButton* ChannelButton(int channel) const { return chanButtons_[channel]; } // 0 "All"
    QComboBox* CbParam() const { return cbParam_; }
    QComboBox* CbLines() const { return cbLines_; }
    QCheckBox* CbRange() const { return cbRange_; }
    QSlider* TrackBarMin() const { return trackMin_; }
    QSlider* TrackBarMax() const { return trackMax_; }
    QLabel* LblRange() const { return lblRange_; }
    QPushButton* ReportButton() const { return reportButton_; }
    QTableView* SgSpectr() const { return sgSpectr_; }
    QTableWidget* SgInfo() const { return sgInfo_; }
    PanelLabel* StatusSpectrPanel(int i) const;
    SpectrStatusBar* StatusBarSpectr() const { return statusBarSpectr_; }
    QLabel* StatusSignal() const { return statusSignal_; }

    // Handlers.
    void DrawTitle();
    void onLineCountChanged();
    void selectChannel(int channel);
    void onQuantityChanged();
    void onScrollPosition(int position);
    void SetNewScrollBarPosition();
    void SetScrollBarPosition(int maximum, int largeChange, int position);
    void onRangeMinChanged(int value);
    void onRangeMaxChanged(int value);
    void onRangeToggled();
    void SpectrMaxZoom();
    void SpectrCursor(double x, bool inside);
    // Copy commands; false when there was nothing to copy.
    bool copySignalData();
    bool copySpectrumData();
    // "Copy the graph (image)" of either chart; the window's status says so.
    void copyChartImage(ChartBase* chart);
    bool copySpectrumTable();
    bool copySelectedSpectrumRows();
    bool copyInfoTable();
    // Stops a large copy of the signal chart's data (the abort button).
    void CopyAbort() { copyAbort_ = true; }
    bool CopyRunning() const { return copying_; }
    // Hints over the grids (rows and columns as the grids count them: row 0
    // is the header); empty where a cell has none.
    QString SpectrCellHint(int row, int column) const;
    QString InfoCellHint(int row, int column) const;
    // The values the report hands the decrement protocol: the stretch's date
    // and time, and for channels 1, 2, 3 the period and decrement texts of
    // the information grid ("-" for an absent channel).
    ProtocolValues ReportValues() const;
    // Opens the decrement protocol modally with ReportValues.
    void printProtocol();
    // "Synthesis of a signal from a spectrum": a synthesis window of the
    // spectrum on the screen, its transform size as the sample count.
    void openSynthesis();
    // "Modes": a modes window on this window's registration over the signal
    // chart's visible range.
    void openModes();
    // Sets RecalcEvent of the worker.
    void Recalc();
    // Every text in the current language (after a change of language).
    void Retranslate();

signals:
    // The window has closed (its worker has ended); the slot can be freed.
    void closedSlot(int slot);
    // The stretch moved (start in seconds, length in seconds).
    void stretchChanged(double start, double length);

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // SignalSelHost, called from the worker.
    RegRecalcParams ReadRecalcParams() override;
    RegSamples ReadSamples(std::uint8_t& shownChannel) override;
    void FillStringGridSpectr(const RegSelection& selection) override;

    // The property naming the message text of a command, for a change of
    // language.
    static constexpr char kMessageProperty[] = "quorvelMessage";

    void BuildControls();
    void FillCaptions();
    void FillParamHint();
    void FillKindTexts();
    void FillInfoTitles();
    void SetInfoTitle(int row, int column, const std::string& text);
    void LoadSettings();
    void SaveSettings();
    void SetColWidth();
    int TitleColumnWidth() const;
    void MirrorChannelButtons(int pressed, std::uint8_t enabledMask);
    int PressedChannel() const;
    std::uint8_t ShownParamOfBox() const;
    void ShowResults();
    void StopWorker();
    bool CopySpectrRows(int first, int last);
    void ClearStatusSpectr();

    const int slot_;
    SettingsFile* settings_;
    RegWindowSource source_;
    ResultHeader header_;
    std::unique_ptr<SignalSelThread> worker_;
    std::unique_ptr<RegSelection> shown_;
    // Constants of the registration as the window sees them.
    RegSelection& sel_;          // the worker's, written only before the worker starts
    double period_ = 1.0;        // s
    double totalDuration_ = 0.0; // s, of the last sample
    int lineCount_ = 800;
    int fftSize_ = 2048;
    double windowDuration_ = 0.0;
    int rangeGap_ = 2;
    bool creating_ = true;
    bool scrollBusy_ = false;
    bool trackBusy_ = false;
    bool tooFew_ = false;
    bool closed_ = false;
    std::atomic<bool> copyAbort_{false};
    bool copying_ = false;        // a large copy runs (it serves events meanwhile)
    bool closeAfterCopy_ = false; // closing was asked for during it
    std::function<void()> help_;
    std::string titleDateTime_;
    std::array<int, kChannelCount> channelColumn_{};

    QLabel* panelTitle_ = nullptr;
    QLabel* panelInfo_ = nullptr;
    QLabel* spectrTitle_ = nullptr;
    RegStretchChart* chartSignal_ = nullptr;
    SpectrumChart* chartSpectr_ = nullptr;
    QScrollBar* scroll_ = nullptr;
    std::array<QToolButton*, 5> chanButtons_{};
    QComboBox* cbParam_ = nullptr;
    QComboBox* cbLines_ = nullptr;
    QCheckBox* cbRange_ = nullptr;
    QSlider* trackMin_ = nullptr;
    QSlider* trackMax_ = nullptr;
    QLabel* lblRange_ = nullptr;
    QPushButton* reportButton_ = nullptr;
    QTableView* sgSpectr_ = nullptr;
    RegSpectrumModel* spectrModel_ = nullptr;
    QTableWidget* sgInfo_ = nullptr;
    SpectrStatusBar* statusBarSpectr_ = nullptr;
    QLabel* statusSignal_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QToolButton* abortButton_ = nullptr;
    QSplitter* splitterTopBottom_ = nullptr;
    QSplitter* splitterLeftRight_ = nullptr;
};

} // namespace quorvel
