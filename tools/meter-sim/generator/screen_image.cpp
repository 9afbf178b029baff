/*
 * Paints a picture of the meter screen on a canvas of kScreenWidth by kScreenLines 16-bit pixels
 * and returns it as bytes. The picture holds a background, a title bar with battery and channel
 * marks, two gridded plot areas, a signal trace and a spectrum of bars. The Screen-kind random
 * source first picks the trace's two frequencies and second amplitude, then one noise level per
 * bar. The bar peaks sit at those same frequencies.
 */
#include "screen_image.h"

#include "generator_context.h"
#include "random_source.h"
#include "test_picture.h"
#include "wire_format.h"

#include <cmath>
#include <numbers>

namespace quorvel::metersim {

namespace {

class Canvas {
public:
    Canvas() : pixels_(kScreenWidth * kScreenLines, 0) {}

    // Pixels outside the screen are dropped, so shapes may run past the edges; Fill covers x0 to
    // x1 - 1 and y0 to y1 - 1.
    void Set(int x, int y, std::uint16_t colour) {
        if (x >= 0 && y >= 0 && x < int(kScreenWidth) && y < int(kScreenLines))
            pixels_[std::size_t(y) * kScreenWidth + std::size_t(x)] = colour;
    }
    void Fill(int x0, int y0, int x1, int y1, std::uint16_t colour) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                Set(x, y, colour);
    }
    std::vector<std::uint8_t> Bytes() const {
        std::vector<std::uint8_t> out(kScreenLength);
        for (std::size_t i = 0; i < pixels_.size(); ++i)
            PutU16(&out[2 * i], pixels_[i]);
        return out;
    }

private:
    std::vector<std::uint16_t> pixels_;
};

} // namespace

std::vector<std::uint8_t> GeneratedScreenImage(std::uint64_t seed) {
    RandomSource rng = RandomSource::For(seed, std::uint64_t(GeneratedKind::Screen), 0);
    const std::uint16_t background = Rgb565(0, 0, 48);
    const std::uint16_t grid = Rgb565(64, 64, 96);
    const std::uint16_t title = Rgb565(0, 128, 160);
    const std::uint16_t trace = Rgb565(255, 255, 0);
    const std::uint16_t bars = Rgb565(0, 224, 64);
    const std::uint16_t white = Rgb565(255, 255, 255);

    Canvas c;
    c.Fill(0, 0, int(kScreenWidth), int(kScreenLines), background);
    c.Fill(0, 0, int(kScreenWidth), 18, title);
    // Battery symbol and channel marks in the title bar.
    c.Fill(290, 5, 312, 13, white);
    c.Fill(312, 7, 315, 11, white);
    for (int ch = 0; ch < 4; ++ch)
        c.Fill(8 + ch * 18, 5, 20 + ch * 18, 13, ch % 2 ? bars : trace);

    // Two plot areas with grids: signal (y 24..124) and spectrum (y 134..234).
    for (int area = 0; area < 2; ++area) {
        const int top = 24 + area * 110;
        for (int x = 10; x <= 310; x += 30)
            for (int y = top; y <= top + 100; ++y)
                c.Set(x, y, grid);
        for (int y = top; y <= top + 100; y += 25)
            for (int x = 10; x <= 310; ++x)
                c.Set(x, y, grid);
    }

    const double f1 = rng.Uniform(2, 6), f2 = rng.Uniform(8, 20), a2 = rng.Uniform(0.2, 0.5);
    int previous = -1;
    for (int x = 10; x <= 310; ++x) {
        // t spans 0 to 1 across 300 pixels, so f1 and f2 count cycles per width. Dividing by 1 +
        // a2 keeps v within ±1, so y stays in 29..119 inside the signal area.
        const double t = (x - 10) / 300.0;
        const double v = (std::sin(2 * std::numbers::pi * f1 * t) +
                          a2 * std::sin(2 * std::numbers::pi * f2 * t)) /
                         (1 + a2);
        const int y = 74 - int(std::lround(45 * v));
        // A vertical run back to the previous y keeps steep parts of the trace connected.
        if (previous >= 0)
            for (int yy = std::min(previous, y); yy <= std::max(previous, y); ++yy)
                c.Set(x, yy, trace);
        previous = y;
    }
    for (int x = 12; x < 310; x += 4) {
        // Bars sit at x = 12, 16, ..., 306, each three pixels wide; f maps x onto 0 to 30, so the
        // Gaussian bumps sit under the trace's f1 and f2.
        const double f = (x - 10) / 300.0 * 30;
        double level = 0.04 + 0.03 * rng.Uniform();
        level += std::exp(-std::pow((f - f1) * 2, 2)) + a2 * std::exp(-std::pow((f - f2) * 2, 2));
        // Capping the level at 1 keeps every bar at most 98 pixels tall, inside the spectrum area
        // above y 234.
        const int h = int(std::min(1.0, level) * 98);
        c.Fill(x, 234 - h, x + 3, 234, bars);
    }
    return c.Bytes();
}

} // namespace quorvel::metersim
