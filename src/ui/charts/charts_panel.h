#pragma once
// The charts and readouts of the Meas or the Decr tab: the signal chart with
// its channel buttons (and, on the Meas tab, the unit selector cbMeasParam
// and the origin indicator PanelOriginMeasParam), the spectrum chart with the
// band-limit strip above it and the readout status bar below it, and the
// spectrum and information tables. It draws whatever the result tables
// controller has put into the tab state.
//
// Plugging it into the main window (one panel per tab):
//   auto find = [form](const char* n) { return form->findChild<QWidget*>(n); };
//   auto* meas = new ChartsPanel(ResultKind::Meas, controller, form); // owned by the window
//   meas->Place(find("PanelMeasLeftTop"),                // spectrum chart, strip, status bar
//               find("PanelMeasLeftBottom"),             // signal chart and channel buttons
//               find("PanelMeasRightBottom"));           // spectrum + information tables
//   meas->UseActions(form->Actions().measCharts);       // the window's commands
//   likewise new ChartsPanel(ResultKind::Decr, ...) with "PanelDecrLeftTop",
//   "PanelDecrLeftBottom", "PanelDecrRightBottom".
// The panel connects itself to the controller's resultCleared,
// tabViewChanged, currentResultChanged and allTablesCleared signals and
// reports the channel buttons and the unit selector back through
// SetPressedChannel / SetMeasUnitItem. The window further calls:
// - Retranslate() from MenuFill (every caption, title and hint it owns);
// - SetSpectrSeriesType(type) at start and whenever the style menu changes;
// - SetSettings(&settingsFile) (print margins in "Graph", "PointsMeas" /
//   "PointsDecr" written on change) and SetPointMarkers(stored) at start;
// - SetCommentSource(...) giving the tab's result comment (print title);
// - SetUnitItem(stored "MeasSelectParameter") at start (Meas) and
//   ChannelClicked(stored "MeasSelectedChannel" / "DecrSelectedChannel");
// - NamedObjects() to register the panel's controls under their names.
// The window's chart and table commands (ChartsPanelActions) get their work
// here; the synthesis command opens a synthesis window of the spectrum on
// the screen; SetSynthesisHost gives them the status line's
// progress bar and abort button for a large one.
// The band strip works on the loaded signals: moving a track bar or ticking
// the box recomputes the tab's spectra with the limits, and every new result
// is recomputed with them while the box is ticked, so the controller keeps
// computing the full band.

#include "dsp/tab_state.h"
#include "ui/charts/charts_panel_actions.h"
#include "ui/charts/readout_tables.h"
#include "ui/charts/signal_chart.h"
#include "ui/charts/spectrum_chart.h"
#include "ui/synthesis/open_synthesis.h"

#include <QObject>
#include <QPointer>

#include <array>
#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QSlider;
class QToolButton;
class QWidget;

namespace quorvel {

class PanelLabel;

class ResultTablesController;
class SettingsFile;

class ChartsPanel : public QObject {
    Q_OBJECT
public:
    // The commands of the charts' and tables' menus.
    enum ActionRole {
        kCopyImageSignal,
        kCopyDataSignal,
        kPrintSignal,
        kPoints,
        kCopyImageSpectr,
        kCopyDataSpectr,
        kPrintSpectr,
        kSynthesis,
        kCopyAllSpectr,
        kCopySelectSpectr,
        kCopyAllInfo,
        kRoleCount
    };

    ChartsPanel(ResultKind kind, ResultTablesController& controller, QObject* parent = nullptr);
    ~ChartsPanel() override;

    ResultKind Kind() const { return kind_; }

    // Puts the spectrum area, the signal area and the tables into the three
    // panels (each gets a layout holding one widget). A null panel leaves
    // that area unplaced.
    void Place(QObject* spectrumPanel, QObject* signalPanel, QObject* tablesPanel);
    // The window's actions for the menus; a null member gets an action of
    // the panel's own.
    void UseActions(const ChartsPanelActions& window);
    void Retranslate();
    void SetSpectrSeriesType(int type);
    void SetSettings(SettingsFile* settings) { settings_ = settings; }
    void SetCommentSource(std::function<QString()> comment) { comment_ = std::move(comment); }
    void SetPointMarkers(bool on);
    // Where synthesis windows open and show the progress of a large one.
    void SetSynthesisHost(const SynthesisHost& host) { synthesisHost_ = host; }
    // Meas unit selector item 0 "A", 1 "V", 2 "S" (as stored).
    void SetUnitItem(int item);
    // What the user chose, as the settings keep it at exit.
    int UnitItem() const { return unitItem_; }
    bool PointMarkers() const { return points_; }
    int PressedChannel() const; // 1..4, 0 "All"
    QList<QObject*> NamedObjects() const;

