/*
 * Builds the export-signals dialog from a remembered choice, reads the widgets back into an
 * ExportSignalsChoice, and refuses OK until that choice passes its checks. The constructor fills
 * every widget from the initial choice and the recorded channels. Choice() is the only path from
 * the widgets back to data; Problem() judges what Choice() returns, and accept() shows that
 * problem as a warning and keeps the dialog open. ShowCodesForFormat enables the SEED code group
 * only while miniSEED is the selected format. CodesOf converts a finished choice into the codes
 * the signal export takes.
 */
#include "ui/window/export_signals_dialog.h"

#include "core/program_texts.h"
#include "core/user_prompt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvel {

namespace {

QString Text(ptext::Id id) {
    return QString::fromStdString(ProgramText(id));
}

QString Utf8(const std::string& s) {
    return QString::fromStdString(s);
}

// Upper case as it is typed: SEED codes are upper-case letters and digits.
QLineEdit* CodeEdit(int maxLength, const QString& text, QWidget* parent) {
    // The line edit is owned by the given parent widget, so callers do not delete it.
    auto* e = new QLineEdit(text, parent);
    e->setMaxLength(maxLength + 1); // one more, so that a too long code is seen and refused
    // textEdited fires only on the user's own edits and not on setText, so the setText below does
    // not fire it again. The cursor is saved and put back because setText moves it to the end. For
    // example, typing "b" into "A|C" gives "ABC" with the cursor kept at position 2.
    QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
        const QString upper = t.toUpper();
        if (upper != t) {
            const int at = e->cursorPosition();
            e->setText(upper);
            e->setCursorPosition(at);
        }
    });
    return e;
}

// "the station code" in the interface language, for the problem texts.
QString FieldText(MseedCodeField field, int channel) {
    // Only the channel field gets a number appended; channel 2 gives the ChannelCodeOf text
    // followed by "2".
    switch (field) {
    case MseedCodeField::Network:
        return Text(ptext::NetworkCode);
    case MseedCodeField::Station:
        return Text(ptext::StationCode);
    case MseedCodeField::Location:
        return Text(ptext::LocationCode);
    case MseedCodeField::Channel:
        return Text(ptext::ChannelCodeOf) + QString::number(channel);
    }
    return {};
}

// An empty result means no problem, and Problem() relies on that to go on to the next field. An
// empty code is named without its quoted value, which would be blank; every other problem quotes
// the code as typed.
QString ProblemText(MseedCodeField field, int channel, const std::string& code,
                    MseedCodeProblem problem) {
    const QString what = FieldText(field, channel) + " \"" + Utf8(code) + "\"";
    switch (problem) {
    case MseedCodeProblem::None:
        return {};
    case MseedCodeProblem::Empty:
        return FieldText(field, channel) + Text(ptext::CodeIsEmpty);
    case MseedCodeProblem::TooLong:
        return what + Text(ptext::CodeTooLong);
    case MseedCodeProblem::NotThree:
        return what + Text(ptext::ChannelCodeNeedsThreeCharacters);
    case MseedCodeProblem::BadCharacter:
        return what + Text(ptext::CodeCharactersAllowed);
    }
    return {};
}

} // namespace

// Codes are copied exactly as typed, empty ones included, so empty station and channel codes reach
// the export empty.
MseedCodes CodesOf(const ExportSignalsChoice& c) {
    MseedCodes codes;
    codes.Network = c.network;
    codes.Station = c.station;
    codes.Location = c.location;
    codes.Channels = c.channelCodes;
    return codes;
}

