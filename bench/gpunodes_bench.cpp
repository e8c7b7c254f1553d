// The GPU node kinds: building and releasing a widget's pictures, labels and sequences (image and
// quad nodes come from their pools, text nodes do not), switching looks with showFrame, the
// per-tick cost of playing and of stopped image sequences on the manual clock, and the frame
// time of a screen of atlas pictures on the offscreen GL runtime (one draw call per page).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/HeadlessRuntime.h"
#include "platform/Image.h"
#include "platform/gpu2d/Framework.h"
#include "tarnelle/externals/3d/tn3DScene.h"
#include "tarnelle/externals/gpu/nodes/tnGpuAnimatedSpriteNode.h"
#include "tarnelle/externals/gpu/nodes/tnGpuLayerNode.h"
#include "tarnelle/externals/gpu/nodes/tnGpuQuadNode.h"
#include "tarnelle/externals/gpu/nodes/tnGpuSpriteNode.h"
#include "tarnelle/externals/gpu/nodes/tnGpuTextNode.h"
#include "tarnelle/externals/gpu/nodes/tnGpuTransformNode.h"
#include "tarnelle/externals/gpu/tnGpuScene.h"
#include "tarnelle/externals/gpu/tnGpuTextureLibrary.h"
#include "tarnelle/tnScene.h"
#include "tarnelle/tnTemplate.h"
#include "zelvane/core/zvClock.h"
#include "zelvane/core/zvFactory.h"
#include "zelvane/core/zvMainLoop.h"
#include "zelvane/core/zvTime.h"
#include "zelvane/debug/zvLog.h"
#include "tarnelle/tools/zvSceneT.h"
#include "zelvane/zv.h"
#include "zelvane/zvElement.h"

namespace {

/// A booted app on the manual clock with one GPU layer and an atlas "ui" of 64 pictures
/// ("pic_00" ... "pic_63", 16 x 16 each, on one 128 x 128 page).
struct NodeBench {
    explicit NodeBench(bool gl) {
        zvLog::setTrace(false);
        zv::resetForTests();
        zv::setClock(&clock);
        runtime = std::make_unique<zvp::HeadlessRuntime>(zvp::HeadlessOptions{.width = 1024, .height = 768, .gl = gl});
        tnScene::setRuntime(runtime.get());
        app = zv::init<zvApp>();
        tnGpuScene::setupLayer("gpuUI", 120);
        zvp::Image page;
        page.width = page.height = 128;
        page.rgba.assign(size_t(128) * 128 * 4, 180);
        std::string xml = "<atlas>";
        for (int i = 0; i < 64; ++i) {
            names.push_back("pic_" + std::string(i < 10 ? "0" : "") + std::to_string(i));
            xml += "<image name=\"" + names.back() + "\" x=\"" + std::to_string(i % 8 * 16) + "\" y=\"" +
                   std::to_string(i / 8 * 16) + "\" w=\"16\" h=\"16\"/>";
        }
        xml += "</atlas>";
        tnGpuTextureLibrary::addEmbededTextureAtlas([page] { return page; }, [xml] { return xml; }, "ui", 1, false);
        tnGpuTextureLibrary::loadTexture("ui");
    }
    ~NodeBench() {
        delete app;
        zv::resetForTests();
        zv::setClock(nullptr);
        zvLog::setTrace(true);
    }
    void tick() { zv::MainLoop::advance(clock, zvTime::tickDelayMs()); }

