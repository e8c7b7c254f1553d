#include "zelvane/core/zvClock.h"

#include <chrono>

namespace zv {
namespace {
int64_t steadyNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
// Read on every tick, many times: a plain pointer, set before any code runs.
constinit IClock* g_current = nullptr;
}  // namespace

RealClock::RealClock() : originNs_(steadyNs()) {}
double RealClock::nowMs() const { return static_cast<double>(steadyNs() - originNs_) / 1e6; }

namespace {
IClock& realClock() {
    static RealClock real;
    return real;
}
}  // namespace

IClock& clock() { return g_current ? *g_current : realClock(); }
void setClock(IClock* c) { g_current = c; }

}  // namespace zv
