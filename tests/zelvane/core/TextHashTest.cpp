#include <gtest/gtest.h>

#include <cstring>
#include <memory>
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

namespace {
// A text in a heap block of exactly its size: a read past either end is seen by the address
// sanitizer (a std::string's inline buffer would hide it).
std::unique_ptr<char[]> exactCopy(const std::string& s) {
    auto p = std::make_unique<char[]>(s.size() ? s.size() : 1);
    std::memcpy(p.get(), s.data(), s.size());
    return p;
}
}  // namespace

TEST(TextHash, EveryByteOfEveryLengthCounts) {
    // The tail is read in overlapping loads: each byte, at any length, must still change the hash,
    // and the same text must hash the same wherever it lies.
    for (size_t n = 0; n <= 24; ++n) {
        SCOPED_TRACE(n);
        std::string text;
        for (size_t i = 0; i < n; ++i) text += static_cast<char>('a' + i);
        const auto base = exactCopy(text);
        const size_t h = zv::hashText(std::string_view(base.get(), n));
        EXPECT_EQ(h, zv::hashText(text));
        for (size_t i = 0; i < n; ++i) {
            SCOPED_TRACE(i);
            std::string other = text;
            other[i] = static_cast<char>(other[i] ^ 0x20);
            const auto changed = exactCopy(other);
            EXPECT_NE(h, zv::hashText(std::string_view(changed.get(), n)));
            EXPECT_FALSE(zv::sameBytes(base.get(), changed.get(), n));
            EXPECT_FALSE(zv::sameText(std::string_view(base.get(), n), std::string_view(changed.get(), n)));
        }
        const auto again = exactCopy(text);
        EXPECT_TRUE(zv::sameBytes(base.get(), again.get(), n));
        EXPECT_TRUE(zv::sameText(std::string_view(base.get(), n), text));
        if (n) {
            EXPECT_FALSE(zv::sameText(std::string_view(base.get(), n - 1), text));
        }
    }
}
