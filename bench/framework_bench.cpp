// Calls by name, bus fan-out, and object churn, with boost::signals2 as the fan-out to beat.
#include <benchmark/benchmark.h>

#include <boost/signals2.hpp>
#include <memory>
#include <vector>

#include "zelvane/core/zvFactory.h"
#include "zelvane/debug/zvLog.h"
#include "zelvane/zv.h"

// Times three costs of the object framework: calling a method through its symbol, sending one
// message to many listeners, and creating and releasing objects. The classes bind their methods by
// name, and the benchmarks reach them through those names or through the factory. Each framework
// benchmark builds its own World first, so its objects live between two resets. The signals2
// benchmark needs no World and repeats the message fan-out with the same listener counts, for
// comparison.
class BenchTarget : public zvObject {
    ZV_CLASS(BenchTarget, zvObject)
public:
    void inc(int32_t by) { count += by; }
    void onBenchMsg(int32_t by) { count += by; }
    int64_t count = 0;
};
ZV_REGISTER(BenchTarget, "bench", 0)
void BenchTarget::bind(zv::Binder<BenchTarget>& b) { b.ZV_METHOD(BenchTarget, inc).ZV_METHOD(BenchTarget, onBenchMsg); }

class BenchPooled : public zvObject {
    ZV_CLASS(BenchPooled, zvObject)
public:
    void onCreate() { ++made; }
    int made = 0;
};
ZV_REGISTER(BenchPooled, "bench", zv::IRecyclable)
void BenchPooled::bind(zv::Binder<BenchPooled>& b) { b.ZV_METHOD(BenchPooled, onCreate); }

#define ZV_H(n) \
    void onMsg##n() {}
// Pastes the number into the method pointer and the text alike: ZV_B(7) becomes
// .method<&BenchWideListener::onMsg7>("onMsg7"), one link of the chain of calls on the binder.
#define ZV_B(n) .method<&BenchWideListener::onMsg##n>("onMsg" #n)
class BenchWideListener : public zvObject {
    ZV_CLASS(BenchWideListener, zvObject)
public:
    ZV_H(0) ZV_H(1) ZV_H(2) ZV_H(3) ZV_H(4) ZV_H(5) ZV_H(6) ZV_H(7) ZV_H(8) ZV_H(9)
    ZV_H(10) ZV_H(11) ZV_H(12) ZV_H(13) ZV_H(14) ZV_H(15) ZV_H(16) ZV_H(17) ZV_H(18) ZV_H(19)
    ZV_H(20) ZV_H(21) ZV_H(22) ZV_H(23) ZV_H(24) ZV_H(25) ZV_H(26) ZV_H(27) ZV_H(28) ZV_H(29)
    ZV_H(30) ZV_H(31) ZV_H(32) ZV_H(33) ZV_H(34) ZV_H(35) ZV_H(36) ZV_H(37) ZV_H(38) ZV_H(39)
};
ZV_REGISTER(BenchWideListener, "bench", zv::IListener)
void BenchWideListener::bind(zv::Binder<BenchWideListener>& b) {
    // Keep these numbers in step with the ZV_H list: a number without its method does not compile,
    // while a method left out here is silently not bound.
    b ZV_B(0) ZV_B(1) ZV_B(2) ZV_B(3) ZV_B(4) ZV_B(5) ZV_B(6) ZV_B(7) ZV_B(8) ZV_B(9)
      ZV_B(10) ZV_B(11) ZV_B(12) ZV_B(13) ZV_B(14) ZV_B(15) ZV_B(16) ZV_B(17) ZV_B(18) ZV_B(19)
      ZV_B(20) ZV_B(21) ZV_B(22) ZV_B(23) ZV_B(24) ZV_B(25) ZV_B(26) ZV_B(27) ZV_B(28) ZV_B(29)
      ZV_B(30) ZV_B(31) ZV_B(32) ZV_B(33) ZV_B(34) ZV_B(35) ZV_B(36) ZV_B(37) ZV_B(38) ZV_B(39);
}

