/*
 * Builds the Reg tab's chart area and drives it: channel buttons, an origin label, a wait label
 * laid over the chart, the chart itself and a scroll bar whose step is one sample, all following
 * the results controller's signals for the Reg kind. A chart fill runs BeginFill (clears the tab
 * state and disables scrolling), then ShowData (hands the growing sample set to the chart and
 * starts a timer that redraws only when more samples have loaded), then EndFill (stops the timer,
 * sets the start range and rebuilds the scroll bar). filling_ keeps the scroll bar disabled while
 * a fill runs. scrollBusy_ stops the panel's own changes to the scroll bar from moving the chart.
 */
#include "ui/registration/reg_chart_panel.h"

#include "ui/charts/panel_label.h"

#include "app/app_settings.h"
#include "app/settings_file.h"
#include "app/window_settings.h"
#include "core/messages.h"
#include "core/program_texts.h"
#include "core/status_sink.h"
#include "core/user_prompt.h"
#include "dsp/reg_copy_text.h"
#include "store/project.h"
#include "ui/registration/reg_signal_series.h"
#include "ui/tables/result_tables_controller.h"
#include "ui/tables/tab_view_state.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace quorvel {

namespace {

// How often the chart shows the samples read so far while a fill runs.
constexpr int kProgressiveRedrawMs = 100;

// Converts with QString::fromStdString, which reads the std::string as UTF-8.
QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// Every slot body runs through this, so an exception is reported with the handler's name instead
// of leaving the Qt event loop.
template <typename F> void Guarded(const char* name, F&& f) {
    try {
        f();
    } catch (...) {
        ReportException("RegChartPanel", name);
    }
}

// Links each action role to the RegChartActions member that may supply it and to the caption of
// the panel's substitute action.
struct RoleAction {
    QAction* RegChartActions::*member;
    int message; // caption of the panel's own action
};
// Indexed by ActionRole, so the entries must stay in the order kCopyImage, kCopyData, kPrint.
constexpr RoleAction kRoleActions[RegChartPanel::kRoleCount] = {
    {&RegChartActions::copyImage, msg::CopyChartImage},
    {&RegChartActions::copyData, msg::CopyVisibleChartData},
    {&RegChartActions::print, msg::PrintChart}};

} // namespace

RegChartPanel::RegChartPanel(ResultTablesController& controller, std::shared_ptr<EventSet> events,
                             QObject* parent)
    : QObject(parent), controller_(controller), events_(std::move(events)) {
    // Build must come first, because UseActions fills chart_'s popup menu and Connect and
    // Retranslate use the widgets it creates. UseActions({}) gives every role an action of the
    // panel's own until the window supplies its own.
    Build();
    UseActions({});
    Connect();
    Retranslate();
}

RegChartPanel::~RegChartPanel() {
    // The worker is stopped first, with a pump that handles pending non-input events while it
    // waits. area_ is a QPointer, so it is null if its parent already destroyed it. It is deleted
    // here only if Place never gave it a parent.
    StopWorker([] { QApplication::processEvents(QEventLoop::ExcludeUserInputEvents); });
    if (area_ && !area_->parent()) delete area_;
}

