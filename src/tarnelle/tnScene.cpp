/*
 * Holds the scene-wide state behind static methods: the runtime, the stage, the global scale and
 * offset, the DPI and the named layers. The stage is made on first use, and onCreate() connects
 * its events to the framework's messages and frame clock. Setters of the global transform store
 * the value and then shout a refresh to the layers. shutdown() puts the state back to its
 * defaults, after which the stage would be built anew on demand.
 */
#include "tarnelle/tnScene.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "platform/IRuntime.h"
#include "platform/display/Stage.h"
#include "tarnelle/externals/3d/tn3DScene.h"
#include "tarnelle/nodes/tnLayerNode.h"
#include "zelvane/core/zvRuntime.h"
#include "zelvane/core/zvTime.h"
#include "zelvane/zvApp.h"

ZV_REGISTER(tnScene, "tarnelle", 0)

namespace {
// The map finds a layer by id and the vector keeps the drawing order by weight. Both hold the same
// plain pointers, so they must be filled and cleared together. A dpi of 0 means not yet known.
struct SceneState {
    zvp::IRuntime* runtime = nullptr;
    std::shared_ptr<zvp::Stage> stage;
    double scaleX = 1, scaleY = 1, offsetX = 0, offsetY = 0;
    int32_t dpi = 0;
    std::map<std::string, tnLayerNode*> layers;
    std::vector<tnLayerNode*> order;
};
// Built at the first call, so static objects in other source files can use it whatever their
// initialisation order.
SceneState& st() {
    static SceneState s;
    return s;
}
std::vector<std::function<void()>>& resets() {
    static std::vector<std::function<void()>> r;
    return r;
}
void refreshLayers() { zvObject::shout(ZV_MSG("RefreshLayerTransform")); }
}  // namespace

void tnScene::bind(zv::Binder<tnScene>& b) {
    b.ZV_METHOD(tnScene, onCreate)
        .raw("orientation", [](tnScene&, zv::Args) { return zv::Value(orientation()); })
        .raw("dpi", [](tnScene&, zv::Args a) {
            // An argument sets the value before it is read back; passing 0 makes the next line ask
            // the runtime again.
            if (!a.empty()) setDpi(a[0].toInt());
            return zv::Value(dpi());
        })
        .raw("getLayer", [](tnScene&, zv::Args a) {
            return zv::Value(static_cast<const zvObject*>(getLayer(a.empty() ? "" : a[0].toString())));
        })
        .raw("setupLayer", [](tnScene&, zv::Args a) {
            return zv::Value(static_cast<const zvObject*>(
                setupLayer(a.empty() ? "" : a[0].toString(), a.size() > 1 ? a[1].toNumber() : 0)));
        });
}

void tnScene::onCreate() {
    // The stage draws one pixel per screen pixel from the top-left and never scales by itself.
    zvp::Stage& s = stage();
    // The callbacks capture nothing and reach only static functions, so they do not depend on this
    // object staying alive.
    s.onResize = [] { stageResized(); };
    s.onOrientationChange = [] { orientationChanged(); };
    // The frame clock listens to the stage's throttle event.
    s.onThrottle = [](const std::string& state, double rate) { zvTime::onThrottle(state.c_str(), rate); };
}

void tnScene::setRuntime(zvp::IRuntime* runtime) {
    st().runtime = runtime;
    // Also sizes a stage that was made before the runtime was known. Null only forgets the runtime
    // and leaves the stage as it is.
    if (runtime) {
        const zvp::Size sz = runtime->stageSize();
        stage().setSize(sz.width, sz.height);
    }
}

zvp::IRuntime* tnScene::runtime() { return st().runtime; }

zvp::Stage& tnScene::stage() {
    SceneState& s = st();
    if (!s.stage) {
        s.stage = std::make_shared<zvp::Stage>();
        if (s.runtime) s.stage->setSize(s.runtime->stageSize().width, s.runtime->stageSize().height);
        // Input tools of the framework listen to the stage as a whole through the runtime's facts.
        zv::runtime().stage = s.stage;
    }
    return *s.stage;
}

int32_t tnScene::stageWidth() { return stage().stageWidth(); }
int32_t tnScene::stageHeight() { return stage().stageHeight(); }
zvApp* tnScene::root() { return zvApp::that(); }

void tnScene::setGlobalScale(double v) {
    // Both axes change before the single refresh, so listeners never see one axis scaled without
    // the other.
    st().scaleX = st().scaleY = v;
    refreshLayers();
}
double tnScene::globalScaleX() { return st().scaleX; }
double tnScene::globalScaleY() { return st().scaleY; }
double tnScene::globalOffsetX() { return st().offsetX; }
double tnScene::globalOffsetY() { return st().offsetY; }
void tnScene::setGlobalScaleX(double v) {
    st().scaleX = v;
    refreshLayers();
}
void tnScene::setGlobalScaleY(double v) {
    st().scaleY = v;
    refreshLayers();
}
void tnScene::setGlobalOffsetX(double v) {
    st().offsetX = v;
    refreshLayers();
}
void tnScene::setGlobalOffsetY(double v) {
    st().offsetY = v;
    refreshLayers();
}

