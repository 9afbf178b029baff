#pragma once
// The whole-registration analyses of the Reg tab in the main window: the
// command "Averaged spectrum" (an "Analysis" menu, the tool bar, the
// registration chart's context menu and a button beside "Calculating the
// spectrum") and the spectrogram pane under the chart with its button.
//
// Plugging it in:
//   auto* analysis = new RegAnalysisCommands(form, *regChart, tables, settings, &form);
// then analysis->Retranslate() when the language changes and
// analysis->CloseAll() at shut-down.

#include <QObject>

class QAction;
class QMainWindow;
class QMenu;
class QPushButton;

namespace quorvel {

class AveragedSpectrumWindows;
class RegChartPanel;
class RegSpectrogramBinding;
class ResultTablesController;
class SettingsFile;

class RegAnalysisCommands : public QObject {
    Q_OBJECT
public:
    RegAnalysisCommands(QMainWindow& form, RegChartPanel& chart, ResultTablesController& tables,
                        SettingsFile* settings, QObject* parent = nullptr);
    ~RegAnalysisCommands() override;

    QAction* AveragedSpectrumAction() const { return action_; }
    QAction* SpectrogramAction() const { return spectrogramAction_; }
    AveragedSpectrumWindows* Windows() const { return windows_; }
    RegSpectrogramBinding* Spectrogram() const { return spectrogram_; }

    // "Averaged spectrum": a window on the registration the chart shows, over
    // its visible range (or the whole registration when that range is short).
    void AAveragedSpectrumExecute();
    void Retranslate();
    void CloseAll();

private:
    QMainWindow& form_;
    RegChartPanel& chart_;
    ResultTablesController& tables_;
    SettingsFile* settings_;
    QAction* action_ = nullptr;
    QAction* spectrogramAction_ = nullptr;
    QMenu* menu_ = nullptr;
    QPushButton* button_ = nullptr;
    AveragedSpectrumWindows* windows_ = nullptr;
    RegSpectrogramBinding* spectrogram_ = nullptr;
};

} // namespace quorvel
