#include "zelvane/core/zvTime.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "zelvane/core/zvClock.h"
#include "zelvane/core/zvFactory.h"
#include "zelvane/zvObject.h"

namespace {

struct CallList {
    std::vector<zvTime::Callable> items;
    std::vector<zvTime::Callable> scratch;  // reused by every pass: no allocation in steady state
    int depth = 0;

    void pass() {
        // A pass may run inside another pass of the same list only through re-entrant ticks; give
        // such a pass its own copy rather than disturbing the outer one.
        if (depth > 0) {
            const std::vector<zvTime::Callable> copy = items;
            for (const auto& c : copy) c.fn(c.self);
            return;
        }
        ++depth;
        scratch.assign(items.begin(), items.end());
        for (size_t i = 0; i < scratch.size(); ++i) scratch[i].fn(scratch[i].self);
        scratch.clear();
        --depth;
    }
    void remove(const zvTime::Callable& f) {
        auto it = std::find(items.begin(), items.end(), f);
        if (it != items.end()) items.erase(it);
    }
};

struct State {
    bool started = false;
    int32_t fps = 30;
    double lastTick = 0, lastFixed = 0;
    double deltaT = 0, realDeltaT = 0, fixedDeltaT = 0;
    double nextTickDue = 0, nextFixedDue = 0;
    CallList update, late, fixed;
};

State& st() {
    static State s;
    return s;
}

double now() { return zv::clock().nowMs(); }

}  // namespace

void zvTime::start() {
    State& s = st();
    reset();
    s.started = true;
    s.nextTickDue = now() + tickDelayMs();
    s.nextFixedDue = now() + kFixedDelayMs;
}

void zvTime::reset() {
    State& s = st();
    s.lastTick = s.lastFixed = now();
    s.deltaT = 0;
    s.fixedDeltaT = 0;
}

bool zvTime::started() { return st().started; }

void zvTime::setFps(double fps) {
    if (!std::isfinite(fps)) return;
    st().fps = static_cast<int32_t>(std::clamp(std::trunc(fps), 1.0, 60.0));
}

int32_t zvTime::fps() { return st().fps; }
double zvTime::tickDelayMs() { return 1000.0 / st().fps; }
double zvTime::deltaT() { return st().deltaT; }
double zvTime::realDeltaT() { return st().realDeltaT; }
double zvTime::fixedDeltaT() { return st().fixedDeltaT; }
double zvTime::instantDeltaT() { return now() - st().lastTick; }

void zvTime::addUpdate(Callable f) { st().update.items.push_back(f); }
void zvTime::addLateUpdate(Callable f) { st().late.items.push_back(f); }
void zvTime::addFixedUpdate(Callable f) { st().fixed.items.push_back(f); }
void zvTime::removeUpdate(Callable f) { st().update.remove(f); }
void zvTime::removeLateUpdate(Callable f) { st().late.remove(f); }
void zvTime::removeFixedUpdate(Callable f) { st().fixed.remove(f); }
size_t zvTime::updateCount() { return st().update.items.size(); }

void zvTime::update() { st().update.pass(); }
void zvTime::lateUpdate() { st().late.pass(); }
void zvTime::fixedUpdate() { st().fixed.pass(); }

void zvTime::onUpdate() {
    State& s = st();
    const double t = now();
    s.realDeltaT = s.deltaT = t - s.lastTick;
    if (s.deltaT > 2000) s.deltaT = tickDelayMs();  // a stall counts as one nominal tick
    s.lastTick = t;
    update();
    lateUpdate();
    zvFactory::poolRecycledObjects();
}

void zvTime::onFixedUpdate() {
    State& s = st();
    const double t = now();
    s.fixedDeltaT = std::min(t - s.lastFixed, 2 * kFixedDelayMs);
    s.lastFixed = t;
    fixedUpdate();
}

void zvTime::onThrottle(const char* state, double targetFrameRate) {
    zv::log("[ZV] throttled:", state, targetFrameRate);
}

double zvTime::runDueTimers() {
    State& s = st();
    if (!s.started) return 1e9;
    const double t = now();
    // Timers fire late rather than in bursts: a timer that fell behind runs once and is re-armed.
    if (t >= s.nextFixedDue) {
        onFixedUpdate();
        s.nextFixedDue += kFixedDelayMs;
        if (s.nextFixedDue <= t) s.nextFixedDue = t + kFixedDelayMs;
    }
    if (t >= s.nextTickDue) {
        onUpdate();
        s.nextTickDue += tickDelayMs();
        if (s.nextTickDue <= t) s.nextTickDue = t + tickDelayMs();
    }
    return std::max(0.0, std::min(s.nextTickDue, s.nextFixedDue) - now());
}

double zvTime::nextDueMs() {
    const State& s = st();
    return s.started ? std::min(s.nextTickDue, s.nextFixedDue) : std::numeric_limits<double>::infinity();
}

void zvTime::shutdown() { st() = State(); }
