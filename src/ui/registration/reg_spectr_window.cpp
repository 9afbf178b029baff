/*
 * Shows the spectrum of a chosen stretch of a registration, above a chart of the signal itself,
 * and computes it on a worker thread. The constructor builds the controls, restores the geometry,
 * copies the main window's channel choice, derives the sample period, the frequency axis, the line
 * choices and the scroll and slider ranges, and then starts the worker. Any change of a control
 * ends in Recalc, which only signals the worker. The worker reads the controls through
 * ReadRecalcParams and ReadSamples, and hands back results through FillStringGridSpectr; each of
 * these runs its work on this window's thread. The results are copied into shown_ and drawn by
 * ShowResults. The flags creating_, scrollBusy_ and trackBusy_ make the control handlers return
 * while code sets those controls, and closing stops the worker before it saves the geometry and
 * reports the slot as free.
 */
#include "ui/registration/reg_spectr_window.h"

#include "app/window_settings.h"
#include "core/messages.h"
#include "core/user_prompt.h"
#include "dsp/cell_format.h"
#include "dsp/number_format.h"
#include "dsp/reg_copy_text.h"
#include "dsp/text_format.h"
#include "ui/charts/panel_label.h"
#include "ui/charts/readout_texts.h"
#include "ui/charts/spectr_status_bar.h"
#include "ui/charts/spectrum_chart.h"
#include "ui/registration/modes_window.h"
#include "ui/registration/reg_spectrum_model.h"
#include "ui/registration/reg_stretch_chart.h"
#include "ui/reports/decr_protocol_window.h"
#include "ui/synthesis/open_synthesis.h"
#include "ui/tables/grid_clipboard.h"
#include "ui/tables/grid_look.h"
#include "ui/window/gui_thread.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QSlider>
#include <QSplitter>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace {

// QString::fromStdString reads the bytes as UTF-8, so the messages and Tr texts reach Qt
// unchanged.
QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// The property naming the message text of a command.
constexpr char kMessageProperty[] = "quorvelMessage";

// Items of the line box as the window shows them.
QString LineItemText(int lines) {
    // The grouped text is only for display: the count itself goes into the combo box as item data
    // (see the constructor), and cbLinesChange reads it back from there, never from the text.
    return Q(FormatInteger(lines, "# ##0")).trimmed();
}

} // namespace

// Members are built in declaration order, so initializing sel_ from worker_->Selection() works
// only while worker_ is declared ahead of sel_ in the class.
TfrmRegSpectr::TfrmRegSpectr(const RegSpectrOpening& o, QWidget* parent)
    : QWidget(parent, Qt::Window), slot_(o.Slot), settings_(o.Settings), source_(o.Source),
      header_(o.Header), worker_(std::make_unique<SignalSelThread>(*this)),
      shown_(std::make_unique<RegSelection>(false)), sel_(worker_->Selection()), help_(o.Help) {
    // Closing does not delete the window; whoever created it learns of the close through
    // closedSlot and keeps control of its lifetime.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setObjectName("frmRegSpectr");
    BuildControls();
    FillCaptions();
    LoadSettings();

    // The buttons start as the main window left them; a pressed channel that is disabled here is
    // replaced by another one (see MirrorChannelButtons).
    MirrorChannelButtons(o.MainPressedChannel, o.MainEnabledMask);

    // The registration's constants, as the worker will use them.
    sel_.Setup(header_);
    // Times of samples in double precision: i * period, never accumulated.
    period_ = 1.0 / static_cast<double>(sel_.SampleRate);
    // This is the time of the last sample, not the count times the period: 1024 points at 1024 Hz
    // give 1023/1024 s.
    totalDuration_ = (sel_.TotalPoints - 1) * period_;
    const bool seismic = sel_.Seismic;
    // The choice supplies the allowed line counts, the index to start with and whether the
    // registration is too short for any transform.
    const RegLineChoice choice = RegLineChoices(header_.SampleCount, seismic);
    // The report button is offered only for seismic registrations of at least 2048 samples, since
    // its values come from the decrement rows of the information grid.
    reportButton_->setVisible(seismic && header_.SampleCount >= 2048);
    connect(reportButton_, &QPushButton::clicked, this,
            &TfrmRegSpectr::sSpeedButtonPrintReportClick);

    chartSignal_->SetSource(&source_, period_);
    chartSignal_->SetFullExtent(
        SignalExtent(header_.SampleCount, header_.SampleRate, header_.Quantity));
    chartSignal_->ShowChannel(PressedChannel());
    if (o.MainRange.Width() > 0) chartSignal_->SetRange(o.MainRange);

    // Outside the seismic case the axis ends at SampleRate / 2.56: 2560 Hz gives 800 * (2560 /
    // 2048) = 1000. In the seismic case it ends at 1000 * FreqStep instead, so a FreqStep of 0.05
    // gives 50. Both values pass through float.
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
    // The message about too few samples sits on the overlay panel in a large font. Because
    // ShowResults hides the panel only when tooFew_ is clear, the message stays up for the life of
    // the window.
    if (tooFew_) {
        panelInfo_->setText(Q(Msg(152)));
        QFont f = panelInfo_->font();
        f.setPointSize(12);
        panelInfo_->setFont(f);
        panelInfo_->show();
    }
    // The worker is given the same flag, so that it can act on a registration too short for a
    // transform.
    worker_->SetTooFewSamples(tooFew_);

    // Track bars.
    trackBusy_ = true;
    // Rounds to the nearest whole value, so an axis end of 999.6 gives a slider maximum of 1000.
    const int maxMax = static_cast<int>(axisMax + 0.5);
    // The gap is twice the frequency step truncated, and never less than 2. A FreqStep of 1.25
    // gives 2, and a FreqStep of 3 gives 6.
    rangeGap_ = std::max(static_cast<int>(2 * sel_.FreqStep), 2);
    trackMax_->setRange(0, maxMax);
    // The lower slider stops one gap short of the top, so min + gap never exceeds the upper
    // slider's maximum.
    trackMin_->setRange(0, std::max(0, maxMax - rangeGap_));
    trackMax_->setValue(maxMax);
    trackMin_->setValue(0);
    lblRange_->setText("0..." + QString::number(maxMax));
    trackBusy_ = false;

    // The displayed quantity.
    cbParam_->clear();
    // Velocity and acceleration registrations can show any of three quantities, chosen through
    // ShownParamOfBox. Seismic and other kinds have a single fixed item, so their box is disabled.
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
    // A voltage registration shows only the title row and the Fmax row; the other kinds add two
    // rows, whose titles come from FillInfoTitles.
    sgInfo_->setRowCount(voltage ? 2 : 4);
    FillInfoTitles();
    for (int k = 0; k < kChannelCount; ++k)
        if (header_.HasChannel(k + 1)) SetInfoTitle(0, channelColumn_[k], std::to_string(k + 1));
    // The fixed heights fit the two rows and the four rows.
    sgInfo_->setFixedHeight(voltage ? 44 : 80);

    // creating_ is still set at this point, so the scroll and slider handlers stay quiet.
    // cbLinesChange then fixes the line count, the transform size and the scroll range, and its
    // Recalc leaves a request pending for the worker started next.
    SetNewScrollBarPosition();
    cbLinesChange();
    worker_->Start();
    // Only from here on do user changes of the controls trigger recalculations.
    creating_ = false;
    sgInfo_->setCurrentCell(1, 1);
}

