// Frame ticks with active update states, many delayed calls, and state toggles.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "zelvane/core/zvClock.h"
#include "zelvane/core/zvTime.h"
#include "zelvane/debug/zvLog.h"
#include "zelvane/tools/zvActionT.h"
#include "zelvane/tools/zvStatesT.h"
#include "zelvane/zv.h"
#include "zelvane/zvElement.h"
#include "zelvane/tools/zvTweenT.h"
#include "zelvane/tools/helpers/zvTweenable.h"
#include "platform/tween/Tweener.h"
#include <map>

// The element that the benchmarks drive. Its handlers only count or do nothing, so the time
// measured is mainly that of the library calling them.
class BenchTicker : public zvElement {
    ZV_CLASS(BenchTicker, zvElement)
public:
    void onRunUpdate() { ++ticks; }
    void onOnEnter() {}
    void onOffEnter() {}
    void fired() { ++calls; }
    int64_t ticks = 0;
    int64_t calls = 0;
};
ZV_REGISTER(BenchTicker, "bench", 0)
void BenchTicker::bind(zv::Binder<BenchTicker>& b) {
    // The bound names join state and event: activateState("run") leads to "$run_onUpdate". The
    // delayed calls find "fired" by its plain name, so renaming either side breaks the link.
    b.method<&BenchTicker::onRunUpdate>("$run_onUpdate")
        .method<&BenchTicker::onOnEnter>("$on_onEnter")
        .method<&BenchTicker::onOffEnter>("$off_onEnter")
        .ZV_METHOD(BenchTicker, fired);
}

namespace {
// Atomic because operator new can be called from several threads at once.
std::atomic<int64_t> gAllocations{0};
}  // namespace

// The counting allocator pairs malloc with free on purpose.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

// Counts heap allocations, so that the tick benchmarks can report how many a tick makes.
void* operator new(std::size_t n) {
    ++gAllocations;
    // malloc(0) may return null, which would be mistaken for lack of memory, so an empty request
    // asks for one byte.
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
// The sized form must be replaced too, since every block here comes from malloc.
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

struct ClockWorld {
    ClockWorld() {
        zv::resetForTests();
        zvLog::setTrace(false);
        zv::setClock(&clock);
        root = std::make_unique<zvApp>();
        zvTime::start();
    }
    ~ClockWorld() {
        root.reset();
        zv::resetForTests();
    }
    // The clock moves first, by a thirtieth of a second (about 33.3 ms), so that the update sees
    // the new time.
    void tick() {
        clock.advance(1000.0 / 30);
        zvTime::onUpdate();
    }
    zv::ManualClock clock;
    std::unique_ptr<zvApp> root;
};

void BM_TickWithActiveStates(benchmark::State& state) {
    ClockWorld w;
    for (int64_t i = 0; i < state.range(0); ++i) zvApp::create<BenchTicker>()->activateState("run");
    for (int i = 0; i < 10; ++i) w.tick();  // reach the steady state
    // Read after the warm-up, so set-up allocations stay out of the figure.
    const int64_t before = gAllocations.load();
    for (auto _ : state) w.tick();
    state.counters["allocs_per_tick"] =
        static_cast<double>(gAllocations.load() - before) / static_cast<double>(state.iterations());
    // Items are element updates: 10 ticks with 100 elements count as 1000, and with no elements as
    // 0.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TickWithActiveStates)->Arg(0)->Arg(100)->Arg(1000);

void BM_TenThousandDelayedCalls(benchmark::State& state) {
    ClockWorld w;
    auto* t = zvApp::create<BenchTicker>();
    for (auto _ : state) {
        // The delays go 1, 2, 3, 1 and so on: of 10000 calls, 3334 wait 1 and 3333 each wait 2 and
        // 3.
        for (int i = 0; i < 10000; ++i) t->action()->delayF(1 + i % 3, "fired");
        for (int i = 0; i < 3; ++i) w.tick();
    }
    benchmark::DoNotOptimize(t->calls);
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_TenThousandDelayedCalls)->Unit(benchmark::kMillisecond);

void BM_HundredThousandStateToggles(benchmark::State& state) {
    ClockWorld w;
    auto* t = zvApp::create<BenchTicker>();
    for (auto _ : state) {
        // Two activations a round make the 100000 toggles counted below.
        for (int i = 0; i < 50000; ++i) {
            t->activateState("on");
            t->activateState("off");
        }
        w.tick();
    }
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_HundredThousandStateToggles)->Unit(benchmark::kMillisecond);

// A bare tween target. Any name other than "x" or "y" reads and writes alpha, and no name is
// refused.
struct BenchBox : zvp::TweenTarget {
    double x = 0, y = 0, alpha = 1;
    bool getTweenProperty(const std::string& n, double& out) const override {
        out = n == "x" ? x : n == "y" ? y : alpha;
        return true;
    }
    bool setTweenProperty(const std::string& n, double v) override {
        (n == "x" ? x : n == "y" ? y : alpha) = v;
        return true;
    }
};

void BM_StepTweens(benchmark::State& state) {
    ClockWorld w;
    auto* owner = zvApp::create<BenchTicker>();
    std::vector<std::shared_ptr<BenchBox>> boxes;
    zvp::TweenVars vars;
    vars.props = {{"x", 100, false}, {"y", 50, false}};
    // Repeating without end keeps these tweens at work however many steps are measured.
    vars.repeat = -1;
    vars.yoyo = true;
    for (int i = 0; i < 1000; ++i) {
        boxes.push_back(std::make_shared<BenchBox>());
        // Durations run from 1 to 5, with 200 boxes on each.
        zvp::Tweener::global().to(boxes.back(), 1 + i % 5, vars);
    }
    for (int i = 0; i < 200; ++i) {
        boxes.push_back(std::make_shared<BenchBox>());
        // Each tween gets its own name, "h0" to "h199", and a duration far too long to finish
        // during the run.
        owner->tween()->add(boxes.back(), "h" + std::to_string(i))->alpha(0, 1, 1e6);
    }
    for (int i = 0; i < 10; ++i) w.tick();
    const int64_t before = gAllocations.load();
    // Steps the tweener directly, in seconds, so the clock and the element updates are not
    // measured.
    for (auto _ : state) zvp::Tweener::global().step(1.0 / 30);
    state.counters["allocs_per_step"] =
        static_cast<double>(gAllocations.load() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_StepTweens);

}  // namespace
