/*
 * Drives the GPU scene through its start-up with the 3D scene, then through stage sizing, layer
 * order, delayed texture reports and the frame both scenes share. The two start-up tests throw
 * away the fixture's app and boot a new one, because the launch can be watched only from the
 * beginning. The scene's state is static, so what happened is read back from tnGpuScene and its
 * framework, with the count of drawn frames as the usual sign that a refresh took place. Tests
 * compare that count before and after a step instead of expecting a fixed number.
 */
#include <gmock/gmock.h>

#include "support/SceneFixture.h"
#include "platform/gl3d/Scene3D.h"
#include "platform/gpu2d/Framework.h"
#include "tarnelle/externals/3d/tn3DScene.h"
#include "tarnelle/externals/gpu/nodes/tnGpuLayerNode.h"
#include "tarnelle/externals/gpu/tnGpuRoot.h"
#include "tarnelle/externals/gpu/tnGpuScene.h"
#include "zelvane/core/zvMainLoop.h"
#include "zelvane/zvElement.h"

using ::testing::ElementsAre;

namespace {
// Filled by LaunchApp while it is being launched, so it lives outside the app. Each start-up test
// clears it before booting.
std::vector<std::string> launchSteps;

/// A document class that records when it is launched and what the GPU scene looked like then.
class LaunchApp : public zvApp {
public:
    using zvApp::zvApp;
    // Records the frame count before making the layer, so "launch frames=0" shows that the launch
    // came ahead of the first drawn frame. The layer shows that the root can already take children
    // at this point.
    void onCreate() override {
        launchSteps.push_back("launch frames=" + std::to_string(tnGpuScene::framework()->framesDrawn()));
        tnGpuScene::setupLayer("gpuUI", 120);
    }
};
}  // namespace

/// Hears when a texture report completes.
class ReportWatcher : public zvElement {
    ZV_CLASS(ReportWatcher, zvElement)
public:
    std::vector<std::string> seen;
    // Listed in bind below and not called directly by the test, so an entry in seen means that the
    // announcement was delivered by name.
    void onTextureCreationComplete(const std::string& id) { seen.push_back(id); }
};
ZV_REGISTER(ReportWatcher, "", zv::IListener)
void ReportWatcher::bind(zv::Binder<ReportWatcher>& b) { b.ZV_METHOD(ReportWatcher, onTextureCreationComplete); }

class GpuSceneTest : public SceneFixture {};

TEST_F(GpuSceneTest, TheHandshakeLaunchesOnceAfterTheRootExists) {
    delete app;
    app = nullptr;
    // The reset follows the old app's deletion, and the clock and runtime are handed over again
    // before the new app boots and needs them.
    zv::resetForTests();
    zv::setClock(&clock);
    tnScene::setRuntime(runtime.get());
    launchSteps.clear();
    app = zv::init<LaunchApp>();
    // The 3D holder announced its context before the GPU scene existed; the GPU scene found it.
    EXPECT_TRUE(tnGpuScene::shareContext);
    EXPECT_TRUE(tnGpuScene::contextShared);
    EXPECT_TRUE(tnGpuScene::handleLostContext);
    ASSERT_TRUE(tnGpuScene::enabled());
    EXPECT_NE(tnGpuScene::root(), nullptr);
    EXPECT_THAT(launchSteps, ElementsAre("launch frames=0"));
    zvp::g2d::Framework* f = tnGpuScene::framework();
    EXPECT_TRUE(f->sharedContext());
    EXPECT_EQ(f->framesDrawn(), 1) << "the first layout refresh runs after the launch";
    EXPECT_EQ(f->root()->numChildren(), 1u) << "the layer made during the launch is on the root";
    // Announcing again starts nothing twice and launches nothing twice.
    zv::shout("SharedContextInit");
    zv::shout("GpuRoot");
    EXPECT_EQ(tnGpuScene::framework(), f);
    EXPECT_EQ(tnGpuScene::launches(), 1);
    EXPECT_EQ(launchSteps.size(), 1u);
    EXPECT_TRUE(logged("[Tarnelle] GPU viewport 1024 x 768"));
}

TEST_F(GpuSceneTest, WithoutA3DHolderTheGpuSceneStartsOnItsOwn) {
    delete app;
    zv::resetForTests();
    zv::setClock(&clock);
    tnScene::setRuntime(runtime.get());
    launchSteps.clear();
    app = new LaunchApp();  // not booted: no 3D holder
    // Made by hand because the app was not booted. No context is announced here, so the GPU scene
    // has to set itself up and launch the app without waiting for one.
    zvApp::create<tnScene>();
    zvApp::create<tnGpuScene>();
    ASSERT_TRUE(tnGpuScene::enabled());
    EXPECT_FALSE(tnGpuScene::framework()->sharedContext()) << "it clears and presents its own frames";
    EXPECT_THAT(launchSteps, ElementsAre("launch frames=0"));
    EXPECT_EQ(tnGpuScene::launches(), 1);
}

