/*
 * Builds and runs the charts half of one results tab: a signal area (channel buttons, on Meas also
 * the unit selector and origin label, and the signal chart) and a spectrum area (band strip,
 * spectrum chart, readout status bar), plus the readout tables. It holds no result data: every
 * draw reads the controller's Meas or Decr tab state. A currentResultChanged signal sets
 * hasResult_, optionally recomputes the spectra for the band strip, then fills the tables, draws
 * both charts and zooms to the peak. hasResult_ gates every drawing, zoom and cursor handler.
 * updating_ stops the slider handlers from reacting while the program itself moves the sliders.
 */
#include "ui/charts/charts_panel.h"

#include "ui/charts/panel_label.h"
#include "ui/charts/spectr_status_bar.h"

#include "store/project.h"

#include "app/settings_file.h"
#include "app/window_settings.h"
#include "core/messages.h"
#include "core/status_sink.h"
#include "core/user_prompt.h"
#include "dsp/cell_format.h"
#include "dsp/chart_title.h"
#include "dsp/tab_setup.h"
#include "dsp/tab_spectrum.h"
#include "ui/tables/result_grid.h"
#include "ui/tables/result_tables_controller.h"
#include "ui/tables/tab_view_state.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QSlider>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace quorvel {

namespace {

// Converts the std::string texts of the messages and tab state for the Qt widgets.
QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// Runs a handler; an exception is reported under the handler's name.
template <typename F> void Guarded(const char* name, F&& f) {
    try {
        f();
    } catch (...) {
        ReportException("ChartsPanel", name);
    }
}

// Pairs a role with the ChartsPanelActions member that may supply the window's action;
// kRoleActions is indexed by role, so its order must follow ActionRole.
struct RoleAction {
    QAction* ChartsPanelActions::*member;
    int message; // caption of the panel's own action
};

// The window's action of each role and the caption of the panel's own.
constexpr RoleAction kRoleActions[ChartsPanel::kRoleCount] = {
    {&ChartsPanelActions::copySignalImage, msg::CopyChartImage},
    {&ChartsPanelActions::copySignalData, msg::CopyChartData},
    {&ChartsPanelActions::printSignal, msg::PrintChart},
    {&ChartsPanelActions::showPoints, msg::ShowPoints},
    {&ChartsPanelActions::copySpectrumImage, msg::CopyChartImage},
    {&ChartsPanelActions::copySpectrumData, msg::CopyChartData},
    {&ChartsPanelActions::printSpectrum, msg::PrintChart},
    {&ChartsPanelActions::synthesis, msg::SynthesisTitle},
    {&ChartsPanelActions::copyAllSpectrum, msg::CopyTable},
    {&ChartsPanelActions::copySelectedSpectrum, msg::CopySelected},
    {&ChartsPanelActions::copyAllInfo, msg::CopyTable},
};

// Designed limits of the band track bars: minimum, maximum and start value.
struct TrackDesign {
    // Slider limits as given to QSlider::setRange and setValue.
    int min, max, value;
};
// Indexed by KindIndex(kind_). In each entry the minimum slider tops out 2 below the maximum
// slider (998 vs 1000, 98 vs 100), the same 2 that RangeGap returns without a Meas result.
constexpr TrackDesign kTrackMin[2] = {{0, 998, 10}, {0, 98, 0}};
constexpr TrackDesign kTrackMax[2] = {{2, 1000, 1000}, {2, 100, 100}};

// Picks the Meas or the Decr spelling of an object name from the panel's kind.
const char* N(ResultKind kind, const char* meas, const char* decr) {
    return kind == ResultKind::Meas ? meas : decr;
}

} // namespace

// Any kind other than Decr is kept as Meas. Build must come first, because UseActions fills the
// charts' menus and tables and Connect wires the built widgets. UseActions({}) gets all null
// members, so every role starts with an action of the panel's own.
ChartsPanel::ChartsPanel(ResultKind kind, ResultTablesController& controller, QObject* parent)
    : QObject(parent), kind_(kind == ResultKind::Decr ? ResultKind::Decr : ResultKind::Meas),
      controller_(controller) {
    Build();
    UseActions({});
    Connect();
    Retranslate();
}

// The areas are created without a parent. Once Place puts them into a window panel, that panel
// owns and deletes them, and a QPointer goes null when its widget is deleted. An area that was
// never placed is deleted here, together with its child widgets.
ChartsPanel::~ChartsPanel() {
    for (QWidget* area : {signalArea_.data(), spectrumArea_.data()})
        if (area && !area->parent()) delete area;
}

