/*
 * Runs the GPU framework beside the classic stage and keeps the list of GPU layers. Creation, or a
 * later shared-context message, starts the framework; its root then announces itself, and
 * onGpuRoot adopts it, attaches waiting layers and sizes the stage. Later size changes go through
 * onRefreshScene. The state is one process-wide record, so the static methods work without an
 * instance and give null or neutral values before the framework exists.
 */
#include "tarnelle/externals/gpu/tnGpuScene.h"

#include <algorithm>
#include <map>
#include <memory>

#include "platform/display/Stage.h"
#include "platform/gpu2d/ClassicDrawer.h"
#include "platform/gpu2d/Framework.h"
#include "tarnelle/externals/gpu/nodes/tnGpuLayerNode.h"
#include "tarnelle/externals/gpu/tnGpuRoot.h"
#include "tarnelle/externals/gpu/tnGpuTextureLibrary.h"
#include "tarnelle/externals/gpu/tnTextureUploader.h"
#include "tarnelle/tnScene.h"
#include "zelvane/tools/zvActionT.h"
#include "zelvane/tools/zvStatesT.h"
#include "zelvane/tools/zvTimeT.h"
#include "zelvane/zvApp.h"

ZV_REGISTER(tnGpuScene, "tarnelle.externals.gpu", zv::IListener)

bool tnGpuScene::handleLostContext = false;
bool tnGpuScene::shareContext = false;
bool tnGpuScene::contextShared = false;

namespace {
// The root and the layers are plain pointers that this record does not own. `layers` finds a layer
// by id, while `order` holds the same layers sorted by weight.
struct GpuState {
    std::unique_ptr<zvp::g2d::Framework> framework;
    std::unique_ptr<tn::RendererTextureUploader> uploader;  // the library's textures go to our renderer
    tnGpuRoot* root = nullptr;
    bool autoResize = false;
    double textureScaleFactor = 1;
    double designW = 0, designH = 0;
    std::string mode = "noScale";
    std::map<std::string, tnGpuLayerNode*> layers;
    std::vector<tnGpuLayerNode*> order;
    int launches = 0;
};
GpuState& gs() {
    static GpuState s;
    return s;
}
// The initialiser runs before main and only serves to hook the scene's reset into that of tnScene.
const bool registered = [] {
    tnScene::addReset([] { tnGpuScene::resetForTests(); });
    return true;
}();
}  // namespace

void tnGpuScene::bind(zv::Binder<tnGpuScene>& b) {
    b.ZV_METHOD(tnGpuScene, onCreate)
        .ZV_METHOD(tnGpuScene, onSharedContextInit)
        .ZV_METHOD(tnGpuScene, onGpuRoot)
        .ZV_METHOD(tnGpuScene, onRefreshScene)
        .ZV_METHOD(tnGpuScene, onTextureCreationConfirmed)
        .ZV_METHOD(tnGpuScene, textureCreationCompleted)
        .method<&tnGpuScene::onAnimateUpdate>("$animate_onUpdate");
}

void tnGpuScene::onCreate() {
    handleLostContext = true;
    GpuState& s = gs();
    s.designW = tnScene::stageWidth();
    s.designH = tnScene::stageHeight();
    log("[Tarnelle] GPU viewport", s.designW, "x", s.designH);
    // With a shared context the start waits until that context exists. If it is already there the
    // handler is called directly; otherwise the onSharedContextInit message starts the framework
    // later.
    if (!shareContext) startFramework(false);
    else if (contextShared) onSharedContextInit();
}

void tnGpuScene::onSharedContextInit() { startFramework(true); }


