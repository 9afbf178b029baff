#include "dsp/decr_resolution.h"

#include "core/messages.h"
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
    if (channel < 1 || channel > kChannelCount) return r;
    const std::size_t k = static_cast<std::size_t>(channel - 1);
    r.HalfPowerWidthLines = HalfPowerWidthLines(tab.SpectrP[k].data());
    r.Resolved = r.HalfPowerWidthLines >= kResolvedWidthLines;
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
    const bool ru = lang == Lang::Russian;
    std::string hint =
        (ru ? "Ширина полосы половинной мощности " : "Half-power width ") +
        FormatNumber(r.HalfPowerWidthLines, "0.0") +
        (ru ? " линии — меньше 4: спектр не разрешает этот декремент, он лишь оценка сверху."
            : " lines, under 4: the spectrum does not resolve this decrement, it is only an "
              "upper bound.");
    hint += "\n";
    if (r.HasDecay())
        hint += (ru ? "Декремент по затуханию: " : "Decay decrement: ") +
                FormatNumber(r.DecayDecrement, "0.000 000") + (ru ? " (периодов: " : " (") +
                std::to_string(r.DecayCycles) + (ru ? ")" : " cycles)");
    else
        hint += ru ? "Декремент по затуханию: нет (меньше трёх пиков затухания)"
                   : "Decay decrement: none (fewer than three peaks of the decay)";
    return hint;
}

} // namespace quorvel