void ChartsPanel::Build() {
    // The tables object is a child of the panel, so it is destroyed with it. Its status bar widget
    // goes into the spectrum area below.
    tables_ = new ReadoutTables(kind_, this);

    signalArea_ = new QWidget;
    signalArea_->setObjectName(N(kind_, "PanelMeasSignal", "PanelDecrSignal"));
    signal_ = new SignalChart;
    signal_->setObjectName(N(kind_, "ChartMeasSignal", "ChartDecrSignal"));
    // The exclusive group lets only one channel button be checked. Checking one through setChecked
    // unchecks the others.
    auto* group = new QButtonGroup(signalArea_);
    group->setExclusive(true);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->setContentsMargins(0, 0, 0, 0);
    const QString prefix =
        kind_ == ResultKind::Meas ? QStringLiteral("sbMeasChan") : QStringLiteral("sbDecrChan");
    // c % 5 gives 1, 2, 3, 4, then 0. "All" is therefore the rightmost button but is stored in
    // buttons_[0], matching the 0 = "All" convention of PressedChannel and ChannelClicked.
    for (int c = 1; c <= 5; ++c) {
        const int channel = c % 5; // 1..4, then "All"
        auto* b = new QToolButton;
        b->setCheckable(true);
        b->setAutoRaise(true);
        b->setObjectName(prefix +
                         (channel == 0 ? QStringLiteral("All") : QString::number(channel)));
        // The "All" caption comes from Retranslate in the current language.
        if (channel != 0) b->setText(QString::number(channel));
        group->addButton(b, channel);
        buttonRow->addWidget(b);
        buttons_[channel] = b;
    }
    buttons_[0]->setChecked(true);
    if (kind_ == ResultKind::Meas) {
        unit_ = new QComboBox;
        unit_->setObjectName(QStringLiteral("cbMeasParam"));
        unit_->addItems({QStringLiteral("A"), QStringLiteral("V"), QStringLiteral("S")});
        origin_ = new PanelLabel;
        origin_->setObjectName(QStringLiteral("PanelOriginMeasParam"));
        // A single space, the same placeholder OnAllTablesCleared puts back.
        origin_->setToolTip(QStringLiteral(" "));
        buttonRow->addSpacing(8);
        buttonRow->addWidget(unit_);
        buttonRow->addWidget(origin_, 1);
    } else {
        buttonRow->addStretch(1);
    }
    auto* signalLayout = new QVBoxLayout(signalArea_);
    signalLayout->setContentsMargins(0, 0, 0, 0);
    signalLayout->setSpacing(2);
    signalLayout->addLayout(buttonRow);
    signalLayout->addWidget(signal_, 1);

    spectrumArea_ = new QWidget;
    spectrumArea_->setObjectName(N(kind_, "PanelMeasSpectr", "PanelDecrSpectr"));
    spectrum_ = new SpectrumChart;
    spectrum_->setObjectName(N(kind_, "ChartMeasSpectr", "ChartDecrSpectr"));
    rangeBox_ = new QCheckBox;
    rangeBox_->setObjectName(N(kind_, "cbMeasRange", "cbDecrRange"));
    trackMin_ = new QSlider(Qt::Horizontal);
    trackMin_->setObjectName(N(kind_, "sTrackBarMeasMin", "sTrackBarDecrMin"));
    trackMax_ = new QSlider(Qt::Horizontal);
    trackMax_->setObjectName(N(kind_, "sTrackBarMeasMax", "sTrackBarDecrMax"));
    rangeLabel_ = new QLabel;
    rangeLabel_->setObjectName(N(kind_, "lblMeasRange", "lblDecrRange"));
    updating_ = true;
    trackMin_->setRange(kTrackMin[KindIndex(kind_)].min, kTrackMin[KindIndex(kind_)].max);
    trackMin_->setValue(kTrackMin[KindIndex(kind_)].value);
    // Each range is set before the value because setValue clamps to the current range. With
    // QSlider's default 0..99, a start of 1000 would become 99.
    trackMax_->setRange(kTrackMax[KindIndex(kind_)].min, kTrackMax[KindIndex(kind_)].max);
    trackMax_->setValue(kTrackMax[KindIndex(kind_)].value);
    updating_ = false;
    UpdateRangeLabel();
    auto* strip = new QHBoxLayout;
    strip->setContentsMargins(0, 0, 0, 0);
    strip->addWidget(rangeBox_);
    strip->addWidget(trackMin_, 1);
    strip->addWidget(trackMax_, 1);
    strip->addWidget(rangeLabel_);
    auto* spectrumLayout = new QVBoxLayout(spectrumArea_);
    spectrumLayout->setContentsMargins(0, 0, 0, 0);
    spectrumLayout->setSpacing(2);
    spectrumLayout->addLayout(strip);
    spectrumLayout->addWidget(spectrum_, 1);
    // The readout status bar sits under the spectrum chart, inside the spectrum area.
    spectrumLayout->addWidget(tables_->StatusBar());
}