// A square stage counts as landscape.
std::string tnScene::orientation() { return stageWidth() < stageHeight() ? "portrait" : "landscape"; }

int32_t tnScene::dpi() {
    SceneState& s = st();
    // The value is cached, including the fallback of 96: a runtime set later is not asked until
    // the DPI is set to 0 or the scene shuts down.
    if (s.dpi == 0) s.dpi = s.runtime ? static_cast<int32_t>(std::lround(s.runtime->dpi())) : 96;
    return s.dpi;
}
void tnScene::setDpi(int32_t v) { st().dpi = v; }

namespace {
double perInch(double pixels) {
    const int32_t d = tnScene::dpi();
    // Guards against dividing by zero and gives 0 for a negative DPI too. At 96 DPI, 1920 pixels
    // are 20 inches.
    return d > 0 ? pixels / d : 0;
}
}  // namespace

double tnScene::usableScreenWidth() { return perInch(stageWidth()); }
double tnScene::usableScreenHeight() { return perInch(stageHeight()); }
// Measures the whole screen, unlike the usable sizes, which measure the stage; without a runtime
// the two agree.
double tnScene::screenWidth() {
    return perInch(st().runtime ? st().runtime->screenResolution().width : stageWidth());
}
double tnScene::screenHeight() {
    return perInch(st().runtime ? st().runtime->screenResolution().height : stageHeight());
}
// The diagonal in inches: 1920 x 1080 at 96 DPI is 20 by 11.25, so about 22.9.
double tnScene::screenSize() { return std::hypot(screenWidth(), screenHeight()); }
double tnScene::usableScreenSize() { return std::hypot(usableScreenWidth(), usableScreenHeight()); }

tnLayerNode* tnScene::getLayer(const std::string& lid) {
    auto it = st().layers.find(lid);
    return it == st().layers.end() ? nullptr : it->second;
}

tnLayerNode* tnScene::setupLayer(const std::string& lid, double weight) {
    // An existing layer comes back as it is; the weight passed in is then ignored.
    if (tnLayerNode* l = getLayer(lid)) return l;
    if (!zvApp::that()) {
        zv::log("[Tarnelle] no app root for layer", lid);
        return nullptr;
    }
    auto* l = zvApp::create<tnLayerNode>();
    if (!l) return nullptr;
    // The weight must be set before sort(), which compares it.
    l->weight = weight;
    l->layerId = lid;
    st().layers[lid] = l;
    st().order.push_back(l);
    sort();
    return l;
}

void tnScene::sort() {
    auto& order = st().order;
    // Stable, so layers of equal weight stay in the order they were made. Every layer is then
    // attached again from lightest to heaviest: adding weight 5 to layers of 0 and 10 attaches 0,
    // 5, 10.
    std::stable_sort(order.begin(), order.end(), [](const tnLayerNode* a, const tnLayerNode* b) { return a->weight < b->weight; });
    for (tnLayerNode* l : order) l->attachToStage();
}

const std::vector<tnLayerNode*>& tnScene::layerOrder() { return st().order; }

void tnScene::stageResized() {
    // Layer transforms are refreshed before SceneResize goes out. The reorient message is sent on
    // every resize, even if the orientation stayed the same.
    shout(ZV_MSG("RefreshScene"));
    shout(ZV_MSG("RefreshLayerTransform"));
    shout(ZV_MSG("SceneResize"));
    shout(ZV_MSG("DeviceReorient"));
}

void tnScene::orientationChanged() { shout(ZV_MSG("DeviceReorient")); }

// The list outlives shutdown(), so a callback runs at each one and should be added only once.
void tnScene::addReset(std::function<void()> reset) { resets().push_back(std::move(reset)); }

void tnScene::shutdown() {
    SceneState& s = st();
    if (s.stage) {
        // Emptied and disconnected first, because another holder of the shared pointer can keep
        // the stage alive after the reset below.
        s.stage->removeChildren();
        s.stage->onResize = nullptr;
        s.stage->onOrientationChange = nullptr;
    }
    s.stage.reset();
    s.runtime = nullptr;
    s.scaleX = s.scaleY = 1;
    s.offsetX = s.offsetY = 0;
    s.dpi = 0;
    s.layers.clear();
    s.order.clear();
    // Runs once the state is cleared, so the callbacks find no runtime and no layers.
    for (auto& r : resets()) r();
    tn3DScene::resetForTests();
}
