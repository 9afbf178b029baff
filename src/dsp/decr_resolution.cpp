/*
 * Decides whether a Decr channel's spectrum resolves its decrement and words the result.
 * HalfPowerWidthLines finds the peak line and the distance between its half-power crossings.
 * DecrChannelResolution applies this to a tab channel's power spectrum, compares the width with
 * kResolvedWidthLines, and runs DecayDecrement on the channel's signal at its peak frequency.
 * UnresolvedDecrementHint turns that result into text.
 */
#include "dsp/decr_resolution.h"

#include "core/messages.h"
#include "core/program_texts.h"
#include "dsp/decay_decrement.h"
#include "dsp/number_format.h"
#include "dsp/spectrum_ops.h"

#include <algorithm>
#include <span>

namespace quorvel {

float HalfPowerWidthLines(const float* p) {
    const int peak = MaxIndex(p, kDecrLineCount);
    if (peak == 0) return 0.0f;
    const HalfPowerCrossings x = HalfPowerCrossingsAt(p, kDecrLineCount, kTabBufferSize, peak);
    return x.Right - x.Left;
}

DecrResolution DecrChannelResolution(const DecrTabState& tab, int channel) {
    DecrResolution r;
    // A channel outside 1..kChannelCount returns the defaults: unresolved, with no decay.
    if (channel < 1 || channel > kChannelCount) return r;
    const std::size_t k = static_cast<std::size_t>(channel - 1);
    r.HalfPowerWidthLines = HalfPowerWidthLines(tab.SpectrP[k].data());
    r.Resolved = r.HalfPowerWidthLines >= kResolvedWidthLines;
    // When the tab reports no sample count, the whole buffer is used, and the count never exceeds
    // kTabBufferSize.
    const std::size_t samples =
        std::min<std::size_t>(tab.SampleCount > 0 ? tab.SampleCount : kTabBufferSize,
                              static_cast<std::size_t>(kTabBufferSize));
    const DecayDecrementResult decay = DecayDecrement(
        std::span<const float>(tab.Signal[k].data(), samples), tab.SampleRate, tab.PeakFreq[k]);
    if (decay.Valid) {
        r.DecayDecrement = static_cast<float>(decay.Decrement);
        r.DecayCycles = decay.Cycles;
    }
    return r;
}

std::string UnresolvedDecrementHint(const DecrResolution& r, Lang lang) {
    const auto T = [lang](ptext::Id id) -> const std::string& { return ProgramTextIn(id, lang); };
    std::string hint = T(ptext::HalfPowerWidthIs) + FormatNumber(r.HalfPowerWidthLines, "0.0") +
                       T(ptext::UnresolvedDecrementHint);
    hint += "\n";
    // The decay text appears only when there is at least one decay cycle; otherwise the "no decay
    // decrement" text is used.
    if (r.HasDecay())
        hint += T(ptext::DecayDecrementIs) + FormatNumber(r.DecayDecrement, "0.000 000") +
                ProgramTextWith(ptext::DecayCycles, lang, std::to_string(r.DecayCycles));
    else
        hint += T(ptext::NoDecayDecrement);
    return hint;
}

} // namespace quorvel
