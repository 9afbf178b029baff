// The spectrogram pane as a person sees it: a burst of a twentieth of a
// second in twenty minutes shows at full view, the cursor reads time,
// frequency and level (in Russian too), and the pane fills as the
// registration is read.

#include "core/messages.h"
#include "ui/analysis/spectrogram_pane.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace quorvel {
namespace {

// At 2560 samples per second, kPoints lasts 3 072 000 / 2560 = 1200 s, and the burst starts at 2
// 000 000 / 2560 = 781.25 s.
constexpr double kRate = 2560.0;
constexpr std::size_t kPoints = 3'072'000;  // 20 minutes
constexpr std::size_t kBurstAt = 2'000'000; // 781.25 s

// The generator has a fixed seed, so every run gets the same noise. The noise has a deviation of
// 0.01, and a 500 Hz sine of amplitude 5 is added on 128 samples (128 / 2560 = 0.05 s).
std::vector<float> Signal() {
    std::mt19937 rng(3);
    std::normal_distribution<float> noise(0.0f, 0.01f);
    std::vector<float> x(kPoints);
    for (std::size_t i = 0; i < kPoints; ++i) {
        x[i] = noise(rng);
        if (i >= kBurstAt && i < kBurstAt + 128)
            x[i] += static_cast<float>(5.0 * std::sin(2 * M_PI * 500.0 * i / kRate));
    }
    return x;
}

// Only channel 1 is given a size. Finish is called only when every sample is loaded, so a partial
// load stays open for later Append calls.
std::shared_ptr<RegSignalData> Data(const std::vector<float>& x, std::size_t loaded) {
    auto d = std::make_shared<RegSignalData>(std::array<std::size_t, 4>{x.size(), 0, 0, 0},
                                             static_cast<float>(1.0 / kRate));
    d->Append(1, x.data(), loaded);
    if (loaded == x.size()) d->Finish();
    return d;
}

// Polls for up to 30 s, then waits 100 ms more so that a grab taken next shows the final paint.
bool WaitComplete(SpectrogramPane& pane) {
    QElapsedTimer t;
    t.start();
    while (!pane.Complete() && t.elapsed() < 30000)
        QTest::qWait(20);
    QTest::qWait(100); // the last repaint
    return pane.Complete();
}

// Sums the three components, from 0 for black to 765 for white.
int Brightness(const QImage& image, int x, int y) {
    const QRgb c = image.pixel(x, y);
    return qRed(c) + qGreen(c) + qBlue(c);
}

TEST(SpectrogramPane, ShortBurstIsVisibleAtFullViewAndTheCursorReadsIt) {
    SetLanguageFlag(Lang::English);
    const auto x = Signal();
    SpectrogramPane pane;
    pane.resize(1300, 300);
    pane.SetPlotMargins(60, 100);
    pane.show();
    pane.SetData(Data(x, x.size()), 1, 32.768f);
    pane.SetView(0.0, kPoints / kRate);
    ASSERT_TRUE(WaitComplete(pane));
    // The test expects this 1200 s registration to be summarized in 800 lines.
    EXPECT_EQ(pane.Summary()->Plan().LineCount, 800);

    const QImage image = pane.grab().toImage();
    const QRect plot = pane.PlotArea();
    // This is the middle of the burst: (2 000 000 + 64) / 2560 ≈ 781.275 s. That is about 65% of
    // the way across a plot that spans 1200 s.
    const double burstTime = (kBurstAt + 64) / kRate;
    const int bx = plot.left() + static_cast<int>(burstTime / (kPoints / kRate) * plot.width());
    // The row assumes the frequency axis runs from 0 at the bottom to 1000 Hz at the top, so 500
    // Hz is halfway up.
    const int by = plot.bottom() - static_cast<int>(500.0 / 1000.0 * plot.height());
    int burst = 0, elsewhere = 0;
    // Scans the burst's row inside the plot edges. The three columns around bx count as the burst,
    // and the brightest pixel elsewhere must be over 150 darker.
    for (int px = plot.left() + 1; px < plot.right() - 1; ++px) {
        const int b = Brightness(image, px, by);
        if (std::abs(px - bx) <= 1)
            burst = std::max(burst, b);
        else
            elsewhere = std::max(elsewhere, b);
    }
    EXPECT_GT(burst, elsewhere + 150) << "burst " << burst << ", elsewhere " << elsewhere;

    // The cursor on the burst: its time, frequency and a level far above the noise.
    int column = bx - 1;
    // Of the three columns, the cursor goes on the one that reached the burst's brightness, so
    // rounding in bx cannot put it on a dimmer neighbour.
    for (int px = bx - 1; px <= bx + 1; ++px)
        if (Brightness(image, px, by) == burst) column = px;
    const QString text = pane.CursorText(QPoint(column, by));
    // 781.x s prints as starting with "78".
    EXPECT_TRUE(text.startsWith("t = 78")) << text.toStdString();
    EXPECT_TRUE(text.contains(" Hz, level ")) << text.toStdString();
    // The level is the number between "level " and " dB"; the quiet reference is 10 px from the
    // plot's left edge, at the same frequency.
    const double level = text.section("level ", 1).section(" dB", 0, 0).toDouble();
    const QString quiet = pane.CursorText(QPoint(plot.left() + 10, by));
    const double noise = quiet.section("level ", 1).section(" dB", 0, 0).toDouble();
    EXPECT_GT(level - noise, 40.0) << text.toStdString() << " / " << quiet.toStdString();
    // A point outside PlotArea gives an empty text.
    EXPECT_EQ(pane.CursorText(QPoint(5, 5)), QString()); // outside the plot
    // Moving the mouse there shows the text over the plot.
    const QPointF at(column, by);
    // A move with no buttons must show the same text that CursorText returns for that point.
    QMouseEvent move(QEvent::MouseMove, at, pane.mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&pane, &move);
    EXPECT_TRUE(pane.ShownCursorText() == text) << pane.ShownCursorText().toStdString();

    // English is restored at the end so that the language flag does not leak into later tests.
    SetLanguageFlag(Lang::Russian);
    pane.Retranslate();
    EXPECT_TRUE(pane.CursorText(QPoint(column, by)).contains(QString::fromUtf8(" Гц, уровень ")));
    SetLanguageFlag(Lang::English);
}

TEST(SpectrogramPane, FillsAsTheRegistrationIsRead) {
    const auto x = Signal();
    auto data = Data(x, kPoints / 2);
    SpectrogramPane pane;
    pane.resize(800, 200);
    pane.show();
    pane.SetData(data, 1, 32.768f);
    pane.SetView(0.0, kPoints / kRate);
    QElapsedTimer t;
    t.start();
    const WelchPlan& plan = pane.Summary()->Plan();
    // With half the samples loaded, only the Welch segments that fit in kPoints / 2 can be
    // computed.
    const std::size_t half = WelchSegmentCount(kPoints / 2, plan.FftSize);
    while (pane.Summary()->ReadyCount() < half && t.elapsed() < 30000)
        QTest::qWait(20);
    // The extra 200 ms gives the pane time to overrun the loaded samples, if it did.
    QTest::qWait(200);
    EXPECT_EQ(pane.Summary()->ReadyCount(), half); // nothing beyond the loaded samples
    EXPECT_FALSE(pane.Complete());
    // Loading the rest and calling Finish must bring the count up to every segment of the plan.
    data->Append(1, x.data() + kPoints / 2, kPoints - kPoints / 2);
    data->Finish();
    ASSERT_TRUE(WaitComplete(pane));
    EXPECT_EQ(pane.Summary()->ReadyCount(), plan.Segments);
}

} // namespace
} // namespace quorvel