TfrmRegSpectr::~TfrmRegSpectr() {
    // The worker must end before the members it reads go away.
    StopWorker();
}

void TfrmRegSpectr::BuildControls() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(2, 2, 2, 2);
    panelTitle_ = new QLabel(this);
    panelTitle_->setObjectName("PanelTitle");
    outer->addWidget(panelTitle_);

    splitterTopBottom_ = new QSplitter(Qt::Vertical, this);
    splitterTopBottom_->setObjectName("SplitterTopBottom");
    outer->addWidget(splitterTopBottom_, 1);

    // Top: the registration, its channel buttons, scroll bar and status bar.
    auto* top = new QWidget(splitterTopBottom_);
    top->setObjectName("PanelTop");
    auto* topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    auto* buttons = new QHBoxLayout();
    // Buttons 1 to 4 select a single channel and button 0 selects all of them; PressedChannel
    // reports 0 for that last case.
    for (int ch = 1; ch <= 4; ++ch) {
        chanButtons_[ch] = new QToolButton(top);
        chanButtons_[ch]->setObjectName(QString("sbChan%1").arg(ch));
        chanButtons_[ch]->setText(QString::number(ch));
    }
    chanButtons_[0] = new QToolButton(top);
    chanButtons_[0]->setObjectName("sbChanAll");
    // The buttons are added in this order so that "all" sits at the right end. Being checkable and
    // auto-exclusive, at most one of them is checked at a time.
    for (int i : {1, 2, 3, 4, 0}) {
        chanButtons_[i]->setCheckable(true);
        chanButtons_[i]->setAutoExclusive(true);
        buttons->addWidget(chanButtons_[i]);
        connect(chanButtons_[i], &QToolButton::clicked, this, [this, i] { sbChanClick(i); });
    }
    buttons->addStretch(1);
    topLayout->addLayout(buttons);
    chartSignal_ = new RegStretchChart(top);
    chartSignal_->setObjectName("ChartAllSignal");
    topLayout->addWidget(chartSignal_, 1);
    scroll_ = new QScrollBar(Qt::Horizontal, top);
    scroll_->setObjectName("ScrollBarPosition");
    topLayout->addWidget(scroll_);
    auto* statusRow = new QHBoxLayout();
    statusSignal_ = new QLabel(top);
    statusSignal_->setObjectName("StatusBarSignal");
    statusRow->addWidget(statusSignal_, 3);
    abortButton_ = new QToolButton(top);
    abortButton_->setObjectName("sbCopyAbort");
    abortButton_->hide();
    progress_ = new QProgressBar(top);
    progress_->setObjectName("ProgressBar1");
    progress_->hide();
    statusRow->addWidget(abortButton_);
    statusRow->addWidget(progress_, 1);
    topLayout->addLayout(statusRow);

    // Bottom: the spectrum chart with its controls, and the two grids.
    splitterLeftRight_ = new QSplitter(Qt::Horizontal, splitterTopBottom_);
    splitterLeftRight_->setObjectName("SplitterLeftRight");
    auto* left = new QWidget(splitterLeftRight_);
    left->setObjectName("PanelLeft");
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    auto* controls = new QHBoxLayout();
    cbParam_ = new QComboBox(left);
    cbParam_->setObjectName("cbParam");
    cbLines_ = new QComboBox(left);
    cbLines_->setObjectName("cbLines");
    cbRange_ = new QCheckBox(left);
    cbRange_->setObjectName("cbRange");
    trackMin_ = new QSlider(Qt::Horizontal, left);
    trackMin_->setObjectName("sTrackBarMin");
    trackMax_ = new QSlider(Qt::Horizontal, left);
    trackMax_->setObjectName("sTrackBarMax");
    lblRange_ = new QLabel(left);
    lblRange_->setObjectName("lblRange");
    // Only seismic registrations of 2048 samples or more show this button; the constructor sets
    // its visibility.
    reportButton_ = new QPushButton("GOST", left);
    reportButton_->setObjectName("sSpeedButtonPrintReport");
    for (QWidget* w : std::initializer_list<QWidget*>{cbParam_, cbLines_, cbRange_, trackMin_,
                                                      trackMax_, lblRange_, reportButton_})
        controls->addWidget(w);
    leftLayout->addLayout(controls);
    chartSpectr_ = new SpectrumChart(left);
    chartSpectr_->setObjectName("ChartSpectr");
    leftLayout->addWidget(chartSpectr_, 1);
    // A seismic registration's bar has the decrement's captions.
    statusBarSpectr_ = new SpectrStatusBar(
        [this] { return sel_.Seismic ? 1 : 0; },
        [this] {
            return !sel_.Seismic &&
                   MeasRmsPanelsApply(spectrModel_->rowCount() > 0, shown_->ShownParam);
        },
        left);
    statusBarSpectr_->setObjectName("StatusBarSpectr");
    for (int i = 0; i < 4; ++i)
        statusBarSpectr_->Panel(i)->setObjectName(QString("StatusBarSpectr%1").arg(i));
    leftLayout->addWidget(statusBarSpectr_);

    auto* right = new QWidget(splitterLeftRight_);
    right->setObjectName("PanelRight");
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    spectrTitle_ = new QLabel(right);
    spectrTitle_->setObjectName("PanelSpectrTitle");
    rightLayout->addWidget(spectrTitle_);
    sgSpectr_ = new QTableView(right);
    sgSpectr_->setObjectName("sgSpectr");
    spectrModel_ = new RegSpectrumModel(this);
    sgSpectr_->setModel(spectrModel_);
    // Both grids look as the main window's tables; the information grid
    // keeps its title row as items, drawn as fixed cells.
    ApplyGridLook(sgSpectr_);
    rightLayout->addWidget(sgSpectr_, 1);
    sgInfo_ = new QTableWidget(right);
    sgInfo_->setObjectName("sgInfo");
    ApplyGridLook(sgInfo_);
    sgInfo_->horizontalHeader()->hide();
    // Row 0 of the information grid holds the channel numbers as ordinary items, and the delegate
    // draws them like fixed header cells.
    sgInfo_->setItemDelegateForRow(0, new GridFixedCellDelegate(sgInfo_));
    rightLayout->addWidget(sgInfo_);

    // The panel is a direct child of the window outside any layout; resizeEvent stretches it over
    // the whole window and raises it.
    panelInfo_ = new QLabel(this);
    panelInfo_->setObjectName("PanelInfo");
    panelInfo_->setAlignment(Qt::AlignCenter);
    panelInfo_->setAutoFillBackground(true);
    panelInfo_->hide();

    // Menus of the charts and the grids.
    QMenu* signalMenu = chartSignal_->PopupMenu();
    signalMenu->addAction(Q(Msg(50)), chartSignal_, &ChartBase::CopyImage);
    signalMenu->addAction(Q(Msg(52)), this, [this] { ARCopyChartDataAll(); });
    signalMenu->addAction(Q(Msg(53)), this, [this] {
        // Print settings are read before the preview and written back after it, so changes made in
        // the preview are kept. The signal chart and the spectrum chart use separate keys
        // ("FormRegSpectr" and "Graph").
        PrintSettings print;
        if (settings_) print = LoadPrintSettings(*settings_, "FormRegSpectr");
        chartSignal_->PrintWithPreview(panelTitle_->text(), print);
        if (settings_) SavePrintSettings(*settings_, "FormRegSpectr", print);
    });
    signalMenu->addAction(Q(Msg(55)), this, [this] { chartSignal_->StretchZoom(); });
    signalMenu->addSeparator();
    // This command and the separator come after the four tagged actions, so they carry no message
    // number and Retranslate leaves their text as it is.
    signalMenu->addAction(ModesCommandText() + "...", this, [this] { itmModesClick(); });
    QMenu* spectrMenu = chartSpectr_->PopupMenu();
    spectrMenu->addAction(Q(Msg(50)), chartSpectr_, &ChartBase::CopyImage);
    spectrMenu->addAction(Q(Msg(51)), this, [this] { ARCopyChartDataSpectr(); });
    spectrMenu->addAction(Q(Msg(53)), this, [this] {
        PrintSettings print;
        if (settings_) print = LoadPrintSettings(*settings_, "Graph");
        chartSpectr_->PrintWithPreview(panelTitle_->text(), print);
        if (settings_) SavePrintSettings(*settings_, "Graph", print);
    });
    spectrMenu->addAction(Q(Msg(55)), this, [this] {
        // Resets the spectrum chart to its full span from 0 to the axis end set in the
        // constructor.
        chartSpectr_->SetRange({0.0, chartSpectr_->FullExtent()});
    });
    spectrMenu->addAction(Q(Msg(169)), this, [this] { itmSignalSyntClick(); });
    // Each chart opens its own popup menu, built above, at the point the chart reports.
    for (ChartBase* chart : std::initializer_list<ChartBase*>{chartSignal_, chartSpectr_})
        connect(chart, &ChartBase::popupRequested, chart,
                [chart](const QPoint& at) { chart->PopupMenu()->popup(at); });
    // With ActionsContextMenu, a right click on a grid lists the actions added to that grid.
    sgSpectr_->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* copySpectr = new QAction(Q(Msg(43)), sgSpectr_);
    connect(copySpectr, &QAction::triggered, this, [this] { ARCopyAllSpectrSG(); });
    sgSpectr_->addAction(copySpectr);
    auto* copySelected = new QAction(Q(Msg(44)), sgSpectr_);
    connect(copySelected, &QAction::triggered, this, [this] { ARCopySelectSpectrSG(); });
    sgSpectr_->addAction(copySelected);
    sgInfo_->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* copyInfo = new QAction(Q(Msg(43)), sgInfo_);
    connect(copyInfo, &QAction::triggered, this, [this] { ARCopyAllInfoSG(); });
    sgInfo_->addAction(copyInfo);
    // Each command keeps its message number, for a change of language.
    const auto tag = [](const QList<QAction*>& actions, std::initializer_list<int> messages) {
        // Pairs the actions with the numbers from the start of the list, and stops once the
        // actions run out.
        auto action = actions.begin();
        for (int message : messages)
            if (action != actions.end()) (*action++)->setProperty(kMessageProperty, message);
    };
    tag(signalMenu->actions(), {50, 52, 53, 55});
    tag(spectrMenu->actions(), {50, 51, 53, 55, 169});
    tag(sgSpectr_->actions(), {43, 44});
    tag(sgInfo_->actions(), {43});
    // Hints over the cells, and a double click on a splitter halves its room.
    for (QObject* watched : std::initializer_list<QObject*>{
             sgSpectr_->viewport(), sgInfo_->viewport(), splitterLeftRight_->handle(1),
             splitterTopBottom_->handle(1)})
        watched->installEventFilter(this);
    connect(abortButton_, &QToolButton::clicked, this, [this] { CopyAbort(); });
    // The help key calls the callback passed in at opening, if there is one.
    auto* helpKey = new QShortcut(QKeySequence::HelpContents, this);
    connect(helpKey, &QShortcut::activated, this, [this] {
        if (help_) help_();
    });

    connect(cbLines_, &QComboBox::currentIndexChanged, this, [this] { cbLinesChange(); });
    connect(cbParam_, &QComboBox::currentIndexChanged, this, [this] { cbParamChange(); });
    connect(scroll_, &QScrollBar::valueChanged, this, &TfrmRegSpectr::ScrollBarPositionChange);
    connect(trackMin_, &QSlider::valueChanged, this, &TfrmRegSpectr::sTrackBarMinChange);
    connect(trackMax_, &QSlider::valueChanged, this, &TfrmRegSpectr::sTrackBarMaxChange);
    // clicked fires only on user clicks, so the setChecked calls in the slider handlers do not
    // start a second recalculation through this handler.
    connect(cbRange_, &QCheckBox::clicked, this, [this] { cbRangeClick(); });
    // A zoom or pan of the signal chart by the user moves the scroll bar to match before the
    // spectrum is recalculated.
    connect(chartSignal_, &ChartBase::rangeChangedByUser, this, [this] {
        SetNewScrollBarPosition();
        Recalc();
    });
    connect(chartSpectr_, &ChartBase::maxZoomRequested, this, &TfrmRegSpectr::SpectrMaxZoom);
    connect(chartSpectr_, &ChartBase::cursorMoved, this, &TfrmRegSpectr::SpectrCursor);
    connect(chartSpectr_, &ChartBase::cursorLeft, this, &TfrmRegSpectr::ClearStatusSpectr);
    // The tooltip gives the left panel's share of the room: sizes of 600 and 400 show "60.0%". The
    // column widths follow the new room.
    connect(splitterLeftRight_, &QSplitter::splitterMoved, this, [this] {
        const auto sizes = splitterLeftRight_->sizes();
        const int room = sizes.value(0) + sizes.value(1);
        if (room > 0)
            splitterLeftRight_->setToolTip(Q(FormatNumber(100.0 * sizes.value(0) / room, "0.0")) +
                                           "%");
        SetColWidth();
    });
    // For the vertical splitter the tooltip gives the bottom panel's share.
    connect(splitterTopBottom_, &QSplitter::splitterMoved, this, [this] {
        const auto sizes = splitterTopBottom_->sizes();
        const int room = sizes.value(0) + sizes.value(1);
        if (room > 0)
            splitterTopBottom_->setToolTip(Q(FormatNumber(100.0 * sizes.value(1) / room, "0.0")) +
                                           "%");
    });
    spectrTitle_->setText(Q(Msg(163)));
}

