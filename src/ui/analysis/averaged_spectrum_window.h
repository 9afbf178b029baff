#pragma once
// The "Averaged spectrum" window of a registration: the averaged densities
// (Welch's method) of its channels over the stretch that was visible when it
// opened (or the whole registration), the coherence of two chosen channels in
// a second chart, cursor readouts, copy, print and CSV export. The
// computation runs on worker threads with a progress bar and a stop button;
// the window keeps its registration (shared, never copied) while the main
// window moves on to other rows.

#include "app/settings_file.h"
#include "dsp/reg_signal_data.h"
#include "dsp/welch.h"
#include "store/result_header.h"

#include <QWidget>

#include <array>
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <thread>

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QToolButton;

namespace quorvel {

class WelchChart;

struct AveragedSpectrumOpening {
    RegSignalDataPtr Data;
    ResultHeader Header;
    std::string RecordName;           // the registration's record file name
    std::size_t Start = 0;            // first sample of the stretch
    std::size_t Length = 0;           // samples; 0: to the end
    int PressedChannel = 0;           // 1..4, 0 for "All"
    SettingsFile* Settings = nullptr; // print settings; may be null
};

// What the window shows, as computed.
struct AveragedSpectrumResult {
    WelchPlan Plan;
    std::vector<int> Channels; // channel numbers of Psd
    std::vector<WelchDensity> Psd;
    std::optional<std::pair<int, int>> CoherencePair; // channel numbers
    std::vector<double> Coherence;
};

class AveragedSpectrumWindow : public QWidget {
    Q_OBJECT
public:
    explicit AveragedSpectrumWindow(const AveragedSpectrumOpening& opening,
                                    QWidget* parent = nullptr);
    ~AveragedSpectrumWindow() override;

    // Controls.
    QToolButton* ChannelButton(int channel) const { return channelButtons_[channel]; } // 0 "All"
    QComboBox* LinesBox() const { return lines_; }
    QComboBox* ScaleBox() const { return scale_; }
    QComboBox* ShowBox() const { return show_; }
    QComboBox* CoherenceBox(int i) const { return coherence_[i]; } // 0: I, 1: J
    WelchChart* SpectrumChart() const { return spectrum_; }
    WelchChart* CoherenceChart() const { return coherenceChart_; }
    QLabel* InfoLabel() const { return info_; }
    QLabel* ReadoutLabel() const { return readout_; }
    QProgressBar* Progress() const { return progress_; }
    QPushButton* StopButton() const { return stop_; }

    // The last complete result (empty Psd before the first one).
    const AveragedSpectrumResult& Result() const { return result_; }
    bool Computing() const { return worker_.joinable() && !finished_; }
    double SampleRate() const { return rate_; }

    // Starts the computation again with the current choices.
    void Recompute();
    // Stops a running computation; the charts keep the last result.
    void Stop();
    // The readouts for the cursor at frequency x.
    void ShowReadout(double x);
    // The densities (and coherence) as CSV, as `quorvel-cli spectrum --format csv`.
    std::string CsvText() const;
    bool ExportCsv(const QString& path) const;
    void CopyData() const;
    void Print();
    void Retranslate();

signals:
    // A computation ended (complete, stopped or refused).
    void computed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Build();
    void FillLineChoices();
    void Draw();
    void OnFinished(WelchStatus status, std::shared_ptr<AveragedSpectrumResult> r);
    void JoinWorker();
    int PressedChannel() const;

    AveragedSpectrumOpening opening_;
    double rate_ = 0.0;
    std::size_t available_ = 0;
    std::vector<int> present_;

    std::array<QToolButton*, 5> channelButtons_{};
    QComboBox* lines_ = nullptr;
    QComboBox* scale_ = nullptr;
    QComboBox* show_ = nullptr;
    std::array<QComboBox*, 2> coherence_{};
    QLabel* linesLabel_ = nullptr;
    QLabel* coherenceLabel_ = nullptr;
    WelchChart* spectrum_ = nullptr;
    WelchChart* coherenceChart_ = nullptr;
    QLabel* info_ = nullptr;
    QLabel* readout_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QPushButton* stop_ = nullptr;
    QPushButton* copy_ = nullptr;
    QPushButton* print_ = nullptr;
    QPushButton* export_ = nullptr;

    AveragedSpectrumResult result_;
    std::string refusal_; // why the last request gave no result
    std::thread worker_;
    std::atomic<bool> abort_{false};
    std::atomic<bool> finished_{true};
    int generation_ = 0;
};

} // namespace quorvel
