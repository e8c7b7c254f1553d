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
        uint64_t w = 0;
        for (size_t i = 0; i < n; ++i) w |= static_cast<uint64_t>(static_cast<unsigned char>(p[i])) << (8 * i);
        h = (h ^ w) * 0x94D049BB133111EBull;
    }
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 32;
    return static_cast<size_t>(h);
}

struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return hashText(s); }
};

}  // namespace zv
