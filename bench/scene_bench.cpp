// The scene layer: building and releasing a widget's nodes from its screen template, and the frame
// time of a screen of GPU nodes (quads and texts) on the offscreen GL runtime, with and without a
// full-screen blur. On Mesa llvmpipe the frame figures measure the software rasteriser.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "app/Scene.h"
#include "platform/HeadlessRuntime.h"
#include "platform/gpu2d/Display.h"
#include "platform/gpu2d/Framework.h"
#include "tarnelle/externals/gpu/nodes/tnGpuLayerNode.h"
#include "tarnelle/externals/gpu/nodes/tnGpuTransformNode.h"
#include "tarnelle/externals/gpu/tnGpuScene.h"
#include "tarnelle/tnScene.h"
#include "tarnelle/tnTemplate.h"
#include "zelvane/core/zvFactory.h"
#include "zelvane/debug/zvLog.h"
#include "tarnelle/tools/zvSceneT.h"
#include "zelvane/zv.h"
#include "zelvane/zvElement.h"

namespace {

// Measures nodes at two levels: creating, templating and releasing them without GL, and drawing
// whole frames of them with GL. Both use one fixture, whose order matters: globals are reset
// first, then the runtime is created and handed to the scene layer, and only then do the
// application and the scene start. The destructor deletes the application and resets the globals
// in its body, while the runtime still exists, because members are destroyed after the body.
struct SceneBench {
    explicit SceneBench(bool gl) {
        zvLog::setTrace(false);
        zv::resetForTests();
        runtime = std::make_unique<zvp::HeadlessRuntime>(zvp::HeadlessOptions{.width = 1024, .height = 768, .gl = gl});
        tnScene::setRuntime(runtime.get());
        app = zv::init<zvApp>();
        zv::create<Scene>();
    }
    ~SceneBench() {
        delete app;
        zv::resetForTests();
        zvLog::setTrace(true);
    }
    std::unique_ptr<zvp::HeadlessRuntime> runtime;
    zvApp* app = nullptr;
};

// The element names n0 to n99 must match the node names used by the benchmark below. Element i
// sits at (7i, 3i), so n99 is at (693, 297).
std::string hundredElements() {
    std::string xml = "<template version=\"1\">";
    for (int i = 0; i < 100; ++i)
        xml += "<n" + std::to_string(i) + " x=\"" + std::to_string(i * 7) + "\" y=\"" + std::to_string(i * 3) +
               "\" width=\"40\" height=\"20\"/>";
    return xml + "</template>";
}

void BM_BuildAndRelease100NodesFromTemplate(benchmark::State& state) {
    SceneBench bench(false);
    const auto tpl = tnTemplate::parse(hundredElements());
    // The names are built ahead, so that formatting them is not timed.
    std::string ids[100];
    for (int i = 0; i < 100; ++i) ids[i] = "n" + std::to_string(i);
    for (auto _ : state) {
        auto* widget = zv::create<zvElement>();
        auto* root = widget->scene->createGpuTransformNode("root");
        root->attach("gpuUI");
        // Template and parent are set as defaults before the nodes are created, which lets the
        // loop below call fromTemplate without arguments.
        widget->scene->defaultTemplate = tpl;
        widget->scene->defaultTransform = zvSceneT::Parent::of(root);
        for (const std::string& id : ids) widget->scene->createGpuTransformNode(id)->fromTemplate();
        widget->release();
        // Collecting in each pass counts the freeing in the figure and keeps released widgets from
        // piling up.
        zvFactory::collectGarbage();
    }
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_BuildAndRelease100NodesFromTemplate);

void BM_Frame300GpuNodes20Texts(benchmark::State& state) {
    SceneBench bench(true);
    if (!bench.runtime->hasGl()) {
        state.SkipWithError("no offscreen GL context");
        return;
    }
    auto* widget = zv::create<zvElement>();
    for (int i = 0; i < 300; ++i) {
        auto* n = widget->scene->createGpuTransformNode("q" + std::to_string(i));
        std::shared_ptr<zvp::g2d::Node> content;
        // True for 0, 15, ... 285, which gives 20 texts and leaves 280 quads.
        if (i % 15 == 0) {
            auto t = std::make_shared<zvp::g2d::TextField>(200, 30, "Cash flow 1,200 / 3,400", "Helvetica", 18, 0x222222);
            content = t;
        } else {
            // The remainder is 1 to 14 here, so the greys run from 0x202020 to 0xF0F0F0 and no
            // colour channel overflows into the next.
            content = std::make_shared<zvp::g2d::Quad>(60, 40, 0x101010u * static_cast<uint32_t>(i % 15 + 1));
        }
        static_cast<zvp::g2d::Container&>(*n->gpuContent()).addChild(content);
        // Scatters the nodes without randomness, so every run draws the same picture: node 100
        // goes to (820, 260). The limits leave room for a 60 x 40 quad within 1024 x 768.
        n->setX((i * 37) % 960)->setY((i * 53) % 720);
        n->attach(i % 2 ? "gpuUI" : "gpuUI2");
    }
    // Only gpuUI gets the filter, so the blur covers the 150 nodes with odd numbers.
    if (state.range(0)) tnGpuScene::getLayer("gpuUI")->gpuContent()->filter = zvp::g2d::BlurFilter{8};
    zvp::Renderer2D* r = tnGpuScene::framework()->renderer();
    for (auto _ : state) {
        tnGpuScene::nextFrame();
        benchmark::DoNotOptimize(r->readPixel(0, 0));  // waits for the frame to finish
    }
    state.counters["batches"] = tnGpuScene::framework()->lastStats().batches;
    state.counters["vertices"] = tnGpuScene::framework()->lastStats().vertices;
}
BENCHMARK(BM_Frame300GpuNodes20Texts)->Arg(0)->Arg(1)->ArgNames({"blur"})->Unit(benchmark::kMillisecond);

}  // namespace
