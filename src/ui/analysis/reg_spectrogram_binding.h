#pragma once
// Puts the spectrogram pane under the registration chart of the Reg tab: a
// "Spectrogram" button beside the channel buttons shows or hides it (the
// choice is kept in the settings, section "Graph", key "Spectrogram"), the
// pane shows the pressed channel (channel 1 or the first recorded one for
// "All") of the registration the chart draws, on the chart's time axis:
// the chart's plot area leaves room on the right for the pane's colour scale
// so that both share the same left and right edges.

#include "store/result_header.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QToolButton;

namespace quorvel {

class RegChartPanel;
class SettingsFile;
class SpectrogramPane;

class RegSpectrogramBinding : public QObject {
    Q_OBJECT
public:
    // header: the current registration's header (for the channels' scales).
    RegSpectrogramBinding(RegChartPanel& panel, std::function<ResultHeader()> header,
                          QObject* parent = nullptr);

    void SetSettings(SettingsFile* settings);
    QToolButton* Button() const { return button_; }
    SpectrogramPane* Pane() const { return pane_; }
    // Shows or hides the pane (as the button does) and keeps the choice.
    void SetShown(bool shown);
    bool Shown() const;
    void Retranslate();
    // The pane follows the chart now: its registration, channel and range.
    void Sync();

private:
    int ShownChannel() const;

    RegChartPanel& panel_;
    std::function<ResultHeader()> header_;
    SettingsFile* settings_ = nullptr;
    QToolButton* button_ = nullptr;
    SpectrogramPane* pane_ = nullptr;
    const void* shownData_ = nullptr;
    int shownChannel_ = 0;
};

} // namespace quorvel