void ChartsPanel::Connect() {
    connect(&controller_, &ResultTablesController::resultCleared, this,
            &ChartsPanel::OnResultCleared);
    connect(&controller_, &ResultTablesController::tabViewChanged, this,
            &ChartsPanel::OnTabViewChanged);
    connect(&controller_, &ResultTablesController::currentResultChanged, this,
            &ChartsPanel::OnCurrentResultChanged);
    connect(&controller_, &ResultTablesController::allTablesCleared, this,
            &ChartsPanel::OnAllTablesCleared);
    // Each lambda captures its own channel, 0 for "All".
    for (int channel = 0; channel <= 4; ++channel)
        connect(buttons_[channel], &QToolButton::clicked, this,
                [this, channel] { ChannelClicked(channel); });
    // activated fires only when the user picks an item, so the setCurrentIndex in SetUnitItem does
    // not run UnitItemChanged.
    if (unit_)
        connect(unit_, qOverload<int>(&QComboBox::activated), this, &ChartsPanel::UnitItemChanged);
    // valueChanged also fires on programmatic setValue and on clamping by setMaximum, which is why
    // the handlers check updating_.
    connect(trackMin_, &QSlider::valueChanged, this, &ChartsPanel::TrackBarMinChanged);
    connect(trackMax_, &QSlider::valueChanged, this, &ChartsPanel::TrackBarMaxChanged);
    // clicked fires only on user clicks, so the setChecked(true) in TrackBarChanged does not also
    // run RangeClicked.
    connect(rangeBox_, &QCheckBox::clicked, this, &ChartsPanel::RangeClicked);
    connect(spectrum_, &ChartBase::maxZoomRequested, this, &ChartsPanel::ChartSpectrMaxZoom);
    connect(spectrum_, &ChartBase::cursorMoved, this, &ChartsPanel::ShowCursor);
}

// Each put adds the area to the panel's layout, creating a zero-margin vertical layout if the
// panel has none. The layout reparents the area to the panel, which then owns it. A null panel or
// a non-widget object leaves the area unparented.
void ChartsPanel::Place(QObject* spectrumPanel, QObject* signalPanel, QObject* tablesPanel) {
    auto put = [](QObject* panel, QWidget* child) {
        auto* w = qobject_cast<QWidget*>(panel);
        if (!w || !child) return;
        QLayout* layout = w->layout();
        if (!layout) {
            layout = new QVBoxLayout(w);
            layout->setContentsMargins(0, 0, 0, 0);
        }
        layout->addWidget(child);
    };
    put(spectrumPanel, spectrumArea_);
    put(signalPanel, signalArea_);
    put(tablesPanel, tables_->TablesWidget());
}

