/*
 * Pins the exact text of the number formatters: reals are rounded away from zero to a whole
 * number, integers are printed as they are, and both get a comma between groups of three digits.
 * Tables pair inputs with their text, two tests check the shape of longer results, and the last
 * one shows that casting before formatting gives another number.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "zelvane/utils/zvNumbers.h"

TEST(zvNumbers, FormatNumberRoundsMagnitudeUpAndGroups) {
    const double inf = std::numeric_limits<double>::infinity();
    // Negative zero must lose its sign, while a value as tiny as 1e-300 still counts as one.
    // 9007199254740993 has no double of its own, so the literal is already ...992 before the call.
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0, "0"},
        {-0.0, "0"},
        {999, "999"},
        {1000, "1,000"},
        {12000, "12,000"},
        {100000, "100,000"},
        {1234567, "1,234,567"},
        {-9999999, "-9,999,999"},
        {99.2, "100"},
        {2.2, "3"},
        {0.5, "1"},
        {-0.5, "-1"},
        {-2.2, "-3"},
        {-2.7, "-3"},
        {999.01, "1,000"},
        {1e-300, "1"},
        {-1e-300, "-1"},
        {123456789012.0, "123,456,789,012"},
        {9007199254740993.0, "9,007,199,254,740,992"},
        {1e21, "1,000,000,000,000,000,000,000"},
        {-1.5e22, "-15,000,000,000,000,000,000,000"},
        {1e23, "100,000,000,000,000,000,000,000"},  // not exact as a real; shortest digits
        {1.2345e25, "12,345,000,000,000,000,000,000,000"},
        {std::nan(""), "NaN"},
        {inf, "Infinity"},
        {-inf, "-Infinity"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(zvNumbers::formatNumber(c.value), c.text);
    }
}

TEST(zvNumbers, EverySevenDigitAmountHasTwoCommas) {
    // The uneven step changes the lower digits too. Seven digits and two commas make nine
    // characters.
    for (double v = 1000000; v < 10000000; v += 123457) {
        const std::string text = zvNumbers::formatNumber(v);
        EXPECT_EQ(std::count(text.begin(), text.end(), ','), 2) << text;
        EXPECT_EQ(text.size(), 9u) << text;
    }
}

TEST(zvNumbers, HugeRealIsWrittenInDigitsNotExponent) {
    const std::string text = zvNumbers::formatNumber(1e308);
    EXPECT_EQ(text.size(), 309u + 102u);  // 309 digits, a comma before each group of three
    EXPECT_EQ(text.substr(0, 8), "100,000,");
    // The search starts after the leading 1.
    EXPECT_EQ(text.find_first_not_of("0,", 1), std::string::npos);
}

TEST(zvNumbers, FormatInt) {
    const struct {
        int32_t value;
        const char* text;
    } cases[] = {
        {0, "0"},
        {2500, "2,500"},
        {-25, "-25"},
        {-1000, "-1,000"},
        {std::numeric_limits<int32_t>::max(), "2,147,483,647"},
        {std::numeric_limits<int32_t>::min(), "-2,147,483,648"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(zvNumbers::formatInt(c.value), c.text);
    }
}

TEST(zvNumbers, IntegerCutTowardZeroDiffersFromRoundedUpReal) {
    const double amount = -2.7;
    // Rounding away from zero gives -3; the cast below drops the fraction and gives -2.
    EXPECT_EQ(zvNumbers::formatNumber(amount), "-3");
    EXPECT_EQ(zvNumbers::formatInt(static_cast<int32_t>(amount)), "-2");
    EXPECT_EQ(zvNumbers::formatNumber(2.7), "3");
    EXPECT_EQ(zvNumbers::formatInt(static_cast<int32_t>(2.7)), "2");
}
