#pragma once
// Monotonic milliseconds. The real clock reads steady_clock; the manual clock moves only when a
// test (or the headless runner) advances it.
#include <cstdint>

namespace zv {

class IClock {
public:
    virtual ~IClock() = default;
    virtual double nowMs() const = 0;
};

class RealClock : public IClock {
public:
    RealClock();
    double nowMs() const override;

private:
    int64_t originNs_;
};

class ManualClock : public IClock {
public:
    explicit ManualClock(double startMs = 0) : now_(startMs) {}
    double nowMs() const override { return now_; }
    void advance(double ms) { now_ += ms; }
    void set(double ms) { now_ = ms; }

private:
    double now_;
};

/// The clock everything reads; the real one unless a test or the headless runner installs another.
IClock& clock();
void setClock(IClock* c);  // null restores the real clock

}  // namespace zv
