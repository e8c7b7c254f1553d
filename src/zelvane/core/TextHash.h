#pragma once
// A string hash that also takes string views, so unordered maps keyed by std::string are searched
// with a view or a literal without building a string (use with std::equal_to<>).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace zv {

/// A fast hash of a short text: eight bytes at a time, then a final mix so that the low bits (what
/// a power-of-two table takes) depend on every byte. Not for untrusted keys in bulk.
inline size_t hashText(std::string_view s) {
    const char* p = s.data();
    size_t n = s.size();
    uint64_t h = 0x9E3779B97F4A7C15ull ^ (static_cast<uint64_t>(n) * 0xFF51AFD7ED558CCDull);
    while (n >= 8) {
        uint64_t w;
        std::memcpy(&w, p, 8);
        h = (h ^ w) * 0xBF58476D1CE4E5B9ull;
        h ^= h >> 31;
        p += 8;
        n -= 8;
    }
    if (n) {
        // The last 1-7 bytes in at most two loads that stay inside the text: the eight bytes that
        // end it when the text is longer, else two overlapping halves (or the first, middle and
        // last byte). The length is already in h, so overlaps tell nothing apart wrongly.
        uint64_t w;
        if (s.size() >= 8) {
            std::memcpy(&w, p + n - 8, 8);
        } else if (n >= 4) {
            uint32_t a, b;
            std::memcpy(&a, p, 4);
            std::memcpy(&b, p + n - 4, 4);
            w = a | (static_cast<uint64_t>(b) << 32);
        } else {
            const auto byte = [p](size_t i) { return static_cast<uint64_t>(static_cast<unsigned char>(p[i])); };
            w = byte(0) | (byte(n >> 1) << 8) | (byte(n - 1) << 16);
        }
        h = (h ^ w) * 0x94D049BB133111EBull;
    }
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 32;
    return static_cast<size_t>(h);
}

/// Whether n bytes at a and b are the same, for short texts: word loads that stay inside both
/// (the last word overlapping the one before it), no call out for the few bytes of a key.
inline bool sameBytes(const char* a, const char* b, size_t n) {
    if (n >= 8) {
        uint64_t x, y;
        for (size_t i = 0; i + 8 < n; i += 8) {
            std::memcpy(&x, a + i, 8);
            std::memcpy(&y, b + i, 8);
            if (x != y) return false;
        }
        std::memcpy(&x, a + n - 8, 8);
        std::memcpy(&y, b + n - 8, 8);
        return x == y;
    }
    if (n >= 4) {
        uint32_t x0, y0, x1, y1;
        std::memcpy(&x0, a, 4);
        std::memcpy(&y0, b, 4);
        std::memcpy(&x1, a + n - 4, 4);
        std::memcpy(&y1, b + n - 4, 4);
        return ((x0 ^ y0) | (x1 ^ y1)) == 0;
    }
    if (n == 0) return true;
    return a[0] == b[0] && a[n >> 1] == b[n >> 1] && a[n - 1] == b[n - 1];
}

/// Same text, told apart by length first.
inline bool sameText(std::string_view a, std::string_view b) {
    return a.size() == b.size() && sameBytes(a.data(), b.data(), a.size());
}

struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return hashText(s); }
};

}  // namespace zv
