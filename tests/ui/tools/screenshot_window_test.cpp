// The screenshot window on the simulated meter: the screen read line by line
// is drawn framed in the 5-6-5 colours, saved automatically and on request,
// and redrawn at double size; and the picture and file name rules.

#include "device/device_commands.h"
#include "device/usb_thread.h"
#include "simulated_meter_shell.h"
#include "ui/tools/screen_picture.h"
#include "ui/tools/screenshot_window.h"
#include "ui/window/main_window.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProgressBar>

#include <fstream>

namespace quorvel {
namespace {

namespace fs = std::filesystem;

// A screen with known pixels in the top row and a value per row elsewhere.
std::vector<std::uint8_t> TestScreen() {
    std::vector<std::uint8_t> screen(kScreenImageBytes);
    auto put = [&](int x, int y, std::uint16_t p) {
        const std::size_t at = (std::size_t(y) * kScreenWidth + x) * 2;
        screen[at] = std::uint8_t(p & 0xFF);
        screen[at + 1] = std::uint8_t(p >> 8);
    };
    for (int y = 0; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x)
            put(x, y, std::uint16_t(y << 5)); // green ramp down the rows
    put(0, 0, 0xF800);
    put(1, 0, 0x07E0);
    put(2, 0, 0x001F);
    put(3, 0, 0xFFFF);
    put(319, 239, 0xF800);
    return screen;
}

TEST(ScreenPicture, ConvertsPixelsAndFramesThem) {
    struct Case {
        std::uint16_t pixel;
        QRgb colour;
    };
    const Case cases[] = {{0xF800, qRgb(248, 0, 0)},  {0x07E0, qRgb(0, 248, 0)},
                          {0x001F, qRgb(0, 0, 248)},  {0xFFFF, qRgb(248, 248, 248)},
                          {0x0020, qRgb(0, 0, 0)},    {0x0040, qRgb(0, 8, 0)},
                          {0x8421, qRgb(128, 128, 8)}};
    for (const Case& c : cases)
        EXPECT_EQ(ScreenPixelColour(c.pixel), c.colour) << std::hex << c.pixel;

    const auto screen = TestScreen();
    const QImage single = ScreenPicture(screen, false);
    ASSERT_EQ(single.size(), QSize(324, 244));
    EXPECT_EQ(single.pixel(0, 0), qRgb(0, 0, 255));
    EXPECT_EQ(single.pixel(323, 243), qRgb(0, 0, 255));
    EXPECT_EQ(single.pixel(1, 1), qRgb(255, 255, 255));
    EXPECT_EQ(single.pixel(322, 100), qRgb(255, 255, 255));
    EXPECT_EQ(single.pixel(2, 2), qRgb(248, 0, 0));
    EXPECT_EQ(single.pixel(3, 2), qRgb(0, 248, 0));
    EXPECT_EQ(single.pixel(321, 241), qRgb(248, 0, 0));

    const QImage twice = ScreenPicture(screen, true);
    ASSERT_EQ(twice.size(), QSize(648, 488));
    for (int d : {0, 1}) {
        EXPECT_EQ(twice.pixel(d, d), qRgb(0, 0, 255));
        EXPECT_EQ(twice.pixel(2 + d, 2 + d), qRgb(255, 255, 255));
        EXPECT_EQ(twice.pixel(4 + d, 4 + d), qRgb(248, 0, 0));
        EXPECT_EQ(twice.pixel(6 + d, 4 + d), qRgb(0, 248, 0));
    }
}

TEST(ScreenPicture, NamesFilesWithCounterAndType) {
    const fs::path folder = fs::temp_directory_path() /
                            ("quorvel-shot-names-" + std::to_string(std::random_device{}()));
    fs::create_directories(folder);
    const QString dir = QString::fromStdString(folder.string() + "/");
    EXPECT_EQ(GenerateFileName(dir, "Screenshot", ".png"), dir + "Screenshot000000.png");
    for (int n = 0; n < 5; ++n)
        std::ofstream(folder / ("Screenshot00000" + std::to_string(n) + ".png")) << "x";
    EXPECT_EQ(GenerateFileName(dir, "Screenshot", ".png"), dir + "Screenshot000005.png");
    EXPECT_EQ(GenerateFileName(dir, "Screenshot", ".bmp"), dir + "Screenshot000000.bmp");
    fs::remove_all(folder);

    struct Case {
        const char* name;
        const char* saved;
    };
    const Case cases[] = {{"/d/a.txt", "/d/a.txt.png"}, {"/d/a.bmp", "/d/a.png"},
                          {"/d/a.png", "/d/a.png"},     {"/d/a", "/d/a.png"},
                          {"/d/a.jpg", "/d/a.png"},     {"/d.bmp/a", "/d.bmp/a.png"}};
    for (const Case& c : cases)
        EXPECT_EQ(ScreenshotSaveName(c.name, ".png"), QString(c.saved)) << c.name;
}

class ScreenshotWindowTest : public SimulatedMeterShell {};

TEST_F(ScreenshotWindowTest, ReadsTheScreenAndSavesItAutomatically) {
    const auto screen = TestScreen();
    std::ofstream(Meter() / "screen.bin", std::ios::binary)
        .write(reinterpret_cast<const char*>(screen.data()), std::streamsize(screen.size()));
    StartShell();
    const QString data = QString::fromStdString(shell_->DataFolder());
    const QString png = data + "Screenshot.png";

    shell_->Form().Actions().screenshot->trigger();
    ScreenshotWindow* window = ShownScreenshotWindow();
    ASSERT_TRUE(window);
    auto* progress = window->findChild<QProgressBar*>();
    ASSERT_TRUE(progress);
    int highest = 0;
    QObject::connect(progress, &QProgressBar::valueChanged,
                     [&highest](int value) { highest = std::max(highest, value); });
    // The first image is read a second after opening, then saved and copied.
    ASSERT_TRUE(PumpUntil([&] { return QFile::exists(png); }));
    // The worker moved the bar while it read the lines; it is gone afterwards.
    EXPECT_GT(highest, 100);
    EXPECT_TRUE(progress->isHidden());
    EXPECT_EQ(window->FileName(), png);
    const QImage shown = window->Picture();
    ASSERT_EQ(shown.size(), QSize(324, 244));
    EXPECT_EQ(shown.pixel(2, 2), qRgb(248, 0, 0));
    EXPECT_EQ(shown.pixel(4, 2), qRgb(0, 0, 248));
    EXPECT_EQ(shown.pixel(5, 2), qRgb(248, 248, 248));
    EXPECT_EQ(shown.pixel(100, 2 + 200), ScreenPixelColour(std::uint16_t(200 << 5)));
    EXPECT_EQ(shown.pixel(321, 241), qRgb(248, 0, 0));

    const QImage saved(png);
    ASSERT_EQ(saved.size(), shown.size());
    EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32), shown);
    EXPECT_EQ(QApplication::clipboard()->image().size(), shown.size());

