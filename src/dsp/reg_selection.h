#pragma once
// The computing side of a registration spectrum window: the rules that pick
// the line counts and the displayed quantity from a registration header, and
// RegSelection, which turns a stretch of the registration into spectra,
// vibration values or a decrement and the texts the window shows. Works on
// plain float sample arrays, one per channel; no window toolkit involved.

#include "dsp/tab_state.h"
#include "store/result_header.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace quorvel {

inline constexpr int kRegMaxFftSize = 32768; // 12 800 lines
inline constexpr int kRegSeismicLineCount = 1000;
inline constexpr int kRegSeismicFftSize = 2048;
// Line counts of the window's line box, item by item.
inline constexpr std::array<int, 7> kRegLineCounts{200, 400, 800, 1600, 3200, 6400, 12800};

// Kind of the recorded signal: 1 velocity, 2 seismic, 3 voltage, 4 acceleration.
enum RegKind : std::uint8_t {
    kRegVelocity = 1,
    kRegSeismic = 2,
    kRegVoltage = 3,
    kRegAcceleration = 4,
};
// Quantity 0 or 1 -> 1, 2 -> 2, 4 -> 4, anything else -> 3.
std::uint8_t RegKindForQuantity(int quantity);
// ShownParam for an item of the quantity box: item 0 is A (4) for kinds 1 and
// 4, item 1 V (1), item 2 S (0); kind 2 always shows 2, kind 3 always 3.
std::uint8_t RegShownParamForItem(std::uint8_t kind, int item);
// Item the quantity box starts with: V for a velocity registration, else the
// first item (A, or the single D / U).
int RegInitialParamItem(std::uint8_t kind);

// The line counts a registration can serve, and the one chosen first.
struct RegLineChoice {
    std::vector<int> LineCounts; // as offered; a seismic registration: {1000}
    int Initial = 0;             // index into LineCounts
    bool TooFewSamples = false;  // no spectrum can ever be computed
};
// Every count whose transform (count * 2.56 samples) fits into sampleCount;
// at most 511 samples (seismic: at most 2047) are too few for any spectrum.
// First choice: 800 lines with more than 2047 samples, else 200; seismic 1000.
RegLineChoice RegLineChoices(std::uint32_t sampleCount, bool seismic);
// Transform size: 2048 for a seismic registration, else lineCount * 256 / 100.
int RegFftSize(bool seismic, int lineCount);
// Smallest share of the full band the spectrum chart zooms into.
float GetMinZoom(bool seismic, int lineCount);

// One channel's samples as the window holds them (physical values).
struct RegChannelSamples {
    const float* Data = nullptr;
    std::size_t Count = 0;
};
using RegSamples = std::array<RegChannelSamples, kChannelCount>;

// What the window's controls say when a recalculation starts.
struct RegRecalcParams {
    int SelStart = 0;
    std::uint8_t SelChannel = 0; // 1..4, 0 for "All"
    int LineCount = 0;           // ignored for a seismic registration
    std::uint8_t ShownParam = 0;
    bool RangeChecked = false;
    int RangeMin = 0; // the track bars' positions, or the whole band
    int RangeMax = 0;
};

// The state and buffers of one window's worker. Every buffer is allocated
// once, by the constructor (about 2.3 MB); a recalculation allocates nothing.
class RegSelection {
public:
    // withBuffers false: a results-only copy (see CopyResultsFrom) that
    // allocates only the lines it is given.
    explicit RegSelection(bool withBuffers = true);

    // The constants of a registration (the window's header copy): kind,
    // rates, formats, totals; then the first line choice.
    void Setup(const ResultHeader& h);
    // Line count (ignored for seismic), frequency step, formats, FftSize,
    // WindowDuration. Writes the count into the header copy.
    void SetLineCount(int lineCount);
    // Takes the window's parameters (a new line count through SetLineCount);
    // false, with nothing taken, when the stretch does not fit: SelStart +
    // the line count beyond TotalPoints.
    bool TakeParams(const RegRecalcParams& p);

    // Copies the stretch SelStart .. SelStart + N - 1 of every channel into
    // Signal; samples past a channel's end are zeros.
    void FillSignalBuf(const RegSamples& samples, std::uint8_t shownChannel);
    // Spectrum of channel 1..4 into SpectrA / SpectrV / SpectrS by Kind, and
    // its vibration values or decrement. Returns 1 when N > 32768, else 0.
    int CalcSpectr(int channel);
    // Every present channel's spectrum.
    void CalcAll();
    // Readouts of the shown spectra: PeakFreq, PeakBin, MaxPeakAmp,
    // MaxPeakChannel; with "All" the envelope of the present channels.
    void FillReadouts();
    // The whole recalculation after the parameters are taken.
    void Recalc(const RegSamples& samples);

    // Takes over another selection's constants, parameters, results and
    // the LineCount lines of its spectra (not its signal or work buffers):
    // the window keeps such a copy so that it never reads the worker's
    // buffers while the worker computes. Allocates only when the line count
    // grows beyond what the copy held before.
    void CopyResultsFrom(const RegSelection& other);

    // Spectrum channel index 0..3 shows for the ShownParam.
    const float* ShownSpectrum(int k) const;
    // The spectrum the chart draws: the ShownChannel's, or the envelope.
    const float* ChartSpectrum() const;
    // x and y of the maximum bar of the chart.
    float MaxBarX() const;
    float MaxBarY() const;

    // Texts of the window.
    std::string SpectrAxisTitle() const; // by ShownParam
    std::string FreqText(int row) const; // rows 1 .. LineCount
    std::string CellText(int k, int line) const;
    // Information grid: row 1 the peak frequency, 2 and 3 Vrms / Sam or
    // decrement / period; empty for a row the grid does not have.
    std::string InfoText(int k, int row) const;
    int InfoRowCount() const; // 2 for a voltage registration, else 4
    // Partial RMS texts around the line under point a of the bar series.
    std::string TextVrms(int a) const;
    std::string TextSam(int a) const;

    // Constants set by Setup.
    ResultHeader Header;
    std::uint8_t Kind = kRegVoltage;
    bool Seismic = false;
    float SampleRate = 0.0f;
    float FreqStep = 0.0f;
    float SamplePeriod = 0.0f;
    int TotalPoints = 0;
    float TotalDuration = 0.0f;
    std::string FreqFormat;
    std::string PeakFreqFormat;
    // Set by the line choice.
    int LineCount = 0;
    int FftSize = 0;
    float WindowDuration = 0.0f;
    // Taken from the window for each recalculation.
    int SelStart = 0;
    std::uint8_t SelChannel = 0;
    std::uint8_t ShownParam = kShowVoltage;
    bool RangeChecked = false;
    int RangeMin = 0;
    int RangeMax = 0;
    std::uint8_t WindowKind = 0; // rectangular
    std::uint8_t ShownChannel = 0;
    // Results.
    std::array<float, kChannelCount> PeakFreq{};
    std::array<std::int32_t, kChannelCount> PeakBin{};
    std::array<float, kChannelCount> Vrms{};
    std::array<float, kChannelCount> Sam{};
    std::array<float, kChannelCount> Decrement{};
    std::array<float, kChannelCount> Period{};
    float MaxPeakAmp = 0.0f;
    int MaxPeakChannel = 0;
    // Buffers of kRegMaxFftSize values each.
    std::vector<float> WorkRe, WorkIm, Envelope;
    std::array<std::vector<float>, kChannelCount> Signal, SpectrA, SpectrV, SpectrS;

private:
    void ConvertLines(int k);
};

} // namespace quorvel
