/*
 * Builds a window's view of a shared registration: Owner keeps the registration alive, each
 * channel points at its samples without copying, and min/max queries go to the registration's own
 * summary.
 */
#include "ui/registration/reg_window_source.h"

namespace quorvel {

RegWindowSource SourceFromRegSignalData(const RegSignalDataPtr& data) {
    RegWindowSource s;
    if (!data) return s;
    s.Owner = data;
    for (int ch = 1; ch <= kChannelCount; ++ch) {
        const std::span<const float> samples = data->Samples(ch);
        // An empty channel gets a null pointer and count 0.
        s.Samples[ch - 1] = {samples.empty() ? nullptr : samples.data(), samples.size()};
    }
    const RegSignalData* raw = data.get();
    // The raw pointer stays valid for as long as Owner keeps the registration alive.
    s.MinMax = [raw](int channel, std::size_t first, std::size_t last) {
        const SampleRange r = raw->MinMax(channel, first, last);
        return std::pair<float, float>(r.Min, r.Max);
    };
    return s;
}

} // namespace quorvel
