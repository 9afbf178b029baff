/*
 * Builds the fallback screen image by picking each pixel's RGB 5-6-5 colour from its position
 * alone and storing it, two little-endian bytes per pixel in row order, into a buffer of
 * kScreenLength bytes.
 */
#include "test_picture.h"

#include "wire_format.h"

namespace quorvel::metersim {

std::vector<std::uint8_t> TestPicture() {
    constexpr std::uint16_t kBars[8] = {
        Rgb565(255, 255, 255), Rgb565(255, 255, 0), Rgb565(0, 255, 255), Rgb565(0, 255, 0),
        Rgb565(255, 0, 255),   Rgb565(255, 0, 0),   Rgb565(0, 0, 255),   Rgb565(0, 0, 0)};
    constexpr std::uint16_t kStripes[3] = {0xF800, 0x07E0, 0x001F};
    constexpr unsigned kWidth = kScreenWidth;
    constexpr unsigned kHeight = kScreenLines;

    std::vector<std::uint8_t> image(kScreenLength);
    for (unsigned y = 0; y < kHeight; ++y) {
        for (unsigned x = 0; x < kWidth; ++x) {
            std::uint16_t pixel;
            if (x == 0 || y == 0 || x == kWidth - 1 || y == kHeight - 1) {
                pixel = 0xFFFF;
            } else if (y < kHeight / 2) {
                // Eight bars of 40 columns each, so x = 39 picks bar 0 and x = 40 picks bar 1.
                pixel = kBars[x * 8 / kWidth];
            } else if (y < kHeight * 3 / 4) {
                // x runs 0 to 319, so level runs 0 to 255, and x = 160 gives level 128.
                const unsigned level = x * 256 / kWidth;
                pixel = Rgb565(level, level, level);
            } else {
                pixel = kStripes[x * 3 / kWidth];
            }
            PutU16(&image[(y * kWidth + x) * 2], pixel);
        }
    }
    return image;
}

} // namespace quorvel::metersim