// For each role, a given window action replaces the current one, and a previously owned action is
// deleted. With no given action, an own action is created only if the role has none yet. A role
// that already has an action and gets nothing is skipped, so its connections are not made twice.
void ChartsPanel::UseActions(const ChartsPanelActions& window) {
    for (int role = 0; role < kRoleCount; ++role) {
        QAction* given = window.*kRoleActions[role].member;
        if (given) {
            if (ownAction_[role]) delete actions_[role];
            actions_[role] = given;
            ownAction_[role] = false;
        } else if (!actions_[role]) {
            actions_[role] = new QAction(Q(Msg(kRoleActions[role].message)), this);
            ownAction_[role] = true;
        } else {
            continue;
        }
        QAction* a = actions_[role];
        // The window keeps these disabled until something does their work.
        a->setEnabled(true);
        switch (role) {
        case kCopyImageSignal:
            connect(a, &QAction::triggered, this, [this] { CopyChartImage(false); });
            break;
        case kCopyDataSignal:
            connect(a, &QAction::triggered, this, [this] { CopyChartData(false); });
            break;
        case kPrintSignal:
            connect(a, &QAction::triggered, this, [this] { PrintChart(false); });
            break;
        case kPoints:
            // The points command is a check item that starts in the stored points_ state.
            a->setCheckable(true);
            a->setChecked(points_);
            connect(a, &QAction::triggered, this, [this] { TogglePoints(); });
            break;
        case kCopyImageSpectr:
            connect(a, &QAction::triggered, this, [this] { CopyChartImage(true); });
            break;
        case kCopyDataSpectr:
            connect(a, &QAction::triggered, this, [this] { CopyChartData(true); });
            break;
        case kPrintSpectr:
            connect(a, &QAction::triggered, this, [this] { PrintChart(true); });
            break;
        case kSynthesis:
            connect(a, &QAction::triggered, this, [this] { Synthesize(); });
            break;
        case kCopyAllSpectr:
            connect(a, &QAction::triggered, this,
                    [this] { Guarded("CopyAllSpectr", [this] { tables_->CopyAllSpectr(); }); });
            break;
        case kCopySelectSpectr:
            connect(a, &QAction::triggered, this, [this] {
                Guarded("CopySelectSpectr", [this] { tables_->CopySelectSpectr(); });
            });
            break;
        case kCopyAllInfo:
            connect(a, &QAction::triggered, this, [this] {
                Guarded("CopyAllInfo", [this] {
                    if (ResultGrid* grid = controller_.Grid(kind_))
                        tables_->CopyAllInfo(*grid, controller_.CurrentRow(kind_));
                });
            });
            break;
        default:
            break;
        }
    }
    // Menus are cleared and refilled in a fixed order, so a later call with other actions replaces
    // the entries instead of adding to them.
    auto fill = [this](QMenu* menu, std::initializer_list<int> roles) {
        menu->clear();
        for (int role : roles)
            if (actions_[role]) menu->addAction(actions_[role]);
    };
    fill(signal_->PopupMenu(), {kCopyImageSignal, kCopyDataSignal, kPrintSignal, kPoints});
    fill(spectrum_->PopupMenu(), {kCopyImageSpectr, kCopyDataSpectr, kPrintSpectr, kSynthesis});
    QTableWidget* spectr = tables_->SpectrTable();
    QTableWidget* info = tables_->InfoTable();
    // Previous actions are removed from both tables first, so repeated calls do not stack
    // duplicate context-menu entries.
    for (QAction* a : spectr->actions())
        spectr->removeAction(a);
    for (QAction* a : info->actions())
        info->removeAction(a);
    spectr->addAction(actions_[kCopyAllSpectr]);
    spectr->addAction(actions_[kCopySelectSpectr]);
    // With ActionsContextMenu, the table's right-click menu is exactly the actions added to it.
    spectr->setContextMenuPolicy(Qt::ActionsContextMenu);
    info->addAction(actions_[kCopyAllInfo]);
    info->setContextMenuPolicy(Qt::ActionsContextMenu);
}

// Only actions the panel owns are renamed here; the window's own actions keep the captions the
// window gives them.
void ChartsPanel::Retranslate() {
    buttons_[0]->setText(Q(Msg(msg::All)));
    rangeBox_->setText(Q(Msg(msg::RangeHz)));
    signal_->SetBottomTitle(Q(Msg(msg::TimeSecAxis)));
    spectrum_->SetBottomTitle(Q(Msg(msg::FrequencyHzAxis)));
    for (int role = 0; role < kRoleCount; ++role)
        if (ownAction_[role]) actions_[role]->setText(Q(Msg(kRoleActions[role].message)));
    tables_->Retranslate();
    if (kind_ == ResultKind::Meas) {
        // The tooltip id is msg::Acceleration plus the item, so items 0..2 rely on three
        // consecutive message ids.
        unit_->setToolTip(Q(Msg(msg::Acceleration + unit_->currentIndex())));
        const MeasTabState& tab = controller_.MeasTab();
        // Meas axis titles and the origin texts depend on the loaded result, so without one they
        // are left as they are.
        if (hasResult_) {
            spectrum_->SetLeftTitle(Q(MeasSpectrumAxisTitle(tab.ShownParam)));
            std::string caption, hint, axis;
            // When OriginTexts returns false, the origin label and the signal axis title keep
            // their current texts.
            if (OriginTexts(ResultKind::Meas, tab.Header.Quantity, caption, hint, axis)) {
                origin_->setText(Q(caption));
                origin_->setToolTip(Q(hint));
                signal_->SetLeftTitle(Q(axis));
            }
        }
    } else {
        signal_->SetLeftTitle(Q(DecrSignalAxisTitle()));
        spectrum_->SetLeftTitle(Q(DecrSpectrumAxisTitle()));
    }
    signal_->RequestReplot();
    spectrum_->RequestReplot();
}

// Nine fixed controls, then the five channel buttons in index order (All first), then on Meas the
// unit selector and origin label. Last comes the first QLabel found under the tables widget, if
// there is one.
QList<QObject*> ChartsPanel::NamedObjects() const {
    QList<QObject*> out{signal_,
                        spectrum_,
                        tables_->SpectrTable(),
                        tables_->InfoTable(),
                        tables_->StatusBar(),
                        rangeBox_,
                        trackMin_,
                        trackMax_,
                        rangeLabel_};
    for (QToolButton* b : buttons_)
        out << b;
    if (unit_) out << unit_ << origin_;
    if (auto* title = tables_->TablesWidget()->findChild<QLabel*>()) out << title;
    return out;
}

