// The "Averaged spectrum" window as a person sees it: the numbers of
// `quorvel-cli spectrum` on the same registration, the coherence chart, the
// channel buttons and line choice, the readouts under the cursor, the Russian
// texts, a stretch too short for one segment and the stop button.

#include "app/settings_file.h"
#include "core/messages.h"
#include "dsp/welch_text.h"
#include "store/result_header.h"
#include "store/signal_file.h"
#include "store/zip_archive.h"
#include "ui/analysis/averaged_spectrum_window.h"
#include "ui/analysis/welch_chart.h"

#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace quorvel {
namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t kPoints = 200'000;

// A velocity registration of channels 1, 2 and 4 at 2560 Hz as the meter
// gives it (16-bit samples times a scale): channel 1 a 100 Hz sine of 10 mm/s
// with noise, channel 2 channel 1 times -2, channel 4 noise. Kept both as a
// result container and as the shared arrays the registration chart holds.
struct Registration {
    Registration() {
        header.Year = 24;
        header.Month = 5;
        header.Day = 4;
        header.SampleCount = kPoints;
        header.SampleRate = 2560;
        header.Quantity = kVelocity;
        header.ChannelMask = 0b1011;
        header.ChannelScale = {0.001f, 0.001f, 0.0f, 0.001f};
        std::mt19937 rng(3);
        std::normal_distribution<double> noise(0.0, 300.0);
        std::array<std::vector<std::int16_t>, 4> s;
        for (int k : {0, 1, 3})
            s[k].resize(kPoints);
        for (std::uint32_t i = 0; i < kPoints; ++i) {
            const double v = 10000.0 * std::sin(2 * M_PI * 100.0 * i / 2560.0) + noise(rng);
            s[0][i] = static_cast<std::int16_t>(std::lround(v));
            s[1][i] = static_cast<std::int16_t>(-2 * s[0][i]);
            s[3][i] = static_cast<std::int16_t>(std::lround(noise(rng)));
        }
        auto d = std::make_shared<RegSignalData>(
            std::array<std::size_t, 4>{kPoints, kPoints, 0, kPoints},
            static_cast<float>(1.0 / 2560.0));
        folder = fs::temp_directory_path() / ("quorvel-welch-ui-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        std::vector<ZipSource> sources;
        WriteHeaderFile((folder / "TmpHdr.bin").string(), header);
        sources.push_back({(folder / "TmpHdr.bin").string(), "TmpHdr.bin"});
        for (int k : {1, 2, 4}) {
            const std::string name = "TmpSignal" + std::to_string(k) + ".wav";
            WriteSignalWav((folder / name).string(), 2560, s[k - 1].data(), kPoints);
            sources.push_back({(folder / name).string(), name});
            std::vector<float> v(kPoints);
            for (std::uint32_t i = 0; i < kPoints; ++i)
                v[i] = static_cast<float>(s[k - 1][i]) * header.ChannelScale[k - 1];
            d->Append(k, v.data(), v.size());
        }
        d->Finish();
        data = d;
        name = GetRecordFileName(ResultKind::Reg, header);
        container = (folder / (name + ".zip")).string();
        WriteZip(container, sources);
    }
    ~Registration() {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }

    AveragedSpectrumOpening Opening(std::size_t start = 0, std::size_t length = 0) const {
        AveragedSpectrumOpening o;
        o.Data = data;
        o.Header = header;
        o.RecordName = name;
        o.Start = start;
        o.Length = length;
        return o;
    }

    // Standard output of quorvel-cli with args.
    std::string Cli(const std::string& args) const {
        const std::string out = (folder / "cli.txt").string();
        const std::string cmd =
            std::string("'") + QUORVEL_CLI_PATH + "' " + args + " > '" + out + "'";
        EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
        std::ifstream in(out);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    ResultHeader header;
    std::shared_ptr<RegSignalData> data;
    std::string name, container;
    fs::path folder;
};

class AveragedSpectrumWindowTest : public ::testing::Test {
protected:
    void SetUp() override { SetLanguageFlag(Lang::English); }
    void TearDown() override { SetLanguageFlag(Lang::English); }

    // Opens a window and waits for its first result.
    std::unique_ptr<AveragedSpectrumWindow> Open(const AveragedSpectrumOpening& o) {
        auto w = std::make_unique<AveragedSpectrumWindow>(o);
        QSignalSpy spy(w.get(), &AveragedSpectrumWindow::computed);
        w->show();
        EXPECT_TRUE(spy.wait(20000));
        return w;
    }
    void WaitFor(AveragedSpectrumWindow& w, const std::function<void()>& action) {
        QSignalSpy spy(&w, &AveragedSpectrumWindow::computed);
        action();
        EXPECT_TRUE(spy.count() > 0 || spy.wait(20000));
    }

    Registration reg;
};

TEST_F(AveragedSpectrumWindowTest, ShowsTheNumbersOfTheCommandLine) {
    auto w = Open(reg.Opening(1000));
    const AveragedSpectrumResult& r = w->Result();
    ASSERT_FALSE(r.Psd.empty());
    EXPECT_EQ(r.Plan.Start, 1000u);
    EXPECT_EQ(r.Plan.Length, kPoints - 1000u);
    EXPECT_EQ(r.Plan.LineCount, 12800); // 11 segments: the largest with at least 8
    EXPECT_EQ(w->LinesBox()->currentText(), "12800");
    EXPECT_EQ(r.Channels, (std::vector<int>{1, 2, 4}));
    EXPECT_DOUBLE_EQ(w->SampleRate(), 2560.0);
    // Coherence of the first two channels by default: a scaled copy.
    ASSERT_TRUE(r.CoherencePair.has_value());
    EXPECT_EQ(*r.CoherencePair, std::make_pair(1, 2));

    // The same CSV, number for number, as quorvel-cli on the container.
    const std::string cli =
        reg.Cli("spectrum '" + reg.container + "' --start 1000 --coherence 1:2 --format csv");
    EXPECT_EQ(w->CsvText(), cli);

    // After a change of line count, still the same as the command line.
    WaitFor(*w, [&] {
        w->LinesBox()->setCurrentIndex(w->LinesBox()->findText("800"));
        w->LinesBox()->activated(w->LinesBox()->currentIndex());
    });
    ASSERT_EQ(w->Result().Plan.LineCount, 800);
    EXPECT_EQ(w->CsvText(), reg.Cli("spectrum '" + reg.container +
                                    "' --start 1000 --lines 800 --coherence 1:2 --format csv"));
    EXPECT_TRUE(
        w->InfoLabel()->text().contains("800 lines of 1.25 Hz; 193 segments of 2048 samples"))
        << w->InfoLabel()->text().toStdString();
    EXPECT_TRUE(w->InfoLabel()->text().contains(QString::fromStdString(reg.name)));

    // Readouts at 100 Hz: the line's value and the band RMS of channel 1.
    w->ChannelButton(1)->click();
    w->ShowReadout(100.2);
    const QString readout = w->ReadoutLabel()->text();
    EXPECT_TRUE(readout.startsWith("Frequency 100 Hz")) << readout.toStdString();
    EXPECT_TRUE(readout.contains("band RMS 7.07")) << readout.toStdString();
    EXPECT_TRUE(readout.contains("coherence 1")) << readout.toStdString();
    EXPECT_FALSE(readout.contains("channel 2")) << readout.toStdString();
}

TEST_F(AveragedSpectrumWindowTest, ChannelButtonsChooseTheLinesDrawn) {
    auto w = Open(reg.Opening());
    WelchChart* chart = w->SpectrumChart();
    EXPECT_FALSE(w->ChannelButton(3)->isEnabled()); // not recorded
    EXPECT_TRUE(w->ChannelButton(0)->isChecked());
    for (int k : {1, 2, 4})
        EXPECT_GT(chart->Graph(k)->dataCount(), 0) << k;
    w->ChannelButton(4)->click();
    EXPECT_EQ(chart->Graph(1)->dataCount(), 0);
    EXPECT_GT(chart->Graph(4)->dataCount(), 0);
    // Amplitude spectrum: the 100 Hz sine of 10 mm/s shows its RMS, 7.07 mm/s.
    w->ChannelButton(1)->click();
    w->ShowBox()->setCurrentIndex(1);
    const double peak = chart->ValueAt(1, 100.0);
    EXPECT_NEAR(peak, 10.0 / std::sqrt(2.0), 0.05);
    EXPECT_TRUE(chart->LeftTitle().startsWith("Amplitude (RMS), mm/s"));
    // The coherence chart: channels 1 and 4 are independent.
    WaitFor(*w, [&] {
        w->CoherenceBox(1)->setCurrentIndex(2);
        w->CoherenceBox(1)->activated(2);
    });
    const auto& c = w->Result().Coherence;
    double mean = 0;
    for (double v : c)
        mean += v / c.size();
    EXPECT_LT(mean, 0.2);
    EXPECT_EQ(w->CoherenceChart()->LeftTitle(), "Coherence 1-4");
}

TEST_F(AveragedSpectrumWindowTest, RussianTexts) {
    SetLanguageFlag(Lang::Russian);
    auto w = Open(reg.Opening());
    EXPECT_EQ(w->windowTitle(),
              QString::fromUtf8("Усреднённый спектр — ") + QString::fromStdString(reg.name));
    EXPECT_EQ(w->StopButton()->text(), QString::fromUtf8("Стоп"));
    EXPECT_EQ(w->SpectrumChart()->BottomTitle(), QString::fromUtf8("Частота, Гц"));
    EXPECT_EQ(w->SpectrumChart()->LeftTitle(),
              QString::fromUtf8("Спектральная плотность мощности, (мм/с)^2/Гц"));
    EXPECT_TRUE(w->InfoLabel()->text().contains(QString::fromUtf8("сегментов по 32768 отсчётов")))
        << w->InfoLabel()->text().toStdString();
    w->ShowReadout(100.0);
    EXPECT_TRUE(w->ReadoutLabel()->text().startsWith(QString::fromUtf8("Частота 100 Гц")));
}

// Every control fits a 1024-pixel-wide screen, in both languages.
TEST_F(AveragedSpectrumWindowTest, FitsASmallScreen) {
    for (Lang lang : {Lang::English, Lang::Russian}) {
        SetLanguageFlag(lang);
        auto w = Open(reg.Opening());
        EXPECT_LE(w->minimumSizeHint().width(), 1000) << "language " << LangIndex(lang);
        EXPECT_EQ(w->width(), 1000) << "language " << LangIndex(lang);
    }
}

TEST_F(AveragedSpectrumWindowTest, TooShortStretchAndStop) {
    auto w = Open(reg.Opening(5000, 300));
    EXPECT_TRUE(w->Result().Psd.empty());
    EXPECT_EQ(w->InfoLabel()->text(), "The stretch is shorter than one segment (512 samples)");

    // A long registration stopped right after it began keeps no result.
    auto big = std::make_shared<RegSignalData>(std::array<std::size_t, 4>{20'000'000, 0, 0, 0},
                                               static_cast<float>(1.0 / 2560.0));
    std::vector<float> block(1 << 20, 0.5f);
    for (std::size_t at = 0; at < 20'000'000; at += block.size())
        big->Append(1, block.data(), std::min(block.size(), 20'000'000 - at));
    big->Finish();
    AveragedSpectrumOpening o = reg.Opening();
    o.Data = big;
    AveragedSpectrumWindow stopped(o);
    QSignalSpy spy(&stopped, &AveragedSpectrumWindow::computed);
    EXPECT_TRUE(stopped.StopButton()->isEnabled());
    stopped.StopButton()->click();
    ASSERT_TRUE(spy.count() > 0 || spy.wait(20000));
    EXPECT_TRUE(stopped.Result().Psd.empty());
    EXPECT_EQ(stopped.InfoLabel()->text(), "The computation was stopped");
    EXPECT_FALSE(stopped.StopButton()->isEnabled());
}

// The next window opens at the size the user left the last one, and print
// margins kept in the same section stay as they were.
TEST_F(AveragedSpectrumWindowTest, KeepsTheSizeTheUserGaveIt) {
    const fs::path ini = fs::temp_directory_path() / "quorvel-averaged-size.ini";
    fs::remove(ini);
    SettingsFile settings(ini.string());
    settings.WriteInteger("FormAveragedSpectrum", "PrintLeftMargin", 15);
    AveragedSpectrumOpening o = reg.Opening();
    o.Settings = &settings;
    {
        auto w = Open(o);
        EXPECT_EQ(w->size(), QSize(1000, 700)) << "the first one opens at the designed size";
        w->resize(940, 620);
        EXPECT_TRUE(w->close());
    }
    auto again = Open(o);
    EXPECT_EQ(again->size(), QSize(940, 620));
    EXPECT_EQ(settings.ReadInteger("FormAveragedSpectrum", "PrintLeftMargin", 0), 15);
    fs::remove(ini);
}

} // namespace
} // namespace quorvel
