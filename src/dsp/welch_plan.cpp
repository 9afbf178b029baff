/*
 * Turns a requested stretch, line count and sample rate into a WelchPlan: the FFT size follows
 * from the line count, and the segment count follows from the length at a half-segment hop.
 * MakeWelchPlan resolves line count 0 by trying the offered counts from largest down. It reports
 * the first failed check as a WelchPlanError, which WelchPlanErrorText puts into words.
 */
#include "dsp/welch_plan.h"

#include <algorithm>

namespace quorvel {

bool IsWelchLineCount(int lineCount) {
    return std::find(kWelchLineCounts.begin(), kWelchLineCounts.end(), lineCount) !=
           kWelchLineCounts.end();
}

int WelchFftSize(int lineCount) {
    // Integer arithmetic: 200 lines give 512 samples and 12800 lines give 32768.
    return lineCount * 256 / 100;
}

std::size_t WelchSegmentCount(std::size_t length, int fftSize) {
    // Below 2 the hop would be 0 and the division would fail. Example: 10000 samples at 2048 give
    // (10000 - 2048) / 1024 + 1 = 8 segments.
    if (fftSize < 2 || length < static_cast<std::size_t>(fftSize)) return 0;
    const auto hop = static_cast<std::size_t>(fftSize) / 2;
    return (length - static_cast<std::size_t>(fftSize)) / hop + 1;
}

int DefaultWelchLineCount(std::size_t length, std::size_t minSegments) {
    for (auto it = kWelchLineCounts.rbegin(); it != kWelchLineCounts.rend(); ++it)
        if (WelchSegmentCount(length, WelchFftSize(*it)) >= std::max<std::size_t>(minSegments, 1))
            return *it;
    // This fallback may give no segment at all, in which case MakeWelchPlan reports TooShort.
    return kWelchLineCounts.front();
}

WelchPlanResult MakeWelchPlan(std::size_t start, std::size_t length, int lineCount,
                              double sampleRate, std::size_t available, std::size_t minSegments) {
    WelchPlanResult r;
    if (lineCount == 0) lineCount = DefaultWelchLineCount(length, minSegments);
    if (!IsWelchLineCount(lineCount)) {
        r.Error = WelchPlanError::BadLineCount;
        return r;
    }
    if (!(sampleRate > 0.0)) {
        r.Error = WelchPlanError::BadRate;
        return r;
    }
    // Written as a difference so that start + length cannot overflow.
    if (start > available || length > available - start) {
        r.Error = WelchPlanError::OutOfRange;
        return r;
    }
    WelchPlan& p = r.Plan;
    p.Start = start;
    p.Length = length;
    p.LineCount = lineCount;
    p.FftSize = WelchFftSize(lineCount);
    p.Segments = WelchSegmentCount(length, p.FftSize);
    p.SampleRate = sampleRate;
    // The plan is filled in even when it is too short.
    if (p.Segments == 0) r.Error = WelchPlanError::TooShort;
    return r;
}

std::string WelchPlanErrorText(WelchPlanError error, std::size_t length, int lineCount) {
    switch (error) {
    case WelchPlanError::None:
        return {};
    case WelchPlanError::BadLineCount:
        return "line count " + std::to_string(lineCount) +
               " is not offered (200, 400, 800, 1600, 3200, 6400 or 12800)";
    case WelchPlanError::BadRate:
        return "the record has no valid sample rate";
    case WelchPlanError::OutOfRange:
        return "the stretch runs past the end of the record";
    case WelchPlanError::TooShort:
        return "a stretch of " + std::to_string(length) +
               " samples is shorter than one segment of " +
               std::to_string(WelchFftSize(lineCount)) + " samples";
    }
    // Reached only for a value outside the named errors.
    return {};
}

} // namespace quorvel
