#pragma once
// What the subcommands share in reading their words: the bad-input error
// (one line on stderr, exit status 2), whole numbers, "A:B" pairs, the
// --quantity and --range values, and the guard that turns errors into
// status codes.

#include "dsp/tab_state.h"

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace quorvel::cli {

// Bad input: the message becomes one line on stderr and exit status 2.
struct BadInput : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The whole text as a decimal integer; nullopt otherwise (also when empty).
std::optional<int> ParseInt(std::string_view text);
// "A:B" as two integers; a single number A as A:A when singleAllowed.
std::optional<std::pair<int, int>> ParsePair(std::string_view text, bool singleAllowed);
// --quantity: A, V or S in either case, as the unit item of the Meas tab.
int ParseQuantity(const std::string& value);
// --range: MIN:MAX in whole hertz, 0 <= MIN <= MAX.
BandRange ParseRange(const std::string& value);

// Runs a subcommand: BadInput gives "quorvel-cli NAME: message" and status
// 2, any other exception the same line and status 1.
int RunGuarded(const char* name, const std::function<int()>& body);

} // namespace quorvel::cli
