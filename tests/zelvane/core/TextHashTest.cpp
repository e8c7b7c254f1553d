#include <gtest/gtest.h>

#include <set>
#include <string>

#include "zelvane/core/TextHash.h"

TEST(TextHash, LowBitsSpreadOverKeysThatDifferLittle) {
    // Tables take the low bits: keys alike but for a digit, a last byte or their length must still
    // fill about as many slots as random numbers would (1 - 1/e of them).
    struct Case {
        const char* what;
        std::string (*key)(int);
    } cases[] = {
        {"counters", [](int i) { return "k" + std::to_string(i); }},
        {"long, last byte", [](int i) { return "statementRow_" + std::string(1, static_cast<char>(i & 0xff)) + std::to_string(i >> 8); }},
        {"zeros by length", [](int i) { return std::string(static_cast<size_t>(i % 64), '\0') + std::to_string(i / 64); }},
    };
    constexpr int kKeys = 4096;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::set<size_t> slots;
        std::set<std::string> keys;
        for (int i = 0; i < kKeys; ++i) {
            keys.insert(c.key(i));
            slots.insert(zv::hashText(c.key(i)) & (kKeys - 1));
        }
        ASSERT_EQ(keys.size(), static_cast<size_t>(kKeys));
        EXPECT_GT(slots.size(), kKeys * 6 / 10);
    }
    EXPECT_NE(zv::hashText(""), zv::hashText(std::string(1, '\0')));
    EXPECT_EQ(zv::hashText("onCreate"), zv::TextHash{}(std::string("onCreate")));
}
