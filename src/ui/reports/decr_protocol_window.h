#pragma once
// The decrement protocol window: the free-text fields of the protocol in
// eight editable combo boxes whose entries the settings file remembers, a
// check that every field is filled, and the preview of one protocol page per
// measurement. Opened by the Print Report command on the Decr tab (values
// computed from the stored signals of the selected rows) or by the
// registration spectrum window (values handed in ready).

#include "app/decr_protocol_lists.h"
#include "dsp/decr_protocol_values.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QToolButton;

namespace quorvel {

class SettingsFile;
struct ProjectStore;

// Shows a prepared protocol document (the report preview, with print and
// export); tests put their own in.
using ProtocolPreview = std::function<void(const DecrProtocolDocument&, QWidget* parent)>;

struct DecrProtocolContext {
    QWidget* parent = nullptr;
    SettingsFile* settings = nullptr;
    const ProjectStore* store = nullptr; // the open project (computed values)
    ProtocolRecordRange rows;            // the Decr table's selection
    BandRange range;                     // the Decr tab's "Range, Hz" box
    ProtocolPreview preview;             // empty: the report preview
};

class DecrProtocolWindow : public QDialog {
    Q_OBJECT
public:
    // given: the values of the registration spectrum window; without them
    // each protocol is computed from its result.
    DecrProtocolWindow(DecrProtocolContext context, const ProtocolValues* given = nullptr);
    ~DecrProtocolWindow() override;

    QComboBox* Combo(int field) const { return combos_[static_cast<std::size_t>(field)]; }
    QToolButton* SaveButton(int field) const { return save_[static_cast<std::size_t>(field)]; }
    QToolButton* EraseButton(int field) const { return erase_[static_cast<std::size_t>(field)]; }
    QPushButton* PreviewButton() const { return preview_; }
    QPushButton* CloseButton() const { return close_; }
    const std::string& WorkFolder() const { return workFolder_; }

    void saveFieldToList(int field);
    void eraseFieldFromList(int field);
    // Checks the fields and shows the protocols; closes the window after the
    // preview. False when a field still shows "...". Computed protocols whose
    // spectrum does not resolve a decrement are named first, with the offer
    // to print their decay decrements instead; cancelling that stays.
    bool showPreview();
    // Whether the decay decrements replace the unresolved ones.
    bool DecayForUnresolved() const { return decayForUnresolved_; }

    // The document the preview shows: the fields, the language and the values.
    DecrProtocolDocument Document() const;
    // The value of a report variable of record values (texts, fields, values;
    // anything else gives its own name).
    std::string frxReportProtocolGetValue(const std::string& name,
                                          const ProtocolValues& values) const;

protected:
    void done(int result) override;

private:
    void FormCreate();
    void FormClose();
    ProtocolCombo ComboState(int field) const;
    void SetComboState(int field, const ProtocolCombo& state);
    // The warning and offer about unresolved decrements; false: cancelled.
    bool OfferDecayDecrements();

    DecrProtocolContext context_;
    ProtocolValues given_;
    bool decayForUnresolved_ = false;
    std::string workFolder_;
    bool closed_ = false;
    std::array<QComboBox*, kProtocolFieldCount> combos_{};
    std::array<QToolButton*, kProtocolFieldCount> save_{};
    std::array<QToolButton*, kProtocolFieldCount> erase_{};
    QGroupBox* upper_ = nullptr;
    QGroupBox* lower_ = nullptr;
    QPushButton* preview_ = nullptr;
    QPushButton* close_ = nullptr;
};

// Print Report on the Decr tab: the protocols of the selected Decr rows,
// computed from their signals. Shows the window modally and destroys it.
void ShowDecrProtocol(DecrProtocolContext context);
// The registration spectrum window's report: one protocol of the values it
// hands in (date and time, and per axis the period and decrement texts).
void ShowDecrProtocolGiven(DecrProtocolContext context, const ProtocolValues& given);

} // namespace quorvel
