#include "zelvane/core/zvTime.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "zelvane/core/zvClock.h"
#include "zelvane/core/zvFactory.h"
#include "zelvane/zvObject.h"

namespace {

struct CallList {
    // Removed entries become holes (fn null) that are swept once no pass is running and holes are
    // many, so that the usual first-in, first-out removals cost no shifting of the whole list.
    std::vector<zvTime::Callable> items;
    std::vector<zvTime::Callable> scratch;  // reused by every pass: no allocation in steady state
    size_t head = 0;                        // no live entry before this index
    size_t holes = 0;
    int depth = 0;

    void pass() {
        std::vector<zvTime::Callable> own;
        std::vector<zvTime::Callable>& copy = depth > 0 ? own : scratch;  // a re-entrant pass gets its own copy
        ++depth;
        copy.assign(items.begin() + static_cast<std::ptrdiff_t>(head), items.end());
        for (size_t i = 0; i < copy.size(); ++i)
            if (copy[i].fn) copy[i].fn(copy[i].self);
        copy.clear();
        --depth;
        sweep();
    }
    void add(const zvTime::Callable& f) { items.push_back(f); }
    void remove(const zvTime::Callable& f) {
        for (size_t i = head; i < items.size(); ++i)
            if (items[i] == f) {
                items[i] = zvTime::Callable{};
                ++holes;
                while (head < items.size() && !items[head].fn) ++head;
                sweep();
                return;
            }
    }
    size_t size() const { return items.size() - holes; }
    void sweep() {
        if (depth > 0 || holes < 32 || holes * 2 < items.size()) return;
        std::erase_if(items, [](const zvTime::Callable& c) { return c.fn == nullptr; });
        holes = 0;
        head = 0;
    }
};

struct State {
    bool started = false;
    int32_t fps = 30;
    double lastTick = 0, lastFixed = 0;
    double deltaT = 0, realDeltaT = 0, fixedDeltaT = 0;
    double nextTickDue = 0, nextFixedDue = 0;
    CallList update, late, fixed;
    std::vector<void (*)(double)> tickHooks;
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

void zvTime::addUpdate(Callable f) { st().update.add(f); }
void zvTime::addLateUpdate(Callable f) { st().late.add(f); }
void zvTime::addFixedUpdate(Callable f) { st().fixed.add(f); }
void zvTime::removeUpdate(Callable f) { st().update.remove(f); }
void zvTime::removeLateUpdate(Callable f) { st().late.remove(f); }
void zvTime::removeFixedUpdate(Callable f) { st().fixed.remove(f); }
size_t zvTime::updateCount() { return st().update.size(); }

void zvTime::addTickHook(void (*hook)(double)) {
    auto& h = st().tickHooks;
    if (std::find(h.begin(), h.end(), hook) == h.end()) h.push_back(hook);
}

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
    for (auto hook : s.tickHooks) hook(s.deltaT * 0.001);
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
