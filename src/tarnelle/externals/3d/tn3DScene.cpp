#include "tarnelle/externals/3d/tn3DScene.h"

ZV_REGISTER(tn3DScene, "tarnelle.externals.3d", 0)

namespace {
bool& ready() {
    static bool r = false;
    return r;
}
}  // namespace

void tn3DScene::bind(zv::Binder<tn3DScene>& b) { b.method<&tn3DScene::onCreate>("onCreate"); }

void tn3DScene::onCreate() {
    // Without a window the context is there at once; the GPU 2D scene starts on it when it is created.
    ready() = true;
    shout(ZV_MSG("SharedContextInit"));
}

bool tn3DScene::contextReady() { return ready(); }
void tn3DScene::resetForTests() { ready() = false; }
