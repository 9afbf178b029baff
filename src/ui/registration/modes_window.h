#pragma once
// The modes window: the modes of a structure from a registration (or the
// stretch of it that was in view), by frequency domain decomposition
// (dsp/modes.h), computed off the interface thread with progress and stop.
// It shows the singular value spectra on a logarithmic axis with the picked
// peaks (a click adds a peak at the nearest maximum or removes the one under
// the mouse), the table of modes, and for the selected mode its bell and its
// correlation function with the fitted decay. "Protocol" hands the period and
// decrement of a mode per axis to the decrement protocol (given values).

#include "app/settings_file.h"
#include "dsp/decr_protocol_values.h"
#include "dsp/modes.h"
#include "store/result_header.h"
#include "ui/registration/reg_window_source.h"

#include <QWidget>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

class QComboBox;
class QCustomPlot;
class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QTimer;

namespace quorvel {

struct ModesOpening {
    ResultHeader Header;              // of the registration
    RegWindowSource Source;           // its shared samples (kept alive by the window)
    double SampleRate = 0.0;          // Hz, the real rate
    std::size_t Start = 0;            // the stretch analysed, in samples
    std::size_t Length = 0;           // 0: to the end
    SettingsFile* Settings = nullptr; // the protocol's remembered lists; may be null
    // Shows the protocol of given values; empty: the protocol window.
    std::function<void(const ProtocolValues&)> ShowProtocol;
};

class ModesWindow : public QWidget {
    Q_OBJECT
public:
    explicit ModesWindow(ModesOpening opening, QWidget* parent = nullptr);
    ~ModesWindow() override;

    // Starts the computation with the chosen line count and peak count (a
    // running one is stopped first).
    void Compute();
    void Stop();
    bool Busy() const { return worker_.joinable() && !finished_; }
    // The last complete result and what went wrong, if anything.
    const ModesResult& Result() const { return result_; }
    const QString& Problem() const { return problem_; }
    // Channel numbers of the shape components (the recorded channels).
    const std::vector<int>& Channels() const { return channels_; }

    QCustomPlot* SpectraChart() const { return spectra_; }
    QCustomPlot* BellChart() const { return bell_; }
    QCustomPlot* DecayChart() const { return decay_; }
    QTableWidget* Table() const { return table_; }
    QComboBox* LinesBox() const { return lines_; }
    QSpinBox* CountBox() const { return count_; }
    QComboBox* AxisModeBox(int axis) const { return axisMode_[axis]; }
    QPushButton* ProtocolButton() const { return protocol_; }
    QPushButton* StopButton() const { return stop_; }
    QProgressBar* Progress() const { return progress_; }
    QLabel* InfoLabel() const { return info_; }

    // A click on the singular value chart at a frequency: removes a peak
    // within a few pixels of it, or else adds one at the largest first
    // singular value within those pixels.
    void TogglePeakAt(double frequency);
    void SelectMode(int index);
    int SelectedMode() const { return selected_; }

    // The protocol's values: for X, Y, Z the period and decrement of the mode
    // chosen in each axis box ("-" where none); the registration's date and
    // time.
    ProtocolValues ProtocolValuesOf() const;
    void ShowProtocol();
    // The table as tab-separated text (the copy) and as a CSV file.
    QString TableText() const;
    bool ExportCsv(const QString& path) const;
    void CopyTable() const;
    void Print();

    void Retranslate();

signals:
    // A computation ended (with a result or a problem).
    void computed();

protected:
    // Keeps the window's size in the settings for the next one.
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildControls();
    void Finished(std::shared_ptr<ModesResult> result, ModesStatus status);
    void ShowResult();
    void FillTable();
    void FillAxisBoxes();
    void DrawSpectra();
    void DrawSelectedMode();
    QString ModeLabel(int index) const;

    ModesOpening opening_;
    std::vector<int> channels_;
    ModesResult result_;
    QString problem_;
    int selected_ = -1;

    std::thread worker_;
    std::atomic<bool> abort_{false};
    std::atomic<bool> finished_{true};
    std::atomic<std::size_t> done_{0}, total_{0};

    QLabel* info_ = nullptr;
    QLabel* linesLabel_ = nullptr;
    QLabel* countLabel_ = nullptr;
    QComboBox* lines_ = nullptr;
    QSpinBox* count_ = nullptr;
    QPushButton* compute_ = nullptr;
    QPushButton* stop_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QTimer* progressTimer_ = nullptr;
    QCustomPlot* spectra_ = nullptr;
    QCustomPlot* bell_ = nullptr;
    QCustomPlot* decay_ = nullptr;
    QTableWidget* table_ = nullptr;
    std::array<QLabel*, 3> axisLabel_{};
    std::array<QComboBox*, 3> axisMode_{};
    QPushButton* protocol_ = nullptr;
    QPushButton* copy_ = nullptr;
    QPushButton* export_ = nullptr;
    QPushButton* print_ = nullptr;
};

// The command that opens the window ("Modes") and its hint, in the current
// language.
QString ModesCommandText();
QString ModesCommandHint();

// The stretch of a registration chart's visible range [min, max] seconds at
// samplePeriod seconds per sample, within count samples: start and length.
std::pair<std::size_t, std::size_t> StretchOfView(double min, double max, double samplePeriod,
                                                  std::size_t count);

} // namespace quorvel
