/*
 * Runs the object names editor: a table of each object's two name halves, buttons that move names
 * between the table, the meter, names files and the defaults, and a close step that offers to
 * write unsaved changes to the meter. The byte table names_ sits between the cells and the rest:
 * ObjectsNamesToForm shows it, and FormToObjectsNames rebuilds it from the cells before each write
 * or save. Meter work goes through the worker's events: take the busy flag, clear the ready event,
 * raise a request, then wait while the interface keeps running. The program-wide g_namesNotLoaded
 * blocks writing to the meter or to a file until names have been shown or the defaults filled in.
 */
#include "ui/tools/object_names_window.h"

#include "app/settings_file.h"
#include "app/window_settings.h"
#include "core/events.h"
#include "core/messages.h"
#include "core/program_texts.h"
#include "core/status_sink.h"
#include "core/user_prompt.h"
#include "device/device_commands.h"
#include "store/text_codec.h"
#include "ui/tools/object_names_file.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QThread>

#include <QTimer>
#include <QVBoxLayout>
#include <functional>

namespace quorvel {
namespace {

// How long each request waits for the worker's ready event.
constexpr int kReplyTimeoutMs = 2000;
constexpr int kNameCharacters = 16; // one byte each in Windows-1251
constexpr const char* kNamesFilter = "*.NamesQrvl (*.NamesQrvl);;*.* (*)";

// The QPointer clears itself when the closed window is deleted, so ObjectsWindow never returns a
// dead window.
QPointer<ObjectNamesWindow> g_window;
// Only ever set to false, so once names have been shown the blocks stay off for the rest of the
// run, in later windows too.
bool g_namesNotLoaded = true;

// Name cells take at most as many characters as a name has bytes. Every
// key typed into a cell is reported at once: a name still being typed when
// the window closes counts as a change.
class NameDelegate : public QStyledItemDelegate {
public:
    NameDelegate(QObject* parent, std::function<void()> typed)
        : QStyledItemDelegate(parent), typed_(std::move(typed)) {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            // The limit counts characters of the cell text.
            line->setMaxLength(kNameCharacters);
            // textEdited comes only from typing, never from text the program sets.
            connect(line, &QLineEdit::textEdited, this, [this] { typed_(); });
        }
        return editor;
    }

private:
    std::function<void()> typed_;
};

void Report(const std::string& text) {
    Status().PrintStatusBarGeneral(text);
}

// The command signals its reply before it records its status: give it the
// moment it needs to finish.
int SettledStatus(const DeviceCommands& commands, const std::function<void()>& pump) {
    // About a thousand passes of at least one millisecond each, after which the status is returned
    // as it stands, running or not.
    for (int pass = 0; pass < 1000 && commands.LastCmdStatus == kCmdRunning; ++pass) {
        if (pump) pump();
        QThread::msleep(1);
    }
    return commands.LastCmdStatus;
}

std::span<std::uint8_t> Half(ObjectTableBytes& table, int object, int half) {
    // Half 1 of object k starts kObjectHalfBytes after half 0, the same layout the names file code
    // uses.
    return {table.data() + object * kObjectEntryBytes + half * kObjectHalfBytes, kObjectHalfBytes};
}

} // namespace

bool NamesNotLoaded() {
    return g_namesNotLoaded;
}

ObjectNamesWindow* ObjectsWindow() {
    return g_window.data();
}