// Tr picks the Russian or English text by the current language. FillCaptions is called again from
// Retranslate.
void TfrmRegSpectr::FillCaptions() {
    setWindowTitle(QString::fromUtf8(Tr("Вычисление спектра процесса регистрации",
                                        "Calculating the spectrum of the registration process")));
    reportButton_->setToolTip(
        QString::fromUtf8(Tr("Отчет по ГОСТ 34081-2017", "Report on GOST 34081-2017")));
    chanButtons_[0]->setText(Q(Msg(167)));
    chartSignal_->SetBottomTitle(Q(Msg(164)));
    chartSpectr_->SetBottomTitle(Q(Msg(165)));
    cbRange_->setText(Q(Msg(40)));
    abortButton_->setToolTip(Q(Msg(93)));
}

void TfrmRegSpectr::LoadSettings() {
    // Without a primary screen, a 1280 x 1024 area is assumed.
    const QRect screen = QGuiApplication::primaryScreen()
                             ? QGuiApplication::primaryScreen()->availableGeometry()
                             : QRect(0, 0, 1280, 1024);
    if (!settings_) {
        // Without settings the window opens at 1200 x 800, shrunk to the available screen if that
        // is smaller.
        resize(std::min(1200, screen.width()), std::min(800, screen.height()));
        return;
    }
    const RegSpectrGeometry g =
        LoadRegSpectrGeometry(*settings_, ScreenSize{screen.width(), screen.height()});
    setGeometry(g.left, g.top, g.width, g.height);
    // The splitter positions are computed on a size of at least 40 in each direction. The
    // left-right value is stored as the size of the right panel and the top-bottom value as the
    // size of the top panel, matching SaveSettings.
    const int w = std::max(g.width, 40), h = std::max(g.height, 40);
    const int right = RegSpectrSplitterPosition(g.splitterLeftRight, w);
    splitterLeftRight_->setSizes({w - right, right});
    const int topH = RegSpectrSplitterPosition(g.splitterTopBottom, h);
    splitterTopBottom_->setSizes({topH, h - topH});
}

