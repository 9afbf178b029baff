#pragma once
// The screenshot window: reads the meter's 320 x 240 screen through the
// device worker, shows it framed at single or double size, copies it to the
// clipboard and saves it as BMP, PNG or JPEG, automatically or on request.

#include "ui/tools/device_utility_context.h"

#include <QImage>
#include <QWidget>

#include <array>
#include <cstdint>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace quorvel {

class ScreenshotWindow : public QWidget {
    Q_OBJECT
public:
    ScreenshotWindow(DeviceUtilityContext context, QWidget* parent);
    ~ScreenshotWindow() override;

    // Reads a new image ("Consider the image of the screen").
    void readPicture();
    void copyPicture();
    void savePicture();
    void deleteScreenshots();
    // Saves the shown picture under the name (its extension follows the
    // chosen type); the saved name, empty when it failed.
    QString SaveToFile(const QString& name);

    // The picture as it is shown, saved and copied.
    const QImage& Picture() const { return picture_; }
    // The name of the last saved file.
    QString FileName() const;
    // The worker's progress of the reading; negative hides the bar.
    void SetProgress(int value);

    QCheckBox* DoubleBox() const { return cbDouble_; }
    QCheckBox* CounterBox() const { return cbAutoInc_; }
    QCheckBox* AutoCopyBox() const { return cbAutoCopy_; }
    QCheckBox* AutoSaveBox() const { return cbAutoSave_; }
    QComboBox* FileTypeBox() const { return cbFileType_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // The last screen image read whole (empty before the first).
    const std::vector<std::uint8_t>& LastScreen();
    void SetObjectsSize();
    void RepaintTFTScreenShot();
    void AutoSave();
    void AutoCopy();
    void FillFileName(const QString& name);
    void onFileTypeChanged(int index, bool writeSetting);
    void onDoubleSizeToggled();
    QString TypeExtension() const;
    int FlagIndex() const;

    DeviceUtilityContext context_;
    QImage picture_;
    // Saved automatically, per file type and size; then the copied flag.
    std::array<bool, 6> autoSaved_{};
    bool copied_ = false;
    QLabel* image_ = nullptr;
    QLabel* fileName_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QCheckBox* cbDouble_ = nullptr;
    QComboBox* cbFileType_ = nullptr;
    QCheckBox* cbAutoInc_ = nullptr;
    QPushButton* btnRead_ = nullptr;
    QPushButton* btnDelete_ = nullptr;
    QPushButton* btnCopy_ = nullptr;
    QCheckBox* cbAutoCopy_ = nullptr;
    QPushButton* btnSave_ = nullptr;
    QCheckBox* cbAutoSave_ = nullptr;
    QPushButton* btnClose_ = nullptr;
};

// The main window's "Screenshot" action: an open window reads a new image,
// otherwise a window is opened (it reads its first image a second later).
void TakeScreenshot(const DeviceUtilityContext& context);

// The open window, null when none is open.
ScreenshotWindow* ShownScreenshotWindow();

// The worker's screen reading progress, passed to the open window.
void ScreenshotProgress(int value);

} // namespace quorvel
