/*
 * Keeps one 3D scene for the whole process and fits its drawing in with the 2D renderer. onCreate
 * builds and starts the scene; from then on the runtime drives it through enterFrame, or through
 * update and drawFrame, while render draws it inside a 2D frame. Each finished 3D draw moves the
 * GPU 2D scene on by one frame. Before the scene exists the static calls do nothing or answer
 * null, false or 0.
 */
#include "tarnelle/externals/3d/tn3DScene.h"

#include <memory>

#include "platform/gl3d/Scene3D.h"
#include "platform/Renderer2D.h"
#include "platform/gpu2d/Framework.h"
#include "tarnelle/externals/gpu/tnGpuScene.h"
#include "tarnelle/tnScene.h"
#include "zelvane/core/zvTime.h"

ZV_REGISTER(tn3DScene, "tarnelle.externals.3d", zv::ISingleton)

namespace {
std::unique_ptr<zvp::gl3d::Scene3D>& holder() {
    static std::unique_ptr<zvp::gl3d::Scene3D> s;
    return s;
}
}  // namespace

void tn3DScene::bind(zv::Binder<tn3DScene>& b) { b.ZV_METHOD(tn3DScene, onCreate).ZV_METHOD(tn3DScene, onRefreshScene); }

void tn3DScene::onCreate() {
    // A later element finds the scene already running and must not replace it, since the GPU 2D
    // scene shares its context.
    if (holder()) return;
    holder() = std::make_unique<zvp::gl3d::Scene3D>(tnScene::runtime());
    zvp::gl3d::Scene3D& s = *holder();
    // The callbacks and the share flag are set before start, because start may announce the
    // context before it returns.
    s.addContextCreated([] {
        tnGpuScene::contextShared = true;
        shout(ZV_MSG("SharedContextInit"));
    });
    s.autoResize = true;
    s.frameRate = zvTime::fps();
    s.antiAlias = 2;
    s.clearColor = {1, 1, 1};
    s.addAfterDraw([] { tnGpuScene::nextFrame(); });
    tnGpuScene::shareContext = true;
    // Our runtimes hand over a context that exists already, so the announcement comes at once.
    s.start();
}

void tn3DScene::onRefreshScene() {
    if (!holder()) return;
    holder()->setViewport({0, 0, tnScene::stageWidth(), tnScene::stageHeight()});
    log("[Tarnelle] 3D viewport width", tnScene::stageWidth());
}

zvp::gl3d::Scene3D* tn3DScene::scene() { return holder().get(); }

void tn3DScene::render() {
    zvp::gl3d::Scene3D* s = holder().get();
    if (!s) return;
    zvp::g2d::Framework* f = tnGpuScene::framework();
    zvp::Renderer2D* r = f ? f->renderer() : nullptr;
    if (r && r->fingerprinting()) {  // a pass that only tells whether the frame changed
        // Nothing is drawn in such a pass; the scene's own fingerprint is mixed in so that a
        // change in 3D counts as a changed frame.
        r->fold(s->fingerprint());
        return;
    }
    if (r) r->flush();  // what the 2D frame drew so far lies under the 3D scene
    s->render();
    // The 3D draw leaves its own GPU state behind, which the rest of the 2D frame cannot build on.
    if (r) r->restoreState();
}

void tn3DScene::enterFrame() {
    if (zvp::gl3d::Scene3D* s = holder().get()) s->frame();
}

bool tn3DScene::update() {
    zvp::gl3d::Scene3D* s = holder().get();
    return s && s->enterFrame();
}

void tn3DScene::drawFrame() {
    if (zvp::gl3d::Scene3D* s = holder().get()) s->drawFrame();
}

uint64_t tn3DScene::fingerprint() {
    const zvp::gl3d::Scene3D* s = holder().get();
    return s ? s->fingerprint() : 0;
}

bool tn3DScene::contextReady() { return holder() && holder()->contextReady(); }

void tn3DScene::resetForTests() { holder().reset(); }