// The style is also kept in seriesType_, because DrawSpectr applies it again after every draw.
void ChartsPanel::SetSpectrSeriesType(int type) {
    seriesType_ = type;
    spectrum_->SetStyle(type);
}

// setChecked on the action does not emit triggered, so this does not run TogglePoints again.
void ChartsPanel::SetPointMarkers(bool on) {
    points_ = on;
    signal_->SetPointMarkers(on);
    if (actions_[kPoints]) actions_[kPoints]->setChecked(on);
}

// Meas only; an item outside 0..2 is ignored. Unlike UnitItemChanged, this only stores the choice
// and does not recompute readouts or redraw.
void ChartsPanel::SetUnitItem(int item) {
    if (!unit_ || item < 0 || item > 2) return;
    unitItem_ = item;
    unit_->setCurrentIndex(item);
    unit_->setToolTip(Q(Msg(msg::Acceleration + item)));
    controller_.SetMeasUnitItem(item);
}

// Buttons 1..4 are scanned; when none of them is checked the answer is 0, "All".
int ChartsPanel::PressedChannel() const {
    for (int channel = 1; channel <= 4; ++channel)
        if (buttons_[channel]->isChecked()) return channel;
    return 0;
}

// Read straight from the widgets: the box state, then the two slider values.
BandRange ChartsPanel::Range() const {
    return {rangeBox_->isChecked(), trackMin_->value(), trackMax_->value()};
}

// ---- Controller signals ----------------------------------------------------

void ChartsPanel::ClearViews() {
    // With hasResult_ false, drawing, peak zoom and cursor readouts do nothing until the next
    // currentResultChanged.
    hasResult_ = false;
    signal_->ClearSeries();
    spectrum_->ClearSeries();
    tables_->Clear();
}

// Both panels receive the signal; each reacts only to its own kind.
void ChartsPanel::OnResultCleared(ResultKind kind) {
    if (kind == kind_) ClearViews();
}

// origin_ exists only on the Meas panel, hence the check.
void ChartsPanel::OnAllTablesCleared() {
    ClearViews();
    if (origin_) {
        origin_->clear();
        origin_->setToolTip(QStringLiteral(" "));
    }
}

// A non-positive maxMax is ignored and a negative minMax becomes 0. Lowering a maximum can clamp a
// slider value and emit valueChanged. updating_ keeps that from recomputing, and it is restored to
// its earlier value rather than to false. Example: maxMax 500 with the maximum slider at 1000
// moves it to 500 and shows "10...500" without recomputing.
void ChartsPanel::SetTrackBarsQuietly(int minMax, int maxMax) {
    if (maxMax <= 0) return;
    const bool was = updating_;
    updating_ = true;
    trackMax_->setMaximum(maxMax);
    trackMin_->setMaximum(std::max(minMax, 0));
    updating_ = was;
    UpdateRangeLabel();
}

// EnabledChannels is a bitmask: bit c - 1 enables button c, so 0b0101 enables channels 1 and 3.
// The "All" button is never disabled here.
void ChartsPanel::OnTabViewChanged(ResultKind kind) {
    if (kind != kind_) return;
    const TabViewState& view = controller_.View(kind_);
    for (int c = 1; c <= 4; ++c)
        buttons_[c]->setEnabled((view.EnabledChannels >> (c - 1)) & 1);
    // A pressed channel outside 0..4 is ignored. setChecked does not emit clicked, so the
    // controller is not told again.
    if (view.PressedChannel >= 0 && view.PressedChannel <= 4)
        buttons_[view.PressedChannel]->setChecked(true);
    SetTrackBarsQuietly(view.TrackBarMin, view.TrackBarMax);
    if (kind_ == ResultKind::Meas) {
        origin_->setText(Q(view.OriginCaption));
        origin_->setToolTip(Q(view.OriginHint));
        unit_->setEnabled(view.UnitSelectorEnabled);
        // An empty title keeps the current signal axis title.
        if (!view.SignalAxisTitle.empty()) signal_->SetLeftTitle(Q(view.SignalAxisTitle));
    }
}

// The resetZoom flag is not used; ShowNewResult always resets the spectrum zoom.
void ChartsPanel::OnCurrentResultChanged(ResultKind kind, bool /*resetZoom*/) {
    if (kind != kind_) return;
    Guarded("OnCurrentResultChanged", [this] {
        hasResult_ = true;
        // The controller computes the full band; the strip may limit it.
        if (Range().Enabled) RecomputeSpectra();
        ShowNewResult();
    });
}