void tnGpuScene::startFramework(bool shared) {
    GpuState& s = gs();
    if (s.framework) return;  // one instance per run, whoever asks again
    const zvp::g2d::Viewport vp{0, 0, static_cast<int>(s.designW), static_cast<int>(s.designH)};
    s.framework = std::make_unique<zvp::g2d::Framework>([] { return std::make_shared<tnGpuRoot>(); }, vp,
                                                        tnScene::runtime(), shared);
    s.framework->handleLostContext = handleLostContext;
    // The classic display list lies over the GPU surface.
    s.framework->drawOver = [](zvp::Renderer2D& r) {
        zvp::g2d::drawClassic(r, tnScene::stage(), tnScene::stageWidth(), tnScene::stageHeight());
    };
    // The cast relies on the factory passed above, which makes every root a tnGpuRoot.
    s.framework->onRootCreated = [](zvp::g2d::Container& r) { static_cast<tnGpuRoot&>(r).announce(); };
    s.framework->start();
    // Without a renderer no uploader is installed. The library gets only a raw pointer, so it must
    // be withdrawn before the uploader is destroyed, as resetForTests does.
    if (zvp::Renderer2D* r = s.framework->renderer()) {
        s.uploader = std::make_unique<tn::RendererTextureUploader>(*r);
        tnGpuTextureLibrary::setUploader(s.uploader.get());
    }
    activateState("animate");
    // Started from onCreate, the announcement found nobody listening yet (that starts after creation).
    if (!s.root) onGpuRoot();
}

void tnGpuScene::onGpuRoot() {
    GpuState& s = gs();
    // Reached both by the GpuRoot message and directly from startFramework, so an adopted root
    // makes the second arrival do nothing and the launch is counted once.
    if (s.root || !tnGpuRoot::announced()) return;
    s.root = tnGpuRoot::announced();
    sort();  // layers set up before the root existed join it now
    ++s.launches;
    zvApp::gpuReady();
    onRefreshScene();
    // The root keeps alpha 1: a root a hair below opaque only shifted every alpha by rounding.
}

// The viewport always covers the whole window, and the mode decides only how many stage units are
// spread over it. In "noScale" one unit is one window unit; "manual" uses the design size as it
// is, whatever the window's proportions.
void tnGpuScene::onRefreshScene() {
    GpuState& s = gs();
    if (!s.framework) return;
    const double w = tnScene::stageWidth(), h = tnScene::stageHeight();
    s.framework->setViewport({0, 0, static_cast<int>(w), static_cast<int>(h)});
    double gw = w, gh = h;
    // The design width is kept and the height follows the window's proportions: a design width of
    // 1000 in a 2000 x 800 window gives a stage of 1000 x 400. The check on `w` avoids a division
    // by zero and leaves the stage at window size.
    if (s.mode == "fillHorizontal" && w > 0) {
        gw = s.designW;
        gh = h * s.designW / w;
    } else if (s.mode == "fillVertical" && h > 0) {
        // The same with the axes swapped: a design height of 600 in a 1600 x 800 window gives 1200
        // x 600.
        gw = w * s.designH / h;
        gh = s.designH;
    } else if (s.mode == "manual") {
        gw = s.designW;
        gh = s.designH;
    }
    s.framework->setStageSize(static_cast<float>(gw), static_cast<float>(gh));
    nextFrame();
}

void tnGpuScene::onTextureCreationConfirmed(const std::string& reportID) {
    // The completion is called by its bound name after a delay of 100 ms, so the binding of
    // textureCreationCompleted has to stay.
    action()->delayMSWith(100, "textureCreationCompleted", reportID);
}

void tnGpuScene::textureCreationCompleted(const std::string& reportID) {
    shout(ZV_MSG("TextureCreationComplete"), reportID);
}

tnGpuRoot* tnGpuScene::root() { return gs().root; }
bool tnGpuScene::enabled() { return gs().framework != nullptr; }
zvp::g2d::Framework* tnGpuScene::framework() { return gs().framework.get(); }

zvp::g2d::AnimationClock* tnGpuScene::animationClock() {
    zvp::g2d::Framework* f = gs().framework.get();
    return f ? &f->animationClock() : nullptr;
}

void tnGpuScene::onAnimateUpdate() {
    // The time step is divided by 1000 for the clock, so a deltaT of 16 advances it by 0.016.
    if (zvp::g2d::Framework* f = gs().framework.get()) f->animationClock().advanceTime(time()->deltaT() / 1000.0);
}

void tnGpuScene::nextFrame() {
    zvp::g2d::Framework* f = gs().framework.get();
    if (!f) return;
    f->nextFrame();
}

