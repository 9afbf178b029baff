/*
 * Pins the text that formatting helpers give for numbers, integers, durations, counts and
 * result-header cells, in English and in Russian. Number patterns use 0 for a digit always shown,
 * # for a digit shown only when present, and spaces kept as separators. A random comparison holds
 * the fast FormatNumber to FormatNumberSlow's texts. Other cases check pattern choice by magnitude
 * or frequency step, the Russian plural forms, and the cells built from a filled ResultHeader.
 */
#include "dsp/cell_format.h"
#include "dsp/number_format.h"
#include "dsp/text_format.h"
#include "store/text_codec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <limits>
#include <random>

namespace quorvel {
namespace {

struct PatternCase {
    double value;
    const char* pattern;
    const char* text;
};

class Pattern : public ::testing::TestWithParam<PatternCase> {};

// FormatNumber is called with the value and pattern from each table row.
TEST_P(Pattern, FormatsAsTheRuntimeDoes) {
    const PatternCase c = GetParam();
    EXPECT_EQ(FormatNumber(c.value, c.pattern), c.text) << c.value << " " << c.pattern;
}

// These rows show halves rounding away from zero (0.125 becomes 0.13 and -0.125 becomes -0.13), a
// minus sign dropped once the value rounds to zero, and # positions printed as spaces, so 0.3 with
// "# ### ###" gives only the separator spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, Pattern,
    ::testing::Values(PatternCase{0.0567, "0.000 000", "0.056 700"},
                      PatternCase{0.000123, "0.000 000", "0.000 123"},
                      PatternCase{12.3456, "0.00", "12.35"}, PatternCase{0.4, "0.0000", "0.4000"},
                      PatternCase{2.0, "0.000", "2.000"},
                      PatternCase{1234.0, "# ### ###", " 1 234"},
                      PatternCase{1234567.4, "# ### ###", "1 234 567"},
                      PatternCase{123456789.0, "# ### ###", "123 456 789"},
                      PatternCase{0.3, "# ### ###", "  "}, PatternCase{1.5, "0.#", "1.5"},
                      PatternCase{2.0, "0.#", "2"}, PatternCase{0.04, "0.#", "0"},
                      PatternCase{0.125, "0.00", "0.13"}, PatternCase{-0.125, "0.00", "-0.13"},
                      PatternCase{-0.001, "0.00", "0.00"}, PatternCase{9.9996, "0.000", "10.000"},
                      PatternCase{12345.0, "0.0", "12345.0"}, PatternCase{0.5, "0", "1"},
                      PatternCase{0.0004, "0.000", "0.000"}, PatternCase{0.0006, "0.000", "0.001"},
                      PatternCase{59.9994, "0.000", "59.999"}, PatternCase{0.5, "00.00", "00.50"}));

// NaN and infinities give fixed words whatever the pattern.
TEST(Pattern, NotANumberAndInfinity) {
    EXPECT_EQ(FormatNumber(std::numeric_limits<double>::quiet_NaN(), "0.00"), "NAN");
    EXPECT_EQ(FormatNumber(std::numeric_limits<double>::infinity(), "0.00"), "INF");
    EXPECT_EQ(FormatNumber(-std::numeric_limits<double>::infinity(), "0.00"), "-INF");
}

// The pattern list includes odd cases with literal letters, an empty pattern, a lone point and 22
// decimals, so the fast path must handle every shape the slow one does.
TEST(Pattern, TheFastPathGivesTheSlowPathsTextsForRandomValues) {
    const char* patterns[] = {"0.000 000",
                              "0.000 00",
                              "0.0000",
                              "0.000",
                              "0.00",
                              "0.0",
                              "# ### ###",
                              "0.#",
                              "0",
                              "00.00",
                              "#.##",
                              "0.0#0",
                              "0.0000000000000000000000",
                              "x0.0y",
                              "",
                              "."};
    std::mt19937_64 random(20261212);
    std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
    std::uniform_int_distribution<int> exponent(-12, 12);
    // The bound is size - 1 because uniform_int_distribution includes both ends.
    std::uniform_int_distribution<int> pick(0, std::size(patterns) - 1);
    auto check = [&](double v, const char* pattern) {
        ASSERT_EQ(FormatNumber(v, pattern), FormatNumberSlow(v, pattern))
            << std::hexfloat << v << " " << pattern;
    };
    for (int i = 0; i < 200000; ++i) {
        // A mantissa of up to 10 in size times 10^-12 to 10^12 covers values from about 1e-12 to
        // 1e13, of both signs.
        const double v = mantissa(random) * std::pow(10.0, exponent(random));
        const char* pattern = patterns[pick(random)];
        check(v, pattern);
        // The readouts format floats: their doubles end in many zero bits.
        check(static_cast<float>(v), pattern);
        // Halves at a pattern's last place round away from zero.
        check(std::round(v * 1000.0) / 1000.0 + 0.0005, pattern);
    }
    // The edge values include the smallest subnormal, the most negative finite double, an integer
    // too large to hold exactly, and a literal that reads as exactly 1.0.
    for (double v : {0.0, -0.0, 0.5, -0.5, 9.5, 99.95, 0.0095, 1e-300, -1e-300, 5e-324, 1e300,
                     -1.7976931348623157e308, 123456789012345678.0, 0.99999999999999999})
        for (const char* pattern : patterns)
            check(v, pattern);
}

// Digits beyond the pattern are never dropped. For example 1234567 with "# ##0" gives "1234 567",
// because the pattern holds only one group separator.
TEST(Pattern, IntegersKeepEveryDigit) {
    EXPECT_EQ(FormatInteger(1234567, "# ##0"), "1234 567");
    EXPECT_EQ(FormatInteger(5, "00"), "05");
    EXPECT_EQ(FormatInteger(123, "00"), "123");
    EXPECT_EQ(FormatInteger(0, "0"), "0");
    EXPECT_EQ(FormatInteger(9223372036854775807LL, "0"), "9223372036854775807");
    EXPECT_EQ(FormatInteger(-42, "0"), "-42");
}

// The sign does not change the choice, since -12.3456 gets the same pattern as 12.3456.
TEST(ValueFormat, PicksThePatternByMagnitude) {
    EXPECT_EQ(ValueFormat(4, 12.3456f), "0.00");
    EXPECT_EQ(ValueFormat(4, -12.3456f), "0.00");
    EXPECT_EQ(ValueFormat(4, 0.000123f), "0.000 000");
    EXPECT_EQ(ValueFormat(6, 0.0567f), "0.000 000");
    EXPECT_EQ(ValueFormat(3, 150.0f), "# ### ###");
    EXPECT_EQ(ValueFormat(3, 0.005f), "0.000 00");
    EXPECT_EQ(ValueFormat(5, 1.0f), "0.0000");
    EXPECT_EQ(ValueFormat(6, 100000.0f), "# ### ###");
    EXPECT_EQ(ValueFormat(2, 1.0f), "0.#");
    EXPECT_EQ(FormatNumber(0.0567f, ValueFormat(6, 0.0567f)), "0.056 700");
    EXPECT_EQ(FormatNumber(0.000123f, ValueFormat(4, 0.000123f)), "0.000 123");
    EXPECT_EQ(FormatNumber(12.3456f, ValueFormat(4, 12.3456f)), "12.35");
}

// Steps with short exact decimals get just that many places (0.125 gets 3, 1.25 gets 2, 12.5 gets
// 1 and 25 gets none). Steps of 1.0 and 0.2 get "0.0000".
TEST(FreqFormatForStep, ExactStepsAndTheRest) {
    const struct {
        float step;
        const char* pattern;
    } cases[] = {{0.005f, "0.0000"},   {0.01f, "0.00"},  {0.1f, "0.0"},       {0.125f, "0.000"},
                 {0.15625f, "0.0000"}, {0.25f, "0.00"},  {0.3125f, "0.0000"}, {0.5f, "0.0"},
                 {0.625f, "0.000"},    {1.25f, "0.00"},  {2.5f, "0.0"},       {3.125f, "0.000"},
                 {5.0f, "0"},          {6.25f, "0.00"},  {12.5f, "0.0"},      {25.0f, "0"},
                 {50.0f, "0"},         {1.0f, "0.0000"}, {0.2f, "0.0000"}};
    for (const auto& c : cases)
        EXPECT_EQ(FreqFormatForStep(c.step), c.pattern) << c.step;
    // A pattern with no decimal point gains ".0".
    EXPECT_EQ(WithOneMoreDecimal("0.00"), "0.000");
    EXPECT_EQ(WithOneMoreDecimal("0"), "0.0");
}

// Values below 1000 are not grouped, and each further factor of 1000 adds a group.
TEST(IntegerFormat, GroupsByMagnitude) {
    EXPECT_EQ(IntegerFormat(999), "0");
    EXPECT_EQ(IntegerFormat(1000), "# ##0");
    EXPECT_EQ(IntegerFormat(999999999), "# ### ##0");
    EXPECT_EQ(IntegerFormat(1000000000000LL), "# ### ### ### ##0");
    EXPECT_EQ(FormatInteger(1234567, IntegerFormat(1234567)), "1 234 567");
    EXPECT_EQ(FormatInteger(1500, IntegerFormat(1500)), "1 500");
}

// 2 days, 3 h, 4 min and 5 s. The day count runs straight into h:mm:ss with no space, under an
// hour gives mm:ss, and under a minute gives a count of seconds.
TEST(ElapsedText, BothLanguages) {
    const std::int64_t twoDays = 2 * 86400 + 3 * 3600 + 4 * 60 + 5;
    EXPECT_EQ(ElapsedText(twoDays, Lang::English), "2 days3:04:05");
    EXPECT_EQ(ElapsedText(twoDays, Lang::Russian), "2 дн.3:04:05");
    EXPECT_EQ(ElapsedText(3 * 3600 + 4 * 60 + 5, Lang::English), "3:04:05");
    EXPECT_EQ(ElapsedText(4 * 60 + 5, Lang::English), "04:05");
    EXPECT_EQ(ElapsedText(5, Lang::English), "5 sec");
    EXPECT_EQ(ElapsedText(5, Lang::Russian), "5 сек");
    EXPECT_EQ(ElapsedText(0, Lang::English), "0 sec");
}

// English keeps "records" even for 1. In Russian, endings in 1 take one form, endings in 2 to 4
// take another, and everything else, including 11 to 14 and 111, takes the third.
TEST(RecordCountText, RussianPluralForms) {
    EXPECT_EQ(RecordCountText(1, Lang::English), "1 records");
    EXPECT_EQ(RecordCountText(12, Lang::English), "12 records");
    const struct {
        int n;
        const char* text;
    } ru[] = {{1, "1 запись"},      {21, "21 запись"},   {2, "2 записи"},    {34, "34 записи"},
              {5, "5 записей"},     {11, "11 записей"},  {12, "12 записей"}, {20, "20 записей"},
              {111, "111 записей"}, {101, "101 запись"}, {0, "0 записей"}};
    for (const auto& c : ru)
        EXPECT_EQ(RecordCountText(c.n, Lang::Russian), c.text);
}

// Every ampersand is removed, which is why the two spaces around "&&" remain. Every space is
// removed from the second text.
TEST(Strip, AmpersandsAndSpaces) {
    EXPECT_EQ(StripAmpersands("&File && more"), "File  more");
    EXPECT_EQ(RemoveSpaces(" 1 234 "), "1234");
}

// Gives the cell tests a header with a fixed number, date and time, and a two-digit year.
ResultHeader Header() {
    ResultHeader h;
    h.Number = 42;
    h.Day = 5;
    h.Month = 3;
    h.Year = 23;
    h.Hour = 14;
    h.Minute = 3;
    h.Second = 9;
    return h;
}

TEST(CellText, NumberDateTime) {
    const ResultHeader h = Header();
    EXPECT_EQ(NumberText(h), "42");
    // Day and month are padded to two digits and year 23 is printed as 2023.
    EXPECT_EQ(DateText(h), "05.03.2023");
    EXPECT_EQ(TimeText(h), "14:03:09");
}

// English reads ObjectName[1] and Russian reads ObjectName[0].
TEST(CellText, ObjectNameTrimming) {
    ResultHeader h = Header();
    SetObjectNameText(h.ObjectName[1], "Bridge pier no.7"); // 16 characters, no padding
    SetObjectNameText(h.ObjectName[0], "ab              ");
    EXPECT_EQ(ObjectText(h, Lang::English), "Bridge pier no.7");
    EXPECT_EQ(ObjectText(h, Lang::Russian), "ab ");
    SetObjectNameText(h.ObjectName[0], "Мост  ");
    EXPECT_EQ(ObjectText(h, Lang::Russian), "Мост");
}

// A quantity outside 0 to 4 shows "-" in both languages.
TEST(CellText, SignalAndRange) {
    ResultHeader h = Header();
    const struct {
        int quantity;
        const char* en;
        const char* ru;
    } cases[] = {{0, "Displacement", "Виброперемещение"}, {1, "Velocity", "Виброскорость"},
                 {2, "Seismic signal", "Декремент"},      {3, "Voltage", "Напряжение"},
                 {4, "Acceleration", "Виброускорение"},   {5, "-", "-"}};
    for (const auto& c : cases) {
        h.Quantity = static_cast<std::uint8_t>(c.quantity);
        EXPECT_EQ(SignalText(h, Lang::English), c.en);
        EXPECT_EQ(SignalText(h, Lang::Russian), c.ru);
    }
    // For quantity 2 the range is rate / 25.6 (256 gives 10 and 2560 gives 100). For quantity 4 it
    // is rate / 2.56 (256 gives 100 and 25600 gives 10000).
    h.Quantity = 2;
    h.SampleRate = 256;
    EXPECT_EQ(RangeText(h), "10");
    h.SampleRate = 2560;
    EXPECT_EQ(RangeText(h), "100");
    h.Quantity = 4;
    EXPECT_EQ(RangeText(h), "1000");
    h.SampleRate = 256;
    EXPECT_EQ(RangeText(h), "100");
    h.SampleRate = 25600;
    EXPECT_EQ(RangeText(h), "10000");
}

// For quantity 4 the duration is (count - 1) / rate. So 2047 / 2560 = 0.7996 shows "0.8", and
// 10240 / 25600 = 0.4 shows "0.40".
TEST(CellText, Durations) {
    ResultHeader h = Header();
    h.Quantity = 2;
    h.SampleRate = 256;
    h.SampleCount = 2048;
    EXPECT_EQ(DurationText(h), "100"); // 2047 / 20.48 = 99.95
    h.Quantity = 4;
    h.SampleRate = 2560;
    EXPECT_EQ(DurationText(h), "0.8");
    h.SampleRate = 25600;
    h.SampleCount = 10241;
    EXPECT_EQ(DurationText(h), "0.40");
    h.Quantity = 1;
    h.SampleRate = 256;
    // 1382528 / 256 = 5400.5 s, which is 1:30:00.50.
    h.SampleCount = 1382529; // 5400.5 s
    EXPECT_EQ(RegDurationText(h, Lang::English), "1:30:00.50");
    // Under a minute the value keeps three decimals, so 59.9994 shows 59.999. From an hour up it
    // shows h:mm:ss with hundredths.
    EXPECT_EQ(RegDurationSecondsText(59.9994, Lang::English), "59.999 sec");
    EXPECT_EQ(RegDurationSecondsText(59.9994, Lang::Russian), "59.999 сек");
    EXPECT_EQ(RegDurationSecondsText(3723.25, Lang::English), "1:02:03.25");
    EXPECT_EQ(RegDurationSecondsText(3723.29, Lang::English), "1:02:03.29");
    // One hour at 256 Hz lasts (921600 - 1) / 256 s: never a sixtieth second.
    h.SampleCount = 921600;
    // 921599 / 256 = 3599.996 s shows .99, so hundredths are cut here rather than rounded up to
    // 1:00:00.00.
    EXPECT_EQ(RegDurationText(h, Lang::English), "0:59:59.99");
}

} // namespace
} // namespace quorvel
