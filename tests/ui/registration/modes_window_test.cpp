// The modes window on a simulated building: the modes in its table, the
// peaks on the singular value chart and editing them by click, the selected
// mode's bell and decay, the protocol's values per axis, both languages.

#include "building_response.h"
#include "core/messages.h"
#include "dsp/decr_protocol_values.h"
#include "dsp/text_format.h"
#include "ui/registration/modes_window.h"

#include <qcustomplot.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace quorvel {
namespace {

// Used for the simulator and for ModesOpening.SampleRate; Header.SampleRate carries the same 256
// as an integer.
constexpr double kRate = 256.0;

struct Building {
    std::array<std::vector<float>, 4> channels;
};

// 20 minutes of the simulator's building, shared by the cases.
std::shared_ptr<const Building> Simulated() {
    // A function-local static, so the 20-minute simulation runs once, on the first call, and every
    // test shares the result. Opening stores this pointer in Source.Owner, which keeps the channel
    // vectors alive while the window reads its spans into them.
    static const std::shared_ptr<const Building> b = [] {
        auto d = std::make_shared<Building>();
        metersim::BuildingResponse building(metersim::DefaultBuildingModes(), kRate, 0.03, 21);
        // 1200 s × 256 Hz = 307 200 samples per channel.
        const std::size_t n = static_cast<std::size_t>(1200 * kRate);
        for (auto& c : d->channels)
            c.resize(n);
        // Each Next() gives one value per channel, indexed 0 to 3, which is split into the four
        // vectors.
        for (std::size_t i = 0; i < n; ++i) {
            const auto v = building.Next();
            for (int c = 0; c < 4; ++c)
                d->channels[c][i] = static_cast<float>(v[c]);
        }
        return d;
    }();
    return b;
}

class ModesWindowTest : public ::testing::Test {
protected:
    void SetUp() override { SetLanguageFlag(Lang::English); }
    void TearDown() override { SetLanguageFlag(Lang::English); }

    // The default mask 0x0F marks all four channels as recorded. The mask 0x01 leaves only the
    // first, which the window rejects as too few channels.
    ModesOpening Opening(std::uint8_t mask = 0x0F) {
        const auto b = Simulated();
        ModesOpening o;
        // These header fields give the "17.05.2023, 14:03:09" expected in window titles and in the
        // protocol.
        o.Header.Day = 17;
        o.Header.Month = 5;
        o.Header.Year = 23;
        o.Header.Hour = 14;
        o.Header.Minute = 3;
        o.Header.Second = 9;
        o.Header.SampleRate = 256;
        o.Header.Quantity = kVelocity;
        o.Header.ChannelMask = mask;
        // Equals the length of channel 0, 307 200 samples.
        o.Header.SampleCount = static_cast<std::uint32_t>(b->channels[0].size());
        o.Source.Owner = b;
        for (int c = 0; c < 4; ++c)
            o.Source.Samples[c] = {b->channels[c].data(), b->channels[c].size()};
        o.SampleRate = kRate;
        // Captures the fixture, so each protocol the window sends is appended to protocols. The
        // tests count these to see each button click arrive.
        o.ShowProtocol = [this](const ProtocolValues& v) { protocols.push_back(v); };
        return o;
    }

    // The spy is set up before Busy is read. When the window is not busy, only pending events are
    // processed; otherwise the call waits up to 60 s for computed and fails the test on timeout.
    static void WaitComputed(ModesWindow& w) {
        QSignalSpy spy(&w, &ModesWindow::computed);
        if (w.Busy()) {
            ASSERT_TRUE(spy.wait(60000));
        }
        QApplication::processEvents();
    }

    // A missing item yields an empty string, so a wrong table shape fails a comparison instead of
    // reaching a null pointer.
    static QString Cell(const QTableWidget* t, int row, int column) {
        return t->item(row, column) ? t->item(row, column)->text() : QString();
    }

    // Whether a red marker is drawn near a point of the chart.
    static bool RedNear(QCustomPlot* plot, double x, double y) {
        plot->replot();
        const QImage image = plot->toPixmap().toImage();
        const int px = static_cast<int>(plot->xAxis->coordToPixel(x));
        const int py = static_cast<int>(plot->yAxis->coordToPixel(y));
        for (int dy = -8; dy <= 8; ++dy)
            for (int dx = -6; dx <= 6; ++dx) {
                if (!image.valid(px + dx, py + dy)) continue;
                const QColor c = image.pixelColor(px + dx, py + dy);
                if (c.red() > 200 && c.green() < 60 && c.blue() < 60) return true;
            }
        return false;
    }

