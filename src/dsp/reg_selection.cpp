/*
 * Turns a registration header and a chosen stretch of samples into per-channel spectra, and those
 * spectra into the readouts and texts of the spectrum window. Setup fixes the kind, the rates and
 * the first line count, and TakeParams accepts the window's controls. Recalc then runs
 * FillSignalBuf, CalcAll (one CalcSpectr per present channel) and FillReadouts in that order, each
 * step reading what the one before wrote into Signal, the Spectr buffers and the result members.
 * CopyResultsFrom mirrors the results into a second object, which the text and chart getters then
 * read.
 */
#include "dsp/reg_selection.h"

#include "core/messages.h"
#include "dsp/number_format.h"
#include "dsp/numeric_rules.h"
#include "dsp/spectrum_ops.h"
#include "dsp/text_format.h"
#include "dsp/window.h"

#include <algorithm>
#include <cmath>

namespace quorvel {

using namespace dsp;

std::uint8_t RegKindForQuantity(int quantity) {
    switch (quantity) {
    case 0:
    case 1:
        return kRegVelocity;
    case 2:
        return kRegSeismic;
    case 4:
        return kRegAcceleration;
    default:
        return kRegVoltage;
    }
}

std::uint8_t RegShownParamForItem(std::uint8_t kind, int item) {
    if (kind == kRegSeismic) return kShowSeismic;
    if (kind != kRegVelocity && kind != kRegAcceleration) return kShowVoltage;
    if (item == 1) return kShowVelocity;
    if (item == 2) return kShowDisplacement;
    return kShowAcceleration;
}

int RegInitialParamItem(std::uint8_t kind) {
    return kind == kRegVelocity ? 1 : 0;
}

int RegFftSize(bool seismic, int lineCount) {
    // The multiplication comes first so integer division loses nothing. Example: 200 lines give
    // 200 * 256 / 100 = 512 samples, and 800 lines give 2048.
    return seismic ? kRegSeismicFftSize : lineCount * 256 / 100;
}

RegLineChoice RegLineChoices(std::uint32_t sampleCount, bool seismic) {
    RegLineChoice c;
    if (seismic) {
        c.LineCounts = {kRegSeismicLineCount};
        // The seismic transform needs 2048 samples, so any count up to 2047 is too few.
        c.TooFewSamples = sampleCount <= 2047;
        return c;
    }
    // The first item stays whatever the count; the others need their whole
    // transform inside the registration.
    for (std::size_t i = 0; i < kRegLineCounts.size(); ++i)
        if (i == 0 ||
            sampleCount >= static_cast<std::uint32_t>(RegFftSize(false, kRegLineCounts[i])))
            c.LineCounts.push_back(kRegLineCounts[i]);
    // Any count up to 511 is below the 512-sample transform of the smallest count, 200 lines.
    c.TooFewSamples = sampleCount <= 511;
    // Index 2 is 800 lines, which is offered once 2048 samples fit, so the index always exists
    // when it is chosen. Example: 1500 samples offer 200 and 400 lines and start at 200.
    c.Initial = sampleCount > 2047 ? 2 : 0;
    return c;
}

float GetMinZoom(bool seismic, int lineCount) {
    if (seismic) return 0.04f;
    // 800 lines and any count not listed take the default.
    switch (lineCount) {
    case 200:
        return 0.2f;
    case 400:
        return 0.1f;
    case 1600:
        return 0.025f;
    case 3200:
        return 0.0125f;
    case 6400:
        return 0.00625f;
    case 12800:
        return 0.003125f;
    default:
        return 0.05f;
    }
}

// Without buffers every vector starts empty. The compute methods index these buffers up to
// FftSize, so they need the full allocation.
RegSelection::RegSelection(bool withBuffers) {
    if (!withBuffers) return;
    WorkRe.assign(kRegMaxFftSize, 0.0f);
    WorkIm.assign(kRegMaxFftSize, 0.0f);
    Envelope.assign(kRegMaxFftSize, 0.0f);
    for (int k = 0; k < kChannelCount; ++k) {
        Signal[k].assign(kRegMaxFftSize, 0.0f);
        SpectrA[k].assign(kRegMaxFftSize, 0.0f);
        SpectrV[k].assign(kRegMaxFftSize, 0.0f);
        SpectrS[k].assign(kRegMaxFftSize, 0.0f);
    }
}

void RegSelection::Setup(const ResultHeader& h) {
    Header = h;
    Kind = RegKindForQuantity(h.Quantity);
    Seismic = Kind == kRegSeismic;
    if (Seismic) {
        // A seismic rate depends only on whether the header's rate equals 256; it is not copied
        // from the header.
        SampleRate = h.SampleRate == 256 ? 20.48f : 204.8f;
    } else {
        SampleRate = static_cast<float>(h.SampleRate);
    }
    SamplePeriod = 1.0f / SampleRate;
    // The clamp keeps the unsigned count within int range.
    TotalPoints = static_cast<int>(std::min<std::uint32_t>(h.SampleCount, 0x7FFFFFFF));
    // The duration spans first to last sample, hence TotalPoints − 1 periods. It is computed in
    // double and then narrowed.
    TotalDuration = static_cast<float>((TotalPoints - 1) * static_cast<double>(SamplePeriod));
    ShownParam = RegShownParamForItem(Kind, RegInitialParamItem(Kind));
    const RegLineChoice choice = RegLineChoices(h.SampleCount, Seismic);
    // Initial always indexes an existing entry: 0 is always present, and 2 only when 800 lines
    // fit.
    SetLineCount(choice.LineCounts[static_cast<std::size_t>(choice.Initial)]);
}

void RegSelection::SetLineCount(int lineCount) {
    if (Seismic) {
        LineCount = kRegSeismicLineCount;
        const bool slow = Header.SampleRate == 256;
        FreqStep = slow ? 0.01f : 0.1f;
        FreqFormat = slow ? "0.00" : "0.0";
        PeakFreqFormat = slow ? "0.000" : "0.00";
    } else {
        LineCount = lineCount;
        // Example: 1024 Hz over 400 lines gives 1024 / 2.56 / 400 = 1 Hz per line.
        FreqStep = SampleRate / 2.56f / static_cast<float>(LineCount);
        FreqFormat = FreqFormatForStep(FreqStep);
        PeakFreqFormat = WithOneMoreDecimal(FreqFormat);
    }
    // The header copy is kept in step with the count that is actually computed.
    Header.LineCount = static_cast<std::uint16_t>(LineCount);
    FftSize = RegFftSize(Seismic, LineCount);
    // As with TotalDuration, this runs from the first to the last sample of one transform.
    WindowDuration = static_cast<float>((FftSize - 1) * static_cast<double>(SamplePeriod));
}

bool RegSelection::TakeParams(const RegRecalcParams& p) {
    // For a seismic registration, or a count of zero or less, the present count stays.
    const int lines = Seismic || p.LineCount <= 0 ? LineCount : p.LineCount;
    // This check runs before anything is written, so a refused call leaves the object unchanged.
    // The long long sum keeps a large SelStart from overflowing int.
    if (static_cast<long long>(p.SelStart) + lines > TotalPoints || p.SelStart < 0) return false;
    if (lines != LineCount) SetLineCount(lines);
    SelStart = p.SelStart;
    SelChannel = p.SelChannel;
    ShownParam = p.ShownParam;
    RangeChecked = p.RangeChecked;
    RangeMin = p.RangeMin;
    RangeMax = p.RangeMax;
    WindowKind = 0;
    return true;
}

void RegSelection::FillSignalBuf(const RegSamples& samples, std::uint8_t shownChannel) {
    for (int k = 0; k < kChannelCount; ++k) {
        // The whole buffer is cleared first, so positions past a short channel read as zeros
        // rather than as an earlier stretch.
        std::fill(Signal[k].begin(), Signal[k].end(), 0.0f);
        const RegChannelSamples& ch = samples[k];
        const auto start = static_cast<std::size_t>(SelStart);
        if (ch.Data == nullptr || start >= ch.Count) continue;
        const std::size_t end =
            std::min<std::size_t>(start + static_cast<std::size_t>(FftSize), ch.Count);
        std::copy(ch.Data + start, ch.Data + end, Signal[k].begin());
    }
    ShownChannel = shownChannel;
}

void RegSelection::ConvertLines(int k) {
    // The angular-frequency factor from the worker's own rate and line count.
    const double factor = static_cast<float>(static_cast<double>(SampleRate) * kTwoPi /
                                             (static_cast<double>(LineCount) * 2.56f) * 0.001);
    const auto integr = [&](const std::vector<float>& src, std::vector<float>& dst) {
        for (int i = 0; i < LineCount; ++i)
            dst[i] = static_cast<float>(src[i] / ((i + 1) * factor));
    };
    const auto diff = [&](const std::vector<float>& src, std::vector<float>& dst) {
        for (int i = 0; i < LineCount; ++i)
            dst[i] = static_cast<float>((i + 1) * factor * src[i]);
    };
    // Lines past LineCount of a converted spectrum are not part of it; they
    // are zeroed so that the peak refinement never reads an older stretch.
    const auto clearTail = [&](std::vector<float>& v) {
        // This needs FftSize ≥ LineCount, which RegFftSize gives with 2.56 samples per line.
        std::fill(v.begin() + LineCount, v.begin() + FftSize, 0.0f);
    };
    // A velocity spectrum yields acceleration by multiplying by frequency and displacement by
    // dividing. An acceleration spectrum is divided twice, first to velocity and then to
    // displacement.
    if (Kind == kRegVelocity) {
        diff(SpectrV[k], SpectrA[k]);
        integr(SpectrV[k], SpectrS[k]);
        clearTail(SpectrA[k]);
        clearTail(SpectrS[k]);
    } else {
        integr(SpectrA[k], SpectrV[k]);
        integr(SpectrV[k], SpectrS[k]);
        clearTail(SpectrV[k]);
        clearTail(SpectrS[k]);
    }
    Vrms[k] = RmsFromSpectrum(SpectrV[k].data(), LineCount);
    // The displacement RMS is scaled by √2.
    Sam[k] = RmsFromSpectrum(SpectrS[k].data(), LineCount) * kSqrt2;
}

int RegSelection::CalcSpectr(int channel) {
    const int n = FftSize;
    // On refusal the method returns 1 and leaves every buffer as it was.
    if (n > kRegMaxFftSize || channel < 1 || channel > kChannelCount) return 1;
    const int k = channel - 1;
    std::copy_n(Signal[k].begin(), n, WorkRe.begin());
    // The imaginary input is zeroed so each call starts from a real signal, whatever the previous
    // call left there.
    std::fill(WorkIm.begin(), WorkIm.end(), 0.0f);
    CalcSpectrum(WorkRe.data(), WorkIm.data(), n, SampleRate, Header.CutoffFreq, WindowKind);
    ApplyBandLimitMeas(WorkRe.data(), LineCount, FreqStep, RangeMin, RangeMax);

    switch (Kind) {
    case kRegVelocity:
        std::copy_n(WorkRe.begin(), n, SpectrV[k].begin());
        ConvertLines(k);
        break;
    case kRegSeismic: {
        if (RangeChecked) {
            // Quotients in double, truncated: with the float step 0.1 (a
            // little above 0.1) Max = 50 gives 499, with 0.01 (a little
            // below) Min = 1 gives 100.
            const auto n0 = static_cast<long long>(RangeMin / static_cast<double>(FreqStep));
            const auto m0 = static_cast<long long>(RangeMax / static_cast<double>(FreqStep));
            // Lines below RangeMin / step and from RangeMax / step up are zeroed. The min stops at
            // the 1000 seismic lines, and the max(…, 0) handles a negative quotient.
            for (long long i = 0; i < std::min<long long>(n0, kRegSeismicLineCount); ++i)
                WorkRe[static_cast<std::size_t>(i)] = 0.0f;
            for (long long i = std::max<long long>(m0, 0); i < kRegSeismicLineCount; ++i)
                WorkRe[static_cast<std::size_t>(i)] = 0.0f;
        }
        SquareSpectrum(WorkRe.data(), kRegSeismicLineCount);
        NormalizeToPeak(WorkRe.data(), kRegSeismicLineCount);
        const DecrementResult d = DecrementBySpectrum(WorkRe.data(), LineCount, n, FreqStep);
        Decrement[k] = d.Decrement;
        Period[k] = d.Period;
        std::copy_n(WorkRe.begin(), n, SpectrA[k].begin());
        break;
    }
    case kRegAcceleration:
        std::copy_n(WorkRe.begin(), n, SpectrA[k].begin());
        ConvertLines(k);
        break;
    default:
        // A voltage spectrum is stored unconverted in SpectrA.
        std::copy_n(WorkRe.begin(), n, SpectrA[k].begin());
        break;
    }
    return 0;
}

void RegSelection::CalcAll() {
    // Channels absent from the header keep whatever spectra they held before.
    for (int ch = 1; ch <= kChannelCount; ++ch)
        if (Header.HasChannel(ch)) CalcSpectr(ch);
}

const float* RegSelection::ShownSpectrum(int k) const {
    // The seismic and voltage values fall to SpectrA, which is where CalcSpectr stores those
    // kinds.
    switch (ShownParam) {
    case kShowDisplacement:
        return SpectrS[k].data();
    case kShowVelocity:
        return SpectrV[k].data();
    default:
        return SpectrA[k].data();
    }
}

void RegSelection::FillReadouts() {
    MaxPeakAmp = 0.0f;
    MaxPeakChannel = 0;
    const bool all = ShownChannel == 0;
    // The envelope is rebuilt only when "All" is shown, as the per-line maximum over the present
    // channels.
    if (all) std::fill_n(Envelope.begin(), LineCount, 0.0f);
    for (int k = 0; k < kChannelCount; ++k) {
        if (!Header.HasChannel(k + 1)) continue;
        const float* s = ShownSpectrum(k);
        float amp = 0.0f;
        PeakFreq[k] = PeakFrequency(s, LineCount, FftSize, FftSize, SampleRate, &amp);
        PeakBin[k] = MaxIndex(s, LineCount);
        // The strict > keeps the lower channel on a tie. If every amplitude is zero,
        // MaxPeakChannel stays 0, which is a 0-based index.
        if (amp > MaxPeakAmp) {
            MaxPeakAmp = amp;
            MaxPeakChannel = k;
        }
        if (all)
            for (int i = 0; i < LineCount; ++i)
                Envelope[i] = std::max(Envelope[i], s[i]);
    }
}

void RegSelection::Recalc(const RegSamples& samples) {
    // The order matters: spectra read Signal, and readouts read the spectra.
    FillSignalBuf(samples, SelChannel);
    CalcAll();
    FillReadouts();
}

void RegSelection::CopyResultsFrom(const RegSelection& o) {
    Header = o.Header;
    Kind = o.Kind;
    Seismic = o.Seismic;
    SampleRate = o.SampleRate;
    FreqStep = o.FreqStep;
    SamplePeriod = o.SamplePeriod;
    TotalPoints = o.TotalPoints;
    TotalDuration = o.TotalDuration;
    FreqFormat = o.FreqFormat;
    PeakFreqFormat = o.PeakFreqFormat;
    LineCount = o.LineCount;
    FftSize = o.FftSize;
    WindowDuration = o.WindowDuration;
    SelStart = o.SelStart;
    SelChannel = o.SelChannel;
    ShownParam = o.ShownParam;
    RangeChecked = o.RangeChecked;
    RangeMin = o.RangeMin;
    RangeMax = o.RangeMax;
    WindowKind = o.WindowKind;
    ShownChannel = o.ShownChannel;
    PeakFreq = o.PeakFreq;
    PeakBin = o.PeakBin;
    Vrms = o.Vrms;
    Sam = o.Sam;
    Decrement = o.Decrement;
    Period = o.Period;
    MaxPeakAmp = o.MaxPeakAmp;
    MaxPeakChannel = o.MaxPeakChannel;
    // Only LineCount lines are copied, clamped to 0 … kRegMaxFftSize.
    const auto n = static_cast<std::size_t>(std::clamp(LineCount, 0, kRegMaxFftSize));
    const auto take = [n](const std::vector<float>& from, std::vector<float>& to) {
        // Buffers only grow, so lines past n may still hold values of a larger count chosen
        // earlier.
        if (to.size() < n) to.resize(n);
        // The min covers a source shorter than n, such as another results-only copy.
        std::copy_n(from.begin(), std::min(n, from.size()), to.begin());
    };
    take(o.Envelope, Envelope);
    for (int k = 0; k < kChannelCount; ++k) {
        if (!Header.HasChannel(k + 1)) continue;
        take(o.SpectrA[k], SpectrA[k]);
        take(o.SpectrV[k], SpectrV[k]);
        take(o.SpectrS[k], SpectrS[k]);
    }
}

const float* RegSelection::ChartSpectrum() const {
    // ShownChannel 1..4 selects that channel; 0 or any other value draws the envelope.
    if (ShownChannel >= 1 && ShownChannel <= kChannelCount) return ShownSpectrum(ShownChannel - 1);
    return Envelope.data();
}

float RegSelection::MaxBarX() const {
    if (ShownChannel >= 1 && ShownChannel <= kChannelCount) return PeakFreq[ShownChannel - 1];
    // "All": the largest of the four peak frequencies.
    return *std::max_element(PeakFreq.begin(), PeakFreq.end());
}

float RegSelection::MaxBarY() const {
    const float* s = ChartSpectrum();
    float top = 0.0f; // the leading (0, 0) point
    for (int i = 0; i < LineCount; ++i)
        top = std::max(top, s[i]);
    return top;
}

std::string RegSelection::SpectrAxisTitle() const {
    switch (ShownParam) {
    case kShowDisplacement:
        return Msg(msg::DisplacementAxis);
    case kShowVelocity:
        return Msg(msg::VelocityAxis);
    case kShowSeismic:
        return Msg(msg::SeismicSignal);
    case kShowVoltage:
        return Msg(msg::VoltageAxis);
    default:
        return Msg(msg::AccelerationAxis);
    }
}

std::string RegSelection::FreqText(int row) const {
    // Row r is r frequency steps, so row 0 reads zero.
    return FormatNumber(static_cast<float>(row * static_cast<double>(FreqStep)), FreqFormat);
}

std::string RegSelection::CellText(int k, int line) const {
    const float v = ShownSpectrum(k)[line];
    // Seismic values use a fixed four decimals; other values use ValueFormat with 4.
    return Seismic ? FormatNumber(v, "0.0000") : FormatNumber(v, ValueFormat(4, v));
}

int RegSelection::InfoRowCount() const {
    return ShownParam == kShowVoltage ? 2 : 4;
}

std::string RegSelection::InfoText(int k, int row) const {
    if (row == 1) return FormatNumber(PeakFreq[k], PeakFreqFormat);
    // Row 1 is served for every kind. A voltage registration has nothing more, and rows outside
    // 1..3 are empty.
    if (ShownParam == kShowVoltage || row < 1 || row > 3) return {};
    if (Seismic) {
        // Row 2 is the decrement with 6 and row 3 the period with 4.
        return row == 2 ? FormatNumber(Decrement[k], ValueFormat(6, Decrement[k]))
                        : FormatNumber(Period[k], ValueFormat(4, Period[k]));
    }
    const float v = row == 2 ? Vrms[k] : Sam[k];
    return FormatNumber(v, ValueFormat(4, v));
}

namespace {

// The lines within 10 of the line under point a (point 0 is the leading
// (0, 0) of the bar series).
std::pair<int, int> PartialSpan(int a, int size) {
    // Point a lies over line a − 1 because point 0 is the leading (0, 0).
    const int l = a - 1;
    const int c = std::clamp(l - 10, 0, size);
    const int n = std::clamp(l - c + 11, 0, size - c);
    return {c, n};
}

} // namespace

std::string RegSelection::TextVrms(int a) const {
    if (ShownChannel < 1 || ShownChannel > kChannelCount) return {};
    const std::vector<float>& s = SpectrV[ShownChannel - 1];
    // Only the lines of the present line count: the buffers keep those of a
    // larger count chosen before.
    const auto [c, n] = PartialSpan(a, std::min(static_cast<int>(s.size()), LineCount));
    // The RMS is taken only over the n lines starting at c.
    const float v = RmsFromSpectrum(s.data() + c, n);
    return "Vrms=" + FormatNumber(v, ValueFormat(4, v)) + Msg(msg::MillimetresPerSecond);
}

std::string RegSelection::TextSam(int a) const {
    if (ShownChannel < 1 || ShownChannel > kChannelCount) return {};
    const std::vector<float>& s = SpectrS[ShownChannel - 1];
    // Only the lines of the present line count: the buffers keep those of a
    // larger count chosen before.
    const auto [c, n] = PartialSpan(a, std::min(static_cast<int>(s.size()), LineCount));
    const float v = RmsFromSpectrum(s.data() + c, n) * kSqrt2;
    return "Sam=" + FormatNumber(v, ValueFormat(4, v)) + Msg(msg::Micrometres);
}

} // namespace quorvel
