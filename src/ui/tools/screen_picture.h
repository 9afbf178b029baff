#pragma once
// The meter's screen as a picture: 240 rows of 320 RGB 5-6-5 pixels drawn
// inside a blue and a white ring, at single (324 x 244) or double
// (648 x 488) size; and the names screenshots are saved under.

#include <QImage>
#include <QString>

#include <cstdint>
#include <span>

namespace quorvel {

inline constexpr int kScreenWidth = 320;
inline constexpr int kScreenHeight = 240;

// The colour the meter's pixel value is shown in; the low three bits of
// every channel are zero (green keeps only its five upper bits).
QRgb ScreenPixelColour(std::uint16_t pixel);

// The framed picture of a 153600-byte screen image (little-endian pixels,
// rows from the top). A shorter image leaves the missing pixels black.
QImage ScreenPicture(std::span<const std::uint8_t> screen, bool doubleSize);

// folder + base + n + extension with n the first six-digit counter from
// 000000 whose file does not exist (999999 when all do).
QString GenerateFileName(const QString& folder, const QString& base, const QString& extension);

// The name a picture of the chosen type is saved under: another picture
// extension is replaced by the type's, any other extension gets it appended.
QString ScreenshotSaveName(const QString& name, const QString& typeExtension);

// Writes the picture as BMP, JPEG or PNG by the name's extension (PNG for
// anything else). False when it could not be written.
bool SaveScreenPicture(const QImage& picture, const QString& path);

} // namespace quorvel