namespace {

struct World {
    World() {
        zv::resetForTests();
        zvLog::setTrace(false);
        root = std::make_unique<zvApp>();
    }
    ~World() {
        // The app goes before the reset, the reverse of the constructor, which resets first and
        // then builds the app.
        root.reset();
        zv::resetForTests();
    }
    std::unique_ptr<zvApp> root;
};

void BM_CallByName_Hit(benchmark::State& state) {
    World w;
    auto* t = zvApp::create<BenchTarget>();
    // Interned before the loop, so the timing covers the call alone; BM_CallByName_FromText
    // interns in each pass to add that cost.
    const zv::Symbol inc = zv::Symbol::intern("inc");
    const zv::Value arg(int32_t(1));
    for (auto _ : state) benchmark::DoNotOptimize(t->callMethod(inc, zv::Args(&arg, 1)));
    benchmark::DoNotOptimize(t->count);
}
BENCHMARK(BM_CallByName_Hit);

void BM_CallByName_Miss(benchmark::State& state) {
    World w;
    auto* t = zvApp::create<BenchTarget>();
    // BenchTarget binds no method of this name.
    const zv::Symbol missing = zv::Symbol::intern("noSuchOperation");
    for (auto _ : state) benchmark::DoNotOptimize(t->callMethod(missing));
}
BENCHMARK(BM_CallByName_Miss);

void BM_CallByName_FromText(benchmark::State& state) {
    World w;
    auto* t = zvApp::create<BenchTarget>();
    const zv::Value arg(int32_t(1));
    for (auto _ : state) benchmark::DoNotOptimize(t->callMethod(zv::Symbol::intern("inc"), zv::Args(&arg, 1)));
}
BENCHMARK(BM_CallByName_FromText);

void BM_Shout(benchmark::State& state) {
    World w;
    std::vector<BenchTarget*> targets;
    for (int64_t i = 0; i < state.range(0); ++i) {
        targets.push_back(zvApp::create<BenchTarget>());
        targets.back()->listen();
    }
    const zv::Symbol msg = zv::Symbol::forMessage("BenchMsg");
    for (auto _ : state) benchmark::DoNotOptimize(zvObject::shout(msg, int32_t(1)));
    // Counts deliveries, not shouts: 1000 passes with 100 listeners give 100,000 items.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Shout)->Arg(1)->Arg(10)->Arg(100)->Arg(1000);

void BM_Signals2(benchmark::State& state) {
    struct Target {
        int64_t count = 0;
        void onBenchMsg(int32_t by) { count += by; }
    };
    std::vector<std::unique_ptr<Target>> targets;
    boost::signals2::signal<void(int32_t)> sig;
    for (int64_t i = 0; i < state.range(0); ++i) {
        targets.push_back(std::make_unique<Target>());
        Target* t = targets.back().get();
        // The slot holds a raw pointer; sig is declared after targets and so is destroyed before
        // them.
        sig.connect([t](int32_t by) { t->onBenchMsg(by); });
    }
    for (auto _ : state) sig(1);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Signals2)->Arg(1)->Arg(10)->Arg(100)->Arg(1000);

void BM_PooledCreateRelease(benchmark::State& state) {
    World w;
    for (auto _ : state) {
        auto* o = zvApp::create<BenchPooled>();
        o->release();
        // Inside the loop, so each pass also pays for the pooling step.
        zvFactory::poolRecycledObjects();  // the end of the tick
    }
}
BENCHMARK(BM_PooledCreateRelease);

void BM_ListenerCreateRelease40Handlers(benchmark::State& state) {
    World w;
    for (auto _ : state) {
        auto* o = zvApp::create<BenchWideListener>();
        o->release();
        // This class is not registered as IRecyclable, so the pass ends with a collection instead
        // of the pooling step.
        zvFactory::collectGarbage();
    }
}
BENCHMARK(BM_ListenerCreateRelease40Handlers);

}  // namespace