    std::vector<ProtocolValues> protocols;
};

TEST_F(ModesWindowTest, ShowsTheThreeModesOfTheBuildingAndFillsTheProtocol) {
    ModesWindow w(Opening());
    w.resize(1100, 800);
    w.show();
    EXPECT_TRUE(w.StopButton()->isEnabled()) << "while it computes";
    WaitComputed(w);
    EXPECT_FALSE(w.StopButton()->isEnabled()) << "nothing left to stop";
    ASSERT_TRUE(w.Problem().isEmpty()) << w.Problem().toStdString();
    // 20 minutes: 6400 lines are the most that give 20 segments (36).
    EXPECT_EQ(w.LinesBox()->currentText(), "6400");
    EXPECT_EQ(w.Result().Plan.Segments, 36u);
    EXPECT_EQ(w.windowTitle(), "Modes - 17.05.2023, 14:03:09");

    const QTableWidget* t = w.Table();
    ASSERT_EQ(t->rowCount(), 3);
    QStringList heads;
    for (int c = 0; c < t->columnCount(); ++c)
        heads << t->horizontalHeaderItem(c)->text();
    EXPECT_EQ(heads, (QStringList{"No.", "Frequency, Hz", "Period, s", "Damping ratio", "Decrement",
                                  "Axis", "Channel 1", "Channel 2", "Channel 3", "Channel 4",
                                  "Bell lines"}));
    // The simulated building's frequencies; each is allowed 1 % either way, for example 2.35 ±
    // 0.0235 Hz.
    const double truth[] = {1.80, 2.35, 5.60};
    const char* axes[] = {"X", "Y", "Z"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(Cell(t, i, 1).toDouble(), truth[i], 0.01 * truth[i]);
        EXPECT_EQ(Cell(t, i, 5), axes[i]);
        // Column 6 + i is channel i + 1, so mode i is expected to have its largest shape
        // component, shown as 1.000, on channel i + 1.
        EXPECT_EQ(Cell(t, i, 6 + i), "1.000"); // the largest shape component
        // The peak is marked on the singular value chart.
        const ModeEstimate& m = w.Result().Modes[static_cast<std::size_t>(i)];
        // PeakLine × FreqStep turns the peak's line index into its frequency on the chart's x
        // axis.
        EXPECT_TRUE(
            RedNear(w.SpectraChart(), m.PeakLine * w.Result().Plan.FreqStep(), m.SingularValue))
            << i;
    }
    EXPECT_EQ(w.SpectraChart()->yAxis->scaleType(), QCPAxis::stLogarithmic);

    // The selected mode's bell and correlation function with its fitted decay.
    w.SelectMode(1);
    const ModeEstimate& second = w.Result().Modes[1];
    ASSERT_GE(w.BellChart()->graphCount(), 2);
    // The bell chart's second graph holds one point per bell line of the selected mode.
    EXPECT_EQ(w.BellChart()->graph(1)->data()->size(), second.BellLines());
    ASSERT_GE(w.DecayChart()->graphCount(), 4); // function, extrema, two envelopes
    // The correlation function's first point must be exactly 1.0.
    EXPECT_DOUBLE_EQ(w.DecayChart()->graph(0)->data()->at(0)->value, 1.0);
    EXPECT_EQ(w.DecayChart()->graph(1)->data()->size(), static_cast<int>(second.FitTimes.size()));

    // The protocol: per axis the lowest-frequency mode of that axis.
    w.ProtocolButton()->click();
    ASSERT_EQ(protocols.size(), 1u);
    const ProtocolValues& v = protocols[0];
    EXPECT_TRUE(v.ValuesGiven);
    EXPECT_EQ(v.MeasDateTime, "17.05.2023, 14:03:09");
    for (int a = 0; a < 3; ++a) {
        const ModeEstimate& m = w.Result().Modes[static_cast<std::size_t>(a)];
        EXPECT_EQ(v.Period[a], ProtocolPeriodText(static_cast<float>(m.Period)));
        EXPECT_EQ(v.Decrement[a], ProtocolDecrementText(static_cast<float>(m.Decrement),
                                                        static_cast<float>(m.Period)));
    }
    // Another mode for Y, none for Z.
    w.AxisModeBox(1)->setCurrentIndex(3);
    w.AxisModeBox(2)->setCurrentIndex(0);
    w.ProtocolButton()->click();
    ASSERT_EQ(protocols.size(), 2u);
    EXPECT_EQ(protocols[1].Period[1],
              ProtocolPeriodText(static_cast<float>(w.Result().Modes[2].Period)));
    EXPECT_EQ(protocols[1].Period[2], "-");
    EXPECT_EQ(protocols[1].Decrement[2], "-");

    // Copy and export give the table.
    EXPECT_TRUE(w.TableText().contains("Frequency, Hz\tPeriod, s"));
    const QString csv = QDir::temp().filePath("quorvel-modes-test.csv");
    ASSERT_TRUE(w.ExportCsv(csv));
    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // SkipEmptyParts drops the empty piece after the final newline, so the four lines are a header
    // plus one row per mode.
    const QStringList lines = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    f.close();
    QFile::remove(csv);
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[0].startsWith("\"Mode\",\"Frequency, Hz\""));
    // The second comma-separated field of the first data row is the first mode's frequency.
    EXPECT_NEAR(lines[1].split(',')[1].toDouble(), w.Result().Modes[0].Frequency, 1e-6);
}

