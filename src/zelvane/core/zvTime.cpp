#include "zelvane/core/zvTime.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "zelvane/core/zvClock.h"
#include "zelvane/core/zvFactory.h"
#include "zelvane/zvObject.h"

namespace {

struct CallList {
    // A pass walks the entries there were when it began, in place. Removed entries become holes
    // (fn null) that are swept once no pass is running and holes are many, so that the usual
    // first-in, first-out removals cost no shifting of the whole list. An entry removed while a
    // pass runs stays as a tombstone stamped with the time of removal: the passes that began
    // before still call it (as they would a copy taken at their start), later ones do not.
    struct Item {
        zvTime::Callable call;
        uint64_t removedAt = 0;  // 0 while listed
    };
    std::vector<Item> items;
    size_t head = 0;  // no live entry before this index
    size_t holes = 0;
    size_t tombstones = 0;
    uint64_t clock = 0;  // stamps pass starts and removals under a pass
    int depth = 0;

    void pass() {
        const uint64_t start = ++clock;
        const size_t from = head, n = items.size();  // entries added during the pass are not reached
        ++depth;
        for (size_t i = from; i < n && i < items.size(); ++i) {
            const Item it = items[i];  // the call may add entries and move the list
            if (it.call.fn && (it.removedAt == 0 || it.removedAt > start)) it.call.fn(it.call.self);
        }
        if (--depth == 0 && tombstones) buryTombstones();
        sweep();
    }
    void add(const zvTime::Callable& f) { items.push_back(Item{f, 0}); }
    void remove(const zvTime::Callable& f) {
        for (size_t i = head; i < items.size(); ++i)
            if (items[i].removedAt == 0 && items[i].call == f) {
                if (depth > 0) {
                    items[i].removedAt = ++clock;
                    ++tombstones;
                    return;
                }
                items[i].call = zvTime::Callable{};
                ++holes;
                skipHoles();
                sweep();
                return;
            }
    }
    size_t size() const { return items.size() - holes - tombstones; }
    void buryTombstones() {
        for (Item& it : items)
            if (it.removedAt != 0) it = Item{};
        holes += tombstones;
        tombstones = 0;
        skipHoles();
    }
    void skipHoles() {
        while (head < items.size() && !items[head].call.fn) ++head;
    }
    void sweep() {
        // Once half the list is holes: a pass walks no more than twice the live entries.
        if (depth > 0 || holes == 0 || holes * 2 < items.size()) return;
        std::erase_if(items, [](const Item& c) { return c.call.fn == nullptr; });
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

// Initialised before any code runs and read without a guard: every tick asks for it often.
constinit State g_state;

inline State& st() { return g_state; }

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