ObjectNamesWindow::ObjectNamesWindow(DeviceUtilityContext context, QWidget* parent)
    : QWidget(parent, Qt::Window), context_(std::move(context)) {
    try {
        // Deleted on close, so every open builds a new window.
        setAttribute(Qt::WA_DeleteOnClose);
        g_window = this;
        table_ = new QTableWidget(int(kObjectCount), 3, this);
        table_->setObjectName("sgObjects");
        table_->verticalHeader()->hide();
        table_->setHorizontalHeaderLabels({QStringLiteral("№"), QStringLiteral("Название объекта"),
                                           QStringLiteral("Object name")});
        // Typing into a cell marks a change at once, before the edit is committed.
        table_->setItemDelegate(new NameDelegate(table_, [this] { namesChanged_ = true; }));
        for (int row = 0; row < int(kObjectCount); ++row) {
            auto* number = new QTableWidgetItem(QString::number(row + 1));
            // With only the enabled flag, the number column can be neither selected nor edited.
            number->setFlags(Qt::ItemIsEnabled);
            table_->setItem(row, 0, number);
            for (int column = 1; column < 3; ++column)
                table_->setItem(row, column, new QTableWidgetItem);
        }
        table_->setColumnWidth(0, 25);
        table_->setColumnWidth(1, 160);
        table_->setColumnWidth(2, 160);
        table_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        table_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The table is sized to show every row and both name columns, so scroll bars are never
        // needed.
        const int height = table_->horizontalHeader()->sizeHint().height() +
                           int(kObjectCount) * table_->rowHeight(0) + 2 * table_->frameWidth();
        table_->setFixedSize(25 + 320 + 2 * table_->frameWidth(), height);
        connect(table_, &QTableWidget::itemChanged, this, [this] {
            // setText during ObjectsNamesToForm also fires itemChanged, and filling_ keeps that
            // from counting as a change.
            if (!filling_) namesChanged_ = true;
        });

        auto* buttons = new QHBoxLayout;
        const char* names[6] = {"btnFromDevice", "btnToDevice",   "btnFromFile",
                                "btnToFile",     "ButtonDefault", "btnClose"};
        for (int i = 0; i < 6; ++i) {
            buttons_[i] = new QPushButton(this);
            buttons_[i]->setObjectName(names[i]);
            buttons->addWidget(buttons_[i]);
        }
        connect(buttons_[0], &QPushButton::clicked, this, &ObjectNamesWindow::readFromMeter);
        connect(buttons_[1], &QPushButton::clicked, this, &ObjectNamesWindow::writeToMeter);
        connect(buttons_[2], &QPushButton::clicked, this, &ObjectNamesWindow::loadFromFile);
        connect(buttons_[3], &QPushButton::clicked, this, &ObjectNamesWindow::saveToFile);
        connect(buttons_[4], &QPushButton::clicked, this, &ObjectNamesWindow::restoreDefaults);
        connect(buttons_[5], &QPushButton::clicked, this, &QWidget::close);

        auto* layout = new QVBoxLayout(this);
        layout->addWidget(table_);
        layout->addLayout(buttons);
        layout->setSizeConstraint(QLayout::SetFixedSize);
        FillCaptions();
        // Read the meter once the window is up.
        QTimer::singleShot(100, this, &ObjectNamesWindow::readFromMeter);
    } catch (...) {
        // A failure while building is reported, and the window stays as far as it was built.
        ReportException("ObjectNamesWindow", "FormCreate");
    }
}

ObjectNamesWindow::~ObjectNamesWindow() = default;

void ObjectNamesWindow::FillCaptions() {
    try {
        setWindowTitle(QString::fromStdString(Msg(msg::ChangeObjectNames)));
        // The captions take consecutive message ids from msg::FromDevice, one per button in
        // buttons_ order.
        for (int i = 0; i < 6; ++i)
            buttons_[i]->setText(QString::fromStdString(Msg(msg::FromDevice + i)));
    } catch (...) {
        ReportException("ObjectNamesWindow", "FillCaptions");
    }
}

void ObjectNamesWindow::ObjectsNamesToForm() {
    try {
        // Held for the whole fill so that no setText below is taken as the user's change.
        filling_ = true;
        bool anyName = false;
        for (int k = 0; k < int(kObjectCount); ++k)
            for (int half = 0; half < 2; ++half) {
                const std::string text = ObjectNameText(Half(names_, k, half));
                anyName = anyName || !text.empty();
                table_->item(k, 1 + half)->setText(QString::fromStdString(text));
            }
        filling_ = false;
        // An all-empty table leaves the save and write blocks on.
        if (anyName) g_namesNotLoaded = false;
    } catch (...) {
        // Reset here too; otherwise every later change in a cell would be ignored.
        filling_ = false;
        ReportException("ObjectNamesWindow", "ObjectsNamesToForm");
    }
}

void ObjectNamesWindow::FormToObjectsNames() {
    try {
        // Zeroed first, so any byte that SetObjectNameText leaves untouched is zero.
        names_.fill(0);
        for (int k = 0; k < int(kObjectCount); ++k)
            for (int half = 0; half < 2; ++half)
                SetObjectNameText(Half(names_, k, half),
                                  table_->item(k, 1 + half)->text().toStdString());
    } catch (...) {
        ReportException("ObjectNamesWindow", "FormToObjectsNames");
    }
}

