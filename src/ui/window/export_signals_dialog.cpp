#include "ui/window/export_signals_dialog.h"

#include "core/messages.h"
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

QString Text(const char* russian, const char* english) {
    return QString::fromUtf8(Tr(russian, english));
}

QString Utf8(const std::string& s) {
    return QString::fromStdString(s);
}

// Upper case as it is typed: SEED codes are upper-case letters and digits.
QLineEdit* CodeEdit(int maxLength, const QString& text, QWidget* parent) {
    auto* e = new QLineEdit(text, parent);
    e->setMaxLength(maxLength + 1); // one more, so that a too long code is seen and refused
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
    switch (field) {
    case MseedCodeField::Network:
        return Text("Код сети", "The network code");
    case MseedCodeField::Station:
        return Text("Код станции", "The station code");
    case MseedCodeField::Location:
        return Text("Код местоположения", "The location code");
    case MseedCodeField::Channel:
        return Text("Код канала ", "The code of channel ") + QString::number(channel);
    }
    return {};
}

QString ProblemText(MseedCodeField field, int channel, const std::string& code,
                    MseedCodeProblem problem) {
    const QString what = FieldText(field, channel) + " \"" + Utf8(code) + "\"";
    switch (problem) {
    case MseedCodeProblem::None:
        return {};
    case MseedCodeProblem::Empty:
        return FieldText(field, channel) + Text(" не задан", " is empty");
    case MseedCodeProblem::TooLong:
        return what + Text(" длиннее допустимого: сеть - не более 2 знаков, станция - 5, "
                           "местоположение - 2",
                           " is too long: a network has at most 2 characters, a station 5, a "
                           "location 2");
    case MseedCodeProblem::NotThree:
        return what + Text(" должен состоять из 3 знаков: диапазон, тип датчика, ориентация",
                           " must have 3 characters: band, instrument, orientation");
    case MseedCodeProblem::BadCharacter:
        return what + Text(" может содержать только заглавные латинские буквы A-Z и цифры 0-9",
                           " may hold only upper-case Latin letters A-Z and digits 0-9");
    }
    return {};
}

} // namespace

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
    setWindowTitle(Text("Экспорт сигналов", "Export signals"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    layout->addLayout(form);

    format_ = new QComboBox(this);
    for (const SignalFormatInfo& f : SignalFormats())
        format_->addItem(QString::fromUtf8(f.title), static_cast<int>(f.format));
    format_->setCurrentIndex(std::max(0, format_->findData(static_cast<int>(initial.format))));
    form->addRow(Text("Формат:", "Format:"), format_);

    auto* channelRow = new QHBoxLayout;
    for (int k = 1; k <= 4; ++k) {
        auto* box = new QCheckBox(QString::number(k), this);
        const auto i = static_cast<std::size_t>(k - 1);
        box->setEnabled(recorded[i]);
        box->setChecked(recorded[i] && initial.channels[i]);
        channels_[i] = box;
        channelRow->addWidget(box);
    }
    channelRow->addStretch();
    form->addRow(Text("Каналы:", "Channels:"), channelRow);

    auto* folderRow = new QHBoxLayout;
    folder_ = new QLineEdit(Utf8(initial.folder), this);
    auto* browse = new QPushButton(Text("Обзор...", "Browse..."), this);
    connect(browse, &QPushButton::clicked, this, &ExportSignalsDialog::ChooseFolder);
    folderRow->addWidget(folder_, 1);
    folderRow->addWidget(browse);
    form->addRow(Text("Папка:", "Folder:"), folderRow);

    codes_ = new QGroupBox(Text("Коды miniSEED", "miniSEED codes"), this);
    auto* codesForm = new QFormLayout(codes_);
    network_ = CodeEdit(2, Utf8(initial.network), codes_);
    station_ = CodeEdit(5, Utf8(initial.station), codes_);
    station_->setPlaceholderText(Text("по названию объекта", "from the object name"));
    location_ = CodeEdit(2, Utf8(initial.location), codes_);
    codesForm->addRow(Text("Сеть:", "Network:"), network_);
    codesForm->addRow(Text("Станция:", "Station:"), station_);
    codesForm->addRow(Text("Местоположение:", "Location:"), location_);
    auto* codeRow = new QHBoxLayout;
    for (int k = 1; k <= 4; ++k) {
        const auto i = static_cast<std::size_t>(k - 1);
        channelCodes_[i] = CodeEdit(3, Utf8(initial.channelCodes[i]), codes_);
        channelCodes_[i]->setPlaceholderText(Text("авто", "auto"));
        codeRow->addWidget(channelCodes_[i]);
    }
    codesForm->addRow(Text("Каналы 1-4:", "Channels 1-4:"), codeRow);
    layout->addWidget(codes_);

    auto* note = new QLabel(Text("Один файл на результат, с именем записи; выбрано результатов: ",
                                 "One file per result, named after its record; results chosen: ") +
                                QString::number(results),
                            this);
    note->setWordWrap(true);
    layout->addWidget(note);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    ok_ = buttons->button(QDialogButtonBox::Ok);
    buttons->button(QDialogButtonBox::Cancel)->setText(Text("Отмена", "Cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &ExportSignalsDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    connect(format_, &QComboBox::currentIndexChanged, this,
            &ExportSignalsDialog::ShowCodesForFormat);
    ShowCodesForFormat();
}

ExportSignalsChoice ExportSignalsDialog::Choice() const {
    ExportSignalsChoice c;
    c.format = static_cast<SignalFormat>(format_->currentData().toInt());
    for (std::size_t i = 0; i < 4; ++i)
        c.channels[i] = channels_[i]->isEnabled() && channels_[i]->isChecked();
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
    if (c.channels == std::array<bool, 4>{})
        return Text("Не выбран ни один канал", "No channel is chosen");
    if (c.folder.empty() || !QDir(Utf8(c.folder)).exists())
        return Text("Папка не существует: ", "The folder does not exist: ") + Utf8(c.folder);
    if (c.format != SignalFormat::Mseed) return {};
    const auto check = [](MseedCodeField field, int channel, const std::string& code) {
        return ProblemText(field, channel, code, CheckMseedCode(field, code));
    };
    QString p = check(MseedCodeField::Network, 0, c.network);
    if (p.isEmpty() && !c.station.empty()) p = check(MseedCodeField::Station, 0, c.station);
    if (p.isEmpty()) p = check(MseedCodeField::Location, 0, c.location);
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
        Prompt().Ask(q);
        return;
    }
    QDialog::accept();
}

void ExportSignalsDialog::ChooseFolder() {
    const QString chosen = QFileDialog::getExistingDirectory(
        this, Text("Папка для файлов", "Folder for the files"), folder_->text());
    if (!chosen.isEmpty()) folder_->setText(chosen);
}

void ExportSignalsDialog::ShowCodesForFormat() {
    codes_->setEnabled(static_cast<SignalFormat>(format_->currentData().toInt()) ==
                       SignalFormat::Mseed);
}

} // namespace quorvel
