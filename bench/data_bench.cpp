// Start to DataLoaded on the shipped game data.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <thread>

#include "app/DataLoader.h"
#include "zelvane/core/zvClock.h"
#include "zelvane/core/zvMainLoop.h"
#include "zelvane/core/zvRuntime.h"
#include "zelvane/core/zvTime.h"
#include "zelvane/debug/zvLog.h"
#include "zelvane/tools/helpers/zvURLLoader.h"
#include "zelvane/zv.h"

namespace {
class LoadDone : public zvElement {
    ZV_CLASS(LoadDone, zvElement)
public:
    void onDataLoaded() { done = true; }
    void onDataLoadFailed() { failed = true; }
    // Two flags, so that a failed load also ends the wait instead of looping for ever.
    bool done = false, failed = false;
};
}  // namespace
ZV_REGISTER(LoadDone, "bench", zv::IListener)
void LoadDone::bind(zv::Binder<LoadDone>& b) { b.ZV_METHOD(LoadDone, onDataLoaded).ZV_METHOD(LoadDone, onDataLoadFailed); }

namespace {
void BM_StartToDataLoaded(benchmark::State& state) {
    // Two levels above the executable: for build/bench/x this is build.
    const auto root = std::filesystem::canonical("/proc/self/exe").parent_path().parent_path();
    for (auto _ : state) {
        // The whole start-up is repeated in each pass and is part of the time, not just the
        // loading.
        zv::resetForTests();
        zvLog::setTrace(false);
        zv::RealClock clock;
        zv::setClock(&clock);
        zvURLLoader::setDataRoot(root.string());
        zv::runtime().launchParams["path"] = "data";
        auto app = std::make_unique<zvApp>();
        zvTime::start();
        // Created before the loader, so that it is already listening when the result is announced.
        auto* w = zvApp::create<LoadDone>();
        zvApp::create<DataLoader>();
        // Turns the main loop by hand until either message arrives, yielding so that other threads
        // can run.
        while (!w->done && !w->failed) {
            zv::MainLoop::runOnce();
            std::this_thread::yield();
        }
        if (w->failed) state.SkipWithError("the shipped data did not load");
        // Destroyed while this pass's clock still exists.
        app.reset();
    }
    zv::runtime().launchParams.clear();
    zv::resetForTests();
}
BENCHMARK(BM_StartToDataLoaded)->Unit(benchmark::kMillisecond);
}  // namespace