void ObjectNamesWindow::readFromMeter() {
    const auto& events = context_.events;
    try {
        DeviceCommands* commands = context_.commands ? context_.commands() : nullptr;
        // Nothing happens without events, a worker command set or the busy flag; only a successful
        // take needs the ReleaseBusy calls below.
        if (!events || !commands || !events->TryTakeBusy(DeviceConnected())) return;
        const EventHandle ready = events->Get(EventId::UsbReady);
        // Cleared before the request, so a ready signal left over from earlier work is not taken
        // as this reply.
        ready->Reset();
        events->Get(EventId::ObjRd)->Set();
        Report(Msg(msg::ReadingObjectNames));
        // Zero means the ready event came within kReplyTimeoutMs, and pump keeps the interface
        // running meanwhile.
        if (WaitSignalledPumping(ready, kReplyTimeoutMs, context_.pump) != 0) {
            ShowMessage(Msg(msg::CannotReadFromDevice), PromptIcon::Warning);
            // After a timeout the request events are reset, and the table keeps what it showed.
            events->ResetRequestEvents();
        } else {
            // The worker's whole table is copied before it is shown.
            names_ = commands->ObjectTable;
            ObjectsNamesToForm();
            // The table is shown either way; only the success message waits for the command's
            // status to settle at zero.
            if (SettledStatus(*commands, context_.pump) == 0) Report(Msg(msg::ObjectNamesRead));
            // The cells now match the meter, so closing asks nothing.
            namesChanged_ = false;
        }
        events->ReleaseBusy();
    } catch (...) {
        // Released here as well, because an exception skips the release above.
        if (events) events->ReleaseBusy();
        ReportException("ObjectNamesWindow", "readFromMeter");
    }
}

void ObjectNamesWindow::writeToMeter() {
    const auto& events = context_.events;
    try {
        // Refused until names have been shown or the defaults filled in, so empty cells are never
        // sent.
        if (g_namesNotLoaded) return;
        DeviceCommands* commands = context_.commands ? context_.commands() : nullptr;
        if (!events || !commands || !events->TryTakeBusy(DeviceConnected())) return;
        // The cells go into names_ first, so typed names are what gets sent.
        FormToObjectsNames();
        Report(Msg(msg::WritingObjectNames));
        const EventHandle ready = events->Get(EventId::UsbReady);
        // Each half is its own request, so there are 2 * kObjectCount round trips, each allowed up
        // to kReplyTimeoutMs.
        for (int k = 0; k < int(kObjectCount); ++k)
            for (int half = 0; half < 2; ++half) {
                commands->ObjWriteIndex = std::uint32_t(k);
                commands->ObjWriteHalf = std::uint8_t(half);
                const auto bytes = Half(names_, k, half);
                // Index, half and bytes are all set before ObjWr is raised for this half.
                std::copy(bytes.begin(), bytes.end(), commands->ObjWriteName.begin());
                ready->Reset();
                events->Get(EventId::ObjWr)->Set();
                // The loop stops at the first timeout: halves sent before it stay sent, and
                // namesChanged_ stays true.
                if (WaitSignalledPumping(ready, kReplyTimeoutMs, context_.pump) != 0) {
                    ShowMessage(Msg(msg::CannotWriteToDevice), PromptIcon::Warning);
                    events->ResetRequestEvents();
                    events->ReleaseBusy();
                    return;
                }
            }
        // As when reading, the message waits for the status to settle at zero.
        if (SettledStatus(*commands, context_.pump) == 0) Report(Msg(msg::ObjectNamesWritten));
        namesChanged_ = false;
        events->ReleaseBusy();
    } catch (...) {
        if (events) events->ReleaseBusy();
        ReportException("ObjectNamesWindow", "writeToMeter");
    }
}

QString ObjectNamesWindow::LastReadFolder() const {
    // Without a settings file an empty one is read, which gives the data folder.
    SettingsFile empty;
    return QString::fromStdString(ReadFolderSetting(context_.settings ? *context_.settings : empty,
                                                    "Config", "LastReadPath", context_.dataFolder));
}

void ObjectNamesWindow::WriteLastReadFolder(const QString& file) {
    if (!context_.settings) return;
    // Stores the chosen file's folder with a trailing '/'.
    context_.settings->WriteString("Config", "LastReadPath",
                                   (QFileInfo(file).absolutePath() + '/').toStdString());
}

bool ObjectNamesWindow::LoadNamesFrom(const std::string& path) {
    // Reads into a copy, so names_ changes only when the file holds a name.
    ObjectTableBytes read = names_;
    if (!ReadObjectNamesFile(path, read)) {
        ShowMessage(Msg(msg::FileUnreadable) + ": " +
                        QFileInfo(QString::fromStdString(path)).fileName().toStdString(),
                    PromptIcon::Warning);
        return false;
    }
    names_ = read;
    Report(Msg(msg::ObjectNamesReadFromFile) + path);
    ObjectsNamesToForm();
    // The table now comes from a file rather than from the meter, so closing offers to write it.
    namesChanged_ = true;
    return true;
}