    // The parts.
    SignalChart* SignalChartWidget() const { return signal_; }
    SpectrumChart* SpectrumChartWidget() const { return spectrum_; }
    ReadoutTables* Tables() const { return tables_; }
    QWidget* SignalArea() const { return signalArea_; }
    QWidget* SpectrumArea() const { return spectrumArea_; }
    QToolButton* ChannelButton(int channel) const { return buttons_[channel]; } // 0 = "All"
    QComboBox* UnitSelector() const { return unit_; }                           // Meas only
    PanelLabel* OriginPanel() const { return origin_; }                         // Meas only
    QCheckBox* RangeBox() const { return rangeBox_; }
    QSlider* TrackBarMin() const { return trackMin_; }
    QSlider* TrackBarMax() const { return trackMax_; }
    QLabel* RangeLabel() const { return rangeLabel_; }
    QAction* ActionOf(ActionRole role) const { return actions_[role]; }
    BandRange Range() const;

    // Drawing (DrawSignalMeas / DrawSpectrMeas and the Decr ones).
    void DrawSignal();
    void DrawSpectr();
    // Peak zoom of the spectrum chart (Up) and the full view (Ctrl+Down).
    void ChartSpectrMaxZoom();

    // Handlers of the controls, callable as the user would trigger them.
    void ChannelClicked(int channel); // 1..4, 0 "All"
    void UnitItemChanged(int item);
    void TrackBarMinChanged(int value);
    void TrackBarMaxChanged(int value);
    void RangeClicked();
    void CopyChartImage(bool spectrum);
    void CopyChartData(bool spectrum);
    void PrintChart(bool spectrum);
    void TogglePoints();
    // The synthesis command of either tab: a synthesis window of
    // the spectrum on the screen; nothing when the chart is empty.
    void Synthesize();

private:
    void Build();
    void Connect();
    void OnResultCleared(ResultKind kind);
    void OnTabViewChanged(ResultKind kind);
    void OnCurrentResultChanged(ResultKind kind, bool resetZoom);
    void OnAllTablesCleared();
    void ClearViews();
    // Spectra again from the loaded signals, limited by the band strip when
    // it is ticked, with the readouts.
    void RecomputeSpectra();
    void FillTables();
    void ShowNewResult();
    void ShowCursor(double x, bool inside);
    void UpdateRangeLabel();
    int RangeGap() const;
    void TrackBarChanged(const char* name, const std::function<void(int gap)>& keepApart);
    void SetTrackBarsQuietly(int minMax, int maxMax);

    const ResultKind kind_;
    ResultTablesController& controller_;
    SettingsFile* settings_ = nullptr;
    std::function<QString()> comment_;
    bool hasResult_ = false;
    bool updating_ = false; // controls being set by the program
    bool points_ = false;
    int seriesType_ = kSpectrHistogram;
    int unitItem_ = 0;
    SynthesisHost synthesisHost_;

    // Deleted with the panel unless a window panel took them over first.
    QPointer<QWidget> signalArea_;
    QPointer<QWidget> spectrumArea_;
    SignalChart* signal_ = nullptr;
    SpectrumChart* spectrum_ = nullptr;
    ReadoutTables* tables_ = nullptr;
    std::array<QToolButton*, 5> buttons_{};
    QComboBox* unit_ = nullptr;
    PanelLabel* origin_ = nullptr;
    QCheckBox* rangeBox_ = nullptr;
    QSlider* trackMin_ = nullptr;
    QSlider* trackMax_ = nullptr;
    QLabel* rangeLabel_ = nullptr;

    std::array<QAction*, kRoleCount> actions_{};
    std::array<bool, kRoleCount> ownAction_{};
};

} // namespace quorvel