    // Double size saves the new form once; going back saves nothing new.
    window->DoubleBox()->click();
    EXPECT_EQ(window->Picture().size(), QSize(648, 488));
    EXPECT_EQ(QImage(png).size(), QSize(648, 488));
    EXPECT_EQ(QImage(png).pixel(5, 5), qRgb(248, 0, 0));
    window->DoubleBox()->click();
    EXPECT_EQ(window->Picture().size(), QSize(324, 244));
    EXPECT_EQ(QImage(png).size(), QSize(648, 488));
    EXPECT_EQ(shell_->Settings().ReadString("Screenshot", "Double"), "No");

    // Another type with the counter on: a numbered file of that type.
    window->CounterBox()->click();
    window->FileTypeBox()->setCurrentIndex(0);
    EXPECT_TRUE(QFile::exists(data + "Screenshot000000.bmp"));
    EXPECT_EQ(shell_->Settings().ReadString("Screenshot", "FileType"), ".bmp");
    EXPECT_TRUE(shell_->Settings().ReadBool("Screenshot", "AutoInc", false));

    // A manual save with another extension gets the chosen type's.
    const QString manual = window->SaveToFile(data + "manual.png");
    EXPECT_EQ(manual, data + "manual.bmp");
    EXPECT_EQ(QImage(manual).size(), QSize(324, 244));

    // Reading again through the action (window open) gives a fresh image.
    std::vector<std::uint8_t> changed = screen;
    changed[0] = 0x1F; // pixel (0, 0) becomes blue
    changed[1] = 0x00;
    std::ofstream(Meter() / "screen.bin", std::ios::binary)
        .write(reinterpret_cast<const char*>(changed.data()), std::streamsize(changed.size()));
    shell_->Form().Actions().screenshot->trigger();
    EXPECT_EQ(window->Picture().pixel(2, 2), qRgb(0, 0, 248));
    EXPECT_TRUE(QFile::exists(data + "Screenshot000001.bmp"));

    // Deleting asks, then removes every screenshot file.
    prompt_.answer = PromptAnswer::Yes;
    window->deleteScreenshots();
    EXPECT_TRUE(QDir(data).entryList({"Screenshot*"}, QDir::Files).isEmpty());
    EXPECT_TRUE(QFile::exists(manual));

    EXPECT_TRUE(window->close());
    EXPECT_TRUE(PumpUntil([] { return ShownScreenshotWindow() == nullptr; }));
}

TEST_F(ScreenshotWindowTest, KeepsTheOldPictureWhenTheReadingBreaksOff) {
    const std::vector<std::uint8_t> first = TestScreen();
    auto writeScreen = [this](const std::vector<std::uint8_t>& bytes) {
        std::ofstream(Meter() / "screen.bin", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    };
    writeScreen(first);
    StartShell();
    const QString png = QString::fromStdString(shell_->DataFolder()) + "Screenshot.png";
    shell_->Form().Actions().screenshot->trigger();
    ScreenshotWindow* window = ShownScreenshotWindow();
    ASSERT_TRUE(window);
    ASSERT_TRUE(PumpUntil([&] { return QFile::exists(png); }));
    const QImage before = window->Picture();
    ASSERT_EQ(before.pixel(2, 2), qRgb(248, 0, 0));

    // The next screen is all blue but only its first half comes: the
    // worker's image is now half blue, half the old picture.
    std::vector<std::uint8_t> blue(kScreenImageBytes / 2);
    for (std::size_t i = 0; i < blue.size(); i += 2) {
        blue[i] = 0x1F;
        blue[i + 1] = 0x00;
    }
    writeScreen(blue);
    QFile::remove(png);
    shell_->Form().Actions().screenshot->trigger();
    ASSERT_NE(shell_->Worker()->LastCmdStatus(), 0);
    EXPECT_EQ(window->Picture(), before);
    EXPECT_FALSE(QFile::exists(png)) << "a broken reading saves nothing";

    // A size change redraws and saves the double picture: still the old one.
    window->DoubleBox()->click();
    const QImage twice = window->Picture();
    ASSERT_EQ(twice.size(), QSize(648, 488));
    EXPECT_EQ(twice.pixel(5, 5), qRgb(248, 0, 0));
    EXPECT_EQ(twice.pixel(200, 4 + 2 * 10), ScreenPixelColour(std::uint16_t(10 << 5)));
    ASSERT_TRUE(QFile::exists(png));
    EXPECT_EQ(QImage(png).convertToFormat(QImage::Format_RGB32), twice);
    window->close();
}

} // namespace
} // namespace quorvel
