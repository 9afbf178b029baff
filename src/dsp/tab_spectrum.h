#pragma once
// Spectra of one channel of the current Meas or Decr result, computed into
// the tab state.

#include "dsp/tab_state.h"

namespace quorvel {

constexpr int kCalcSpectrumFailed = 100;

// Meas: windowed spectrum of channel 1..4 into SpectrA / SpectrV / SpectrS by
// SignalKind, then Vrms and Sam. Reads Header (SampleRate, CutoffFreq,
// Window), SignalKind, LineCount, SampleCount, FreqStep and the channel's
// Signal. Returns 0, or 100 for a channel outside 1..4, a line count whose
// transform size is not a power of two up to 2048, or a caught exception.
int CalcSpectrMeas(MeasTabState& tab, int channel, const BandRange& range = {});

// Decr: normalised power spectrum of channel 1..4 into SpectrP (1000 lines)
// and its Decrement and Period. Reads Header (CutoffFreq, Window),
// SampleCount, SampleRate, FreqStep and the channel's Signal. Returns 0, or
// 100 for a channel outside 1..4 or a caught exception. (The window skips the
// call when the project holds no decrement results.)
int CalcSpectrDecr(DecrTabState& tab, int channel, const BandRange& range = {});

// The Meas spectrum ShownParam selects (0 SpectrS, 1 SpectrV, otherwise
// SpectrA) for a channel index 0..3.
const TabBuffer& ShownSpectrum(const MeasTabState& tab, int channelIndex);

// Readouts of the spectrum tables: PeakFreq, PeakBin, MaxPeakAmp and
// MaxPeakChannel over the present channels (Meas: of the shown spectrum;
// Decr: of SpectrP).
void ComputeMeasReadouts(MeasTabState& tab);
void ComputeDecrReadouts(DecrTabState& tab);

} // namespace quorvel
