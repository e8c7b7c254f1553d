#pragma once
// A booted app on a headless runtime of a given stage size (no GL unless asked): the scene facade,
// the 3D holder and the GPU scene exist, the app is launched, the log is captured.
#include <memory>

#include "support/FrameworkTest.h"
#include "platform/HeadlessRuntime.h"
#include "platform/display/Stage.h"
#include "tarnelle/tnScene.h"
#include "zelvane/core/zvRuntime.h"
#include "zelvane/zv.h"

class SceneFixture : public FrameworkTest {
protected:
    void boot(int w = 1024, int h = 768, bool gl = false) {
        runtime = std::make_unique<zvp::HeadlessRuntime>(zvp::HeadlessOptions{.width = w, .height = h, .gl = gl});
        tnScene::setRuntime(runtime.get());
        zv::runtime().supportsTouch = false;
        app = zv::init<zvApp>();
    }
    void SetUp() override {
        FrameworkTest::SetUp();
        boot();
    }
    void TearDown() override {
        delete app;
        app = nullptr;
        FrameworkTest::TearDown();  // frees the scene's GL objects while the context still exists
        runtime.reset();
    }
    void reboot(int w, int h, bool gl = false) {
        delete app;
        app = nullptr;
        zv::resetForTests();
        zv::setClock(&clock);
        zvLog::setObserver([this](const std::string& l) { logLines.push_back(l); });
        runtime.reset();
        boot(w, h, gl);
    }
    std::unique_ptr<zvp::HeadlessRuntime> runtime;
    zvApp* app = nullptr;
};