bool ObjectNamesWindow::SaveNamesTo(const std::string& path) {
    if (g_namesNotLoaded) return false;
    // Typed names are taken from the cells before the file is written.
    FormToObjectsNames();
    if (!WriteObjectNamesFile(path, names_)) {
        ShowMessage(ProgramText(ptext::CannotWriteFile) + path, PromptIcon::Error);
        return false;
    }
    Report(Msg(msg::ObjectNamesSavedToFile) + path);
    return true;
}

void ObjectNamesWindow::loadFromFile() {
    try {
        QFileDialog dialog(this, QString::fromStdString(Msg(msg::OpenFile)), LastReadFolder(),
                           kNamesFilter);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        // Only an existing file can be chosen.
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setDefaultSuffix("NamesQrvl");
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
        const QString file = dialog.selectedFiles().first();
        // The folder is remembered before reading, even if the file then turns out to be
        // unreadable.
        WriteLastReadFolder(file);
        LoadNamesFrom(file.toStdString());
    } catch (...) {
        ReportException("ObjectNamesWindow", "loadFromFile");
    }
}

void ObjectNamesWindow::saveToFile() {
    try {
        if (g_namesNotLoaded) return;
        QString proposed =
            QDateTime::currentDateTime().toString("yyMMdd.hhmm") + kNamesFileExtension;
        QString folder = LastReadFolder();
        QString chosen;
        for (;;) {
            QFileDialog dialog(this, QString::fromStdString(Msg(msg::SaveFileAs)), folder,
                               kNamesFilter);
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            dialog.setDefaultSuffix("NamesQrvl");
            dialog.selectFile(proposed);
            if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
            chosen = dialog.selectedFiles().first();
            WriteLastReadFolder(chosen);
            // Any name without the project extension ends the loop.
            if (!HasProjectExtension(chosen.toStdString())) break;
            // A project name: offer it again as a names file.
            folder = QFileInfo(chosen).absolutePath();
            // For example, "site.Qrvl" is offered again as "site.namesQrvl" in the same folder.
            proposed = QFileInfo(chosen).completeBaseName() + kNamesFileExtension;
        }
        // A chosen "names." is saved as "names.namesQrvl", and "names.txt" as
        // "names.txt.namesQrvl".
        SaveNamesTo(NamesFileSaveName(chosen.toStdString()));
    } catch (...) {
        ReportException("ObjectNamesWindow", "saveToFile");
    }
}

void ObjectNamesWindow::restoreDefaults() {
    try {
        // Starts from the same bytes that ReadObjectNamesFile builds its defaults on, so both give
        // the same table.
        names_.fill(kErasedByte);
        ApplyDefaultObjectNames(names_);
        ObjectsNamesToForm();
        Report(Msg(msg::ObjectNamesDefault));
        // Filled-in defaults count as loaded names, so writing and saving are allowed from here
        // on.
        g_namesNotLoaded = false;
        namesChanged_ = true;
    } catch (...) {
        ReportException("ObjectNamesWindow", "restoreDefaults");
    }
}

void ObjectNamesWindow::closeEvent(QCloseEvent* event) {
    try {
        // A name still in its cell editor goes into the table first, so that
        // "To device" writes it.
        if (auto* line = table_->viewport()->findChild<QLineEdit*>())
            if (line->isVisible()) emit table_->itemDelegate()->commitData(line);
        // Asks only when something changed and a meter is connected; No is the default answer.
        if (namesChanged_ && DeviceConnected()) {
            const PromptAnswer answer =
                AskYesNoCancel(Msg(msg::SaveNamesToDevice), PromptAnswer::No);
            if (answer == PromptAnswer::Cancel) {
                // Cancel keeps the window open.
                event->ignore();
                return;
            }
            // If the write fails, its own warning is all the user sees, and the window closes
            // anyway.
            if (answer == PromptAnswer::Yes) writeToMeter();
        }
        Report(Msg(msg::ObjectNamesWindowClosed));
        // ObjectsWindow returns null from here on, before the window is deleted.
        g_window = nullptr;
        event->accept();
    } catch (...) {
        ReportException("ObjectNamesWindow", "FormClose");
    }
}

void OpenObjectNamesWindow(const DeviceUtilityContext& context) {
    try {
        // Only one editor exists at a time: an open one is brought forward and the warning is not
        // shown again.
        if (ObjectNamesWindow* open = ObjectsWindow()) {
            open->show();
            open->raise();
            open->activateWindow();
            return;
        }
        // The warning comes before each new editor opens.
        ShowMessage(Msg(msg::ObjectNamesChangeWarning), PromptIcon::Warning);
        auto* window = new ObjectNamesWindow(context, context.parent);
        window->show();
        Report(Msg(msg::ObjectNamesWindowOpen));
    } catch (...) {
        ReportException("MainWindow", "OpenObjectNamesWindow");
    }
}

} // namespace quorvel
