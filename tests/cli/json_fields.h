#pragma once
// Fields of the command line's JSON output, read the simple way the tests
// need: the first field of a name after a position.

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace quorvel::testing {

// The numbers of the JSON array that follows the first "key": [ after from.
inline std::vector<double> JsonArray(const std::string& json, const std::string& key,
                                     std::size_t from = 0) {
    std::vector<double> v;
    auto at = json.find("\"" + key + "\":", from);
    if (at == std::string::npos) return v;
    at = json.find('[', at);
    const auto end = json.find(']', at);
    std::istringstream s(json.substr(at + 1, end - at - 1));
    std::string item;
    while (std::getline(s, item, ','))
        v.push_back(std::stod(item));
    return v;
}

// The number of "key": after from; NaN (and a failure) when it is missing.
inline double JsonNumber(const std::string& json, const std::string& key, std::size_t from = 0) {
    const auto at = json.find("\"" + key + "\":", from);
    EXPECT_NE(at, std::string::npos) << key;
    return at == std::string::npos ? NAN : std::stod(json.substr(at + key.size() + 3));
}

// The text of "key": "..." after from; empty when it is missing.
inline std::string JsonText(const std::string& json, const std::string& key, std::size_t from = 0) {
    const auto at = json.find("\"" + key + "\": \"", from);
    if (at == std::string::npos) return {};
    const auto begin = at + key.size() + 5;
    return json.substr(begin, json.find('"', begin) - begin);
}

} // namespace quorvel::testing