void RegChartPanel::Build() {
    area_ = new QWidget;
    area_->setObjectName(QStringLiteral("PanelRegSignal"));
    chart_ = new ChartRegSignal;
    chart_->setObjectName(QStringLiteral("ChartRegSignal"));
    auto* group = new QButtonGroup(area_);
    group->setExclusive(true);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    // c runs 1..5, so channel goes 1, 2, 3, 4, then 0. The "All" button is therefore added last,
    // at the right end of the row. It is the only button enabled at first; OnTabViewChanged
    // enables the present channels.
    for (int c = 1; c <= 5; ++c) {
        const int channel = c % 5; // 1..4, then "All"
        auto* b = new QToolButton;
        b->setCheckable(true);
        b->setAutoRaise(true);
        b->setObjectName(QStringLiteral("sbRegChan") +
                         (channel == 0 ? QStringLiteral("All") : QString::number(channel)));
        if (channel != 0) b->setText(QString::number(channel));
        b->setEnabled(channel == 0);
        // The button's id in the exclusive group is its channel number, 0 for "All".
        group->addButton(b, channel);
        row->addWidget(b);
        buttons_[channel] = b;
    }
    buttons_[0]->setChecked(true);
    origin_ = new PanelLabel;
    origin_->setObjectName(QStringLiteral("PanelOriginRegParam"));
    row->addSpacing(8);
    row->addWidget(origin_, 1);

    // The wait panel lies over the chart without hiding it: the chart shows
    // the samples as they are read.
    wait_ = new QLabel(chart_);
    // A child of chart_ rather than of the layout, so it floats over the chart and must be centred
    // by hand (see eventFilter).
    wait_->setObjectName(QStringLiteral("PanelCalculate"));
    wait_->setFrameShape(QFrame::Panel);
    wait_->setFrameShadow(QFrame::Raised);
    wait_->setAutoFillBackground(true);
    wait_->setAlignment(Qt::AlignCenter);
    wait_->setMargin(8);
    wait_->hide();
    chart_->installEventFilter(this); // keeps the wait panel centred

    scroll_ = new QScrollBar(Qt::Horizontal);
    scroll_->setObjectName(QStringLiteral("ScrollBarPosition"));
    scroll_->setEnabled(false);
    scroll_->setRange(0, 0);

    auto* layout = new QVBoxLayout(area_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addLayout(row);
    layout->addWidget(chart_, 1);
    layout->addWidget(scroll_);

    refresh_ = new QTimer(this);
    refresh_->setInterval(kProgressiveRedrawMs);
}

void RegChartPanel::Connect() {
    connect(&controller_, &ResultTablesController::tabViewChanged, this,
            &RegChartPanel::OnTabViewChanged);
    connect(&controller_, &ResultTablesController::currentResultChanged, this,
            &RegChartPanel::OnCurrentResultChanged);
    // resultCleared carries a kind; only the Reg kind clears this panel.
    connect(&controller_, &ResultTablesController::resultCleared, this, [this](ResultKind kind) {
        if (kind == ResultKind::Reg) OnCleared();
    });
    connect(&controller_, &ResultTablesController::allTablesCleared, this,
            &RegChartPanel::OnCleared);
    // Each button captures its own channel number, so one slot serves all five.
    for (int channel = 0; channel <= 4; ++channel)
        connect(buttons_[channel], &QToolButton::clicked, this,
                [this, channel] { selectChannel(channel); });
    connect(scroll_, &QScrollBar::valueChanged, this, &RegChartPanel::onScrollPosition);
    // Zooming or panning on the chart moves the scroll bar to match.
    connect(chart_, &ChartBase::rangeChangedByUser, this, &RegChartPanel::SetNewScrollBarPosition);
    connect(refresh_, &QTimer::timeout, this, &RegChartPanel::RefreshWhileFilling);
}

void RegChartPanel::Place(QObject* panel) {
    auto* w = qobject_cast<QWidget*>(panel);
    if (!w) return;
    QLayout* layout = w->layout();
    if (!layout) {
        layout = new QVBoxLayout(w);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    layout->addWidget(area_);
}

// For each role, a given action replaces the current one; the old action is deleted only if the
// panel created it. With no action given, the panel creates its own only if the role has none yet.
// Otherwise the role is skipped, so it is not connected a second time. Example: after
// UseActions({}), a window action for copyImage only replaces copyImage, while the panel's own
// copyData and print stay.
void RegChartPanel::UseActions(const RegChartActions& window) {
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
        switch (role) {
        case kCopyImage:
            connect(a, &QAction::triggered, this, &RegChartPanel::copyChartImage);
            break;
        case kCopyData:
            connect(a, &QAction::triggered, this, &RegChartPanel::copyChartData);
            break;
        case kPrint:
            connect(a, &QAction::triggered, this, &RegChartPanel::printChart);
            break;
        default:
            break;
        }
        a->setEnabled(true);
    }
    // The menu is rebuilt from scratch, so repeated calls do not add duplicate entries.
    QMenu* menu = chart_->PopupMenu();
    menu->clear();
    for (QAction* a : actions_)
        menu->addAction(a);
}

// Only the panel's own actions are given captions here; the window's actions keep whatever text
// the window gives them.
void RegChartPanel::Retranslate() {
    buttons_[0]->setText(Q(Msg(msg::All)));
    wait_->setText(Q(Msg(msg::PleaseWait)));
    wait_->adjustSize();
    chart_->SetBottomTitle(Q(Msg(msg::TimeSecAxis)));
    for (int role = 0; role < kRoleCount; ++role)
        if (ownAction_[role]) actions_[role]->setText(Q(Msg(kRoleActions[role].message)));
    const RegTabState& tab = controller_.RegTab();
    std::string caption, hint, axis;
    // The origin label and the left axis title change only when a signal is loaded and OriginTexts
    // succeeds; otherwise they keep their text.
    if (tab.Signal && OriginTexts(ResultKind::Reg, tab.Header.Quantity, caption, hint, axis)) {
        origin_->setText(Q(caption));
        origin_->setToolTip(Q(hint));
        chart_->SetLeftTitle(Q(axis));
    }
    chart_->replot();
}

void RegChartPanel::AbortCopy() {
    // Sets the event that the progress callback in copyChartData polls between lines.
    if (events_) events_->Get(EventId::CopyAbort)->Set();
}

QList<QObject*> RegChartPanel::NamedObjects() const {
    QList<QObject*> out{chart_, origin_, wait_, scroll_};
    for (QToolButton* b : buttons_)
        out << b;
    return out;
}

void RegChartPanel::StartWorker() {
    // Does nothing if a worker already exists or there is no event set for it.
    if (worker_ || !events_) return;
    worker_ = std::make_unique<SignalRegThread>(events_, chart_, *this);
    worker_->Start();
}

void RegChartPanel::StopWorker(const std::function<void()>& pump) {
    if (!worker_) return;
    worker_->Stop(pump);
    worker_.reset();
}

// ---- Controller signals ------------------------------------------------------

void RegChartPanel::CenterWaitPanel() {
    // Uses integer division. If the label is wider than the chart, the offset goes negative.
    wait_->move((chart_->width() - wait_->width()) / 2, (chart_->height() - wait_->height()) / 2);
}

bool RegChartPanel::eventFilter(QObject* watched, QEvent* event) {
    // Centres the label only while it is visible. The event is always passed on, never filtered
    // out.
    if (watched == chart_ && event->type() == QEvent::Resize && !wait_->isHidden())
        CenterWaitPanel();
    return QObject::eventFilter(watched, event);
}

int RegChartPanel::PressedChannel() const {
    for (int c = 0; c <= 4; ++c)
        if (buttons_[c]->isChecked()) return c;
    // Falls back to 0 ("All") if no button is checked.
    return 0;
}

void RegChartPanel::OnTabViewChanged(ResultKind kind) {
    if (kind != ResultKind::Reg) return;
    const TabViewState& view = controller_.View(ResultKind::Reg);
    // Bit c-1 of EnabledChannels enables button c. Example: a mask of 0b0101 enables buttons 1 and
    // 3.
    for (int c = 1; c <= 4; ++c)
        buttons_[c]->setEnabled((view.EnabledChannels >> (c - 1)) & 1);
    // A pressed button of an absent channel gives way to a present one.
    const int pressed = ChannelAfterMask(PressedChannel(), view.EnabledChannels);
    // The controller hears about the channel only when ChannelAfterMask picked a different button
    // from the pressed one.
    if (pressed != PressedChannel()) {
        buttons_[pressed]->setChecked(true);
        controller_.SetPressedChannel(ResultKind::Reg, pressed);
    }
    origin_->setText(Q(view.OriginCaption));
    origin_->setToolTip(Q(view.OriginHint));
    if (!view.SignalAxisTitle.empty()) chart_->SetLeftTitle(Q(view.SignalAxisTitle));
    // scrollBusy_ keeps setMaximum from moving the chart if it clamps the current value. The
    // maximum is capped at INT32_MAX because QScrollBar takes an int.
    scrollBusy_ = true;
    scroll_->setMaximum(static_cast<int>(std::min<std::uint32_t>(view.ScrollMax, INT32_MAX)));
    scroll_->setEnabled(view.ScrollEnabled && !filling_);
    scrollBusy_ = false;
}

void RegChartPanel::OnCurrentResultChanged(ResultKind kind, bool resetZoom) {
    if (kind != ResultKind::Reg) return;
    // Remembered for StartRange when the next fill shows its data; the scroll bar goes back to the
    // start at once.
    resetZoom_ = resetZoom;
    if (resetZoom) {
        scrollBusy_ = true;
        scroll_->setMinimum(0);
        scroll_->setValue(0);
        scrollBusy_ = false;
    }
}

void RegChartPanel::OnCleared() {
    chart_->ClearSeries();
    origin_->clear();
    origin_->setToolTip(QString());
    scroll_->setEnabled(false);
}

void RegChartPanel::RefreshWhileFilling() {
    const RegSignalDataPtr& data = chart_->Data();
    if (!data) return;
    const std::size_t loaded = data->LoadedPoints();
    // Skips the redraw when no new samples have arrived since the last timer tick.
    if (loaded == drawnPoints_) return;
    drawnPoints_ = loaded;
    chart_->Refresh();
}

// ---- The chart fill (interface side) -------------------------------------------

RegFillFiles RegChartPanel::BeginFill() {
    filling_ = true;
    wait_->adjustSize();
    CenterWaitPanel();
    wait_->show();
    wait_->raise();
    scroll_->setEnabled(false);
    RegTabState& tab = controller_.RegTab();
    tab.RegChartReady = false;
    tab.Signal = nullptr;
    chart_->ClearSeries();
    // The worker receives the pressed channel, plus a mask with bit c-1 set for each enabled
    // button c. Example: buttons 1 and 2 enabled give mask 3.
    tab.SelectedChannel = static_cast<std::uint8_t>(PressedChannel());
    tab.ChannelMask = 0;
    for (int c = 1; c <= 4; ++c)
        if (buttons_[c]->isEnabled()) tab.ChannelMask |= static_cast<std::uint8_t>(1u << (c - 1));
    chart_->ShowChannel(tab.SelectedChannel);

    RegFillFiles files;
    files.FloatSignalFile = tab.FloatSignalFile;
    files.ChannelMask = tab.ChannelMask;
    files.RegFolder = controller_.Store().Folder.RegFolder();
    return files;
}

namespace {

// The first 2048 samples from the start (a new registration) or from where
// the view stood when that still lies before them.
AxisRange StartRange(AxisRange now, double window, bool fromStart) {
    // The upper end is always window, not min plus window, so a kept start narrows the range.
    // Example: a window of 20.48 s with the view at 5 s gives [5, 20.48]. A start at 25 s, or any
    // start when fromStart is true, gives [0, 20.48].
    const double min = (!fromStart && now.Min >= 0 && now.Min < window) ? now.Min : 0.0;
    return {min, window};
}

} // namespace

void RegChartPanel::ShowData(RegSignalDataPtr data) {
    RegTabState& tab = controller_.RegTab();
    tab.Signal = data;
    tab.SamplePeriod = static_cast<float>(data->SamplePeriod());
    chart_->SetData(data);
    // The width of the default window in seconds. With a zero period the range is left alone.
    const double window = kRegDefaultWindowSamples * data->SamplePeriod();
    if (window > 0) chart_->SetRange(StartRange(chart_->Range(), window, resetZoom_));
    // Reset to 0, so the first timer tick after any sample has loaded redraws.
    drawnPoints_ = 0;
    refresh_->start();
}

void RegChartPanel::EndFill(RegFillOutcome /*outcome*/) {
    refresh_->stop();
    filling_ = false;
    RegTabState& tab = controller_.RegTab();
    const double window = kRegDefaultWindowSamples * static_cast<double>(tab.SamplePeriod);
    // Applies the same start range again now that reading is over, provided ShowData ran for this
    // fill.
    if (tab.Signal && window > 0) chart_->SetRange(StartRange(chart_->Range(), window, resetZoom_));
    chart_->Refresh();
    wait_->hide();
    tab.RegChartReady = true;
    scroll_->setEnabled(true);
    // Rebuilds the scroll bar from the final range and the full sample count before fillFinished
    // is emitted.
    SetNewScrollBarPosition();
    emit fillFinished();
}

// ---- Scroll bar -----------------------------------------------------------------

void RegChartPanel::SetNewScrollBarPosition() {
    Guarded("SetNewScrollBarPosition", [this] {
        const RegSignalDataPtr& data = chart_->Data();
        const double period = chart_->SamplePeriod();
        if (!data || !(period > 0)) return;
        const AxisRange r = chart_->Range();
        // first counts whole samples before the range start, visible counts whole samples across
        // its width, and maximum is the last start that still fits. Example: period 0.5 s, range
        // [10, 60] and 500 samples give first 20, visible 100 and maximum 401.
        const double first = std::max(0.0, std::trunc(r.Min / period));
        const double visible = std::max(0.0, std::trunc(r.Width() / period));
        const double maximum = static_cast<double>(data->TotalPoints()) - visible + 1;
        SetScrollBarPosition(static_cast<int>(std::clamp(maximum, 0.0, double(INT32_MAX))),
                             static_cast<int>(std::min(visible, double(INT32_MAX))),
                             static_cast<int>(std::min(first, double(INT32_MAX))));
    });
}

void RegChartPanel::SetScrollBarPosition(int maximum, int largeChange, int position) {
    // The bar is disabled and scrollBusy_ is set while range and value change, so the resulting
    // valueChanged does not move the chart back.
    scrollBusy_ = true;
    scroll_->setEnabled(false);
    scroll_->setRange(0, std::max(maximum, 0));
    scroll_->setValue(std::clamp(position, 0, scroll_->maximum()));
    scroll_->setSingleStep(1);
    scroll_->setPageStep(std::max(largeChange, 1));
    scroll_->setEnabled(!filling_);
    scrollBusy_ = false;
}

// Ignored while the panel sets the bar itself. Otherwise the position is a sample index and the
// width is kept. Example: position 20 at 0.5 s with width 50 s gives [10, 60].
void RegChartPanel::onScrollPosition(int position) {
    if (scrollBusy_) return;
    Guarded("onScrollPosition", [this, position] {
        const double period = chart_->SamplePeriod();
        if (!(period > 0)) return;
        const double width = chart_->Range().Width();
        const double min = position * period;
        chart_->SetRange({min, min + width});
    });
}

// ---- Channel buttons and commands -------------------------------------------------

void RegChartPanel::selectChannel(int channel) {
    Guarded("selectChannel", [this, channel] {
        if (channel < 0 || channel > 4) return;
        // The chart gets focus back only if it had focus before and a single channel was chosen.
        const bool hadFocus = chart_->hasFocus();
        buttons_[channel]->setChecked(true);
        controller_.SetPressedChannel(ResultKind::Reg, channel);
        controller_.RegTab().SelectedChannel = static_cast<std::uint8_t>(channel);
        chart_->ShowChannel(channel);
        if (hadFocus && channel != 0) chart_->setFocus();
    });
}

void RegChartPanel::copyChartImage() {
    Guarded("copyChartImage", [this] {
        chart_->CopyImage();
        Status().PrintStatusBarGeneral(Msg(msg::ChartCopied));
    });
}

void RegChartPanel::copyChartData() {
    Guarded("copyChartData", [this] {
        const RegSignalDataPtr data = chart_->Data();
        if (!data || !(data->SamplePeriod() > 0)) return;
        std::vector<int> channels;
        for (int k = 1; k <= 4; ++k)
            if (chart_->IsChannelShown(k) && data->Loaded(k) > 0) channels.push_back(k);
        if (channels.empty()) return;
        const AxisRange r = chart_->Range();
        const RegCopyRange range = VisibleCopyRange(r.Min, r.Width(), data->SamplePeriod());
        // Copies of more than kRegCopyAskAbove lines ask first, with No as the default answer.
        // Only these large copies show progress and can be stopped.
        const bool large = range.Lines > kRegCopyAskAbove;
        if (large && AskYesNo(Msg(msg::LargeCopyQuestion), PromptAnswer::No) != PromptAnswer::Yes)
            return;

        QProgressBar* bar = copyBar_;
        QToolButton* abort = copyAbort_;
        const EventHandle copyAbort = events_ ? events_->Get(EventId::CopyAbort) : nullptr;
        std::function<bool(std::size_t)> progress;
        if (large) {
            Status().PrintStatusBarGeneral(Msg(msg::LargeCopyRunning));
            // The abort event is reset before and after a large copy, so an old stop cannot end a
            // new copy.
            if (copyAbort) copyAbort->Reset();
            if (bar) {
                bar->setRange(0, static_cast<int>(std::min<std::size_t>(range.Lines, INT32_MAX)));
                bar->setValue(0);
                bar->show();
            }
            if (abort) abort->show();
            // Updates the bar and processes events, so a click on the stop button can set the
            // abort event during the copy. It returns false once that event is set.
            progress = [&](std::size_t done) {
                if (bar) bar->setValue(static_cast<int>(std::min<std::size_t>(done, INT32_MAX)));
                QApplication::processEvents();
                return !(copyAbort && copyAbort->IsSet());
            };
        }
        std::string text;
        const bool complete = RegDataText(*data, channels, range, text, progress);
        // The clipboard receives whatever text was built, including an interrupted copy; the
        // status line then reports the interruption.
        QApplication::clipboard()->setText(Q(text));
        if (large) {
            if (bar) {
                bar->hide();
                // The bar is given back its 0..100 range for its other users.
                bar->setRange(0, 100);
            }
            if (abort) abort->hide();
            if (copyAbort) copyAbort->Reset();
        }
        Status().PrintStatusBarGeneral(complete ? Msg(msg::ChartDataCopied)
                                                : ProgramText(ptext::CopyingInterrupted));
    });
}

void RegChartPanel::printChart() {
    try {
        // The print title is the Reg result comment. When there is no comment source, or it gives
        // an empty string, the title is the chart's left axis title.
        QString title = comment_ ? comment_() : QString();
        if (title.isEmpty()) title = chart_->LeftTitle();
        // Print settings are loaded from, and saved back to, the Graph section only when a
        // settings file is set; otherwise defaults are used and nothing is saved.
        PrintSettings print =
            settings_ ? LoadPrintSettings(*settings_, kSectionGraph) : PrintSettings{};
        chart_->PrintWithPreview(title, print);
        if (settings_) SavePrintSettings(*settings_, kSectionGraph, print);
    } catch (...) {
        ReportExceptionInLanguage("RegChartPanel", "printChart");
    }
}

} // namespace quorvel
