#pragma once
// Whether the spectrum of a Decr channel resolves its decrement, and the
// decay decrement beside it: what the values table, the Decr tab's marking
// and the protocol's warning share.
//
// A half-power width under kResolvedWidthLines spectrum lines is narrower
// than a 2048-point spectrum resolves; the decrement by that width is then
// only an upper bound, and the decrement of the free decay in time
// (decay_decrement.h) is the better estimate.

#include "core/result_kind.h"
#include "dsp/tab_state.h"

#include <string>

namespace quorvel {

// A half-power width below this many spectrum lines is narrower than the
// spectrum resolves: the decrement is then an upper bound.
inline constexpr float kResolvedWidthLines = 4.0f;

struct DecrResolution {
    float HalfPowerWidthLines = 0.0f; // distance of the half-power crossings
    bool Resolved = false;            // width of at least kResolvedWidthLines
    float DecayDecrement = 0.0f;
    int DecayCycles = 0; // 0: no decay decrement (fewer than 3 peaks)
    bool HasDecay() const { return DecayCycles > 0; }
};

// Channel (1..4) of a Decr tab whose spectra and readouts are computed
// (SpectrP, PeakFreq, Signal, SampleRate).
DecrResolution DecrChannelResolution(const DecrTabState& tab, int channel);

// The half-power width of a normalised power spectrum of kDecrLineCount lines
// (in a buffer of kTabBufferSize values); 0 for a peak at line 0.
float HalfPowerWidthLines(const float* p);

// The hint over an unresolved decrement of the Decr tab: the width in lines
// and the decay decrement (lang 0 Russian, 1 English).
std::string UnresolvedDecrementHint(const DecrResolution& r, Lang lang);

} // namespace quorvel
