/*
 * Wires the Reg tab's averaged-spectrum command and the spectrogram pane into the main window. The
 * constructor creates the window list and the spectrogram binding. It places one action in a new
 * menu, the tool bar, the chart's context menu and a push button, and gives the menu a checkable
 * spectrogram entry that mirrors the pane's button. Triggering the action waits for the chart's
 * registration to finish loading, then opens a window on the chart's visible stretch. Retranslate
 * pushes the current language's texts to everything created here.
 */
#include "ui/analysis/reg_analysis_commands.h"

#include "core/program_texts.h"
#include "dsp/welch_text.h"
#include "ui/analysis/averaged_spectrum_windows.h"
#include "ui/analysis/reg_spectrogram_binding.h"
#include "ui/registration/reg_chart_panel.h"
#include "ui/tables/result_tables_controller.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>

namespace quorvel {

RegAnalysisCommands::RegAnalysisCommands(QMainWindow& form, RegChartPanel& chart,
                                         ResultTablesController& tables, SettingsFile* settings,
                                         QObject* parent)
    : QObject(parent), form_(form), chart_(chart), tables_(tables), settings_(settings) {
    windows_ = new AveragedSpectrumWindows(this);
    spectrogram_ = new RegSpectrogramBinding(
        chart_, [this] { return tables_.RegTab().Header; }, this);
    spectrogram_->SetSettings(settings_);

    action_ = new QAction(&form_);
    action_->setObjectName("AAveragedSpectrum");
    connect(action_, &QAction::triggered, this, [this] { AAveragedSpectrumExecute(); });
    // The menu bar: an "Analysis" menu before "Help".
    menu_ = new QMenu(&form_);
    menu_->setObjectName("itmAnalysis");
    menu_->addAction(action_);
    spectrogramAction_ = new QAction(&form_);
    spectrogramAction_->setObjectName("ASpectrogram");
    spectrogramAction_->setCheckable(true);
    // Read after SetSettings has restored the stored choice, so the menu entry starts in the
    // pane's state.
    spectrogramAction_->setChecked(spectrogram_->Shown());
    menu_->addAction(spectrogramAction_);
    // The action and the pane's button drive each other; setting a checked state it already has
    // emits nothing, so the pair settles after one round.
    connect(spectrogramAction_, &QAction::toggled, spectrogram_, &RegSpectrogramBinding::SetShown);
    connect(spectrogram_->Button(), &QToolButton::toggled, spectrogramAction_,
            &QAction::setChecked);
    QList<QAction*> entries = form_.menuBar()->actions();
    // Inserted before the bar's last menu, or appended when the bar has no menus.
    form_.menuBar()->insertMenu(entries.isEmpty() ? nullptr : entries.back(), menu_);
    // The tool bar is looked up by object name; without one the action stays off the tool bar.
    if (auto* toolBar = form_.findChild<QToolBar*>("ToolBar")) {
        toolBar->addSeparator();
        toolBar->addAction(action_);
    }
    chart_.Chart()->PopupMenu()->addSeparator();
    chart_.Chart()->PopupMenu()->addAction(action_);
    // A button beside "Calculating the spectrum" above the chart.
    if (QWidget* bottom = chart_.Area()->parentWidget()) {
        button_ = new QPushButton(bottom);
        button_->setObjectName("btnAveragedSpectrum");
        // Without a box layout the button is created but not placed in any layout.
        if (auto* column = qobject_cast<QBoxLayout*>(bottom->layout()))
            column->insertWidget(1, button_);
        connect(button_, &QPushButton::clicked, action_, &QAction::trigger);
    }
    Retranslate();
}

RegAnalysisCommands::~RegAnalysisCommands() {
    CloseAll();
}

void RegAnalysisCommands::AAveragedSpectrumExecute() {
    // Rows below 1 leave the command with nothing to open.
    if (tables_.CurrentRow(ResultKind::Reg) < 1) return;
    // The window opens on the registration read completely, as the spectrum
    // windows do: serve the chart's fill until it is over.
    while (chart_.Chart()->Data() && !chart_.Chart()->Data()->Finished())
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
    const RegSignalDataPtr data = chart_.Chart()->Data();
    if (!data) return;
    const ResultHeader& header = tables_.RegTab().Header;
    AveragedSpectrumOpening o;
    o.Data = data;
    o.Header = header;
    o.RecordName = GetRecordFileName(ResultKind::Reg, header);
    const AxisRange range = chart_.Chart()->Range();
    // The chart's visible axis range, in seconds, picks the stretch; (0, 0) opens the whole
    // registration.
    const auto [start, length] = AveragedSpectrumStretch(
        range.Min, range.Max, RateOfPeriod(data->SamplePeriod()), data->LoadedPoints());
    o.Start = start;
    o.Length = length;
    o.PressedChannel = chart_.PressedChannel();
    o.Settings = settings_;
    windows_->Open(o);
}

void RegAnalysisCommands::Retranslate() {
    const QString text = QString::fromStdString(ProgramText(ptext::AveragedSpectrumCommand));
    action_->setText(text);
    action_->setToolTip(QString::fromUtf8(ProgramText(ptext::AveragedSpectrumHint)));
    menu_->setTitle(QString::fromStdString(ProgramText(ptext::AnalysisMenu)));
    spectrogramAction_->setText(QString::fromStdString(ProgramText(ptext::Spectrogram)));
    if (button_) button_->setText(text);
    windows_->Retranslate();
    spectrogram_->Retranslate();
}

void RegAnalysisCommands::CloseAll() {
    // Guarded so that a call with no window list created does nothing.
    if (windows_) windows_->CloseAll();
}

} // namespace quorvel
