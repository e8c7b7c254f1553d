#include "tarnelle/externals/gpu/tnGpuScene.h"

#include "tarnelle/externals/3d/tn3DScene.h"
#include "zelvane/zvApp.h"

ZV_REGISTER(tnGpuScene, "tarnelle.externals.gpu", zv::IListener)

void tnGpuScene::bind(zv::Binder<tnGpuScene>& b) {
    b.method<&tnGpuScene::onCreate>("onCreate")
        .method<&tnGpuScene::onSharedContextInit>("onSharedContextInit")
        .method<&tnGpuScene::onGpuRoot>("onGpuRoot");
}

void tnGpuScene::onCreate() {
    if (tn3DScene::contextReady()) startOnContext();
}

void tnGpuScene::onSharedContextInit() { startOnContext(); }

void tnGpuScene::startOnContext() {
    if (started_) return;
    started_ = true;
    shout(ZV_MSG("GpuRoot"));
    // Reached from onCreate the shout finds nobody yet (listening starts after creation).
    onGpuRoot();
}

void tnGpuScene::onGpuRoot() { zvApp::gpuReady(); }
