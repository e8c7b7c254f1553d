// The debug overlays' cost per frame-clock tick with 300 live classes in the census, against the
// same tick without overlays; and a log line appended to a long console log.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <utility>

#include "platform/HeadlessRuntime.h"
#include "platform/display/Stage.h"
#include "tarnelle/tnScene.h"
#include "zelvane/core/zvClock.h"
#include "zelvane/core/zvMainLoop.h"
#include "zelvane/core/zvTime.h"
#include "zelvane/debug/zvCommandManager.h"
#include "zelvane/debug/zvLog.h"
#include "zelvane/zv.h"

namespace {

// 300 distinct classes for the census, made from one template.
template <int N>
class CensusItem : public zvObject {
    ZV_CLASS(CensusItem, zvObject)
};

template <int N>
zv::ClassInfo& CensusItem<N>::staticClass() {
    static const std::string name = "CensusItem" + std::to_string(N);
    static zv::ClassInfo ci("bench.census", name, &zvObject::staticClass(), 0, zv::factoryFor<CensusItem<N>>(),
                            [](zv::ClassInfo& c) {
                                zv::Binder<CensusItem<N>> b(c);
                                CensusItem<N>::bind(b);
                            });
    return ci;
}
template <int N>
void CensusItem<N>::bind(zv::Binder<CensusItem<N>>&) {}

constexpr int kClasses = 300;

// Pack expansions in an initialiser list rather than folds: a fold of 300 terms nests too deep
// for some compilers.
template <int... N>
bool registerAll(std::integer_sequence<int, N...>) {
    [[maybe_unused]] const bool added[] = {(zv::ClassRegistry::add(CensusItem<N>::staticClass()), true)...};
    return true;
}
[[maybe_unused]] const bool kRegistered = registerAll(std::make_integer_sequence<int, kClasses>{});

template <int... N>
void createAll(std::integer_sequence<int, N...>) {
    // Two of each, so that every class has a row of its own.
    [[maybe_unused]] const bool made[] = {(zv::create<CensusItem<N>>(), zv::create<CensusItem<N>>(), true)...};
}

struct ConsoleBench {
    explicit ConsoleBench(bool overlays) {
        zvLog::setTrace(false);
        zv::resetForTests();
        zv::setClock(&clock);
        runtime = std::make_unique<zvp::HeadlessRuntime>(zvp::HeadlessOptions{.width = 1024, .height = 768});
        tnScene::setRuntime(runtime.get());
        app = zv::init<zvApp>();
        createAll(std::make_integer_sequence<int, kClasses>{});
        if (overlays)
            for (const char* c : {"debug objects", "debug fps", "debug memory", "debug stats"})
                zvCommandManager::GetInstance().performCommand(c);
        zv::MainLoop::advance(clock, 100);
    }
    ~ConsoleBench() {
        delete app;
        zv::resetForTests();
        zvLog::setTrace(true);
    }
    zv::ManualClock clock;
    std::unique_ptr<zvp::HeadlessRuntime> runtime;
    zvApp* app = nullptr;
};

void tickWith(benchmark::State& state, bool overlays) {
    ConsoleBench b(overlays);
    const double tick = zvTime::tickDelayMs();
    for (auto _ : state) {
        zv::MainLoop::advance(b.clock, tick);
        tnScene::stage().enterFrame();  // the display frame the counters measure on
    }
}

void BM_TickWithoutOverlays(benchmark::State& state) { tickWith(state, false); }
void BM_TickWithOverlays300Classes(benchmark::State& state) { tickWith(state, true); }
BENCHMARK(BM_TickWithoutOverlays)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TickWithOverlays300Classes)->Unit(benchmark::kMicrosecond);

// One line into a console that holds many already: flat, since only the lines in view are laid out.
void BM_ConsoleLineAfter(benchmark::State& state) {
    ConsoleBench b(false);
    for (int64_t i = 0; i < state.range(0); ++i) zvLog::addLine("a line of the log that is not short at all");
    for (auto _ : state) zvLog::addLine("one more line");
}
BENCHMARK(BM_ConsoleLineAfter)->Arg(100)->Arg(100000);

}  // namespace
