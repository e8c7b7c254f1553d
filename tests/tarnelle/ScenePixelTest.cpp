#include <gtest/gtest.h>

#include "SceneFixture.h"
#include "app/Scene.h"
#include "platform/gl3d/Scene3D.h"
#include "platform/gpu2d/Display.h"
#include "platform/gpu2d/Framework.h"
#include "tarnelle/externals/3d/tn3DScene.h"
#include "tarnelle/externals/gpu/nodes/tnGpuLayerNode.h"
#include "tarnelle/externals/gpu/nodes/tnGpuTransformNode.h"
#include "tarnelle/externals/gpu/tnGpuScene.h"
#include "tarnelle/nodes/tnTransformNode.h"
#include "tarnelle/tnHost.h"
#include "zelvane/tools/zvSceneT.h"
#include "zelvane/zvElement.h"

namespace {

// The game's layers on a 128 x 96 offscreen stage (one eighth of the design size).
class ScenePixelTest : public SceneFixture {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        boot(128, 96, true);
        if (!runtime->hasGl()) GTEST_SKIP() << "no offscreen GL context: " << runtime->glError();
        zv::create<Scene>();
        owner = zv::create<zvElement>();
    }
    // A GPU container with a quad, in design units, attached to a GPU layer.
    void gpuQuad(const char* layer, float x, float y, float w, float h, uint32_t color) {
        auto* n = owner->scene->createGpuTransformNode(std::string(layer) + std::to_string(++count));
        auto q = std::make_shared<zvp::g2d::Quad>(w, h, color);
        static_cast<zvp::g2d::Container&>(*n->gpuContent()).addChild(q);
        n->setX(x)->setY(y);
        n->attach(layer);
    }
    void classicRect(const char* layer, float x, float y, float w, float h, uint32_t color) {
        auto* n = owner->scene->createTransformNode(std::string(layer) + std::to_string(++count));
        auto s = std::make_shared<zvp::Shape>();
        s->beginFill(color);
        s->drawRect(0, 0, w, h);
        static_cast<zvp::Container&>(*n->content()).addChild(s);
        n->setX(x)->setY(y);
        n->attach(layer);
    }
    zvp::Rgba px(int x, int y) { return tnGpuScene::framework()->renderer()->readPixel(x, y); }
    zvElement* owner = nullptr;
    int count = 0;
};

}  // namespace

TEST_F(ScenePixelTest, LayersStackAcrossTheGpuAndClassicListsAndTheDiceDrawInLayer3d) {
    // Background everywhere, a panel in gpuUI2 over the right half, a classic rectangle from the
    // lighter layer OverlayUI over both, and the 3D scene drawn by a custom object in layer "3d".
    gpuQuad("background", 0, 0, 1024, 768, 0xFF0000);
    gpuQuad("gpuUI2", 512, 0, 512, 768, 0x00FF00);
    classicRect("OverlayUI", 768, 384, 256, 384, 0x0000FF);
    auto dice = std::make_shared<zvp::g2d::CustomDraw>();
    dice->onDraw = [](zvp::g2d::Painter&, const zvp::Matrix&, float) { tn3DScene::render(); };
    static_cast<zvp::g2d::Container&>(*tnGpuScene::getLayer("3d")->gpuContent()).addChild(dice);
    zvp::gl3d::Scene3D& s3 = *tn3DScene::scene();
    s3.camera.position = {0, 0, 6};
    s3.light.direction = {0, 0, -1};
    auto box = std::make_shared<zvp::gl3d::Mesh>(zvp::gl3d::Geometry::box(1, 1, 1), zvp::gl3d::Material::flat(0xFFFF00));
    box->transform = zvp::gl3d::Mat4::translate({-1.2f, 0, 0}) * zvp::gl3d::Mat4::rotate(0.4f, {1, 1, 0});
    s3.root().addChild(box);

    const int presents = runtime->presentCount();
    tn3DScene::enterFrame();
    EXPECT_EQ(runtime->presentCount(), presents + 1);
    EXPECT_EQ(px(5, 5), (zvp::Rgba{255, 0, 0, 255})) << "background";
    EXPECT_EQ(px(100, 20), (zvp::Rgba{0, 255, 0, 255})) << "gpuUI2 over the background";
    EXPECT_EQ(px(110, 80), (zvp::Rgba{0, 0, 255, 255})) << "classic layers over every GPU layer";
    // The box lies left of the centre, over the background and under nothing.
    int yellow = 0;
    for (int x = 20; x < 64; ++x) {
        const zvp::Rgba p = px(x, 48);
        yellow += p.r > 150 && p.g > 150 && p.b < 80;
    }
    EXPECT_GT(yellow, 4) << "the posed box is drawn again inside layer 3d";

    // Paused, nothing is drawn: the frame stays as it was.
    s3.pause();
    tn3DScene::enterFrame();
    EXPECT_EQ(runtime->presentCount(), presents + 1);
}

TEST_F(ScenePixelTest, AWindowResizeRefitsTheDrawing) {
    tnHost host(*runtime);
    gpuQuad("gpuUI", 0, 0, 512, 384, 0x00FF00);
    gpuQuad("background", 0, 0, 1024, 64, 0x0000FF);  // a strip along the top of the design
    host.frame();
    EXPECT_EQ(px(60, 40), (zvp::Rgba{0, 255, 0, 255}));
    const zvp::Rgba backdrop{0x2F, 0x24, 0x37, 255};
    EXPECT_EQ(px(70, 40), backdrop) << "the 3D frame clears to the backdrop colour";
    // The window grows to 512 x 192: the interface follows the height, the background the width.
    runtime->setStageSize(512, 192);
    host.pumpEvents();
    EXPECT_DOUBLE_EQ(Scene::SCALED_WIDTH, 2048);
    host.frame();
    EXPECT_EQ(px(120, 90), (zvp::Rgba{0, 255, 0, 255})) << "interface at scale 1/4";
    EXPECT_EQ(px(130, 90), backdrop);
    EXPECT_EQ(px(500, 30), (zvp::Rgba{0, 0, 255, 255})) << "background at scale 1/2, full width";
    EXPECT_EQ(px(500, 34), backdrop);
}
