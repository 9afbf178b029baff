/*
 * Runs the screenshot window: it asks the device worker for the meter's screen, draws the last
 * complete image, and copies or saves that picture by hand or automatically. readPicture raises
 * the screen request. When the reading ends with status zero, it stores the image in the shared
 * lastCompleteScreen, clears the auto-save and auto-copy marks, and calls RepaintTFTScreenShot.
 * That method rebuilds picture_, lays the window out for the chosen size, then runs AutoSave once
 * per image for each file type and size, and AutoCopy once per image. Changes to the settings are
 * written at once, and g_window keeps a single window open.
 */
#include "ui/tools/screenshot_window.h"

#include "app/settings_file.h"
#include "app/window_settings.h"
#include "core/events.h"
#include "core/messages.h"
#include "core/program_texts.h"
#include "core/status_sink.h"
#include "core/user_prompt.h"
#include "device/device_commands.h"
#include "ui/tools/screen_picture.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QThread>
#include <QTimer>

namespace quorvel {
namespace {

// How long a screen reading may take before the window stops waiting for it.
constexpr int kImageWaitMs = 6000;
constexpr const char* kSection = "Screenshot";
// Kept in the same order as the file type box's items; an item's index picks its extension.
constexpr const char* kExtensions[3] = {".bmp", ".png", ".jpg"};
// The worker counts its progress up to this value over the 240 lines.
constexpr int kProgressMaximum = 130;

// Cleared in closeEvent, and by the QPointer on deletion.
QPointer<ScreenshotWindow> g_window;

QString T(ptext::Id id) {
    return QString::fromStdString(ProgramText(id));
}

void Report(const QString& text) {
    Status().PrintStatusBarGeneral(text.toStdString());
}

} // namespace

ScreenshotWindow* ShownScreenshotWindow() {
    return g_window.data();
}

void ScreenshotProgress(int value) {
    // Does nothing while no window is shown; a negative value hides the bar.
    if (ScreenshotWindow* window = ShownScreenshotWindow()) window->SetProgress(value);
}

ScreenshotWindow::ScreenshotWindow(DeviceUtilityContext context, QWidget* parent)
    : QWidget(parent, Qt::Window), context_(std::move(context)) {
    try {
        setAttribute(Qt::WA_DeleteOnClose);
        g_window = this;
        setWindowTitle(T(ptext::ScreenshotTitle));
        // autoSaved_ holds one mark per file type and size, indexed by FlagIndex.
        autoSaved_.fill(true); // nothing to save yet

        image_ = new QLabel(this);
        image_->setObjectName("Image");
        image_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        image_->setLineWidth(1);
        fileName_ = new QLabel(this);
        fileName_->setObjectName("lbFileName");
        progress_ = new QProgressBar(this);
        progress_->setRange(0, kProgressMaximum);
        progress_->setTextVisible(false);
        progress_->hide();
        cbDouble_ = new QCheckBox(T(ptext::DoubleSize), this);
        cbFileType_ = new QComboBox(this);
        cbFileType_->addItems({"*.bmp", "*.png", "*.jpg"});
        cbAutoInc_ = new QCheckBox(T(ptext::CounterInFileName), this);
        btnRead_ = new QPushButton(T(ptext::ReadScreenImage), this);
        btnDelete_ = new QPushButton(T(ptext::DeleteScreenshots), this);
        btnCopy_ = new QPushButton(T(ptext::CopyToClipboard), this);
        cbAutoCopy_ = new QCheckBox(T(ptext::AutoAction), this);
        btnSave_ = new QPushButton(T(ptext::WriteToFile), this);
        cbAutoSave_ = new QCheckBox(T(ptext::AutoAction), this);
        btnClose_ = new QPushButton(QString::fromStdString(Msg(msg::Close)), this);

        // The settings, applied without writing them back.
        SettingsFile empty;
        const ScreenshotSettings settings = LoadScreenshotSettings(
            context_.settings ? *context_.settings : empty, context_.dataFolder);
        cbDouble_->setChecked(settings.doubleSize);
        cbAutoInc_->setChecked(settings.autoIncrement);
        // A stored type that matches none of the three leaves the first item, "*.bmp", selected.
        for (int i = 0; i < 3; ++i)
            if (settings.fileType == kExtensions[i]) cbFileType_->setCurrentIndex(i);
        cbAutoCopy_->setChecked(settings.autoCopy);
        cbAutoSave_->setChecked(settings.autoSave);

        connect(btnRead_, &QPushButton::clicked, this, &ScreenshotWindow::readPicture);
        connect(btnDelete_, &QPushButton::clicked, this, &ScreenshotWindow::deleteScreenshots);
        connect(btnCopy_, &QPushButton::clicked, this, &ScreenshotWindow::copyPicture);
        connect(btnSave_, &QPushButton::clicked, this, &ScreenshotWindow::savePicture);
        connect(btnClose_, &QPushButton::clicked, this, &QWidget::close);
        // Connected only after the settings are applied, so choosing the stored type above neither
        // writes it back nor repaints.
        connect(cbFileType_, &QComboBox::currentIndexChanged, this,
                [this](int index) { onFileTypeChanged(index, true); });
        // clicked comes only from the user, never from the setChecked calls above.
        connect(cbDouble_, &QCheckBox::clicked, this, &ScreenshotWindow::onDoubleSizeToggled);
        connect(cbAutoInc_, &QCheckBox::clicked, this, [this](bool on) {
            if (context_.settings) WriteScreenshotAutoIncrement(*context_.settings, on);
        });
        connect(cbAutoCopy_, &QCheckBox::clicked, this, [this](bool on) {
            if (context_.settings) WriteScreenshotAutoCopy(*context_.settings, on);
            // Clearing copied_ lets a newly ticked auto copy put the current picture on the
            // clipboard at once.
            copied_ = false;
            RepaintTFTScreenShot();
        });
        connect(cbAutoSave_, &QCheckBox::clicked, this, [this](bool on) {
            if (context_.settings) WriteScreenshotAutoSave(*context_.settings, on);
            // Ticking auto save saves the current picture at once, unless it was already saved in
            // this type and size.
            RepaintTFTScreenShot();
        });

        // The last complete image, until a new one comes.
        picture_ = ScreenPicture(LastScreen(), cbDouble_->isChecked());
        SetObjectsSize();
        // The first reading starts one second after opening.
        QTimer::singleShot(1000, this, &ScreenshotWindow::readPicture);
    } catch (...) {
        ReportException("Screenshot", "FormCreate");
    }
}

ScreenshotWindow::~ScreenshotWindow() = default;

QString ScreenshotWindow::TypeExtension() const {
    const int index = cbFileType_->currentIndex();
    // An index out of range, as when no item is chosen, gives ".png".
    return kExtensions[index >= 0 && index < 3 ? index : 1];
}

int ScreenshotWindow::FlagIndex() const {
    // For example, ".png" at double size gives 1 * 2 + 1 = 3; the six combinations run from 0 to
    // 5.
    return std::max(cbFileType_->currentIndex(), 0) * 2 + (cbDouble_->isChecked() ? 1 : 0);
}

QString ScreenshotWindow::FileName() const {
    // The full path is kept in the tooltip because the label text may be shortened.
    return fileName_->toolTip();
}

void ScreenshotWindow::SetProgress(int value) {
    progress_->setVisible(value >= 0);
    // Values above the maximum show a full bar.
    if (value >= 0) progress_->setValue(std::min(value, kProgressMaximum));
}

void ScreenshotWindow::SetObjectsSize() {
    try {
        const bool twice = cbDouble_->isChecked();
        // At single size the window is 350 wide around a 324-wide picture, with the left edge at
        // 13; at double size it is 670 around 648, with the left edge at 11.
        const int width = twice ? 670 : 350;
        const QSize picture((kScreenWidth + 4) * (twice ? 2 : 1),
                            (kScreenHeight + 4) * (twice ? 2 : 1));
        const int frame = image_->frameWidth();
        const int left = (width - picture.width()) / 2;
        image_->setGeometry(left - frame, 8 - frame, picture.width() + 2 * frame,
                            picture.height() + 2 * frame);
        if (!picture_.isNull()) image_->setPixmap(QPixmap::fromImage(picture_));
        const int below = 8 + picture.height() + frame;
        // The progress bar and the file name share the row under the picture.
        progress_->setGeometry(left, below + 6, picture.width(), 14);
        fileName_->setGeometry(0, below + 5, width, 18);

        const int x = 12, buttonWidth = 220, rowHeight = 25;
        // Each row sits 32 pixels below the one before, and the auto boxes sit right of the copy
        // and save buttons.
        int y = below + 30;
        cbDouble_->setGeometry(x, y, buttonWidth, rowHeight);
        cbFileType_->setGeometry(x, y += 32, 80, rowHeight);
        cbAutoInc_->setGeometry(x, y += 32, buttonWidth, rowHeight);
        btnRead_->setGeometry(x, y += 32, buttonWidth, rowHeight);
        btnDelete_->setGeometry(x, y += 32, buttonWidth, rowHeight);
        btnCopy_->setGeometry(x, y += 32, buttonWidth, rowHeight);
        cbAutoCopy_->setGeometry(x + buttonWidth + 5, y, 80, rowHeight);
        btnSave_->setGeometry(x, y += 32, buttonWidth, rowHeight);
        cbAutoSave_->setGeometry(x + buttonWidth + 5, y, 80, rowHeight);
        btnClose_->setGeometry(x, y += 32, buttonWidth, rowHeight);
        // The height follows from the last row, so double size adds 244 pixels, the difference in
        // picture height.
        setFixedSize(width, y + rowHeight + 8);
    } catch (...) {
        ReportException("Screenshot", "SetObjectsSize");
    }
}

const std::vector<std::uint8_t>& ScreenshotWindow::LastScreen() {
    // Recreated when null, so the returned reference and the assignment in readPicture always have
    // a vector behind them.
    if (!context_.lastCompleteScreen)
        context_.lastCompleteScreen = std::make_shared<std::vector<std::uint8_t>>();
    return *context_.lastCompleteScreen;
}

void ScreenshotWindow::RepaintTFTScreenShot() {
    try {
        // Always drawn from the last complete image, never from the worker's own buffer.
        picture_ = ScreenPicture(LastScreen(), cbDouble_->isChecked());
        SetObjectsSize();
        // Auto save runs before auto copy.
        if (cbAutoSave_->isChecked()) AutoSave();
        if (cbAutoCopy_->isChecked() && !copied_) AutoCopy();
    } catch (...) {
        ReportException("Screenshot", "RepaintTFTScreenShot");
    }
}

void ScreenshotWindow::AutoSave() {
    const int flag = FlagIndex();
    // Returns when this image was already saved in this type and size.
    if (autoSaved_[flag]) return;
    const QString folder = QString::fromStdString(context_.dataFolder);
    const QString name = cbAutoInc_->isChecked()
                             ? GenerateFileName(folder, "Screenshot", TypeExtension())
                             : folder + "Screenshot" + TypeExtension();
    const QString saved = SaveToFile(name);
    // A failed save leaves the mark unset, so the next repaint tries again.
    if (saved.isEmpty()) return;
    FillFileName(saved);
    autoSaved_[flag] = true;
    Report(QString::fromStdString(Msg(msg::ScreenshotSavedToFile)) + saved + "\"");
}

void ScreenshotWindow::AutoCopy() {
    try {
        QApplication::clipboard()->setImage(picture_);
        copied_ = true;
        Report(QString::fromStdString(Msg(msg::ScreenshotSavedToClipboard)));
    } catch (...) {
        ReportException("Screenshot", "AutoCopy");
    }
}

void ScreenshotWindow::copyPicture() {
    try {
        QApplication::clipboard()->setImage(picture_);
        Report(QString::fromStdString(Msg(msg::ScreenshotSavedToClipboard)));
    } catch (...) {
        ReportException("Screenshot", "copyPicture");
    }
}

void ScreenshotWindow::FillFileName(const QString& name) {
    try {
        fileName_->setToolTip(name);
        QString shown = name;
        // Keeps the first 10 characters before the marker, or 20 at double size.
        const int cut = cbDouble_->isChecked() ? 20 : 10;
        const QFontMetrics metrics(fileName_->font());
        const int room = width() - 6;
        // Each pass takes the previous marker and one more character out.
        while (metrics.horizontalAdvance(shown) > room && shown.size() > cut + 5) {
            shown.remove(cut, 5);
            shown.insert(cut, QStringLiteral(" ..."));
        }
        fileName_->setText(shown);
        fileName_->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    } catch (...) {
        ReportException("Screenshot", "FillFileName");
    }
}

QString ScreenshotWindow::SaveToFile(const QString& name) {
    try {
        // The name gets the type's extension first, so a ".png" name chosen with type ".bmp" is
        // written as ".bmp".
        const QString path = ScreenshotSaveName(name, TypeExtension());
        if (SaveScreenPicture(picture_, path)) return path;
    } catch (...) {
    }
    // Reached both after a failed write and after an exception; either way the caller gets an
    // empty name.
    ReportException("Screenshot", "SaveToFile");
    return {};
}

void ScreenshotWindow::readPicture() {
    const auto& events = context_.events;
    try {
        DeviceCommands* commands = context_.commands ? context_.commands() : nullptr;
        if (!events || !commands || !events->TryTakeBusy(DeviceConnected())) return;
        // Read and Close stay disabled while the request runs, and closeEvent refuses to close
        // until Close is enabled again.
        btnRead_->setEnabled(false);
        btnClose_->setEnabled(false);
        const EventHandle done = events->Get(EventId::ScrReaded);
        // Cleared before the request, so an earlier end of reading is not taken for this one.
        done->Reset();
        events->Get(EventId::ScreenRd)->Set();
        const bool came = WaitSignalledPumping(done, kImageWaitMs, context_.pump) == 0;
        // Fetched again after the wait, because the worker may have ended while events were
        // pumped.
        commands = context_.commands ? context_.commands() : nullptr;
        // A reading that broke off leaves a partly old image: the last
        // complete one stays the picture.
        if (came && commands && commands->LastCmdStatus == 0) {
            // Makes sure the shared vector exists before it is assigned.
            LastScreen();
            *context_.lastCompleteScreen = commands->ScreenImage;
            // A new image may be auto-saved once more in every type and size, and copied once
            // more.
            autoSaved_.fill(false);
            copied_ = false;
            RepaintTFTScreenShot();
        }
        // Released whether or not an image came.
        events->ReleaseBusy();
        btnRead_->setEnabled(true);
        btnClose_->setEnabled(true);
    } catch (...) {
        if (events) events->ReleaseBusy();
        btnRead_->setEnabled(true);
        btnClose_->setEnabled(true);
        ReportException("Screenshot", "readPicture");
    }
}

void ScreenshotWindow::savePicture() {
    try {
        SettingsFile empty;
        const QString folder = QString::fromStdString(
            ReadFolderSetting(context_.settings ? *context_.settings : empty, kSection,
                              "LastReadPath", context_.dataFolder));
        // For ".png" the filter becomes "png", then the suffix text, then " (*.png)".
        const QString type = TypeExtension().mid(1);
        const QString filter = type + T(ptext::FilesFilterSuffix) + " (*." + type + ")";
        const QString chosen = QFileDialog::getSaveFileName(
            this, QString(), folder + "Screenshot" + TypeExtension(), filter);
        if (chosen.isEmpty()) return;
        const QString saved = SaveToFile(chosen);
        // The folder is remembered even when the save failed.
        if (context_.settings)
            context_.settings->WriteString(kSection, "LastReadPath",
                                           (QFileInfo(chosen).absolutePath() + '/').toStdString());
        if (!saved.isEmpty())
            Report(QString::fromStdString(Msg(msg::ScreenshotSavedToFile)) + saved + "\"");
    } catch (...) {
        ReportException("Screenshot", "savePicture");
    }
}

void ScreenshotWindow::onFileTypeChanged(int, bool writeSetting) {
    try {
        // With writeSetting false the window only repaints and does not store the type.
        if (writeSetting && context_.settings)
            WriteScreenshotFileType(*context_.settings, TypeExtension().toStdString());
        // The image may be saved again in the new form.
        RepaintTFTScreenShot();
    } catch (...) {
        ReportException("Screenshot", "onFileTypeChanged");
    }
}

void ScreenshotWindow::onDoubleSizeToggled() {
    try {
        if (context_.settings) WriteScreenshotDouble(*context_.settings, cbDouble_->isChecked());
        const int oldHeight = height();
        const bool wasVisible = isVisible();
        // Hidden while it is rebuilt at the new size, and shown again only if it was visible
        // before.
        hide();
        copied_ = false;
        RepaintTFTScreenShot();
        // Doubling adds 244 pixels of height, so the window moves up 122 and its centre stays put;
        // halving moves it down 122. The top never goes above 0.
        move(x(), std::max(0, y() - (height() - oldHeight) / 2));
        if (wasVisible) show();
        // Shortened again for the new width and for the 10 or 20 characters kept.
        FillFileName(fileName_->toolTip());
    } catch (...) {
        ReportException("Screenshot", "onDoubleSizeToggled");
    }
}

void ScreenshotWindow::deleteScreenshots() {
    try {
        const QString folder = QString::fromStdString(context_.dataFolder);
        // Takes every file in the data folder whose name starts with "Screenshot" and contains a
        // dot, not only the files this window saved.
        const QStringList files = QDir(folder).entryList({"Screenshot*.*"}, QDir::Files);
        if (files.isEmpty()) return;
        // Asks only when there is something to delete; No is the default answer.
        const PromptAnswer answer = Prompt().Ask({ProgramText(ptext::DeleteScreenshotsQuestion),
                                                  {},
                                                  PromptButtons::YesNo,
                                                  PromptAnswer::No,
                                                  PromptIcon::Warning});
        if (answer != PromptAnswer::Yes) return;
        for (const QString& file : files)
            QFile::remove(folder + file);
        Report(T(ptext::ScreenshotFilesDeleted));
        // The shown name may belong to a deleted file, so it is cleared.
        fileName_->clear();
        fileName_->setToolTip({});
    } catch (...) {
        ReportException("Screenshot", "deleteScreenshots");
    }
}

// The window is kept on the screen it opens on.
void ScreenshotWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    const QScreen* shownOn = screen();
    if (!shownOn) return;
    // The frame, title bar included, is pulled inside the screen's area, with left and top never
    // below 0.
    const QRect area = shownOn->geometry();
    const QRect frame = frameGeometry();
    int left = std::max(frame.left(), 0);
    int top = std::max(frame.top(), 0);
    // For example, on a screen 1920 wide, a 670-wide frame at left 1500 moves to left 1250.
    if (left + frame.width() > area.right() + 1)
        left = std::max(area.right() + 1 - frame.width(), 0);
    if (top + frame.height() > area.bottom() + 1)
        top = std::max(area.bottom() + 1 - frame.height(), 0);
    if (left != frame.left() || top != frame.top()) move(left, top);
}

void ScreenshotWindow::closeEvent(QCloseEvent* event) {
    try {
        // A reading in progress finishes first.
        if (!btnClose_->isEnabled()) {
            event->ignore();
            return;
        }
        // Read is disabled so that no new reading starts while the window closes.
        btnRead_->setEnabled(false);
        QThread::msleep(10);
        g_window = nullptr;
        event->accept();
    } catch (...) {
        ReportException("Screenshot", "FormClose");
    }
}

void TakeScreenshot(const DeviceUtilityContext& context) {
    try {
        if (ScreenshotWindow* open = ShownScreenshotWindow()) {
            open->show();
            open->raise();
            open->activateWindow();
            // An open window reads a new image each time this is called; a new window reads one by
            // itself a second after it opens.
            open->readPicture();
            return;
        }
        auto* window = new ScreenshotWindow(context, context.parent);
        window->show();
    } catch (...) {
        ReportException("MainWindow", "TakeScreenshot");
    }
}

} // namespace quorvel
