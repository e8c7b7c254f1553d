#pragma once
// Finds a name in a fixed list (the rows of a table) without walking the list: an open-addressed
// index on the name's hash. Every hit is confirmed by the whole name, and where the list holds a
// name twice the first one is found, as a walk would.
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "zelvane/core/TextHash.h"

template <size_t N>
class NameIndex {
public:
    /// What find() gives for a name the list does not hold.
    static constexpr size_t npos = N;

    /// `name(i)` gives the i-th name; the names must outlive the index.
    template <class NameAt>
    explicit NameIndex(NameAt name) {
        slots_.fill(kEmpty);
        for (size_t i = 0; i < N; ++i) {
            names_[i] = name(i);
            size_t s = slot(names_[i]);
            while (slots_[s] != kEmpty) s = (s + 1) & kMask;
            slots_[s] = static_cast<uint8_t>(i);
        }
    }

    /// The place of the name in the list, or npos.
    size_t find(std::string_view name) const {
        for (size_t s = slot(name);; s = (s + 1) & kMask) {
            const uint8_t i = slots_[s];
            if (i == kEmpty) return npos;
            if (names_[i] == name) return i;
        }
    }

private:
    static constexpr uint8_t kEmpty = 0xFF;
    static_assert(N < kEmpty);
    static constexpr size_t kSlots = std::bit_ceil(4 * N);  // at most a quarter full
    static constexpr size_t kMask = kSlots - 1;

    static size_t slot(std::string_view s) { return zv::hashText(s) & kMask; }

    std::array<std::string_view, N> names_{};
    std::array<uint8_t, kSlots> slots_{};
};
