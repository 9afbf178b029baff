#pragma once
// The registration chart area of the Reg tab: the channel buttons
// sbRegChan1 … sbRegChan4 and sbRegChanAll, the origin indicator
// PanelOriginRegParam, the wait panel PanelCalculate ("Please, wait..."),
// the chart ChartRegSignal and the scroll bar ScrollBarPosition (one step is
// one sample). It owns the chart worker SignalRegThread and is the
// interface side of its fills: the samples are drawn while they are read,
// and the scroll bar stays disabled until the fill is over.
//
// Plugging it into the main window:
//   auto* reg = new RegChartPanel(controller, events, form);  // owned by the window
//   reg->Place(form->findChild<QWidget*>("PanelRegBottom"));
//   reg->UseActions(form->Actions().regChart);      // the window's commands
//   reg->SetSettings(&settingsFile);         // print margins, section "Graph"
//   reg->SetCopyProgress(bar, stop); // progress and stop of large copies
//   reg->SetCommentSource(...);              // the Reg result comment (print title)
//   reg->StartWorker();                      // at start-up
//   reg->StopWorker(pump);                   // at shut-down, before the events go
// and Retranslate() when the language changes. The panel follows the
// controller's tabViewChanged, currentResultChanged, resultCleared and
// allTablesCleared signals for the Reg kind and reports the pressed channel button
// through SetPressedChannel.

#include "core/events.h"
#include "ui/registration/chart_reg_signal.h"
#include "ui/registration/reg_chart_actions.h"
#include "ui/registration/signal_reg_thread.h"

#include <QObject>
#include <QPointer>

#include <array>
#include <functional>
#include <memory>

class QAction;
class QLabel;
class QProgressBar;
class QScrollBar;
class QTimer;
class QToolButton;
class QWidget;

namespace quorvel {

class PanelLabel;

class ResultTablesController;
class SettingsFile;

class RegChartPanel : public QObject, public RegChartFillView {
    Q_OBJECT
public:
    enum ActionRole { kCopyImage, kCopyData, kPrint, kRoleCount };

    RegChartPanel(ResultTablesController& controller, std::shared_ptr<EventSet> events,
                  QObject* parent = nullptr);
    ~RegChartPanel() override;

    void Place(QObject* panel);
    // The window's copy and print actions; a null member gets an action of
    // the panel's own.
    void UseActions(const RegChartActions& window);
    void Retranslate();
    void SetSettings(SettingsFile* settings) { settings_ = settings; }
    // The status line's progress bar and stop button shown while a large
    // copy runs; the stop button's click is to call AbortCopy.
    void SetCopyProgress(QProgressBar* bar, QToolButton* abort) {
        copyBar_ = bar;
        copyAbort_ = abort;
    }
    // Stops a running copy of the visible signal.
    void AbortCopy();
    void SetCommentSource(std::function<QString()> comment) { comment_ = std::move(comment); }
    QList<QObject*> NamedObjects() const;

    void StartWorker();
    void StopWorker(const std::function<void()>& pump);
    SignalRegThread* Worker() const { return worker_.get(); }

    // The parts.
    QWidget* Area() const { return area_; }
    ChartRegSignal* Chart() const { return chart_; }
    QToolButton* ChannelButton(int channel) const { return buttons_[channel]; } // 0 = "All"
    PanelLabel* OriginPanel() const { return origin_; }
    QLabel* PanelCalculate() const { return wait_; }
    QScrollBar* ScrollBarPosition() const { return scroll_; }
    QAction* ActionOf(ActionRole role) const { return actions_[role]; }

    // Handlers, callable as the user would trigger them.
    void selectChannel(int channel); // 1..4, 0 "All"
    void onScrollPosition(int position);
    // The scroll bar from the chart's visible range.
    void SetNewScrollBarPosition();
    void SetScrollBarPosition(int maximum, int largeChange, int position);
    // The pressed channel button: 1..4, 0 "All".
    int PressedChannel() const;
    void copyChartImage();
    void copyChartData();
    void printChart();

    // RegChartFillView (interface thread).
    RegFillFiles BeginFill() override;
    void ShowData(RegSignalDataPtr data) override;
    void EndFill(RegFillOutcome outcome) override;

signals:
    // A fill is over and the chart shows the whole registration.
    void fillFinished();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Build();
    void CenterWaitPanel();
    void Connect();
    void OnTabViewChanged(ResultKind kind);
    void OnCurrentResultChanged(ResultKind kind, bool resetZoom);
    void OnCleared();
    void RefreshWhileFilling();

    ResultTablesController& controller_;
    std::shared_ptr<EventSet> events_;
    SettingsFile* settings_ = nullptr;
    QPointer<QProgressBar> copyBar_;
    QPointer<QToolButton> copyAbort_;
    std::function<QString()> comment_;
    std::unique_ptr<SignalRegThread> worker_;

    QPointer<QWidget> area_;
    ChartRegSignal* chart_ = nullptr;
    std::array<QToolButton*, 5> buttons_{};
    PanelLabel* origin_ = nullptr;
    QLabel* wait_ = nullptr;
    QScrollBar* scroll_ = nullptr;
    QTimer* refresh_ = nullptr;
    std::array<QAction*, kRoleCount> actions_{};
    std::array<bool, kRoleCount> ownAction_{};

    bool filling_ = false;
    bool scrollBusy_ = false;
    bool resetZoom_ = true;
    std::size_t drawnPoints_ = 0; // loaded samples at the last progressive redraw
};

} // namespace quorvel