    zv::ManualClock clock;
    std::unique_ptr<zvp::HeadlessRuntime> runtime;
    zvApp* app = nullptr;
    std::vector<std::string> names;
};

std::string elements(const char* prefix, int count, bool text) {
    std::string xml = "<template version=\"1\">";
    for (int i = 0; i < count; ++i) {
        const std::string id = prefix + std::to_string(i);
        xml += "<" + id + " x=\"" + std::to_string(i * 9 % 1000) + "\" y=\"" + std::to_string(i * 7 % 700) +
               "\" width=\"120\" height=\"24\"";
        xml += text ? " font=\"Helvetica\" size=\"14\" color=\"0x573664\" bold=\"true\" align=\"left\">Label " +
                          std::to_string(i) + "</" + id + ">"
                    : "/>";
    }
    return xml + "</template>";
}

/// A widget's 100 nodes of one kind, placed from the template and released (what showing and
/// hiding a widget costs).
template <class Make>
void buildAndRelease(benchmark::State& state, bool text, Make make) {
    NodeBench bench(false);
    const auto tpl = tnTemplate::parse(elements("n", 100, text));
    std::vector<std::string> ids;
    for (int i = 0; i < 100; ++i) ids.push_back("n" + std::to_string(i));
    for (auto _ : state) {
        auto* widget = zv::create<zvElement>();
        auto* root = widget->scene->createGpuTransformNode("root");
        root->attach("gpuUI");
        widget->scene->defaultTemplate = tpl;
        widget->scene->defaultTransform = zvSceneT::Parent::of(root);
        for (size_t i = 0; i < ids.size(); ++i) make(*widget->scene, ids[i], bench.names[i % 64]);
        widget->release();
        zvFactory::poolRecycledObjects();
        zvFactory::collectGarbage();
    }
    state.SetItemsProcessed(state.iterations() * 100);
}

void BM_Build100ImageNodesFromAtlas(benchmark::State& state) {
    buildAndRelease(state, false, [](zvSceneT& s, const std::string& id, const std::string& pic) {
        s.createGpuSpriteNode(id)->usingTextureFromLibraryAtlas("ui", pic)->fromTemplate();
    });
}
BENCHMARK(BM_Build100ImageNodesFromAtlas);

void BM_Build100QuadNodesFromTemplate(benchmark::State& state) {
    buildAndRelease(state, false, [](zvSceneT& s, const std::string& id, const std::string&) {
        s.createGpuQuadNode(id)->fromTemplate();
    });
}
BENCHMARK(BM_Build100QuadNodesFromTemplate);

void BM_Build100TextNodesFromTemplate(benchmark::State& state) {
    buildAndRelease(state, true, [](zvSceneT& s, const std::string& id, const std::string&) {
        s.createGpuTextNode(id)->fromTemplate();
    });
}
BENCHMARK(BM_Build100TextNodesFromTemplate);

void BM_Build100ImageSequencesWithTwoLooks(benchmark::State& state) {
    buildAndRelease(state, false, [](zvSceneT& s, const std::string& id, const std::string& pic) {
        auto* n = s.createGpuAnimatedSpriteNode(id);
        n->addAnimationUsingTexturesFromLibraryAtlas("ui", pic, "up");
        n->addAnimationUsingTexturesFromLibraryAtlas("ui", "pic_0", "down");
        n->showFrame("up");
        n->fromTemplate();
    });
}
BENCHMARK(BM_Build100ImageSequencesWithTwoLooks);

/// 100 buttons switching between their two looks, as a list of buttons under the pointer does.
void BM_ShowFrameSwitch100Nodes(benchmark::State& state) {
    NodeBench bench(false);
    auto* widget = zv::create<zvElement>();
    std::vector<tnGpuAnimatedSpriteNode*> nodes;
    for (int i = 0; i < 100; ++i) {
        auto* n = widget->scene->createGpuAnimatedSpriteNode("b" + std::to_string(i));
        n->addAnimationUsingTexturesFromLibraryAtlas("ui", "pic_1", "up");
        n->addAnimationUsingTexturesFromLibraryAtlas("ui", "pic_2", "down");
        n->attach("gpuUI");
        nodes.push_back(n);
    }
    bool down = false;
    for (auto _ : state) {
        down = !down;
        for (auto* n : nodes) n->showFrame(down ? "down" : "up", 3);
    }
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_ShowFrameSwitch100Nodes);

/// One frame-clock tick with 100 image sequences: playing (looping eight-frame walks) or stopped
/// after showFrame (what the game's nodes are: they must cost nothing per tick).
void BM_Tick100ImageSequences(benchmark::State& state) {
    NodeBench bench(false);
    auto* widget = zv::create<zvElement>();
    for (int i = 0; i < 100; ++i) {
        auto* n = widget->scene->createGpuAnimatedSpriteNode("s" + std::to_string(i));
        n->addAnimationUsingTexturesFromLibraryAtlas("ui", "pic_0", "walk");
        n->attach("gpuUI");
        if (state.range(0)) n->play("walk", true);
        else n->showFrame("walk", i % 8);
    }
    for (auto _ : state) bench.tick();
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_Tick100ImageSequences)->Arg(0)->Arg(1)->ArgNames({"playing"});

/// A screen of 400 atlas pictures, half of them mirrored or tinted, drawn offscreen.
void BM_Frame400AtlasPictures(benchmark::State& state) {
    NodeBench bench(true);
    if (!bench.runtime->hasGl() || !tnGpuScene::framework() || !tnGpuScene::framework()->renderer()) {
        state.SkipWithError("no offscreen GL context");
        return;
    }
    auto* widget = zv::create<zvElement>();
    for (int i = 0; i < 400; ++i) {
        auto* n = widget->scene->createGpuSpriteNode("p" + std::to_string(i));
        n->usingTextureFromLibraryAtlas("ui", bench.names[i % 64])->setX(i % 40 * 25)->setY(i / 40 * 70);
        if (i % 2) n->flipHorizontal();
        if (i % 4 == 0) n->image()->color = 0xDB753C;
        n->attach("gpuUI");
    }
    zvp::Renderer2D* r = tnGpuScene::framework()->renderer();
    for (auto _ : state) {
        tnGpuScene::nextFrame();
        benchmark::DoNotOptimize(r->readPixel(0, 0));  // waits for the frame to finish
    }
    state.counters["batches"] = tnGpuScene::framework()->lastStats().batches;
    state.counters["vertices"] = tnGpuScene::framework()->lastStats().vertices;
}
BENCHMARK(BM_Frame400AtlasPictures)->Unit(benchmark::kMillisecond);

}  // namespace
