#pragma once
// The process's one random generator. Seeded, so that a game replays from its seed.
#include <cstdint>

namespace zv {

class Random {
public:
    static void seed(uint64_t s);
    static uint64_t currentSeed();
    /// Uniform in [0, 1).
    static double unit();
};

}  // namespace zv
