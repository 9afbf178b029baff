#pragma once
// The spectrogram of one channel: the one-sided density of every segment of
// a WelchPlan (not averaged), segment s placed at its centre time
// WelchPlan::SegmentCentre(s), kept as a compact summary for drawing.
//
// The summary holds each density as an 8-bit level on a decibel scale (steps
// of 0.5 dB, 256 levels spanning 127.5 dB below a top level fixed when the
// summary is made), one byte per line and segment. With half-overlapping
// segments of LineCount * 2.56 samples that is (LineCount + 1) bytes per
// FftSize / 2 samples, about 0.78 byte per sample of the registration, for
// every line count. A picture of any width is drawn from it with the largest
// level per pixel (over the segments whose centre lies in a pixel column and
// the lines that fall in a pixel row), so a short burst stays visible at any
// zoom, as the signal chart's min/max drawing keeps a spike.
//
// Segments are stored from any number of threads (each segment once); a
// reader sees a segment only after it has been stored completely, so the
// summary can be drawn while it is being filled.

#include "dsp/welch.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace quorvel {

class SpectrogramSummary {
public:
    static constexpr double kStepDb = 0.5;
    static constexpr int kLevels = 256;

    // topDb: the density in dB (10 log10 of unit^2/Hz) that level 255 stands
    // for; see SpectrogramTopDb.
    SpectrogramSummary(const WelchPlan& plan, double topDb);
    SpectrogramSummary(const SpectrogramSummary&) = delete;
    SpectrogramSummary& operator=(const SpectrogramSummary&) = delete;

    const WelchPlan& Plan() const { return plan_; }
    double TopDb() const { return topDb_; }
    double FloorDb() const { return topDb_ - (kLevels - 1) * kStepDb; }
    // Level of a density: 0 at or below the floor (and for 0), 255 at or
    // above the top, else the nearest step (the logarithm is a polynomial
    // approximation good to 0.001 dB: storing is on the spectrogram's
    // critical path).
    std::uint8_t Quantise(float density) const;
    // The decibels a level stands for.
    double LevelDb(int level) const { return FloorDb() + level * kStepDb; }

    // Stores the densities (LineCount + 1 values) of segment s.
    void Store(std::size_t segment, std::span<const float> density);
    bool Ready(std::size_t segment) const {
        return ready_[segment].load(std::memory_order_acquire) != 0;
    }
    std::size_t ReadyCount() const { return readyCount_.load(std::memory_order_acquire); }
    bool Complete() const { return ReadyCount() == plan_.Segments; }
    // Levels of a stored segment.
    std::span<const std::uint8_t> Row(std::size_t segment) const {
        return {levels_.data() + segment * plan_.Lines(), static_cast<std::size_t>(plan_.Lines())};
    }
    // Bytes held (levels and ready flags).
    std::size_t Bytes() const { return levels_.size() + plan_.Segments; }

    // Segments whose centres lie in [t0, t1) seconds, as [first, last).
    std::pair<std::size_t, std::size_t> SegmentsIn(double t0, double t1) const;

    // A width x height grid of levels, row-major, row 0 at the top (highest
    // frequency): column c covers the times [t0, t1) split evenly, row r the
    // frequencies [f0, f1] split evenly from the top. A cell holds the largest
    // level of the stored segments centred in its column and the lines in its
    // row; when a column or row is narrower than one segment or line, the
    // nearest one is taken. Cells with no stored segment are -1.
    std::vector<std::int16_t> Render(double t0, double t1, double f0, double f1, int width,
                                     int height) const;

private:
    WelchPlan plan_;
    double topDb_;
    std::vector<std::uint8_t> levels_;
    std::unique_ptr<std::atomic<std::uint8_t>[]> ready_;
    std::atomic<std::size_t> readyCount_{0};
};

// A top level that no segment density of samples within +-peakAbs can
// exceed: 10 log10(16 A^2 FftSize / (3 fs)) rounded up to a whole dB (a
// Hann-windowed segment's |X| is at most A * FftSize).
double SpectrogramTopDb(const WelchPlan& plan, float peakAbs);

// Computes the segments [first, first + count) of samples into summary (in
// parallel, with the progress and abort of control).
WelchStatus ComputeSpectrogram(std::span<const float> samples, SpectrogramSummary& summary,
                               std::size_t first, std::size_t count,
                               const WelchControl& control = {});

// The first picture of a long view: about `columns` segments spread evenly
// over [first, last), so that every pixel column has a segment to show
// before the rest is computed with ComputeSpectrogram (which leaves the
// segments already stored as they are).
WelchStatus ComputeSpectrogramSparse(std::span<const float> samples, SpectrogramSummary& summary,
                                     std::size_t first, std::size_t last, std::size_t columns,
                                     const WelchControl& control = {});

} // namespace quorvel