// Tables are filled before the charts are drawn, then the spectrum extent is set from the line
// count times FreqStep. For example, 400 lines at 2.5 Hz give 1000 Hz. Decr always uses
// kDecrLineCount. A zero extent still gets a 0..1 range before the peak zoom and the default zoom
// are applied.
void ChartsPanel::ShowNewResult() {
    FillTables();
    DrawSignal();
    DrawSpectr();
    const float full =
        kind_ == ResultKind::Meas
            ? static_cast<float>(controller_.MeasTab().LineCount) * controller_.MeasTab().FreqStep
            : static_cast<float>(kDecrLineCount) * controller_.DecrTab().FreqStep;
    spectrum_->SetFullExtent(full);
    spectrum_->SetRange({0.0, full > 0 ? full : 1.0});
    ChartSpectrMaxZoom();
    spectrum_->DefaultZoom(true);
}

// Every present channel is recomputed with the current band even after one fails; a non-zero
// return from CalcSpectr counts as a failure.
void ChartsPanel::RecomputeSpectra() {
    const BandRange range = Range();
    // A failed computation leaves the readouts of the last good spectra
    // rather than values read from a half-filled buffer.
    bool ok = true;
    if (kind_ == ResultKind::Meas) {
        MeasTabState& tab = controller_.MeasTab();
        for (int k = 1; k <= kChannelCount; ++k)
            if (tab.Header.HasChannel(k) && CalcSpectrMeas(tab, k, range) != 0) ok = false;
        if (ok) ComputeMeasReadouts(tab);
    } else {
        DecrTabState& tab = controller_.DecrTab();
        for (int k = 1; k <= kChannelCount; ++k)
            if (tab.Header.HasChannel(k) && CalcSpectrDecr(tab, k, range) != 0) ok = false;
        if (ok) ComputeDecrReadouts(tab);
    }
}

void ChartsPanel::FillTables() {
    if (kind_ == ResultKind::Meas)
        tables_->FillMeas(controller_.MeasTab());
    else
        tables_->FillDecr(controller_.DecrTab());
}

// ---- Drawing ---------------------------------------------------------------

void ChartsPanel::DrawSignal() {
    // Nothing is drawn before a result arrives or after a clear.
    if (!hasResult_) return;
    Guarded("DrawSignal", [this] {
        if (kind_ == ResultKind::Meas) {
            const MeasTabState& tab = controller_.MeasTab();
            // A record longer than the tab buffers is drawn whole from its files.
            const bool longRecord = tab.Header.SampleCount > kTabBufferSize;
            signal_->Draw(
                longRecord ? MeasSignalSeriesFromFiles(tab, controller_.Store().Folder.MeasFolder())
                           : MeasSignalSeries(tab),
                tab.Duration, tab.SelectedChannel);
            // The full time extent comes from the header's sample count, rate and quantity, not
            // from the number of points drawn.
            signal_->SetFullExtent(
                SignalExtent(tab.Header.SampleCount, tab.Header.SampleRate, tab.Header.Quantity));
        } else {
            const DecrTabState& tab = controller_.DecrTab();
            signal_->SetLeftTitle(Q(DecrSignalAxisTitle()));
            signal_->Draw(DecrSignalSeries(tab), tab.Duration, tab.SelectedChannel);
            signal_->SetFullExtent(
                SignalExtent(tab.Header.SampleCount, tab.Header.SampleRate, tab.Header.Quantity));
        }
    });
}

// The left title is set on every draw because on Meas ShownParam can change between draws.
void ChartsPanel::DrawSpectr() {
    if (!hasResult_) return;
    Guarded("DrawSpectr", [this] {
        if (kind_ == ResultKind::Meas) {
            MeasTabState& tab = controller_.MeasTab();
            spectrum_->SetLeftTitle(Q(MeasSpectrumAxisTitle(tab.ShownParam)));
            spectrum_->Draw(MeasSpectrumSeries(tab), tab.FreqStep);
        } else {
            DecrTabState& tab = controller_.DecrTab();
            spectrum_->SetLeftTitle(Q(DecrSpectrumAxisTitle()));
            spectrum_->Draw(DecrSpectrumSeries(tab), tab.FreqStep);
        }
        spectrum_->SetStyle(seriesType_);
    });
}

