/*
 * Holds each channel's samples in arrays allocated once, and builds a min/max pyramid as samples
 * arrive. Append copies the samples and has Summarise fill every block they complete on each
 * level, and only then publishes the new count. Readers that load the count with acquire therefore
 * see finished data. MinMax walks a range left to right, taking raw samples up to block boundaries
 * and otherwise the coarsest aligned block that fits.
 */
#include "dsp/reg_signal_data.h"

#include <algorithm>

namespace quorvel {

namespace {

void Widen(SampleRange& r, float lo, float hi) {
    // The first values replace an empty range rather than being mixed with its zero defaults.
    if (r.Empty) {
        r = {lo, hi, false};
        return;
    }
    r.Min = std::min(r.Min, lo);
    r.Max = std::max(r.Max, hi);
}

} // namespace

RegSignalData::RegSignalData(std::array<std::size_t, kChannelCount> capacities, double samplePeriod)
    : samplePeriod_(samplePeriod) {
    for (int k = 0; k < kChannelCount; ++k) {
        const std::size_t n = capacities[k];
        // A zero capacity marks the channel absent: no mask bit and no arrays.
        if (n == 0) continue;
        mask_ |= static_cast<std::uint8_t>(1u << k);
        totalPoints_ = std::max(totalPoints_, n);
        Channel& c = channels_[k];
        c.samples.resize(n);
        // Example: n = 1000 gives 15, 7, 3 and 1 blocks, four levels. The last 40 samples and
        // level 0's block 14 belong to no higher block.
        for (std::size_t blocks = n >> kBaseShift; blocks > 0; blocks /= 2) {
            Level level;
            level.min.resize(blocks);
            level.max.resize(blocks);
            c.levels.push_back(std::move(level));
        }
    }
}

bool RegSignalData::HasChannel(int channel) const {
    return channel >= 1 && channel <= kChannelCount && (mask_ & (1u << (channel - 1))) != 0;
}

std::size_t RegSignalData::Capacity(int channel) const {
    return HasChannel(channel) ? channels_[channel - 1].samples.size() : 0;
}

std::size_t RegSignalData::Loaded(int channel) const {
    return HasChannel(channel) ? channels_[channel - 1].loaded.load(std::memory_order_acquire) : 0;
}

std::size_t RegSignalData::LoadedPoints() const {
    std::size_t most = 0;
    for (int k = 1; k <= kChannelCount; ++k)
        most = std::max(most, Loaded(k));
    return most;
}

std::span<const float> RegSignalData::Samples(int channel) const {
    if (!HasChannel(channel)) return {};
    return {channels_[channel - 1].samples.data(), Loaded(channel)};
}

SampleRange RegSignalData::MinMax(int channel, std::size_t first, std::size_t last) const {
    SampleRange r;
    if (!HasChannel(channel)) return r;
    const Channel& c = channels_[channel - 1];
    // Samples past the published count are never read.
    last = std::min(last, c.loaded.load(std::memory_order_acquire));
    std::size_t p = first;
    while (p < last) {
        // Raw samples are used when p is unaligned or less than a whole block remains.
        if ((p & (kBaseBlock - 1)) != 0 || p + kBaseBlock > last) {
            // Raw samples up to the next block boundary (or the end).
            const std::size_t q = std::min(last, (p | (kBaseBlock - 1)) + 1);
            const auto [lo, hi] = std::minmax_element(c.samples.begin() + p, c.samples.begin() + q);
            Widen(r, *lo, *hi);
            p = q;
            continue;
        }
        // The coarsest complete block that starts at p and ends by last.
        int level = 0;
        // The level climbs while the next level's block is aligned at p and fits. Example: p =
        // 128, last = 1000 stops at level 1, so b = 1 and p advances by 128.
        while (level + 1 < static_cast<int>(c.levels.size())) {
            const std::size_t next = kBaseBlock << (level + 1);
            if ((p & (next - 1)) != 0 || p + next > last) break;
            ++level;
        }
        const std::size_t b = p >> (kBaseShift + level);
        Widen(r, c.levels[level].min[b], c.levels[level].max[b]);
        p += kBaseBlock << level;
    }
    return r;
}

std::size_t RegSignalData::Append(int channel, const float* samples, std::size_t n) {
    if (!HasChannel(channel)) return 0;
    Channel& c = channels_[channel - 1];
    // A relaxed load suffices because only this writer thread stores the count.
    const std::size_t from = c.loaded.load(std::memory_order_relaxed);
    // Samples beyond the capacity are dropped; the returned count says how many were taken.
    n = std::min(n, c.samples.size() - from);
    std::copy(samples, samples + n, c.samples.begin() + from);
    Summarise(c, from, from + n);
    // The release store comes after the samples and the summary, so readers never see a count
    // ahead of its data.
    c.loaded.store(from + n, std::memory_order_release);
    return n;
}

void RegSignalData::Summarise(Channel& c, std::size_t from, std::size_t to) {
    for (std::size_t L = 0; L < c.levels.size(); ++L) {
        Level& level = c.levels[L];
        const int shift = kBaseShift + static_cast<int>(L);
        // to >> shift counts only blocks wholly inside the written samples. A partial block is
        // filled by the later Append that completes it, because from >> shift starts at the block
        // containing from.
        const std::size_t end = std::min(to >> shift, level.min.size());
        for (std::size_t b = from >> shift; b < end; ++b) {
            if (L == 0) {
                const auto first = c.samples.begin() + (b << kBaseShift);
                const auto [lo, hi] = std::minmax_element(first, first + kBaseBlock);
                level.min[b] = *lo;
                level.max[b] = *hi;
            } else {
                const Level& below = c.levels[L - 1];
                // Level L − 1 was already updated in this same call, since the loop runs upward.
                level.min[b] = std::min(below.min[2 * b], below.min[2 * b + 1]);
                level.max[b] = std::max(below.max[2 * b], below.max[2 * b + 1]);
            }
        }
    }
}

std::size_t RegSignalData::SampleBytes() const {
    std::size_t bytes = 0;
    for (const Channel& c : channels_)
        bytes += c.samples.capacity() * sizeof(float);
    return bytes;
}

std::size_t RegSignalData::SummaryBytes() const {
    std::size_t bytes = 0;
    for (const Channel& c : channels_)
        for (const Level& level : c.levels)
            bytes += (level.min.capacity() + level.max.capacity()) * sizeof(float);
    return bytes;
}

} // namespace quorvel
