/*
 * Keeps one 64-bit Mersenne Twister and the seed it was last given.
 */
#include "zelvane/core/zvRandom.h"

#include <random>

namespace zv {
namespace {
struct State {
    uint64_t seed = 0x5eed;
    std::mt19937_64 gen{0x5eed};
};
State& state() {
    static State s;
    return s;
}
}  // namespace

void Random::seed(uint64_t s) {
    state().seed = s;
    state().gen.seed(s);
}
uint64_t Random::currentSeed() { return state().seed; }
// The top 53 bits fill a double exactly, so 1 is never reached.
double Random::unit() { return static_cast<double>(state().gen() >> 11) * 0x1.0p-53; }

}  // namespace zv
