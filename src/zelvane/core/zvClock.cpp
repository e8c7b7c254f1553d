#include "zelvane/core/zvClock.h"

#include <chrono>

namespace zv {
namespace {
int64_t steadyNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
IClock*& current() {
    static IClock* c = nullptr;
    return c;
}
}  // namespace

RealClock::RealClock() : originNs_(steadyNs()) {}
double RealClock::nowMs() const { return static_cast<double>(steadyNs() - originNs_) / 1e6; }

IClock& clock() {
    static RealClock real;
    return current() ? *current() : real;
}
void setClock(IClock* c) { current() = c; }

}  // namespace zv