void TfrmRegSpectr::SaveSettings() {
    // The geometry of a maximized window is not written, so the last normal size and place are the
    // ones kept.
    if (!settings_ || isMaximized()) return;
    RegSpectrGeometry g;
    g.width = width();
    g.height = height();
    g.left = x();
    g.top = y();
    g.splitterLeftRight = splitterLeftRight_->sizes().value(1);
    g.splitterTopBottom = splitterTopBottom_->sizes().value(0);
    SaveRegSpectrGeometry(*settings_, g);
}

void TfrmRegSpectr::MirrorChannelButtons(int pressed, std::uint8_t enabledMask) {
    for (int ch = 1; ch <= 4; ++ch)
        chanButtons_[ch]->setEnabled((enabledMask >> (ch - 1)) & 1);
    int press = pressed;
    // A pressed channel that is disabled here gives way to the lowest other enabled channel, or to
    // "all" when none is enabled. Example: pressed 2 with mask 0b0101 presses channel 1, and mask
    // 0 presses button 0. A pressed value of 0 simply checks "all".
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

int TfrmRegSpectr::PressedChannel() const {
    for (int ch = 1; ch <= 4; ++ch)
        if (chanButtons_[ch]->isChecked()) return ch;
    return 0;
}

std::uint8_t TfrmRegSpectr::ShownParamOfBox() const {
    // An empty box reports index -1, which is read as item 0.
    return RegShownParamForItem(sel_.Kind, std::max(0, cbParam_->currentIndex()));
}

void TfrmRegSpectr::DrawTitle() {
    // The header holds a two-digit year, counted from 2000.
    QDateTime start(QDate(2000 + header_.Year, header_.Month, header_.Day),
                    QTime(header_.Hour, header_.Minute, header_.Second), Qt::UTC);
    // The title's time is the moment of the first sample shown: scroll position 5120 at 2560 Hz
    // adds 2000 ms to the start of the registration.
    start = start.addMSecs(static_cast<qint64>(std::llround(scroll_->value() * period_ * 1000.0)));
    // The same text is kept for the measurement time in the report (see ReportValues).
    titleDateTime_ = start.toString("dd.MM.yy, hh:mm:ss").toStdString();
    const std::string title = titleDateTime_ + ". " + Msg(168) + ObjectText(header_) +
                              ". Fmax=" + RangeText(header_) +
                              Tr("Гц. Линий спектра: ", "Hz. Lines of the spectrum: ") +
                              cbLines_->currentText().toStdString();
    panelTitle_->setText(Q(title));
}

void TfrmRegSpectr::cbLinesChange() {
    // creating_ is raised while the controls are changed, so handlers fired by those changes
    // return; it is put back before Recalc, so the recalculation still goes through once the
    // window is built.
    const bool wasCreating = creating_;
    creating_ = true;
    if (sel_.Seismic) {
        // With signals blocked, refilling the box does not call cbLinesChange again. A seismic
        // registration always uses the fixed line count, whatever was chosen.
        cbLines_->blockSignals(true);
        cbLines_->clear();
        cbLines_->addItem("1000", kRegSeismicLineCount);
        cbLines_->setCurrentIndex(0);
        cbLines_->setEnabled(false);
        cbLines_->blockSignals(false);
        lineCount_ = kRegSeismicLineCount;
    } else {
        // Reads the line count from the item data, and falls back to 800 when the box has no valid
        // item.
        lineCount_ = cbLines_->currentData().isValid() ? cbLines_->currentData().toInt() : 800;
    }
    fftSize_ = RegFftSize(sel_.Seismic, lineCount_);
    // The stretch lasts one sample less than the transform size: 2048 samples at 2560 Hz span 2047
    // / 2560, about 0.7996 s.
    windowDuration_ = (fftSize_ - 1) * period_;
    chartSignal_->SetStretch(windowDuration_, totalDuration_);
    chartSpectr_->SetMinZoomShare(GetMinZoom(sel_.Seismic, lineCount_));
    // A registration shorter than the line count pins the scroll bar at 0.
    if (sel_.TotalPoints < lineCount_) {
        scrollBusy_ = true;
        scroll_->setRange(0, 0);
        scroll_->setValue(0);
        scroll_->setPageStep(10);
        scrollBusy_ = false;
    } else {
        scrollBusy_ = true;
        // The last start that still leaves a full transform: 10000 points and a transform of 2048
        // give a maximum of 7952, with a page step of one transform.
        const int max = std::max(sel_.TotalPoints - fftSize_, 0);
        scroll_->setMaximum(max);
        scroll_->setPageStep(fftSize_);
        scrollBusy_ = false;
    }
    // The title holds the line count, so it is redrawn here.
    DrawTitle();
    chartSignal_->StretchZoom();
    creating_ = wasCreating;
    Recalc();
}

void TfrmRegSpectr::sbChanClick(int channel) {
    // During construction the view and the recalculation are set up by the constructor itself.
    if (creating_) return;
    chartSignal_->ShowChannel(channel);
    Recalc();
}

void TfrmRegSpectr::cbParamChange() {
    if (creating_) return;
    FillParamHint();
    Recalc();
}

void TfrmRegSpectr::FillParamHint() {
    if (sel_.Kind == kRegVelocity || sel_.Kind == kRegAcceleration) {
        static const int hints[] = {118, 119, 120};
        // The three quantity items have their own hints (118 to 120), chosen by the current index
        // clamped to 0..2.
        cbParam_->setToolTip(Q(Msg(hints[std::clamp(cbParam_->currentIndex(), 0, 2)])));
    } else {
        cbParam_->setToolTip(Q(Msg(sel_.Kind == kRegSeismic ? 122 : 121)));
    }
}

// The quantity box's hint and the signal chart's left title, by Kind.
void TfrmRegSpectr::FillKindTexts() {
    FillParamHint();
    switch (sel_.Kind) {
    case kRegVelocity:
    case kRegAcceleration:
        chartSignal_->SetLeftTitle(Q(Msg(sel_.Kind == kRegVelocity ? 116 : 115)));
        break;
    case kRegSeismic:
        chartSignal_->SetLeftTitle(Q(Msg(122)));
        break;
    default:
        chartSignal_->SetLeftTitle(Q(Msg(112)));
        break;
    }
}

void TfrmRegSpectr::SetInfoTitle(int row, int column, const std::string& text) {
    auto* item = new QTableWidgetItem(Q(text));
    // setItem replaces the item already in that cell, so titles can be set again on a change of
    // language.
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    sgInfo_->setItem(row, column, item);
}

void TfrmRegSpectr::FillInfoTitles() {
    SetInfoTitle(0, 0, Msg(153));
    SetInfoTitle(1, 0, "Fmax, " + Msg(154));
    if (sel_.Kind == kRegSeismic) {
        SetInfoTitle(2, 0, "Decr");
        // Rows 2 and 3 exist only for kinds other than voltage (see the row count in the
        // constructor).
        SetInfoTitle(3, 0, "T, " + Msg(155));
    } else if (sel_.Kind != kRegVoltage) {
        SetInfoTitle(2, 0, "Vrms, " + Msg(158));
        SetInfoTitle(3, 0, "Sam, " + Msg(159));
    }
}

void TfrmRegSpectr::Retranslate() {
    FillCaptions();
    FillKindTexts();
    FillInfoTitles();
    spectrTitle_->setText(Q(Msg(163)));
    // Every action tagged in BuildControls and found among the window's descendants gets its text
    // again from its stored message number.
    for (QAction* action : findChildren<QAction*>()) {
        const QVariant message = action->property(kMessageProperty);
        if (message.isValid()) action->setText(Q(Msg(message.toInt())));
    }
    spectrModel_->RetranslateHeader();
    // The axis title depends on the shown quantity, so it is renewed only once a result has been
    // shown.
    if (shown_->LineCount > 0) chartSpectr_->SetLeftTitle(Q(shown_->SpectrAxisTitle()));
    if (tooFew_) panelInfo_->setText(Q(Msg(152)));
    ClearStatusSpectr();
    DrawTitle();
}

void TfrmRegSpectr::ScrollBarPositionChange(int position) {
    if (creating_ || scrollBusy_) return;
    const AxisRange r = chartSignal_->Range();
    // Keeps the chart's visible width and moves its start to the first sample of the stretch:
    // position 2560 at 2560 Hz starts the view at 1.0 s.
    const double min = position * period_;
    chartSignal_->SetRange({min, min + r.Width()});
    DrawTitle();
    // Listeners get the start time and the stretch duration of the transform.
    emit stretchChanged(min, windowDuration_);
    Recalc();
}

void TfrmRegSpectr::SetNewScrollBarPosition() {
    const AxisRange r = chartSignal_->Range();
    const double period = period_;
    // The negated test also returns on NaN.
    if (!(period > 0)) return;
    int position = 0;
    // Maps the chart's view back to a start sample. A view beginning before 0 starts at 0, a view
    // running past the end starts at the last full transform, and otherwise the start time times
    // the rate is truncated.
    if (r.Min < 0) {
        position = 0;
    } else if (r.Max > totalDuration_) {
        position = std::max(sel_.TotalPoints - fftSize_, 0);
    } else {
        position = static_cast<int>(r.Min * sel_.SampleRate);
    }
    // Example: a view 0.5 s wide at 2560 Hz gives 1279 visible samples, and 10000 samples give a
    // maximum of 8722, which SetScrollBarPosition then limits.
    const int visible = std::max(1, static_cast<int>(r.Width() * sel_.SampleRate - 1));
    SetScrollBarPosition(static_cast<int>(header_.SampleCount) - visible + 1, visible, position);
    DrawTitle();
    emit stretchChanged(position * period, windowDuration_);
}

void TfrmRegSpectr::SetScrollBarPosition(int maximum, int largeChange, int position) {
    scrollBusy_ = true;
    // The stretch must fit: the scroll bar never starts one past the last
    // full transform.
    const int fitMax = std::max(sel_.TotalPoints - lineCount_, 0);
    // The maximum is the requested one capped at fitMax, but it is never below 8 unless fitMax
    // itself is smaller. Example: a request of 3 with fitMax 100 gives 8, and a request of 8722
    // with fitMax 9200 gives 8722.
    const int max = std::max({std::min(maximum, fitMax), 8 > fitMax ? fitMax : 8});
    scroll_->setRange(0, max);
    scroll_->setPageStep(std::max(1, largeChange));
    // The position is clamped into the new range, and scrollBusy_ keeps ScrollBarPositionChange
    // from reacting to this change.
    scroll_->setValue(std::clamp(position, 0, max));
    scrollBusy_ = false;
}

void TfrmRegSpectr::sTrackBarMinChange(int value) {
    if (trackBusy_ || creating_) return;
    // trackBusy_ keeps the upper slider's handler from answering the change made here.
    trackBusy_ = true;
    // Pushes the upper slider up to keep the gap: with a gap of 2, moving the lower slider to 500
    // while the upper one is at 501 sets the upper one to 502. The lower slider's range keeps
    // value + gap within the upper slider's range.
    if (trackMax_->value() < value + rangeGap_) trackMax_->setValue(value + rangeGap_);
    lblRange_->setText(QString("%1...%2").arg(trackMin_->value()).arg(trackMax_->value()));
    // Moving a slider switches the range on; setChecked does not emit clicked, so cbRangeClick is
    // not called.
    cbRange_->setChecked(true);
    trackBusy_ = false;
    Recalc();
}

void TfrmRegSpectr::sTrackBarMaxChange(int value) {
    if (trackBusy_ || creating_) return;
    trackBusy_ = true;
    // Pulls the lower slider down to keep the gap, but not below 0: an upper value of 100 with a
    // gap of 6 and a lower value of 97 moves the lower slider to 94.
    if (value - rangeGap_ < trackMin_->value()) trackMin_->setValue(std::max(0, value - rangeGap_));
    lblRange_->setText(QString("%1...%2").arg(trackMin_->value()).arg(trackMax_->value()));
    cbRange_->setChecked(true);
    trackBusy_ = false;
    Recalc();
}

void TfrmRegSpectr::cbRangeClick() {
    if (trackBusy_ || creating_) return;
    Recalc();
}

void TfrmRegSpectr::Recalc() {
    // The window only signals the worker here; the worker reads the controls and samples itself
    // later, so a burst of changes costs no work on this thread.
    if (creating_ && !worker_) return;
    worker_->SetRecalcEvent();
}

RegRecalcParams TfrmRegSpectr::ReadRecalcParams() {
    RegRecalcParams p;
    // The lambda writes into the local p by reference, so this relies on the call having run it by
    // the time RunOnObjectThread returns.
    RunOnObjectThread(
        this,
        [&] {
            p.SelStart = scroll_->value();
            p.SelChannel = static_cast<std::uint8_t>(PressedChannel());
            p.LineCount = lineCount_;
            p.ShownParam = ShownParamOfBox();
            p.RangeChecked = cbRange_->isChecked();
            // With the range off, the full extent of the sliders is passed instead of their
            // values.
            p.RangeMin = p.RangeChecked ? trackMin_->value() : trackMin_->minimum();
            p.RangeMax = p.RangeChecked ? trackMax_->value() : trackMax_->maximum();
        },
        true);
    return p;
}

RegSamples TfrmRegSpectr::ReadSamples(std::uint8_t& shownChannel) {
    RunOnObjectThread(
        this, [&] { shownChannel = static_cast<std::uint8_t>(PressedChannel()); }, true);
    return source_.Samples;
}

void TfrmRegSpectr::FillStringGridSpectr(const RegSelection& selection) {
    RunOnObjectThread(
        this,
        [&] {
            // Nothing is drawn once the worker has been asked to stop, which is the case while the
            // window closes.
            if (worker_->TerminateRequested()) return;
            // shown_ is the window's own copy of the result. The grids, the cursor readout, the
            // hints and the zooms all read this copy, not the worker's selection.
            shown_->CopyResultsFrom(selection);
            ShowResults();
        },
        true);
}

void TfrmRegSpectr::ShowResults() {
    const RegSelection& s = *shown_;
    spectrModel_->Show(&s);
    // Series: the leading (0, 0), then one point per line.
    SpectrumSeries series;
    // The series starts at (0, 0), and line j lies at j * FreqStep: a step of 1.25 with 800 lines
    // gives x from 1.25 to 1000, with y taken from entry j - 1 of the chart spectrum.
    series.Lines.X.reserve(static_cast<std::size_t>(s.LineCount) + 1);
    series.Lines.Y.reserve(static_cast<std::size_t>(s.LineCount) + 1);
    series.Lines.X.push_back(0.0);
    series.Lines.Y.push_back(0.0);
    const float* line = s.ChartSpectrum();
    for (int j = 1; j <= s.LineCount; ++j) {
        series.Lines.X.push_back(static_cast<float>(j * static_cast<double>(s.FreqStep)));
        series.Lines.Y.push_back(line[j - 1]);
    }
    series.PeakX = s.MaxBarX();
    series.PeakY = s.MaxBarY();
    chartSpectr_->SetLeftTitle(Q(s.SpectrAxisTitle()));
    chartSpectr_->Draw(series, s.FreqStep);
    // Each present channel fills rows 1 and up of its column; row 0 keeps the channel number.
    for (int k = 0; k < kChannelCount; ++k) {
        if (!s.Header.HasChannel(k + 1)) continue;
        for (int row = 1; row < sgInfo_->rowCount(); ++row) {
            auto* item = new QTableWidgetItem(Q(s.InfoText(k, row)));
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            sgInfo_->setItem(row, channelColumn_[k], item);
        }
    }
    // Holding Ctrl while a result arrives zooms the spectrum onto its peak and the signal chart
    // onto its stretch.
    if (QApplication::keyboardModifiers() & Qt::ControlModifier) {
        SpectrMaxZoom();
        chartSignal_->StretchZoom();
    }
    SetColWidth();
    // When the registration is too short, the overlay message stays.
    if (!tooFew_) panelInfo_->hide();
}

void TfrmRegSpectr::SpectrMaxZoom() {
    const RegSelection& s = *shown_;
    if (s.LineCount == 0) return;
    const int pressed = PressedChannel();
    // With one channel pressed, the zoom centres on that channel's peak; with "all", it centres on
    // the highest bar and uses the channel of the largest peak for the grid row.
    const int k = pressed >= 1 ? pressed - 1 : s.MaxPeakChannel;
    const double peak = pressed >= 1 ? s.PeakFreq[k] : s.MaxBarX();
    chartSpectr_->SetRange(
        PeakZoomRange(peak, chartSpectr_->FullExtent(), GetMinZoom(s.Seismic, s.LineCount)));
    const int row = s.PeakBin[k];
    // The peak's row is selected and centred in the spectrum grid only when it lies within the
    // model's rows.
    if (row >= 0 && row < spectrModel_->rowCount()) {
        sgSpectr_->selectRow(row);
        sgSpectr_->scrollTo(spectrModel_->index(row, 0), QAbstractItemView::PositionAtCenter);
    }
}

void TfrmRegSpectr::SpectrCursor(double x, bool inside) {
    const RegSelection& s = *shown_;
    const SeriesPoints& points = chartSpectr_->Series().Lines;
    if (!inside || points.Size() < 2 || x < points.X.front() || x > points.X.back()) {
        ClearStatusSpectr();
        return;
    }
    // The bars are evenly spaced from 0, so the step is the distance between the first two.
    const double step = points.X[1] - points.X[0];
    // Rounds to the nearest bar: with a step of 1.25 and x = 3.0, (3.0 + 0.625) / 1.25 = 2.9 gives
    // bar 2, at F = 2.5.
    const int a = static_cast<int>((x - points.X[0] + step / 2) / step);
    if (a < 0 || a >= static_cast<int>(points.Size())) return;
    const float y = static_cast<float>(points.Y[static_cast<std::size_t>(a)]);
    StatusSpectrPanel(0)->setText(
        "F=" + Q(FormatNumber(points.X[static_cast<std::size_t>(a)], s.FreqFormat)) + Q(Msg(154)));
    const std::string value = FormatNumber(y, ValueFormat(4, y));
    if (s.Seismic) {
        StatusSpectrPanel(1)->setText("P=" + Q(value));
        StatusSpectrPanel(2)->clear();
        StatusSpectrPanel(3)->clear();
        return;
    }
    static const char* prefix[] = {"S=", "V=", "D=", "U=", "A="};
    static const int unit[] = {159, 158, -1, 160, 157};
    // The prefix and unit tables are indexed by ShownParam clamped to 0..4. Index 2, with the
    // prefix "D=", has no unit message.
    const int sp = std::clamp<int>(s.ShownParam, 0, 4);
    StatusSpectrPanel(1)->setText(prefix[sp] + Q(value) + (unit[sp] >= 0 ? Q(Msg(unit[sp])) : ""));
    // Only the three quantities tested here fill the Vrms and Sam panels.
    if (sp == kShowDisplacement || sp == kShowVelocity || sp == kShowAcceleration) {
        StatusSpectrPanel(2)->setText(Q(s.TextVrms(a)));
        StatusSpectrPanel(3)->setText(Q(s.TextSam(a)));
    }
}

ProtocolValues TfrmRegSpectr::ReportValues() const {
    ProtocolValues v;
    v.ValuesGiven = true;
    v.MeasDateTime = titleDateTime_;
    // The report takes each axis's period from info row 3 and its decrement from row 2. A channel
    // missing from the registration gives "-", and a cell not yet filled gives an empty text.
    for (int k = 0; k < kProtocolAxisCount; ++k) {
        const auto cell = [&](int row) -> std::string {
            if (!header_.HasChannel(k + 1)) return "-";
            const QTableWidgetItem* item = sgInfo_->item(row, channelColumn_[k]);
            return item ? item->text().toStdString() : std::string();
        };
        v.Period[k] = cell(3);
        v.Decrement[k] = cell(2);
    }
    return v;
}

void TfrmRegSpectr::sSpeedButtonPrintReportClick() {
    DecrProtocolContext context;
    context.parent = this;
    context.settings = settings_;
    ShowDecrProtocolGiven(context, ReportValues());
}

bool TfrmRegSpectr::ARCopyChartDataAll() {
    const std::size_t lines = chartSignal_->VisibleLineCount();
    if (lines == 0) return false;
    // Above kRegCopyAskAbove lines the user must confirm first, and the default answer is No.
    const bool large = lines > kRegCopyAskAbove;
    if (large && AskYesNo(Msg(161), PromptAnswer::No) != PromptAnswer::Yes) return false;
    // A large copy shows its progress and can be stopped; the message panel
    // says to wait and gives back what it showed before.
    const QString infoText = panelInfo_->text();
    const bool infoShown = !panelInfo_->isHidden();
    std::function<bool(std::size_t)> progress;
    if (large) {
        copyAbort_ = false;
        statusSignal_->setText(Q(Msg(162)));
        panelInfo_->setText(Q(Msg(57)));
        panelInfo_->show();
        panelInfo_->raise();
        // The progress bar takes an int, so counts are capped at INT32_MAX.
        progress_->setRange(0, static_cast<int>(std::min<std::size_t>(lines, INT32_MAX)));
        progress_->setValue(0);
        progress_->show();
        abortButton_->show();
        // Processing events keeps the window responsive, so the abort button or a close attempt
        // can set copyAbort_; returning false stops the copy.
        progress = [this](std::size_t done) {
            progress_->setValue(static_cast<int>(std::min<std::size_t>(done, INT32_MAX)));
            QApplication::processEvents();
            return !copyAbort_;
        };
    }
    std::string text;
    copying_ = large;
    const bool complete = chartSignal_->VisibleDataText(text, progress);
    // copying_ is cleared before the deferred close below, so closeEvent then proceeds normally.
    copying_ = false;
    // The text copied so far goes to the clipboard even when the copy was stopped.
    QApplication::clipboard()->setText(Q(text));
    if (large) {
        progress_->hide();
        abortButton_->hide();
        panelInfo_->setText(infoText);
        panelInfo_->setVisible(infoShown);
        copyAbort_ = false;
    }
    statusSignal_->setText(
        complete ? Q(Msg(150))
                 : QString::fromUtf8(Tr("Копирование прервано", "Copying is interrupted")));
    // A close asked for during the copy is carried out by a zero-delay timer, after this method
    // has returned and left the copy's stack.
    if (closeAfterCopy_) QTimer::singleShot(0, this, &QWidget::close);
    return complete;
}

void TfrmRegSpectr::itmModesClick() {
    ModesOpening o;
    o.Header = header_;
    o.Source = source_;
    o.SampleRate = 1.0 / period_;
    o.Settings = settings_;
    std::size_t count = 0;
    // The stretch is measured against the longest channel, and StretchOfView turns the chart's
    // view times into a start and a length in samples.
    for (const RegChannelSamples& c : source_.Samples)
        count = std::max(count, c.Count);
    const AxisRange view = chartSignal_->Range();
    std::tie(o.Start, o.Length) = StretchOfView(view.Min, view.Max, period_, count);
    auto* w = new ModesWindow(std::move(o), this);
    // The modes window deletes itself on close; its parent is this window.
    w->setAttribute(Qt::WA_DeleteOnClose, true);
    w->show();
}

void TfrmRegSpectr::itmSignalSyntClick() {
    try {
        const SeriesPoints& bars = chartSpectr_->Series().Lines;
        if (bars.Size() == 0) return;
        auto param = std::make_unique<TSyntesisParam>();
        // The bar heights are passed as shown, including the leading zero point.
        SetSyntesisSpectrum(*param, bars.Y);
        // The transform size, step and period of the spectrum on the screen.
        param->SampleCount = static_cast<std::uint32_t>(shown_->FftSize);
        param->FreqStep = shown_->FreqStep;
        param->SamplePeriod = shown_->SamplePeriod;
        param->Caption = panelTitle_->text().toStdString();
        param->AxisTitle = chartSpectr_->LeftTitle().toStdString();
        SynthesisHost host;
        // The synthesis window hangs on this window's parent when there is one.
        host.parent = parentWidget() ? parentWidget() : this;
        host.settings = settings_;
        host.progressBar = progress_;
        host.abortButton = abortButton_;
        OpenSynthesisWindow(host, *param);
    } catch (...) {
        ShowMessage("Исключение в TfrmRegSpectr::itmSignalSyntClick()", PromptIcon::Error);
    }
}

bool TfrmRegSpectr::ARCopyChartDataSpectr() {
    return chartSpectr_->CopyData();
}

// The grids are copied as the main window's tables are: the header cells
// each followed by a tab, then the rows with their spaces removed.
bool TfrmRegSpectr::CopySpectrRows(int first, int last) {
    // Cell numbering puts the header at row 0, so rows here start at 1. An empty grid, or an empty
    // first data cell, shows message 67 and copies nothing.
    if (spectrModel_->rowCount() == 0 || spectrModel_->Cell(1, 1).isEmpty()) {
        ShowMessage(Msg(67));
        return false;
    }
    QApplication::clipboard()->setText(GridClipboardText(
        QString(), [this](int r, int c) { return spectrModel_->Cell(r, c); }, first,
        spectrModel_->columnCount(), last));
    return true;
}

bool TfrmRegSpectr::ARCopyAllSpectrSG() {
    return CopySpectrRows(1, spectrModel_->rowCount());
}

bool TfrmRegSpectr::ARCopySelectSpectrSG() {
    const QModelIndexList selected = sgSpectr_->selectionModel()
                                         ? sgSpectr_->selectionModel()->selectedIndexes()
                                         : QModelIndexList();
    if (selected.isEmpty()) return false;
    int first = selected.front().row();
    int last = first;
    for (const QModelIndex& index : selected) {
        first = std::min(first, index.row());
        last = std::max(last, index.row());
    }
    // Selected view rows are counted from 0, while Cell rows are counted from 1: selected rows 4
    // to 7 copy rows 5 to 8.
    return CopySpectrRows(first + 1, last + 1);
}

bool TfrmRegSpectr::ARCopyAllInfoSG() {
    const auto cell = [this](int r, int c) {
        const QTableWidgetItem* item = sgInfo_->item(r, c);
        return item ? item->text() : QString();
    };
    // An empty first value cell means no result has been shown yet.
    if (cell(1, 1).isEmpty()) {
        ShowMessage(Msg(67));
        return false;
    }
    QApplication::clipboard()->setText(
        GridClipboardText(QString(), cell, 1, sgInfo_->columnCount(), sgInfo_->rowCount() - 1));
    return true;
}

PanelLabel* TfrmRegSpectr::StatusSpectrPanel(int i) const {
    return statusBarSpectr_->Panel(i);
}

void TfrmRegSpectr::ClearStatusSpectr() {
    statusBarSpectr_->Clear();
}

QString TfrmRegSpectr::SpectrCellHint(int row, int column) const {
    // Row 0 holds the channel names and column 0 the frequencies, so only cells at row 1 and
    // column 1 or higher get a hint.
    if (row < 1 || column < 1) return {};
    const QString cell = spectrModel_->Cell(row, column);
    if (cell.isEmpty()) return {};
    const std::string channel = spectrModel_->Cell(0, column).toStdString();
    const std::string freq = spectrModel_->Cell(row, 0).toStdString();
    if (sel_.Seismic) return Q(DecrSpectrCellHint(channel, freq, cell.toStdString()));
    return Q(
        MeasSpectrCellHint(channel, freq, shown_->ShownParam, spectrModel_->Value(row, column)));
}

QString TfrmRegSpectr::InfoCellHint(int row, int column) const {
    const auto cell = [this](int r, int c) {
        const QTableWidgetItem* item = sgInfo_->item(r, c);
        return item ? item->text().toStdString() : std::string();
    };
    if (row < 0 || column < 1 || cell(row, column).empty()) return {};
    // The empty first entries let index r of titles and cells match row r of the grid, for rows 1
    // to 3.
    std::vector<std::string> titles{std::string()};
    std::vector<std::string> cells{std::string()};
    for (int r = 1; r < sgInfo_->rowCount() && r <= 3; ++r) {
        titles.push_back(cell(r, 0));
        cells.push_back(cell(r, column));
    }
    return Q(quorvel::InfoCellHint(cell(0, column), titles, cells));
}

bool TfrmRegSpectr::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick) {
        // A double click on a splitter gives the right (bottom) panel half
        // of the room of the two.
        for (QSplitter* splitter : {splitterLeftRight_, splitterTopBottom_}) {
            // Only the handle between the two panels counts; room 801 gives sizes 401 and 400.
            if (watched != splitter->handle(1)) continue;
            const QList<int> sizes = splitter->sizes();
            const int room = sizes.value(0) + sizes.value(1);
            splitter->setSizes({room - room / 2, room / 2});
            if (splitter == splitterLeftRight_) SetColWidth();
            return true;
        }
    }
    if (event->type() == QEvent::ToolTip &&
        (watched == sgSpectr_->viewport() || watched == sgInfo_->viewport())) {
        auto* help = static_cast<QHelpEvent*>(event);
        QString hint;
        if (watched == sgSpectr_->viewport()) {
            const QModelIndex index = sgSpectr_->indexAt(help->pos());
            if (index.isValid()) hint = SpectrCellHint(index.row() + 1, index.column());
        } else {
            const QModelIndex index = sgInfo_->indexAt(help->pos());
            if (index.isValid()) hint = InfoCellHint(index.row(), index.column());
        }
        if (hint.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), hint, static_cast<QWidget*>(watched));
        // Tooltip events of the grids are consumed here; an empty hint hides any tooltip still
        // shown.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TfrmRegSpectr::SetColWidth() {
    const int columns = spectrModel_->columnCount();
    // With one column or none there is nothing to share out, and no division by zero.
    if (columns <= 1) return;
    const int first = 70;
    sgSpectr_->setColumnWidth(0, first);
    sgInfo_->setColumnWidth(0, first);
    // Column 0 keeps 70 pixels, and the rest of the viewport, less one pixel per column, is shared
    // out evenly, with the remainder going to the last column. A 500-pixel viewport with 5 columns
    // gives a room of 425, three columns of 106 and a last one of 107. The information grid gets
    // the same widths, so the columns of the two grids line up.
    const int room = std::max(0, sgSpectr_->viewport()->width() - columns - first);
    const int each = room / (columns - 1);
    for (int c = 1; c < columns; ++c) {
        const int w = c == columns - 1 ? room - each * (columns - 2) : each;
        sgSpectr_->setColumnWidth(c, w);
        sgInfo_->setColumnWidth(c, w);
    }
}

void TfrmRegSpectr::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The overlay panel always covers the whole window.
    panelInfo_->setGeometry(rect());
    panelInfo_->raise();
    SetColWidth();
}

void TfrmRegSpectr::StopWorker() {
    if (!worker_) return;
    worker_->RequestTerminate();
    // The worker may be waiting for a call on this thread: serve it until
    // the worker has ended.
    while (!worker_->Finished())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // Join comes only after Finished reports true.
    worker_->Join();
}

void TfrmRegSpectr::closeEvent(QCloseEvent* event) {
    // The copy loop processes events, so this event can arrive while the copy is still running.
    if (copying_) {
        // A large copy is on the stack below this event: stop it, and close
        // once it has returned.
        copyAbort_ = true;
        closeAfterCopy_ = true;
        event->ignore();
        return;
    }
    // closed_ makes the shutdown run only once, even if close events keep coming. Hiding first
    // removes the window from view while the worker stops.
    if (!closed_) {
        closed_ = true;
        hide();
        StopWorker();
        SaveSettings();
        // The slot number given at opening is reported, so it can be freed.
        emit closedSlot(slot_);
    }
    event->accept();
}

} // namespace quorvel
