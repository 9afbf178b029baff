/*
 * Parses the options that pick a stretch of a loaded record and the analysis line count, turns
 * them into a Welch plan for that record, and writes a result to a file or to standard output.
 * ParseStretchOption fills a StretchOptions from the arguments. PlanStretch then checks the
 * stretch against the record's sample count and asks MakeWelchPlan for the plan. Every failure
 * surfaces as BadInput, so the caller reports it like any other bad argument.
 */
#include "cli/whole_record_options.h"

#include "cli/cli_input.h"
#include "store/file_ops.h"

#include <charconv>
#include <iostream>

namespace quorvel::cli {

namespace {

// std::from_chars accepts only decimal digits here: no sign, no spaces. The whole text must be
// consumed and the value must fit in size_t. So "12x", "" and a number past the size_t range all
// give an empty result, while "0" gives 0.
std::optional<std::size_t> ParseCount(const std::string& text) {
    std::size_t v = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || r.ec != std::errc() || r.ptr != text.data() + text.size()) return {};
    return v;
}

} // namespace

// On success i is left on the option's value, not past it. A false return leaves i untouched, so
// the caller can try other option parsers on the same word.
bool ParseStretchOption(const Args& args, std::size_t& i, StretchOptions& o) {
    const std::string& a = args[i];
    if (a != "--start" && a != "--length" && a != "--lines") return false;
    if (i + 1 >= args.size()) throw BadInput(a + " needs a value");
    const std::string& v = args[++i];
    if (a == "--lines") {
        const auto n = ParseInt(v);
        if (!n || !IsWelchLineCount(*n))
            throw BadInput("--lines takes 200, 400, 800, 1600, 3200, 6400 or 12800");
        o.lines = *n;
        return true;
    }
    const auto n = ParseCount(v);
    if (!n) throw BadInput(a + " takes a whole number of samples");
    // A start of 0 is allowed, but a length of 0 would select no samples at all.
    if (a == "--length" && *n == 0) throw BadInput("--length takes at least one sample");
    (a == "--start" ? o.start : o.length) = *n;
    return true;
}

// For example, with 1000 samples and start 200, a missing --length becomes 800, and a length of
// 900 is rejected. With an empty record every start fails the first check. That check also runs
// before total - start is computed, so the subtraction can never wrap below zero.
WelchPlan PlanStretch(const StretchOptions& o, const RecordSignals& record,
                      std::size_t minSegments) {
    const std::size_t total = record.Samples();
    const std::size_t start = o.start.value_or(0);
    if (start >= total)
        throw BadInput("--start " + std::to_string(start) + " lies beyond the last sample (" +
                       std::to_string(total) + " samples)");
    const std::size_t length = o.length.value_or(total - start);
    if (length > total - start)
        throw BadInput("the stretch of " + std::to_string(length) + " samples from " +
                       std::to_string(start) + " runs past the last sample (" +
                       std::to_string(total) + " samples)");
    const WelchPlanResult r =
        MakeWelchPlan(start, length, o.lines, record.SampleRate, total, minSegments);
    // The error text gets the requested length and the line count the plan settled on, so the
    // message can tell the user what the stretch was measured against.
    if (!r.Ok()) throw BadInput(WelchPlanErrorText(r.Error, length, r.Plan.LineCount));
    return r.Plan;
}

// The empty path stands for standard output. The stream is flushed at once so the bytes are out
// before the command returns.
void WriteOutput(const std::string& path, const std::string& bytes) {
    if (path.empty()) {
        std::cout << bytes;
        std::cout.flush();
        return;
    }
    if (!WriteFileReplacing(path, bytes.data(), bytes.size()))
        throw BadInput("cannot write " + path);
}

} // namespace quorvel::cli
