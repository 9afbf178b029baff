/*
 * Resets each tab record in place to the values its default member initialisers give, zeroing
 * every signal, spectrum and work buffer so nothing of a previously selected result survives. Meas
 * sets everything to zero or empty; Decr keeps its fixed line count and range gap.
 */
#include "dsp/tab_state.h"

namespace quorvel {

namespace {
// Zeroes each channel's buffer in turn, since the arrays are too large to replace by assignment
// from a temporary.
void ZeroBuffers(ChannelBuffers& b) {
    for (auto& channel : b)
        channel.fill(0.0f);
}
} // namespace

void MeasTabState::Clear() {
    Header = ResultHeader{};
    SignalKind = ShownParam = 0;
    SampleCount = 0;
    Duration = 0.0f;
    LineCount = 0;
    RangeGap = 0;
    ChannelMask = SelectedChannel = 0;
    SampleRate = FreqStep = SamplePeriod = 0.0f;
    ChannelColumn = {};
    PeakFreq = Vrms = Sam = {};
    MaxPeakAmp = 0.0f;
    MaxPeakChannel = 0;
    PeakBin = {};
    FreqFormat.clear();
    PeakFreqFormat.clear();
    WorkRe.fill(0.0f);
    WorkIm.fill(0.0f);
    ZeroBuffers(Signal);
    ZeroBuffers(SpectrA);
    ZeroBuffers(SpectrV);
    ZeroBuffers(SpectrS);
}

void DecrTabState::Clear() {
    Header = ResultHeader{};
    SampleCount = 0;
    Duration = 0.0f;
    // Decr keeps its fixed 1000 lines and 2 Hz gap rather than zero, the same as its member
    // defaults.
    LineCount = kDecrLineCount;
    RangeGap = 2;
    ChannelMask = SelectedChannel = 0;
    SampleRate = FreqStep = SamplePeriod = 0.0f;
    ChannelColumn = {};
    PeakFreq = {};
    PeakBin = {};
    MaxPeakAmp = 0.0f;
    MaxPeakChannel = 0;
    Decrement = Period = {};
    FreqFormat.clear();
    PeakFreqFormat.clear();
    WorkRe.fill(0.0f);
    WorkIm.fill(0.0f);
    ZeroBuffers(Signal);
    ZeroBuffers(SpectrP);
}

} // namespace quorvel
