// The registration spectrum window's controls: charts, grids, buttons,
// splitters and their menus, and what each one is connected to.

#include "ui/registration/reg_spectrum_window.h"

#include "app/window_settings.h"
#include "core/messages.h"
#include "dsp/number_format.h"
#include "ui/charts/panel_label.h"
#include "ui/charts/readout_texts.h"
#include "ui/charts/spectr_status_bar.h"
#include "ui/charts/spectrum_chart.h"
#include "ui/registration/modes_window.h"
#include "ui/registration/reg_spectrum_model.h"
#include "ui/registration/reg_stretch_chart.h"
#include "ui/tables/grid_look.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QSlider>
#include <QSplitter>
#include <QTableView>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvel {

namespace {

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

} // namespace

void RegSpectrumWindow::BuildControls() {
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
    // Indexes 1..4 are the channel buttons and index 0 is the "all" button. Adding them in the
    // order 1, 2, 3, 4, 0 puts "all" last in the row.
    for (int ch = 1; ch <= 4; ++ch) {
        chanButtons_[ch] = new QToolButton(top);
        chanButtons_[ch]->setObjectName(QString("sbChan%1").arg(ch));
        chanButtons_[ch]->setText(QString::number(ch));
    }
    chanButtons_[0] = new QToolButton(top);
    chanButtons_[0]->setObjectName("sbChanAll");
    for (int i : {1, 2, 3, 4, 0}) {
        chanButtons_[i]->setCheckable(true);
        // Auto-exclusive buttons that share the parent top act as one radio group. Each click
        // passes its own index, 0 for all, to selectChannel.
        chanButtons_[i]->setAutoExclusive(true);
        buttons->addWidget(chanButtons_[i]);
        connect(chanButtons_[i], &QToolButton::clicked, this, [this, i] { selectChannel(i); });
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
    // The abort button and the progress bar stay hidden until copySignalData shows them for a
    // large copy.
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
        [this] { return sel_.Seismic ? ResultKind::Decr : ResultKind::Meas; },
        [this] {
            return !sel_.Seismic &&
                   MeasRmsPanelsApply(spectrModel_->rowCount() > 0, shown_->ShownParam);
        },
        left);
    statusBarSpectr_->setObjectName("StatusBarSpectr");
    // The bar's panels 0..3 are named StatusBarSpectr0 to StatusBarSpectr3.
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
    // The model is parented to the window, not to the view, so the window owns it.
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
    // The horizontal header is hidden, so row 0 of the information grid is drawn by the fixed-cell
    // delegate to stand as the title row. This is why the copy of this grid starts at row 1.
    sgInfo_->setItemDelegateForRow(0, new GridFixedCellDelegate(sgInfo_));
    rightLayout->addWidget(sgInfo_);

    // The panel is a child of the window but sits in no layout, so it floats above the other
    // controls when shown. copySignalData raises it during a large copy.
    panelInfo_ = new QLabel(this);
    panelInfo_->setObjectName("PanelInfo");
    panelInfo_->setAlignment(Qt::AlignCenter);
    panelInfo_->setAutoFillBackground(true);
    panelInfo_->hide();

    // Menus of the charts and the grids.
    QMenu* signalMenu = chartSignal_->PopupMenu();
    signalMenu->addAction(Q(Msg(msg::CopyChartImage)), this,
                          [this] { copyChartImage(chartSignal_); });
    signalMenu->addAction(Q(Msg(msg::CopyVisibleChartData)), this, [this] { copySignalData(); });
    signalMenu->addAction(Q(Msg(msg::PrintChart)), this, [this] {
        PrintSettings print;
        // Without settings_ the print runs with default settings and nothing is saved. With
        // settings_, the choices made in the preview are stored back under "FormRegSpectr". The
        // spectrum chart uses the separate key "Graph".
        if (settings_) print = LoadPrintSettings(*settings_, "FormRegSpectr");
        chartSignal_->PrintWithPreview(panelTitle_->text(), print);
        if (settings_) SavePrintSettings(*settings_, "FormRegSpectr", print);
    });
    signalMenu->addAction(Q(Msg(msg::DefaultScale)), this, [this] { chartSignal_->StretchZoom(); });
    QMenu* spectrMenu = chartSpectr_->PopupMenu();
    spectrMenu->addAction(Q(Msg(msg::CopyChartImage)), this,
                          [this] { copyChartImage(chartSpectr_); });
    spectrMenu->addAction(Q(Msg(msg::CopyChartData)), this, [this] { copySpectrumData(); });
    spectrMenu->addAction(Q(Msg(msg::PrintChart)), this, [this] {
        PrintSettings print;
        if (settings_) print = LoadPrintSettings(*settings_, "Graph");
        chartSpectr_->PrintWithPreview(panelTitle_->text(), print);
        if (settings_) SavePrintSettings(*settings_, "Graph", print);
    });
    spectrMenu->addAction(Q(Msg(msg::DefaultScale)), this, [this] {
        // The spectrum's default scale is the range from zero to the chart's full extent. The
        // signal chart uses StretchZoom instead.
        chartSpectr_->SetRange({0.0, chartSpectr_->FullExtent()});
    });
    spectrMenu->addAction(Q(Msg(msg::SynthesisTitle)), this, [this] { openSynthesis(); });
    // Each chart's popupRequested opens that chart's own menu at the given point. The chart is the
    // receiver, so the connection ends with the chart.
    for (ChartBase* chart : std::initializer_list<ChartBase*>{chartSignal_, chartSpectr_})
        connect(chart, &ChartBase::popupRequested, chart,
                [chart](const QPoint& at) { chart->PopupMenu()->popup(at); });
    // With ActionsContextMenu, a right click on a grid lists the actions added to that grid as its
    // menu.
    sgSpectr_->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* copySpectr = new QAction(Q(Msg(msg::CopyTable)), sgSpectr_);
    connect(copySpectr, &QAction::triggered, this, [this] { copySpectrumTable(); });
    sgSpectr_->addAction(copySpectr);
    auto* copySelected = new QAction(Q(Msg(msg::CopySelected)), sgSpectr_);
    connect(copySelected, &QAction::triggered, this, [this] { copySelectedSpectrumRows(); });
    sgSpectr_->addAction(copySelected);
    sgInfo_->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* copyInfo = new QAction(Q(Msg(msg::CopyTable)), sgInfo_);
    connect(copyInfo, &QAction::triggered, this, [this] { copyInfoTable(); });
    sgInfo_->addAction(copyInfo);
    // Each command keeps its message number, for a change of language.
    const auto tag = [](const QList<QAction*>& actions, std::initializer_list<int> messages) {
        auto action = actions.begin();
        for (int message : messages)
            if (action != actions.end()) (*action++)->setProperty(kMessageProperty, message);
    };
    // Only the first four actions are tagged. The separator and the modes command added after them
    // get no message number.
    tag(signalMenu->actions(),
        {msg::CopyChartImage, msg::CopyVisibleChartData, msg::PrintChart, msg::DefaultScale});
    // The modes of the registration in view; its text follows the language.
    signalMenu->addSeparator();
    // The modes command takes its text from ModesCommandText plus "...", not from a message
    // number.
    QAction* modes =
        signalMenu->addAction(ModesCommandText() + "...", this, [this] { openModes(); });
    modes->setObjectName("itmModes");
    tag(spectrMenu->actions(), {msg::CopyChartImage, msg::CopyChartData, msg::PrintChart,
                                msg::DefaultScale, msg::SynthesisTitle});
    tag(sgSpectr_->actions(), {msg::CopyTable, msg::CopySelected});
    tag(sgInfo_->actions(), {msg::CopyTable});
    // Hints over the cells, and a double click on a splitter halves its room.
    for (QObject* watched : std::initializer_list<QObject*>{
             sgSpectr_->viewport(), sgInfo_->viewport(), splitterLeftRight_->handle(1),
             splitterTopBottom_->handle(1)})
        watched->installEventFilter(this);
    connect(abortButton_, &QToolButton::clicked, this, [this] { CopyAbort(); });
    auto* helpKey = new QShortcut(QKeySequence::HelpContents, this);
    // The platform's help key does nothing when no help_ callback is set.
    connect(helpKey, &QShortcut::activated, this, [this] {
        if (help_) help_();
    });

    connect(cbLines_, &QComboBox::currentIndexChanged, this, [this] { onLineCountChanged(); });
    connect(cbParam_, &QComboBox::currentIndexChanged, this, [this] { onQuantityChanged(); });
    connect(scroll_, &QScrollBar::valueChanged, this, &RegSpectrumWindow::onScrollPosition);
    connect(trackMin_, &QSlider::valueChanged, this, &RegSpectrumWindow::onRangeMinChanged);
    connect(trackMax_, &QSlider::valueChanged, this, &RegSpectrumWindow::onRangeMaxChanged);
    connect(cbRange_, &QCheckBox::clicked, this, [this] { onRangeToggled(); });
    // After a zoom by the user, the scroll bar is first moved to match the new signal range, and
    // then the window recalculates.
    connect(chartSignal_, &ChartBase::rangeChangedByUser, this, [this] {
        SetNewScrollBarPosition();
        Recalc();
    });
    connect(chartSpectr_, &ChartBase::maxZoomRequested, this, &RegSpectrumWindow::SpectrMaxZoom);
    connect(chartSpectr_, &ChartBase::cursorMoved, this, &RegSpectrumWindow::SpectrCursor);
    connect(chartSpectr_, &ChartBase::cursorLeft, this, &RegSpectrumWindow::ClearStatusSpectr);
    connect(splitterLeftRight_, &QSplitter::splitterMoved, this, [this] {
        const auto sizes = splitterLeftRight_->sizes();
        // The tooltip gives the left pane's share of the room: sizes 300 and 100 give 75.0%. The
        // room > 0 check avoids a division by zero when both panes are collapsed. The grid's
        // column widths are then refitted to the new room.
        const int room = sizes.value(0) + sizes.value(1);
        if (room > 0)
            splitterLeftRight_->setToolTip(Q(FormatNumber(100.0 * sizes.value(0) / room, "0.0")) +
                                           "%");
        SetColWidth();
    });
    connect(splitterTopBottom_, &QSplitter::splitterMoved, this, [this] {
        const auto sizes = splitterTopBottom_->sizes();
        const int room = sizes.value(0) + sizes.value(1);
        if (room > 0)
            splitterTopBottom_->setToolTip(Q(FormatNumber(100.0 * sizes.value(1) / room, "0.0")) +
                                           "%");
    });
    spectrTitle_->setText(Q(Msg(msg::CalculateSpectrum)));
}

} // namespace quorvel