// Pointers to the tab arrays let one code path serve both kinds.
void ChartsPanel::ChartSpectrMaxZoom() {
    if (!hasResult_) return;
    Guarded("ChartSpectrMaxZoom", [this] {
        int selected = 0;
        int maxChannel = 0;
        const std::array<std::int32_t, kChannelCount>* bins = nullptr;
        const std::array<float, kChannelCount>* peaks = nullptr;
        if (kind_ == ResultKind::Meas) {
            const MeasTabState& tab = controller_.MeasTab();
            selected = tab.SelectedChannel;
            maxChannel = tab.MaxPeakChannel;
            bins = &tab.PeakBin;
            peaks = &tab.PeakFreq;
        } else {
            const DecrTabState& tab = controller_.DecrTab();
            selected = tab.SelectedChannel;
            maxChannel = tab.MaxPeakChannel;
            bins = &tab.PeakBin;
            peaks = &tab.PeakFreq;
        }
        // A selected channel 1..4 gives index selected - 1. For "All" (0), MaxPeakChannel is
        // clamped to 0..3 and used directly as the index. For example, selected 0 with
        // MaxPeakChannel 2 uses the third channel's peak.
        const int k = (selected >= 1 && selected <= kChannelCount)
                          ? selected - 1
                          : std::clamp(maxChannel, 0, kChannelCount - 1);
        // The spectrum table row is one past the peak bin: bin 41 selects row 42.
        tables_->SelectSpectrRow((*bins)[k] + 1);
        const double full = spectrum_->FullExtent();
        // The peak zoom is applied only once ShowNewResult has set a positive full extent.
        if (full > 0) spectrum_->SetRange(PeakZoomRange((*peaks)[k], full));
    });
}

// ---- Controls ----------------------------------------------------------------

void ChartsPanel::ChannelClicked(int channel) {
    // The window also calls this with a stored channel, so the range is checked and the button is
    // checked here too.
    Guarded("ChannelClicked", [this, channel] {
        if (channel < 0 || channel > 4) return;
        // The chart that had keyboard focus before the click gets it back at the end.
        QWidget* focused = spectrum_->hasFocus() ? static_cast<QWidget*>(spectrum_)
                           : signal_->hasFocus() ? static_cast<QWidget*>(signal_)
                                                 : nullptr;
        buttons_[channel]->setChecked(true);
        controller_.SetPressedChannel(kind_, channel);
        // The signal chart only switches the shown channel, while the spectrum is drawn again from
        // the tab state.
        signal_->ShowChannel(channel);
        DrawSpectr();
        if (focused) focused->setFocus();
    });
}

// Without a result only the choice is stored. With one, ShownParam is derived from the signal kind
// and the item, the readouts are recomputed, and tables and charts are redrawn. The spectra
// themselves are not recomputed.
void ChartsPanel::UnitItemChanged(int item) {
    if (kind_ != ResultKind::Meas) return;
    Guarded("UnitItemChanged", [this, item] {
        if (item < 0 || item > 2) return;
        unitItem_ = item;
        unit_->setToolTip(Q(Msg(msg::Acceleration + item)));
        controller_.SetMeasUnitItem(item);
        if (!hasResult_) return;
        MeasTabState& tab = controller_.MeasTab();
        tab.ShownParam = ShownParamForItem(tab.SignalKind, item);
        ComputeMeasReadouts(tab);
        FillTables();
        DrawSignal();
        DrawSpectr();
    });
}

// Shows the band as "min...max", for example "10...1000".
void ChartsPanel::UpdateRangeLabel() {
    rangeLabel_->setText(QStringLiteral("%1...%2").arg(trackMin_->value()).arg(trackMax_->value()));
}

// The tab's own gap applies only to Meas with a result; otherwise 2.
int ChartsPanel::RangeGap() const {
    return kind_ == ResultKind::Meas && hasResult_ ? controller_.MeasTab().RangeGap : 2;
}

// Both track bars: keep the other one at least the gap away, tick the box and
// show the band-limited spectra.
void ChartsPanel::TrackBarChanged(const char* name, const std::function<void(int gap)>& keepApart) {
    if (updating_) return;
    Guarded(name, [this, &keepApart] {
        updating_ = true;
        keepApart(RangeGap());
        UpdateRangeLabel();
        rangeBox_->setChecked(true);
        if (hasResult_) {
            RecomputeSpectra();
            ShowNewResult();
        }
        updating_ = false;
    });
    // Cleared again outside Guarded, because an exception inside skips the reset there.
    updating_ = false;
}

void ChartsPanel::TrackBarMinChanged(int value) {
    TrackBarChanged("TrackBarMinChanged", [this, value](int gap) {
        // With gap 2, moving the minimum to 49 while the maximum is at 50 pushes the maximum to
        // 51. A value above the slider's maximum is clamped by the slider.
        if (trackMax_->value() < value + gap) trackMax_->setValue(value + gap);
    });
}

