/*
 * Pins the exact text and numbers that StringParser gives for percentages, durations, money and
 * odometer readings. The tests run tables of inputs through its static functions and compare the
 * results exactly, so a change in rounding, padding or spacing shows up as a failing row. A
 * failing row prints its input. The tests share no state and can run in any order.
 */
#include "game/util/string_parser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using game::StringParser;

TEST(StringParser, PercentStrings) {
    struct Case {
        int maxLenght;
        float f;
        const char* expected;
    };
    // The number is written with up to seven significant digits and then cut to maxLenght
    // characters, not rounded: 99.9 becomes "99." and, with the trailing point dropped, "99". A
    // minus sign uses up one of the characters, and a length of zero or less gives an empty
    // string.
    const Case cases[] = {
        {3, 12.75f, "12"},
        {3, 5.5f, "5.5"},
        {3, 100.0f, "100"},
        {3, 0.0f, "0"},
        {3, -0.0f, "0"},
        {3, 99.9f, "99"},
        {3, 0.125f, "0.1"},
        {3, 0.1f, "0.1"},
        {3, 1234.5f, "123"},
        {3, -5.5f, "-5"},
        {5, 33.333333f, "33.33"},
        {9, 1.0f / 3.0f, "0.3333333"},
        {12, 12345678.0f, "1.234568E+07"},
        {12, 0.00001f, "1E-05"},
        {12, 0.0001f, "0.0001"},
        {1, 7.25f, "7"},
        {0, 7.25f, ""},
        {-4, 7.25f, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StringParser::GetPercentString(c.maxLenght, c.f), c.expected) << c.maxLenght << " " << c.f;
    EXPECT_EQ(StringParser::GetPercentString(12.75f), "12");
    EXPECT_EQ(StringParser::GetPercentString(20, std::nanf("")), "NaN");
}

TEST(StringParser, TimeStrings) {
    struct Case {
        float t;
        bool milli;
        const char* expected;
    };
    // Hours appear when they are not zero, and then the "ms" part is left out even if asked for.
    // That part holds hundredths, cut off: 0.25 s gives 25. Whole days are dropped, so 86461 s
    // reads "01m 01s", and NaN counts as zero.
    const Case cases[] = {
        {247.0f, false, "04m 07s"},      {247.25f, true, "04m 07s 25ms"},
        {3723.0f, false, "1h 02m 03s"},  {3723.5f, true, "1h 02m 03s"},
        {59.999f, false, "00m 59s"},     {59.999f, true, "00m 59s 99ms"},
        {3600.0f, false, "1h 00m 00s"},  {0.0f, false, "00m 00s"},
        {0.004f, true, "00m 00s 00ms"},  {0.0005f, true, "00m 00s 00ms"},
        {599.0f, false, "09m 59s"},      {86400.0f + 61.0f, false, "01m 01s"},
        {90000.0f, false, "1h 00m 00s"}, {std::nanf(""), false, "00m 00s"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StringParser::GetTimeString(c.t, c.milli), c.expected) << c.t;
    EXPECT_EQ(StringParser::GetTimeString(247.0f), "04m 07s");
    // Huge values are held at the end of the span's range instead of failing.
    EXPECT_FALSE(StringParser::GetTimeString(std::numeric_limits<float>::infinity()).empty());
}

TEST(StringParser, TimeParts) {
    struct Case {
        float t;
        int h, m, s;
    };
    // 59.9996 s is rounded to the millisecond first, which makes it a full minute. In 90061 s the
    // day goes and 3661 s remain: 1, 1, 1.
    const Case cases[] = {
        {3723.0f, 1, 2, 3}, {59.0f, 0, 0, 59}, {90061.0f, 1, 1, 1}, {0.0f, 0, 0, 0}, {59.9996f, 0, 1, 0}};
    for (const Case& c : cases) {
        // Starting at -1 exposes an output that was not written, since 0 is a valid result.
        int h = -1, m = -1, s = -1;
        StringParser::GetTime(c.t, h, m, s);
        EXPECT_EQ(h, c.h) << c.t;
        EXPECT_EQ(m, c.m) << c.t;
        EXPECT_EQ(s, c.s) << c.t;
    }
}

TEST(StringParser, MoneyAndOdometer) {
    struct Case {
        std::int64_t v;
        const char* money;
        const char* odometer;
    };
    // The odometer pads to six digits without counting the sign, and longer values are not cut.
    // The smallest value has no positive counterpart in 64 bits, so code that simply negates it
    // would fail on that row.
    const Case cases[] = {
        {0, "0", "000000"},
        {1, "1", "000001"},
        {42, "42", "000042"},
        {950, "950", "000950"},
        {1000, "1 000", "001000"},
        {100000, "100 000", "100000"},
        {123456, "123 456", "123456"},
        {1234567, "1 234 567", "1234567"},
        {std::numeric_limits<std::int64_t>::max(), "9 223 372 036 854 775 807", "9223372036854775807"},
        {-1234, "-1 234", "-001234"},
        {std::numeric_limits<std::int64_t>::min(), "-9 223 372 036 854 775 808", "-9223372036854775808"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StringParser::GetMoneyStringFormat(c.v), c.money) << c.v;
        EXPECT_EQ(StringParser::GetOdometerStringFormat(c.v), c.odometer) << c.v;
    }
}
