// Page images: BMP and JPEG through Qt's image writers, GIF through giflib
// (Qt reads GIF but cannot write it). Every page is rendered and encoded in
// memory first; the files are written only when all of them are ready.

#include "report/page_painter.h"
#include "report/report_export.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSaveFile>

#include <gif_lib.h>

#include <vector>

namespace quorvel::report {

namespace {

// Fonts are sized for 96 dpi, drawn at one pixel per report unit; 3780 dots per metre below is the
// same resolution (96 / 0.0254 ≈ 3780).
constexpr double kImageDpi = 96.0;

QImage RenderPageImage(const PreparedPage& page, int totalPages) {
    // The image is the page size in report units, rounded, at scale 1.0. It is filled white
    // because the painter does not fill the paper.
    QImage image(qRound(page.SizeUnits.width()), qRound(page.SizeUnits.height()),
                 QImage::Format_RGB32);
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    PaintPageScaled(painter, page, totalPages, 1.0, kImageDpi);
    painter.end();
    return image;
}

// This is the giflib output callback: it appends each chunk to the QByteArray passed as user data
// and reports the whole length as written.
int AppendToBuffer(GifFileType* gif, const GifByteType* data, int length) {
    auto* out = static_cast<QByteArray*>(gif->UserData);
    out->append(reinterpret_cast<const char*>(data), length);
    return length;
}

bool EncodeGif(const QImage& source, QByteArray* out) {
    // The page is reduced to an 8-bit palette with threshold dithering before GIF encoding.
    const QImage indexed = source.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
    const QList<QRgb> table = indexed.colorTable();
    // A GIF colour map must have a power-of-two size. This picks the smallest one of at least 2
    // that holds the palette; for example, 5 colours give 8, and the unused entries stay white.
    int mapSize = 2;
    while (mapSize < table.size())
        mapSize *= 2;
    std::vector<GifColorType> colors(mapSize, GifColorType{255, 255, 255});
    for (int i = 0; i < table.size(); ++i)
        colors[i] = GifColorType{static_cast<GifByteType>(qRed(table[i])),
                                 static_cast<GifByteType>(qGreen(table[i])),
                                 static_cast<GifByteType>(qBlue(table[i]))};
    ColorMapObject* map = GifMakeMapObject(mapSize, colors.data());
    if (!map) return false;
    int err = 0;
    // All output goes through AppendToBuffer into out, so nothing touches the disk here.
    GifFileType* gif = EGifOpen(out, &AppendToBuffer, &err);
    bool ok = gif != nullptr;
    if (ok) {
        EGifSetGifVersion(gif, true);
        // The screen descriptor uses 8-bit colour resolution, background index 0 and the global
        // map. The image covers the whole screen, is not interlaced and has no local map.
        ok = EGifPutScreenDesc(gif, indexed.width(), indexed.height(), 8, 0, map) == GIF_OK &&
             EGifPutImageDesc(gif, 0, 0, indexed.width(), indexed.height(), false, nullptr) ==
                 GIF_OK;
        for (int y = 0; ok && y < indexed.height(); ++y) {
            // EGifPutLine takes a non-const pointer, hence the cast; an Indexed8 scan line holds
            // one byte per pixel.
            auto* line = const_cast<GifPixelType*>(indexed.constScanLine(y));
            ok = EGifPutLine(gif, line, indexed.width()) == GIF_OK;
        }
        // The file is closed even after a failed write, to free the handle, and the result is true
        // only if both the writes and the close succeeded.
        ok = EGifCloseFile(gif, &err) == GIF_OK && ok;
    }
    // The colour map is freed on every path once it has been made.
    GifFreeMapObject(map);
    return ok;
}

bool EncodeImage(const QImage& image, ExportFormat format, QByteArray* out) {
    if (format == ExportFormat::Gif) return EncodeGif(image, out);
    QBuffer buffer(out);
    buffer.open(QIODevice::WriteOnly);
    return image.save(&buffer, format == ExportFormat::Bmp ? "BMP" : "JPEG", 90);
}

} // namespace

QStringList ImagePaths(const QString& path, int pageCount) {
    // A report of one page, or none, writes to the path itself.
    if (pageCount <= 1) return {path};
    const QFileInfo info(path);
    // The directory is kept only when the path has one, so a bare name such as "report.bmp" does
    // not become "./report1.bmp".
    const QString dir = path.contains('/') ? info.path() + '/' : QString();
    const QString suffix = info.suffix().isEmpty() ? QString() : '.' + info.suffix();
    QStringList paths;
    for (int n = 1; n <= pageCount; ++n)
        paths << dir + info.completeBaseName() + QString::number(n) + suffix;
    return paths;
}

bool WriteImages(const PreparedReport& report, const QString& path, ExportFormat format,
                 QString* error) {
    const int total = report.TotalPages();
    std::vector<QByteArray> encoded;
    // Every page is encoded before any file is opened, so an encoding failure writes nothing.
    for (int i = 0; i < total; ++i) {
        QByteArray bytes;
        if (!EncodeImage(RenderPageImage(report.Pages[i], total), format, &bytes)) {
            if (error) *error = QStringLiteral("cannot encode page %1 of %2").arg(i + 1).arg(path);
            return false;
        }
        encoded.push_back(std::move(bytes));
    }
    const QStringList paths = ImagePaths(path, total);
    for (int i = 0; i < static_cast<int>(encoded.size()); ++i) {
        QSaveFile file(paths[i]);
        const bool ok = file.open(QIODevice::WriteOnly) &&
                        file.write(encoded[i]) == encoded[i].size() && file.commit();
        if (!ok) {
            if (error)
                *error = QStringLiteral("cannot write %1: %2").arg(paths[i], file.errorString());
            // When one page fails to write, the page files already written by this call are
            // removed, so no partial set is left.
            for (int k = 0; k < i; ++k)
                QFile::remove(paths[k]);
            return false;
        }
    }
    return true;
}

} // namespace quorvel::report
