/*
 * Computes one channel's spectra for the Meas and Decr tabs and the readouts taken from them. Both
 * spectrum functions copy the channel's signal into the tab's work buffers, transform them in
 * place, optionally cut the band, and store the lines into the tab's spectrum arrays. Meas then
 * derives the other quantities by differentiation or integration according to SignalKind. Decr
 * squares and normalises the lines before estimating the decrement. The readout functions run
 * later over the stored spectra; WorkRe and WorkIm are overwritten by every spectrum call, so two
 * calls on one tab must not run at the same time.
 */
#include "dsp/tab_spectrum.h"

#include "core/user_prompt.h"
#include "dsp/numeric_rules.h"
#include "dsp/spectrum_ops.h"
#include "dsp/window.h"

#include <algorithm>

namespace quorvel {

using namespace dsp;

namespace {

// Work buffer: the first samples of the signal, zeros past SampleCount (so
// nothing of a previous transform leaks in); imaginary part cleared.
void LoadWorkBuffers(TabBuffer& re, TabBuffer& im, const TabBuffer& signal,
                     std::uint32_t sampleCount) {
    // A SampleCount larger than the buffer is capped at the buffer size.
    const std::size_t copied = std::min<std::size_t>(sampleCount, re.size());
    std::copy_n(signal.begin(), copied, re.begin());
    std::fill(re.begin() + static_cast<std::ptrdiff_t>(copied), re.end(), 0.0f);
    im.fill(0.0f);
}

void CopyLines(const TabBuffer& from, TabBuffer& to, int count) {
    // The count is not checked here; callers pass LineCount or kDecrLineCount, which are within
    // the buffer by their own tests.
    std::copy_n(from.begin(), count, to.begin());
}

} // namespace

int CalcSpectrMeas(MeasTabState& tab, int channel, const BandRange& range) {
    if (channel < 1 || channel > kChannelCount) return kCalcSpectrumFailed;
    try {
        // The transform size is 2.56 times the line count in integer arithmetic: 800 lines give
        // 2048, 400 give 1024, and 1000 give 2560, which is refused.
        const int n = tab.LineCount * 256 / 100;
        if (!IsPowerOfTwo(n) || n > kTabBufferSize) return kCalcSpectrumFailed;
        const int k = channel - 1;
        const int lines = tab.LineCount;
        LoadWorkBuffers(tab.WorkRe, tab.WorkIm, tab.Signal[k], tab.SampleCount);
        // The rate passed is the header's integer sample rate converted to float, not
        // tab.SampleRate.
        CalcSpectrum(tab.WorkRe.data(), tab.WorkIm.data(), n,
                     static_cast<float>(tab.Header.SampleRate), tab.Header.CutoffFreq,
                     tab.Header.Window);
        if (range.Enabled)
            ApplyBandLimitMeas(tab.WorkRe.data(), lines, tab.FreqStep, range.Min, range.Max);

        // The derivation functions take a 16-bit count; lines is at most kTabBufferSize here
        // because n passed its test.
        const auto count = static_cast<std::uint16_t>(lines);
        switch (tab.SignalKind) {
        // A velocity signal keeps the transform as SpectrV and derives acceleration by
        // differentiation and displacement by integration.
        case kShowVelocity:
            CopyLines(tab.WorkRe, tab.SpectrV[k], lines);
            SpectrDiff(tab.SpectrV[k].data(), tab.SpectrA[k].data(), tab.FreqStep, count);
            SpectrIntegr(tab.SpectrV[k].data(), tab.SpectrS[k].data(), tab.FreqStep, count);
            break;
        // Only SpectrA is written, so the Vrms and Sam below read SpectrV and SpectrS as this call
        // leaves them.
        case kShowVoltage:
            CopyLines(tab.WorkRe, tab.SpectrA[k], lines);
            break;
        // An acceleration signal integrates twice: first from A to V, then from V to S.
        case kShowAcceleration:
            CopyLines(tab.WorkRe, tab.SpectrA[k], lines);
            SpectrIntegr(tab.SpectrA[k].data(), tab.SpectrV[k].data(), tab.FreqStep, count);
            SpectrIntegr(tab.SpectrV[k].data(), tab.SpectrS[k].data(), tab.FreqStep, count);
            break;
        // SignalKind 0 stores no lines.
        default:
            break;
        }
        tab.Vrms[k] = RmsFromSpectrum(tab.SpectrV[k].data(), lines);
        // Displacement amplitude estimated from its RMS value.
        tab.Sam[k] = RmsFromSpectrum(tab.SpectrS[k].data(), lines) * kSqrt2;
        return 0;
    } catch (...) {
        ReportException("MainWindow", "CalcSpectrMeas");
        return kCalcSpectrumFailed;
    }
}

int CalcSpectrDecr(DecrTabState& tab, int channel, const BandRange& range) {
    if (channel < 1 || channel > kChannelCount) return kCalcSpectrumFailed;
    try {
        // Decr always uses a 2048-point transform, with 1000 lines at the 0.01 or 0.1 Hz step set
        // up from the header.
        constexpr int n = kTabBufferSize;
        const int k = channel - 1;
        LoadWorkBuffers(tab.WorkRe, tab.WorkIm, tab.Signal[k], tab.SampleCount);
        CalcSpectrum(tab.WorkRe.data(), tab.WorkIm.data(), n, tab.SampleRate, tab.Header.CutoffFreq,
                     tab.Header.Window);
        if (range.Enabled)
            ApplyBandLimitDecr(tab.WorkRe.data(), kDecrLineCount, kTabBufferSize, tab.FreqStep,
                               range.Min, range.Max);
        // Squaring comes before normalising, and both act on WorkRe, which DecrementBySpectrum
        // then reads.
        SquareSpectrum(tab.WorkRe.data(), kDecrLineCount);
        NormalizeToPeak(tab.WorkRe.data(), kDecrLineCount);
        CopyLines(tab.WorkRe, tab.SpectrP[k], kDecrLineCount);
        const DecrementResult d =
            DecrementBySpectrum(tab.WorkRe.data(), kDecrLineCount, kTabBufferSize, tab.FreqStep);
        tab.Decrement[k] = d.Decrement;
        tab.Period[k] = d.Period;
        return 0;
    } catch (...) {
        ReportException("MainWindow", "CalcSpectrDecr");
        return kCalcSpectrumFailed;
    }
}

// The channel index is 0-based and not range-checked.
const TabBuffer& ShownSpectrum(const MeasTabState& tab, int channelIndex) {
    switch (tab.ShownParam) {
    case kShowDisplacement:
        return tab.SpectrS[channelIndex];
    case kShowVelocity:
        return tab.SpectrV[channelIndex];
    default:
        return tab.SpectrA[channelIndex];
    }
}

void ComputeMeasReadouts(MeasTabState& tab) {
    // Reset first, so that absent channels and refused line counts read 0.
    tab.MaxPeakAmp = 0.0f;
    tab.MaxPeakChannel = 0;
    tab.PeakFreq.fill(0.0f);
    tab.PeakBin.fill(0);
    // A line count the buffers cannot hold leaves the readouts empty.
    const int n = tab.LineCount * 256 / 100;
    if (!IsPowerOfTwo(n) || n > kTabBufferSize) return;
    const int lines = std::min<int>(tab.LineCount, kTabBufferSize);
    const float fs = static_cast<float>(tab.Header.SampleRate);
    for (int k = 0; k < kChannelCount; ++k) {
        if (!((tab.ChannelMask >> k) & 1)) continue;
        const TabBuffer& s = ShownSpectrum(tab, k);
        float amp = 0.0f;
        tab.PeakFreq[k] = PeakFrequency(s.data(), lines, kTabBufferSize, n, fs, &amp);
        tab.PeakBin[k] = MaxIndex(s.data(), lines);
        // Strictly greater, so a tie keeps the lower channel, and all-zero peaks leave channel 0.
        if (amp > tab.MaxPeakAmp) {
            tab.MaxPeakAmp = amp;
            tab.MaxPeakChannel = k;
        }
    }
}

void ComputeDecrReadouts(DecrTabState& tab) {
    tab.MaxPeakAmp = 0.0f;
    tab.MaxPeakChannel = 0;
    for (int k = 0; k < kChannelCount; ++k) {
        if (!((tab.ChannelMask >> k) & 1)) continue;
        const TabBuffer& s = tab.SpectrP[k];
        float amp = 0.0f;
        // Uses the Decr transform size and the tab's derived rate, not the header's rate.
        tab.PeakFreq[k] = PeakFrequency(s.data(), kDecrLineCount, kTabBufferSize, kTabBufferSize,
                                        tab.SampleRate, &amp);
        tab.PeakBin[k] = MaxIndex(s.data(), kDecrLineCount);
        if (amp > tab.MaxPeakAmp) {
            tab.MaxPeakAmp = amp;
            tab.MaxPeakChannel = k;
        }
    }
}

} // namespace quorvel