uint64_t tnGpuScene::fingerprint(uint64_t extra) {
    static uint64_t blind = 0;
    zvp::g2d::Framework* f = gs().framework.get();
    // Without a framework there is nothing to compare, so a counter gives a new value on each call
    // and two calls do not look like an unchanged picture.
    return f ? f->fingerprint(extra) : ++blind;
}

double tnGpuScene::contentScaleFactor() {
    zvp::g2d::Framework* f = gs().framework.get();
    return f ? f->contentScaleFactor() : 1.0;
}

double tnGpuScene::textureScaleFactor() { return gs().textureScaleFactor; }
void tnGpuScene::setTextureScaleFactor(double f) { gs().textureScaleFactor = f; }
void tnGpuScene::setAutoResize(bool on) { gs().autoResize = on; }

// Switching to "manual" makes both design sizes count, so the height stays at its last value, at
// first the stage height taken in onCreate. The shout leads to onRefreshScene, which applies the
// change.
void tnGpuScene::setStageWidth(double w) {
    gs().mode = "manual";
    gs().designW = w;
    shout(ZV_MSG("RefreshScene"));
}

void tnGpuScene::setStageHeight(double h) {
    gs().mode = "manual";
    gs().designH = h;
    shout(ZV_MSG("RefreshScene"));
}

void tnGpuScene::fillHorizontal() {
    gs().mode = "fillHorizontal";
    shout(ZV_MSG("RefreshScene"));
}

void tnGpuScene::fillVeritcal() {
    gs().mode = "fillVertical";
    shout(ZV_MSG("RefreshScene"));
}

const std::string& tnGpuScene::stageSizeMode() { return gs().mode; }
double tnGpuScene::designWidth() { return gs().designW; }
double tnGpuScene::designHeight() { return gs().designH; }

tnGpuLayerNode* tnGpuScene::getLayer(const std::string& lid) {
    auto it = gs().layers.find(lid);
    return it == gs().layers.end() ? nullptr : it->second;
}

tnGpuLayerNode* tnGpuScene::setupLayer(const std::string& lid, double weight) {
    // The id decides: a known layer is returned as it is and the new `weight` is ignored.
    if (tnGpuLayerNode* l = getLayer(lid)) return l;
    if (!zvApp::that()) {
        zv::log("[Tarnelle] no app root for layer", lid);
        return nullptr;
    }
    auto* l = zvApp::create<tnGpuLayerNode>();
    if (!l) return nullptr;
    // Weight and id are filled in before the layer joins the list, because sort compares weights
    // at once.
    l->weight = weight;
    l->layerId = lid;
    gs().layers[lid] = l;
    gs().order.push_back(l);
    sort();
    return l;
}

void tnGpuScene::sort() {
    auto& order = gs().order;
    // A stable sort keeps layers of equal weight in the order they were set up: A 2, B 1, C 2
    // becomes B, A, C.
    std::stable_sort(order.begin(), order.end(),
                     [](const tnGpuLayerNode* a, const tnGpuLayerNode* b) { return a->weight < b->weight; });
    tnGpuRoot* r = gs().root;
    if (!r) {
        zv::log("[Tarnelle] GPU layers wait for the GPU root");
        // The sorted order is kept, and onGpuRoot calls sort again once the root exists.
        return;
    }
    for (tnGpuLayerNode* l : order)
        if (l->gpuContent()) r->addChild(l->gpuContent());
}

const std::vector<tnGpuLayerNode*>& tnGpuScene::layerOrder() { return gs().order; }
int tnGpuScene::launches() { return gs().launches; }

void tnGpuScene::resetForTests() {
    GpuState& s = gs();
    s.layers.clear();
    s.order.clear();
    s.root = nullptr;
    tnGpuRoot::forget();
    // The library's uploader is cleared only if it is ours, so one installed by someone else
    // stays. This comes before the state is replaced, which destroys our uploader and would leave
    // the library with a dangling pointer.
    if (s.uploader && &tnGpuTextureLibrary::uploader() == s.uploader.get()) tnGpuTextureLibrary::setUploader(nullptr);
    s.framework.reset();
    s = GpuState{};
    handleLostContext = shareContext = contextShared = false;
}