void ChartsPanel::TrackBarMaxChanged(int value) {
    TrackBarChanged("TrackBarMaxChanged", [this, value](int gap) {
        // With gap 2, moving the maximum to 5 while the minimum is at 4 pulls the minimum to 3. A
        // result below 0 is clamped by the slider.
        if (value - gap < trackMin_->value()) trackMin_->setValue(value - gap);
    });
}

// Ticking or unticking both recompute with the current Range(), whose Enabled follows the box.
void ChartsPanel::RangeClicked() {
    if (updating_) return;
    Guarded("RangeClicked", [this] {
        if (!hasResult_) return;
        RecomputeSpectra();
        ShowNewResult();
    });
}

// ---- Commands ------------------------------------------------------------------

void ChartsPanel::CopyChartImage(bool spectrum) {
    Guarded("CopyChartImage", [this, spectrum] {
        if (spectrum)
            spectrum_->CopyImage();
        else
            signal_->CopyImage();
        // The status message is shown after every image copy.
        Status().PrintStatusBarGeneral(Msg(msg::ChartCopied));
    });
}

void ChartsPanel::CopyChartData(bool spectrum) {
    Guarded("CopyChartData", [this, spectrum] {
        const bool copied = spectrum ? spectrum_->CopyData() : signal_->CopyData();
        // The data status appears only when the chart reports that it copied something.
        if (copied) Status().PrintStatusBarGeneral(Msg(msg::ChartDataCopied));
    });
}

void ChartsPanel::PrintChart(bool spectrum) {
    // Uses its own try block so the failure is reported through ReportExceptionInLanguage.
    try {
        ChartBase* chart = spectrum ? static_cast<ChartBase*>(spectrum_) : signal_;
        // The print title is the comment source's text when it gives a non-empty one; otherwise
        // the chart's left axis title.
        QString title = comment_ ? comment_() : QString();
        if (title.isEmpty()) title = chart->LeftTitle();
        PrintSettings print =
            settings_ ? LoadPrintSettings(*settings_, kSectionGraph) : PrintSettings{};
        chart->PrintWithPreview(title, print);
        if (settings_) SavePrintSettings(*settings_, kSectionGraph, print);
    } catch (...) {
        ReportExceptionInLanguage("ChartsPanel", "PrintChart");
    }
}

void ChartsPanel::Synthesize() {
    Guarded("Synthesize", [this] {
        // The synthesis input is the Y values of the spectrum series as drawn.
        const SeriesPoints& bars = spectrum_->Series().Lines;
        if (!hasResult_ || bars.Size() == 0) return;
        auto param = std::make_unique<SynthesisParam>();
        SetSyntesisSpectrum(*param, bars.Y);
        const ResultHeader* header;
        if (kind_ == ResultKind::Meas) {
            const MeasTabState& tab = controller_.MeasTab();
            header = &tab.Header;
            // The transform's size, not the record's: line i - 1 lies at
            // i / (N * SamplePeriod) only for the N the spectrum came from.
            param->SampleCount = tab.LineCount * 256u / 100u;
            param->FreqStep = tab.FreqStep;
            param->SamplePeriod = tab.SamplePeriod;
        } else {
            const DecrTabState& tab = controller_.DecrTab();
            header = &tab.Header;
            param->SampleCount = kTabBufferSize;
            param->FreqStep = tab.FreqStep;
            param->SamplePeriod = tab.SamplePeriod;
        }
        param->Caption = CreateChartTitle(header->TimeStamp(), ObjectText(*header));
        param->AxisTitle = spectrum_->LeftTitle().toStdString();
        // The stored host is copied, so the spectrum chart's window fills in a missing parent for
        // this call only.
        SynthesisHost host = synthesisHost_;
        if (!host.parent) host.parent = spectrum_->window();
        OpenSynthesisWindow(host, *param);
    });
}

void ChartsPanel::TogglePoints() {
    Guarded("TogglePoints", [this] {
        SetPointMarkers(!points_);
        // The points setting is written separately for each kind, right after the toggle.
        if (settings_)
            WritePoints(*settings_, kind_ == ResultKind::Meas ? ResultKind::Meas : ResultKind::Decr,
                        points_);
    });
}

// x is the cursor position on the spectrum chart. The readout panels are computed from the drawn
// lines and the tab state, and nothing is shown before a result arrives.
void ChartsPanel::ShowCursor(double x, bool inside) {
    if (!hasResult_) return;
    Guarded("ShowCursor", [this, x, inside] {
        const SeriesPoints& lines = spectrum_->Series().Lines;
        if (kind_ == ResultKind::Meas)
            tables_->ShowPanels(MeasCursorPanels(controller_.MeasTab(), lines, x, inside));
        else
            tables_->ShowPanels(DecrCursorPanels(controller_.DecrTab(), lines, x, inside));
    });
}

} // namespace quorvel
