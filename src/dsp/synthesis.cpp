/*
 * Rebuilds a time signal from spectrum amplitudes. SetSyntesisSpectrum copies a chart's bar values
 * into the fixed Amplitude array. NonZeroLines keeps only the lines whose amplitude is non-zero,
 * so SynthesisCost and SynthesizeSignal count and evaluate the same lines. SynthesizeSignal first
 * accumulates every point's angle and time in order on the calling thread. It then splits the
 * points over threads, each writing its own range of out.Value, with SynthesisControl carrying the
 * shared progress count and abort flag.
 */
#include "dsp/synthesis.h"

#include "dsp/numeric_rules.h"

#include <algorithm>
#include <cmath>
#include <thread>

namespace quorvel {

using namespace dsp;

namespace {

struct Line {
    std::uint32_t index; // i: line i - 1 of the spectrum
    float amplitude;
};

std::vector<Line> NonZeroLines(const SynthesisParam& p) {
    std::vector<Line> lines;
    // Capping at kSynthesisMaxLines + 1 keeps i - 1 inside Amplitude; for example, PointCount 5
    // reads Amplitude[0..3], and a PointCount of 0 or 1 gives no lines.
    const std::uint32_t count = std::min<std::uint32_t>(p.PointCount, kSynthesisMaxLines + 1);
    for (std::uint32_t i = 1; i < count; ++i)
        if (p.Amplitude[i - 1] != 0.0f) lines.push_back({i, p.Amplitude[i - 1]});
    return lines;
}

// One point: the sum of the lines' sines at angle theta. The product i *
// theta and each amplitude times sine are exact in double, so each float
// below is rounded once.
float PointValue(float theta, const std::vector<Line>& lines) {
    float s = 0.0f;
    for (const Line& line : lines) {
        float x = static_cast<float>(static_cast<double>(line.index) * theta);
        // Brings x below 2pi by whole turns, with the subtraction done in double and rounded once:
        // x = 7.0 gives turns = 1 and about 0.717.
        if (x > kTwoPi) {
            const double turns = std::trunc(static_cast<double>(x) / kTwoPi);
            x = static_cast<float>(x - 2.0 * turns * static_cast<double>(kPi));
        }
        // The term and the running sum are added in double and rounded to float once per line, so
        // the float sum follows the line order.
        s = static_cast<float>(s + static_cast<double>(line.amplitude) * std::sin(x));
    }
    return s;
}

constexpr std::size_t kChunk = 64; // points between progress reports and abort checks

} // namespace

void SetSyntesisSpectrum(SynthesisParam& param, const std::vector<double>& barValues) {
    param.Amplitude.fill(0.0f);
    // Filling with zeros first clears amplitudes left by a longer earlier spectrum; bar 0 is the
    // leading (0, 0) point and is skipped, so bar i lands in Amplitude[i - 1].
    const std::size_t count = std::min<std::size_t>(barValues.size(), kSynthesisMaxLines + 1);
    param.PointCount = static_cast<std::uint32_t>(count);
    for (std::size_t i = 1; i < count; ++i)
        param.Amplitude[i - 1] = static_cast<float>(barValues[i]);
}

std::uint64_t SynthesisCost(const SynthesisParam& param) {
    // The +1 matches the SampleCount + 1 points SynthesizeSignal evaluates, each costing one sine
    // per non-zero line.
    return (static_cast<std::uint64_t>(param.SampleCount) + 1) * NonZeroLines(param).size();
}

bool SynthesizeSignal(const SynthesisParam& param, SynthesisSignal& out, SynthesisControl* control,
                      int threads) {
    const std::size_t points = static_cast<std::size_t>(param.SampleCount) + 1;
    const std::vector<Line> lines = NonZeroLines(param);
    out.Time.resize(points);
    out.Value.resize(points);

    // The angles and times, accumulated in order.
    std::vector<float> theta(points);
    // One step per sample, so the last point, k = SampleCount, lands at about 2pi, up to float
    // accumulation drift.
    const float w = kTwoPi / static_cast<float>(param.SampleCount);
    float angle = 0.0f;
    float t = 0.0f;
    for (std::size_t k = 0; k < points; ++k) {
        theta[k] = angle;
        out.Time[k] = t;
        angle += w;
        t += param.SamplePeriod;
    }

    // The abort flag is checked before each chunk of kChunk points, and progress is added once per
    // finished chunk, so an abort stops a worker within at most one chunk.
    auto work = [&](std::size_t begin, std::size_t end) {
        for (std::size_t k = begin; k < end; k += kChunk) {
            if (control && control->abort.load(std::memory_order_relaxed)) return;
            const std::size_t stop = std::min(end, k + kChunk);
            for (std::size_t j = k; j < stop; ++j)
                out.Value[j] = PointValue(theta[j], lines);
            if (control) control->pointsDone.fetch_add(stop - k, std::memory_order_relaxed);
        }
    };
    // At least one part, and no more parts than whole chunks: 1025 points and 8 threads give
    // min(8, 16) = 8 parts; 0 threads gives 1.
    const std::size_t parts =
        std::clamp<std::size_t>(threads, 1, std::max<std::size_t>(1, points / kChunk));
    std::vector<std::thread> helpers;
    for (std::size_t part = 1; part < parts; ++part)
        helpers.emplace_back(work, points * part / parts, points * (part + 1) / parts);
    work(0, points / parts);
    for (std::thread& helper : helpers)
        helper.join();
    // Reports failure whenever the flag is set at the end, even if every point was already
    // computed.
    return !(control && control->abort.load());
}

} // namespace quorvel