ExportSignalsDialog::ExportSignalsDialog(const ExportSignalsChoice& initial,
                                         std::array<bool, 4> recorded, int results, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("ExportSignalsDialog"));
    setWindowTitle(Text(ptext::ExportSignalsTitle));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    layout->addLayout(form);

    format_ = new QComboBox(this);
    for (const SignalFormatInfo& f : SignalFormats())
        format_->addItem(QString::fromUtf8(f.title), static_cast<int>(f.format));
    // findData gives -1 when the remembered format is not in the list; std::max then falls back to
    // the first entry.
    format_->setCurrentIndex(std::max(0, format_->findData(static_cast<int>(initial.format))));
    form->addRow(Text(ptext::FormatLabel), format_);

    auto* channelRow = new QHBoxLayout;
    for (int k = 1; k <= 4; ++k) {
        auto* box = new QCheckBox(QString::number(k), this);
        const auto i = static_cast<std::size_t>(k - 1);
        // A channel the results do not hold is disabled and left unchecked, whatever the
        // remembered choice says.
        box->setEnabled(recorded[i]);
        box->setChecked(recorded[i] && initial.channels[i]);
        channels_[i] = box;
        channelRow->addWidget(box);
    }
    channelRow->addStretch();
    form->addRow(Text(ptext::ChannelsLabel), channelRow);

    auto* folderRow = new QHBoxLayout;
    folder_ = new QLineEdit(Utf8(initial.folder), this);
    auto* browse = new QPushButton(Text(ptext::Browse), this);
    connect(browse, &QPushButton::clicked, this, &ExportSignalsDialog::ChooseFolder);
    folderRow->addWidget(folder_, 1);
    folderRow->addWidget(browse);
    form->addRow(Text(ptext::FolderLabel), folderRow);

    codes_ = new QGroupBox(Text(ptext::MiniSeedCodes), this);
    auto* codesForm = new QFormLayout(codes_);
    // The limits 2, 5, 2 and 3 are the SEED lengths; CodeEdit allows one more character on top of
    // each.
    network_ = CodeEdit(2, Utf8(initial.network), codes_);
    station_ = CodeEdit(5, Utf8(initial.station), codes_);
    station_->setPlaceholderText(Text(ptext::FromObjectName));
    location_ = CodeEdit(2, Utf8(initial.location), codes_);
    codesForm->addRow(Text(ptext::NetworkLabel), network_);
    codesForm->addRow(Text(ptext::StationLabel), station_);
    codesForm->addRow(Text(ptext::LocationLabel), location_);
    auto* codeRow = new QHBoxLayout;
    for (int k = 1; k <= 4; ++k) {
        const auto i = static_cast<std::size_t>(k - 1);
        channelCodes_[i] = CodeEdit(3, Utf8(initial.channelCodes[i]), codes_);
        channelCodes_[i]->setPlaceholderText(Text(ptext::AutoCode));
        codeRow->addWidget(channelCodes_[i]);
    }
    codesForm->addRow(Text(ptext::Channels1To4Label), codeRow);
    layout->addWidget(codes_);

    auto* note = new QLabel(Text(ptext::OneFilePerResult) + QString::number(results), this);
    note->setWordWrap(true);
    layout->addWidget(note);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // The OK button is kept only so that OkButton() can hand it out.
    ok_ = buttons->button(QDialogButtonBox::Ok);
    buttons->button(QDialogButtonBox::Cancel)->setText(Text(ptext::Cancel));
    // accepted is routed to the override so that every OK goes through Problem() first.
    connect(buttons, &QDialogButtonBox::accepted, this, &ExportSignalsDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // The signal fires only when the format changes, so the call below sets the code group's
    // starting state.
    connect(format_, &QComboBox::currentIndexChanged, this,
            &ExportSignalsDialog::ShowCodesForFormat);
    ShowCodesForFormat();
}

ExportSignalsChoice ExportSignalsDialog::Choice() const {
    ExportSignalsChoice c;
    c.format = static_cast<SignalFormat>(format_->currentData().toInt());
    for (std::size_t i = 0; i < 4; ++i)
        c.channels[i] = channels_[i]->isEnabled() && channels_[i]->isChecked();
    // Only the folder is trimmed; the codes are returned untrimmed, and Problem() judges them in
    // that form.
    c.folder = folder_->text().trimmed().toStdString();
    c.network = network_->text().toStdString();
    c.station = station_->text().toStdString();
    c.location = location_->text().toStdString();
    for (std::size_t i = 0; i < 4; ++i)
        c.channelCodes[i] = channelCodes_[i]->text().toStdString();
    return c;
}

QString ExportSignalsDialog::Problem() const {
    const ExportSignalsChoice c = Choice();
    // The checks run in a fixed order (channels, then folder, then codes), and the first failure
    // is the only one reported.
    if (c.channels == std::array<bool, 4>{}) return Text(ptext::NoChannelChosen);
    if (c.folder.empty() || !QDir(Utf8(c.folder)).exists())
        return Text(ptext::FolderDoesNotExist) + Utf8(c.folder);
    // The codes matter only for miniSEED, so for any other format they are not checked at all.
    if (c.format != SignalFormat::Mseed) return {};
    const auto check = [](MseedCodeField field, int channel, const std::string& code) {
        return ProblemText(field, channel, code, CheckMseedCode(field, code));
    };
    QString p = check(MseedCodeField::Network, 0, c.network);
    // An empty station is skipped because it takes its default, whereas network and location are
    // checked even when empty.
    if (p.isEmpty() && !c.station.empty()) p = check(MseedCodeField::Station, 0, c.station);
    if (p.isEmpty()) p = check(MseedCodeField::Location, 0, c.location);
    // Empty channel codes are skipped; the loop stops at the first channel whose code
    // CheckMseedCode rejects.
    for (int k = 1; k <= 4 && p.isEmpty(); ++k) {
        const std::string& code = c.channelCodes[static_cast<std::size_t>(k - 1)];
        if (!code.empty()) p = check(MseedCodeField::Channel, k, code);
    }
    return p;
}

void ExportSignalsDialog::accept() {
    const QString problem = Problem();
    if (!problem.isEmpty()) {
        PromptRequest q;
        q.text = problem.toStdString();
        q.caption = windowTitle().toStdString();
        q.icon = PromptIcon::Warning;
        // Returning before QDialog::accept keeps the dialog open with the user's input intact.
        Prompt().Ask(q);
        return;
    }
    QDialog::accept();
}

void ExportSignalsDialog::ChooseFolder() {
    const QString chosen =
        QFileDialog::getExistingDirectory(this, Text(ptext::FolderForFiles), folder_->text());
    // A cancelled folder dialog returns an empty string, which leaves the field unchanged.
    if (!chosen.isEmpty()) folder_->setText(chosen);
}

void ExportSignalsDialog::ShowCodesForFormat() {
    codes_->setEnabled(static_cast<SignalFormat>(format_->currentData().toInt()) ==
                       SignalFormat::Mseed);
}

} // namespace quorvel
