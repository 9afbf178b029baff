/*
 * Parses the option values that the subcommands share, and turns their failures into exit codes.
 * ParseInt and ParsePair report failure with an empty optional, while ParseQuantity and ParseRange
 * throw BadInput with a message naming the option. RunGuarded wraps a whole subcommand body: it
 * prints any caught error as one stderr line headed by the subcommand's name, then returns
 * kExitBadInput for BadInput and 1 for any other std::exception.
 */
#include "cli/cli_input.h"

#include "cli/commands.h"
#include "dsp/tab_setup.h"

#include <charconv>
#include <cstdio>

namespace quorvel::cli {

// from_chars accepts a leading '-' but neither '+' nor blanks, and the whole text must be
// consumed. Example: "12" gives 12, while "12a", " 12", "+12" and values outside int give nullopt.
std::optional<int> ParseInt(std::string_view text) {
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<std::pair<int, int>> ParsePair(std::string_view text, bool singleAllowed) {
    // The text is split at the first colon. Example: "3:7" gives (3, 7), while "3:" and "3:7:9"
    // fail because one side is not a whole number.
    const auto colon = text.find(':');
    if (colon == std::string_view::npos) {
        // A plain number is accepted only when singleAllowed is set, and then "5" becomes (5, 5).
        const auto a = singleAllowed ? ParseInt(text) : std::nullopt;
        if (!a) return std::nullopt;
        return std::pair{*a, *a};
    }
    const auto a = ParseInt(text.substr(0, colon));
    const auto b = ParseInt(text.substr(colon + 1));
    if (!a || !b) return std::nullopt;
    return std::pair{*a, *b};
}

int ParseQuantity(const std::string& value) {
    if (value == "A" || value == "a") return kUnitItemA;
    if (value == "V" || value == "v") return kUnitItemV;
    if (value == "S" || value == "s") return kUnitItemS;
    throw BadInput("--quantity takes A, V or S, not \"" + value + "\"");
}

BandRange ParseRange(const std::string& value) {
    // A single number is refused here. MIN must be 0 or more and no greater than MAX, so "10:10"
    // is a band of one value, while "-1:5" and "9:3" throw.
    const auto r = ParsePair(value, false);
    if (!r || r->first < 0 || r->first > r->second)
        throw BadInput("--range takes MIN:MAX in whole hertz with MIN <= MAX, not \"" + value +
                       "\"");
    // The first field switches the band on.
    return BandRange{true, r->first, r->second};
}

int RunGuarded(const char* name, const std::function<int()>& body) {
    try {
        return body();
    } catch (const BadInput& e) {
        std::fprintf(stderr, "quorvel-cli %s: %s\n", name, e.what());
        return kExitBadInput;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "quorvel-cli %s: %s\n", name, e.what());
        return 1;
    }
}

} // namespace quorvel::cli
