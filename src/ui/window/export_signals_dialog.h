#pragma once
// The dialog of "Export signals...": the format (CSV, WAV, miniSEED, UFF 58),
// the channels, the folder the files go to, and for miniSEED the SEED codes.
// It checks what it is given before it closes with OK: a channel chosen, a
// folder that exists, codes that SEED allows.

#include "store/mseed_codes.h"
#include "store/signal_export.h"

#include <QDialog>

#include <array>
#include <string>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace quorvel {

struct ExportSignalsChoice {
    SignalFormat format = SignalFormat::Csv;
    std::array<bool, 4> channels{true, true, true, true};
    std::string folder;
    // As typed: empty station and channel codes take their defaults.
    std::string network = "XX", station, location = "00";
    std::array<std::string, 4> channelCodes;
};

// The codes of a choice as the signal export takes them.
MseedCodes CodesOf(const ExportSignalsChoice& choice);

class ExportSignalsDialog : public QDialog {
    Q_OBJECT
public:
    // recorded: the channels the chosen results hold (others are disabled);
    // results: how many files will be written.
    ExportSignalsDialog(const ExportSignalsChoice& initial, std::array<bool, 4> recorded,
                        int results, QWidget* parent = nullptr);

    ExportSignalsChoice Choice() const;

    // What is wrong with the choice in the interface language; empty when
    // it can be exported.
    QString Problem() const;

    QComboBox* FormatBox() const { return format_; }
    QCheckBox* ChannelBox(int channel) const {
        return channels_[static_cast<std::size_t>(channel - 1)];
    }
    QLineEdit* FolderEdit() const { return folder_; }
    QLineEdit* NetworkEdit() const { return network_; }
    QLineEdit* StationEdit() const { return station_; }
    QLineEdit* LocationEdit() const { return location_; }
    QLineEdit* ChannelCodeEdit(int channel) const {
        return channelCodes_[static_cast<std::size_t>(channel - 1)];
    }
    QGroupBox* CodesGroup() const { return codes_; }
    QPushButton* OkButton() const { return ok_; }

public slots:
    void accept() override;

private:
    void ChooseFolder();
    void ShowCodesForFormat();

    QComboBox* format_ = nullptr;
    std::array<QCheckBox*, 4> channels_{};
    QLineEdit* folder_ = nullptr;
    QGroupBox* codes_ = nullptr;
    QLineEdit* network_ = nullptr;
    QLineEdit* station_ = nullptr;
    QLineEdit* location_ = nullptr;
    std::array<QLineEdit*, 4> channelCodes_{};
    QPushButton* ok_ = nullptr;
};

} // namespace quorvel