TEST_F(ModesWindowTest, AClickRemovesAPeakAndAnotherAddsItBack) {
    ModesWindow w(Opening());
    w.resize(1100, 800);
    w.show();
    WaitComputed(w);
    ASSERT_EQ(w.Result().Modes.size(), 3u);
    const double step = w.Result().Plan.FreqStep();
    const int line = w.Result().Modes[1].PeakLine;
    QCustomPlot* chart = w.SpectraChart();
    // Clicks at the frequency's pixel column, halfway down the axis rect.
    const auto clickAt = [&](double frequency) {
        const QPoint at(static_cast<int>(std::lround(chart->xAxis->coordToPixel(frequency))),
                        chart->axisRect()->center().y());
        QTest::mouseClick(chart, Qt::LeftButton, {}, at);
        QApplication::processEvents();
    };
    // Clicking on an existing peak removes that mode, and its marker disappears from the chart.
    clickAt(line * step);
    ASSERT_EQ(w.Result().Modes.size(), 2u);
    EXPECT_EQ(w.Table()->rowCount(), 2);
    EXPECT_FALSE(RedNear(chart, line * step, w.Result().Spectra.Value(line, 0)));
    // A click a little beside the peak takes the largest value near it.
    clickAt(line * step + 2 * step);
    ASSERT_EQ(w.Result().Modes.size(), 3u);
    EXPECT_EQ(w.Result().Modes[1].PeakLine, line);
    EXPECT_EQ(w.Table()->rowCount(), 3);
    // 2.35 Hz is the simulated second mode, allowed 0.03 Hz either way.
    EXPECT_NEAR(Cell(w.Table(), 1, 1).toDouble(), 2.35, 0.03);
}

TEST_F(ModesWindowTest, RussianTextsAndTooFewChannels) {
    // SetUp and TearDown both reset the flag to English, so a failed assertion here cannot leave
    // Russian set for later tests.
    SetLanguageFlag(Lang::Russian);
    ModesWindow w(Opening());
    WaitComputed(w);
    EXPECT_EQ(w.windowTitle(), "Формы колебаний - 17.05.2023, 14:03:09");
    EXPECT_EQ(w.ProtocolButton()->text(), "Протокол");
    EXPECT_EQ(w.Table()->horizontalHeaderItem(1)->text(), "Частота, Гц");
    EXPECT_EQ(w.Table()->horizontalHeaderItem(6)->text(), "Канал 1");
    EXPECT_EQ(w.SpectraChart()->yAxis->label(), "Сингулярные числа");
    SetLanguageFlag(Lang::English);
    // The window built in Russian is switched in place; no new window is built.
    w.Retranslate();
    EXPECT_EQ(w.ProtocolButton()->text(), "Protocol");
    EXPECT_EQ(w.Table()->horizontalHeaderItem(1)->text(), "Frequency, Hz");

    // Only channel 1 is recorded. The window still emits computed, but it reports the problem and
    // leaves its table empty.
    ModesWindow one(Opening(0x01));
    WaitComputed(one);
    EXPECT_EQ(one.Problem(), "Modes need at least two recorded channels");
    EXPECT_EQ(one.Table()->rowCount(), 0);
    EXPECT_TRUE(one.InfoLabel()->text().startsWith("Modes need"));
}

// The next modes window opens at the size the user left the last one.
TEST_F(ModesWindowTest, KeepsTheSizeTheUserGaveIt) {
    // Any earlier file is removed, so the first window finds no stored size and opens at its
    // designed 1000 × 760.
    const QString ini = QDir::temp().filePath("quorvel-modes-size.ini");
    QFile::remove(ini);
    // The settings object outlives both windows, which only hold a pointer to it.
    SettingsFile settings(ini.toStdString());
    {
        ModesOpening o = Opening(0x01);
        o.Settings = &settings;
        ModesWindow w(std::move(o));
        WaitComputed(w);
        EXPECT_EQ(w.size(), QSize(1000, 760)) << "the first one opens at the designed size";
        w.resize(820, 640);
        // The first window is closed and destroyed before the second is built, so the second reads
        // what the first left in settings.
        EXPECT_TRUE(w.close());
    }
    ModesOpening o = Opening(0x01);
    o.Settings = &settings;
    ModesWindow again(std::move(o));
    WaitComputed(again);
    EXPECT_EQ(again.size(), QSize(820, 640));
    QFile::remove(ini);
}

// Returns a start sample and a length. Here 10 s × 256 = 2560 is the start, and (20 − 10) × 256 =
// 2560 samples is the length.
TEST(ModesStretch, TheVisibleRangeInSamples) {
    EXPECT_EQ(StretchOfView(10.0, 20.0, 1.0 / 256, 100000),
              (std::pair<std::size_t, std::size_t>{2560, 2560}));
    // A negative start clamps to 0 and a far end clamps to the count, which gives the whole record
    // of 100 000 samples.
    EXPECT_EQ(StretchOfView(-5.0, 1e9, 1.0 / 256, 100000),
              (std::pair<std::size_t, std::size_t>{0, 100000}));
    // An empty view from 0 to 0 gives the whole record of 5000 samples.
    EXPECT_EQ(StretchOfView(0.0, 0.0, 1.0 / 256, 5000),
              (std::pair<std::size_t, std::size_t>{0, 5000}));
}

} // namespace
} // namespace quorvel
