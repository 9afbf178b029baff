#pragma once
// The samples of one registration in memory, shared by the registration chart
// and the registration spectrum windows.
//
// One writer (the chart fill) appends blocks of samples per channel; any
// number of readers on other threads use the samples [0, Loaded(channel)).
// Samples below the published count never change again, so readers need no
// lock: the count is published with release order after the samples and the
// summary blocks they complete were written. Readers hold the object as
// std::shared_ptr<const RegSignalData>; a window keeps its registration alive
// after the main window has moved on to another one.
//
// Besides the raw samples each channel keeps a min/max pyramid: level 0 holds
// the minimum and maximum of every block of 64 samples, each further level of
// every two blocks of the level below. The pyramid costs less than 0.25 byte
// per sample and answers the minimum and maximum of any range by visiting
// O(log n) blocks and at most two partial blocks of raw samples.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace quorvel {

struct SampleRange {
    float Min = 0.0f;
    float Max = 0.0f;
    bool Empty = true; // no sample lay in the range
};

class RegSignalData {
public:
    static constexpr int kChannelCount = 4;
    // Samples per block of the finest summary level (a power of two).
    static constexpr int kBaseShift = 6;
    static constexpr std::size_t kBaseBlock = std::size_t{1} << kBaseShift;

    // capacities[k]: samples channel k + 1 will hold (0 for an absent
    // channel); the arrays are allocated here, once. samplePeriod in seconds.
    RegSignalData(std::array<std::size_t, kChannelCount> capacities, double samplePeriod);
    RegSignalData(const RegSignalData&) = delete;
    RegSignalData& operator=(const RegSignalData&) = delete;

    // Bit k set when channel k + 1 has samples.
    std::uint8_t ChannelMask() const { return mask_; }
    bool HasChannel(int channel) const;
    double SamplePeriod() const { return samplePeriod_; }
    // The longest channel's sample count (what the registration holds once
    // completely read).
    std::size_t TotalPoints() const { return totalPoints_; }
    // Samples channel (1..4) will hold when completely read.
    std::size_t Capacity(int channel) const;
    // Samples of channel (1..4) readable now.
    std::size_t Loaded(int channel) const;
    // The most samples readable now on any channel.
    std::size_t LoadedPoints() const;
    // Time of sample i in seconds, computed in double precision.
    double TimeOf(std::size_t i) const { return static_cast<double>(i) * samplePeriod_; }

    // The readable samples of channel (1..4); empty for an absent channel.
    std::span<const float> Samples(int channel) const;
    // Minimum and maximum of channel's samples [first, last), clipped to the
    // readable part.
    SampleRange MinMax(int channel, std::size_t first, std::size_t last) const;

    // Writer side (one thread). Appends n samples to channel (1..4), as many
    // as fit; returns how many were taken.
    std::size_t Append(int channel, const float* samples, std::size_t n);
    // The writer stops for good (read to the end, a short file or an abort).
    void Finish() { finished_.store(true, std::memory_order_release); }
    bool Finished() const { return finished_.load(std::memory_order_acquire); }

    // Bytes held for samples and for the summary (for the memory budget).
    std::size_t SampleBytes() const;
    std::size_t SummaryBytes() const;

private:
    struct Level {
        std::vector<float> min, max;
    };
    struct Channel {
        std::vector<float> samples;
        std::vector<Level> levels; // levels[L] block = kBaseBlock << L samples
        std::atomic<std::size_t> loaded{0};
    };

    void Summarise(Channel& c, std::size_t from, std::size_t to);

    std::array<Channel, kChannelCount> channels_;
    double samplePeriod_ = 0.0;
    std::size_t totalPoints_ = 0;
    std::uint8_t mask_ = 0;
    std::atomic<bool> finished_{false};
};

using RegSignalDataPtr = std::shared_ptr<const RegSignalData>;

} // namespace quorvel