// The stage is 2048 x 768 pixels. fillHorizontal makes the width 1024, and the height follows the
// same scale: 768 x 1024 / 2048 = 384. fillVertical keeps the height at 768, which is the pixel
// height, so the width stays 2048. A manual width of 1024 leaves the height alone.
TEST_F(GpuSceneTest, StageSizeModesShapeTheGpuStage) {
    tnScene::stage().resize(2048, 768);
    struct Case {
        void (*select)();
        const char* mode;
        float w, h;
    } cases[] = {{[] { tnGpuScene::fillHorizontal(); }, "fillHorizontal", 1024, 384},
                 {[] { tnGpuScene::fillVeritcal(); }, "fillVertical", 2048, 768},
                 {[] { tnGpuScene::setStageWidth(1024); }, "manual", 1024, 768}};
    zvp::g2d::Framework* f = tnGpuScene::framework();
    EXPECT_EQ(f->stageWidth(), 2048) << "noScale: one unit per pixel";
    EXPECT_EQ(f->stageHeight(), 768);
    for (const Case& c : cases) {
        const int frames = f->framesDrawn();
        c.select();
        EXPECT_EQ(tnGpuScene::stageSizeMode(), c.mode);
        EXPECT_EQ(f->stageWidth(), c.w) << c.mode;
        EXPECT_EQ(f->stageHeight(), c.h) << c.mode;
        // The modes change the units of the stage, not the area drawn to, so the viewport stays at
        // the full pixel size.
        EXPECT_EQ(f->viewport(), (zvp::g2d::Viewport{0, 0, 2048, 768})) << c.mode;
        EXPECT_EQ(f->framesDrawn(), frames + 1) << "each refresh draws one frame";
    }
    // Depends on the last row having run: 2048 pixels over a manual width of 1024 gives 2.
    EXPECT_DOUBLE_EQ(tnGpuScene::contentScaleFactor(), 2.0);
    EXPECT_EQ(tn3DScene::scene()->viewport(), (zvp::gl3d::Viewport3D{0, 0, 2048, 768}));
    EXPECT_TRUE(logged("[Tarnelle] 3D viewport width 2048"));
}

TEST_F(GpuSceneTest, SettingTheStageWidthAlwaysSwitchesToManual) {
    tnGpuScene::fillHorizontal();
    const int before = tnGpuScene::framework()->framesDrawn();
    // Passes the design width itself, a value that a shortcut for unchanged widths could skip. The
    // mode must change all the same, with a single refresh.
    tnGpuScene::setStageWidth(tnGpuScene::designWidth());
    const int refreshes = tnGpuScene::framework()->framesDrawn() - before;
    EXPECT_EQ(tnGpuScene::stageSizeMode(), "manual");
    EXPECT_EQ(refreshes, 1);
}

TEST_F(GpuSceneTest, GpuLayersStackByWeightOnTheRoot) {
    // Created in the order 140, 100, 130 so that sorting by weight differs from creation order.
    // Asking for "3d" again with weight 1 returns the existing layer and does not move it.
    tnGpuLayerNode* a = tnGpuScene::setupLayer("gpuUI2", 140);
    tnGpuLayerNode* b = tnGpuScene::setupLayer("background", 100);
    tnGpuLayerNode* c = tnGpuScene::setupLayer("3d", 130);
    EXPECT_EQ(tnGpuScene::setupLayer("3d", 1), c);
    EXPECT_THAT(tnGpuScene::layerOrder(), ElementsAre(b, c, a));
    const auto& kids = tnGpuScene::root()->children();
    ASSERT_EQ(kids.size(), 3u);
    EXPECT_EQ(kids[0], b->gpuContent());
    EXPECT_EQ(kids[2], a->gpuContent());
    EXPECT_FALSE(a->inputEnabled());
    c->center();
    EXPECT_FLOAT_EQ(c->gpuContent()->x, 512);
    tnGpuScene::setTextureScaleFactor(2);
    // Makes the centred layer work out its place again with the new factor: 512 / 2 = 256.
    zv::shout("RefreshLayerTransform");
    EXPECT_FLOAT_EQ(c->gpuContent()->x, 256) << "centring divides by the texture scale factor";
}

TEST_F(GpuSceneTest, TextureReportsCompleteAHundredMillisecondsLater) {
    auto* w = zv::create<ReportWatcher>();
    zv::shout("TextureCreationConfirmed", "menu");
    // One millisecond short of the delay, so nothing may be heard yet. The next step reaches 149
    // ms, and the id must have come exactly once.
    zv::MainLoop::advance(clock, 99);
    EXPECT_TRUE(w->seen.empty());
    zv::MainLoop::advance(clock, 50);
    EXPECT_THAT(w->seen, ElementsAre("menu"));
}

TEST_F(GpuSceneTest, ThreeDFramesDrawOneGpuFrameUnlessPaused) {
    zvp::gl3d::Scene3D* s = tn3DScene::scene();
    ASSERT_NE(s, nullptr);
    std::vector<std::string> order;
    s->addEnterFrame([&] { order.push_back("update"); });
    s->addAfterDraw([&] { order.push_back("after draw"); });
    const int frames = tnGpuScene::framework()->framesDrawn();
    // Runs one whole 3D frame by hand: the update hook, the draw, the after-draw hook and one GPU
    // frame.
    tn3DScene::enterFrame();
    EXPECT_THAT(order, ElementsAre("update", "after draw"));
    EXPECT_EQ(tnGpuScene::framework()->framesDrawn(), frames + 1);
    s->pause();
    // While paused neither hook runs, so order keeps its two entries, and no GPU frame is drawn.
    tn3DScene::enterFrame();
    EXPECT_EQ(tnGpuScene::framework()->framesDrawn(), frames + 1) << "nothing while paused";
    EXPECT_EQ(order.size(), 2u);
    s->resume();
    tn3DScene::enterFrame();
    EXPECT_EQ(tnGpuScene::framework()->framesDrawn(), frames + 2);
    EXPECT_EQ(s->clearColor, (zvp::gl3d::Vec3{1, 1, 1}));
}
