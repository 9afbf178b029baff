#pragma once
// Fixture and checks shared by the tests of the bilingual text tables.

#include "core/messages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

namespace quorvel {

// Restores the language flag after each case so cases do not leak state.
class LanguageFlagTest : public ::testing::Test {
protected:
    void SetUp() override { saved_ = LanguageFlag(); }
    void TearDown() override { SetLanguageFlag(saved_); }

private:
    Lang saved_ = Lang::Russian;
};

// The Qt placeholders (%1, %2 ...) a text holds.
inline std::set<std::string> Placeholders(const std::string& text) {
    std::set<std::string> found;
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '%') continue;
        std::size_t end = i + 1;
        while (end < text.size() && text[end] >= '0' && text[end] <= '9')
            ++end;
        if (end > i + 1) found.insert(text.substr(i, end - i));
    }
    return found;
}

// Callers append file names and quotes to these texts, so both languages must
// share the same leading and trailing joiner, the same line-break and quote
// counts and the same placeholders.
inline void ExpectSameShape(const std::string& ru, const std::string& en) {
    ASSERT_FALSE(en.empty());
    EXPECT_FALSE(ru.empty());
    if (ru.empty()) return;
    auto isJoiner = [](char ch) { return ch == ' ' || ch == '"' || ch == '\n'; };
    if (isJoiner(en.back())) {
        EXPECT_EQ(ru.back(), en.back());
    }
    if (isJoiner(en.front())) {
        EXPECT_EQ(ru.front(), en.front());
    }
    EXPECT_EQ(std::count(ru.begin(), ru.end(), '\n'), std::count(en.begin(), en.end(), '\n'));
    EXPECT_EQ(std::count(ru.begin(), ru.end(), '"'), std::count(en.begin(), en.end(), '"'));
    EXPECT_EQ(Placeholders(ru), Placeholders(en));
}

} // namespace quorvel
