/*
 * Turns the meter's raw screen bytes into a framed QImage, and works out the names and formats
 * screenshots are saved under. ScreenPicture reads each pixel as two bytes, low byte first. It
 * paints each pixel inside the two-ring frame as one image pixel, or as a 2 x 2 block at double
 * size.
 */
#include "ui/tools/screen_picture.h"

#include <QFileInfo>

namespace quorvel {

QRgb ScreenPixelColour(std::uint16_t p) {
    // For example, 0xFFFF gives (248, 248, 248) and 0xF800 gives (248, 0, 0).
    return qRgb(((p >> 11) & 0x1F) << 3, ((p >> 6) & 0x1F) << 3, (p & 0x1F) << 3);
}

QImage ScreenPicture(std::span<const std::uint8_t> screen, bool doubleSize) {
    const int zoom = doubleSize ? 2 : 1;
    const int ring = zoom; // width of each of the two rings
    QImage picture((kScreenWidth + 4) * zoom, (kScreenHeight + 4) * zoom, QImage::Format_RGB32);
    // The image is painted blue first, then white inside one ring width, so the outer ring is blue
    // and the next ring is white.
    picture.fill(qRgb(0, 0, 255));
    for (int y = ring; y < picture.height() - ring; ++y)
        for (int x = ring; x < picture.width() - ring; ++x)
            picture.setPixel(x, y, qRgb(255, 255, 255));

    // The screen starts at (2, 2) at single size and at (4, 4) at double size.
    const int origin = 2 * ring;
    for (int y = 0; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x) {
            // Pixel (x, y) sits at byte (y * 320 + x) * 2, so the last pixel, (319, 239), starts
            // at byte 153598.
            const std::size_t at = (std::size_t(y) * kScreenWidth + x) * 2;
            const std::uint16_t p =
                at + 1 < screen.size() ? std::uint16_t(screen[at] | (screen[at + 1] << 8)) : 0;
            const QRgb colour = ScreenPixelColour(p);
            for (int dy = 0; dy < zoom; ++dy)
                for (int dx = 0; dx < zoom; ++dx)
                    picture.setPixel(origin + zoom * x + dx, origin + zoom * y + dy, colour);
        }
    return picture;
}

QString GenerateFileName(const QString& folder, const QString& base, const QString& extension) {
    for (int n = 0; n <= 999999; ++n) {
        const QString name =
            folder + base + QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0')) + extension;
        if (!QFileInfo::exists(name)) return name;
    }
    return folder + base + QStringLiteral("999999") + extension;
}

QString ScreenshotSaveName(const QString& name, const QString& typeExtension) {
    const QString file = QFileInfo(name).fileName();
    const int dot = file.lastIndexOf('.');
    const QString ext = dot < 0 ? QString() : file.mid(dot);
    if (ext == typeExtension) return name;
    if (ext == ".bmp" || ext == ".png" || ext == ".jpg")
        return name.left(name.size() - ext.size()) + typeExtension;
    return name + typeExtension;
}

bool SaveScreenPicture(const QImage& picture, const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    // The suffix is lower-cased first, so ".BMP" also writes BMP, while ".jpeg" writes PNG.
    const char* format = suffix == "bmp" ? "BMP" : suffix == "jpg" ? "JPG" : "PNG";
    return picture.save(path, format);
}

} // namespace quorvel
