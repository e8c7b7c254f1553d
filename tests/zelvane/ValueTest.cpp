/*
 * Checks how zv::Value converts between numbers and text, that copies of lists and records share
 * their contents, and which values count as nothing. The conversions run over tables or single
 * calls with literal results, and no test depends on another.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "zelvane/core/Value.h"
#include "zelvane/zvObject.h"

using zv::List;
using zv::Record;
using zv::Value;

// Fractions are cut toward zero, values out of range stop at its nearest end, and NaN becomes 0.
// So -2.7 gives -2 signed but 0 unsigned, and 3e9 stops at INT32_MAX signed while it still fits
// uint32_t. A plain cast of such out-of-range input would be undefined behaviour.
TEST(Value, RealToInt32IsDefinedEverywhere) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double in;
        int32_t i;
        uint32_t u;
    } cases[] = {
        {2.7, 2, 2},
        {-2.7, -2, 0},
        {std::nan(""), 0, 0},
        {inf, INT32_MAX, UINT32_MAX},
        {-inf, INT32_MIN, 0},
        {3e9, INT32_MAX, 3000000000u},
        {-3e9, INT32_MIN, 0},
        {5e9, INT32_MAX, UINT32_MAX},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(zv::realToInt32(c.in), c.i) << c.in;
        EXPECT_EQ(zv::realToUInt32(c.in), c.u) << c.in;
        EXPECT_EQ(Value(c.in).toInt(), c.i) << c.in;
    }
}

// A whole real prints without a point. In a list an absent item leaves an empty place and a nested
// list joins with the same comma, so 1, absent, {2, 3} reads "1,,2,3".
TEST(Value, TextForms) {
    struct Case {
        Value v;
        const char* text;
    } cases[] = {
        {Value(2.0), "2"},     {Value(0.5), "0.5"},      {Value(-1500.25), "-1500.25"},
        {Value(int32_t(-7)), "-7"}, {Value(uint32_t(0xA8B240)), "11055680"},
        {Value(true), "true"}, {Value(nullptr), "null"}, {Value(std::nan("")), "NaN"},
        {Value(List{1, Value(), List{2, 3}}), "1,,2,3"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.v.toString(), c.text);
}

TEST(Value, TextToNumber) {
    EXPECT_EQ(Value("42").toNumber(), 42);
    EXPECT_EQ(Value(" 1.5 ").toNumber(), 1.5);
    EXPECT_EQ(Value("0x775478").toUInt(), 0x775478u);
    EXPECT_EQ(Value("").toNumber(), 0);
    // Trailing letters spoil the whole number; the leading 12 is not kept. NaN is unequal to
    // itself, hence isnan and not EXPECT_EQ.
    EXPECT_TRUE(std::isnan(Value("12abc").toNumber()));
    EXPECT_TRUE(std::isnan(Value().toNumber()));
}

TEST(Value, ListsAndRecordsAreShared) {
    List l;
    Value a(l);
    Value b = a;
    b.asList().push(5);
    EXPECT_EQ(a.asList().size(), 1u);
    EXPECT_TRUE(a == b);

    Record r{{"cost", 100}};
    Value rv(r);
    rv.asRecord().set("cost", 200);
    EXPECT_EQ(r.get("cost").toInt(), 200);
    EXPECT_TRUE(r.get("missing").isAbsent());
    // Looking up a key in something that is no record gives absent, not an error.
    EXPECT_TRUE(Value(1)["x"].isAbsent());
}

TEST(Value, RepliesRuleSeesOnlyNullAndAbsentAsNothing) {
    EXPECT_TRUE(Value().isNothing());
    EXPECT_TRUE(Value(nullptr).isNothing());
    for (const Value& v : {Value(false), Value(0), Value(""), Value(0.0)}) EXPECT_FALSE(v.isNothing());
}
