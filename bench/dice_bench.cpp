// The 3D dice: the physics of one two-dice throw from the throw to rest (CPU time, and the simulated
// seconds it rolls), and a 1024 x 768 frame on the offscreen GL runtime with the three dice drawn
// in the layer "3d", against the same frame without them.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "app/DataLoader.h"
#include "app/Scene.h"
#include "platform/HeadlessRuntime.h"
#include "platform/gl3d/Scene3D.h"
#include "platform/gpu2d/Display.h"
#include "platform/gpu2d/Framework.h"
#include "platform/physics/PhysicsWorld.h"
#include "tarnelle/externals/3d/tn3DScene.h"
#include "tarnelle/externals/gpu/nodes/tnGpuLayerNode.h"
#include "tarnelle/externals/gpu/tnGpuScene.h"
#include "tarnelle/tnScene.h"
#include "views/Dice.h"
#include "views/DiceRenderLayer.h"
#include "views/DiceScene.h"
#include "zelvane/core/zvClock.h"
#include "zelvane/core/zvMainLoop.h"
#include "zelvane/core/zvRandom.h"
#include "zelvane/core/zvTime.h"
#include "zelvane/debug/zvLog.h"
#include "zelvane/zv.h"

namespace {

/// A booted app on the manual clock with the dice scene; the die models from the build's data folder.
struct DiceBench {
    explicit DiceBench(bool gl) {
        zvLog::setTrace(false);
        zv::resetForTests();
        zv::setClock(&clock);
        DataLoader::path =
            std::filesystem::canonical("/proc/self/exe").parent_path().parent_path().string() + "/data/";
        runtime = std::make_unique<zvp::HeadlessRuntime>(
            zvp::HeadlessOptions{.width = 1024, .height = 768, .gl = gl});
        tnScene::setRuntime(runtime.get());
        app = zv::init<zvApp>();
        zv::Random::seed(7);
        dice = zv::create<DiceScene>();
    }
    ~DiceBench() {
        delete app;
        zv::resetForTests();
        zv::setClock(nullptr);
        zvLog::setTrace(true);
    }
    bool awake() const { return dice->die(0)->active() || dice->die(1)->active() || dice->die(2)->active(); }

    zv::ManualClock clock;
    std::unique_ptr<zvp::HeadlessRuntime> runtime;
    zvApp* app = nullptr;
    DiceScene* dice = nullptr;
};

/// One throw of two dice, frame by frame at 30 frames a second until both sleep.
void BM_DicePhysicsTwoDiceThrowToRest(benchmark::State& state) {
    DiceBench bench(false);
    double simulated = 0;
    int64_t throws = 0;
    for (auto _ : state) {
        zv::shout("RollDie3D", 2);
        const double start = bench.dice->world().simulatedSeconds();
        do {
            bench.clock.advance(1000.0 / 30);
            tn3DScene::enterFrame();
        } while (bench.awake());
        simulated += bench.dice->world().simulatedSeconds() - start;
        ++throws;
    }
    state.counters["simulatedSecondsToRest"] = simulated / static_cast<double>(throws);
}
BENCHMARK(BM_DicePhysicsTwoDiceThrowToRest)->Unit(benchmark::kMillisecond);

/// The game's 1024 x 768 frame (a full-screen board quad under the layer "3d"), with three posed
/// dice drawn inside the layer or without them: the difference is what the dice add; drawn
/// smoothed (as the game does) or straight.
void BM_DiceFrameThreeDice(benchmark::State& state) {
    DiceBench bench(true);
    if (!bench.runtime->hasGl() || !tnGpuScene::framework() || !tnGpuScene::framework()->renderer()) {
        state.SkipWithError("no offscreen GL context");
        return;
    }
    zv::create<Scene>();
    auto board = std::make_shared<zvp::g2d::Quad>(1024, 768, 0xE9DFC6);
    static_cast<zvp::g2d::Container&>(*tnGpuScene::getLayer("gpuUI")->gpuContent()).addChild(board);
    const bool withDice = state.range(0) != 0;
    tn3DScene::scene()->antiAlias = static_cast<int>(state.range(1)) * 2;
    if (withDice) DiceRenderLayer::attachToLayer();
    bench.dice->fakeRoll(4, 2, 6);
    for (int i = 0; i < 20; ++i) zv::MainLoop::advance(bench.clock, 1000.0 / 30);  // posed and still
    for (int i = 0; i < 3; ++i) bench.dice->die(i)->model()->visible = withDice;
    zvp::Renderer2D* r = tnGpuScene::framework()->renderer();
    for (auto _ : state) {
        tn3DScene::enterFrame();
        benchmark::DoNotOptimize(r->readPixel(512, 400));  // waits for the frame to finish
    }
}
BENCHMARK(BM_DiceFrameThreeDice)
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->ArgNames({"dice", "smoothed"})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
