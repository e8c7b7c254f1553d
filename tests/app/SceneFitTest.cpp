/*
 * Checks how Scene fits a 1024 x 768 design to stages of other shapes, which layers it sets up and
 * which of them take input. Each test creates a Scene on a stage of a given size and then reads
 * the layers, the static SCALED_WIDTH and SCALED_HEIGHT, and the INPUT_SCALE global. Interface
 * layers use the smaller of the height and width ratios, while the background uses the width
 * ratio. The last test draws real frames and counts pixel colours, so it needs an offscreen GL
 * context.
 */
#include <gmock/gmock.h>

#include "../tarnelle/SceneFixture.h"
#include "app/Scene.h"
#include "platform/display/Stage.h"
#include "platform/gpu2d/Display.h"
#include "platform/gpu2d/Framework.h"
#include "tarnelle/externals/gpu/nodes/tnGpuLayerNode.h"
#include "tarnelle/externals/gpu/tnGpuScene.h"
#include "tarnelle/nodes/tnLayerNode.h"
#include "zelvane/core/zvGlobals.h"

using ::testing::ElementsAre;

class SceneFitTest : public SceneFixture {
protected:
    // GPU layers are read through scaleX and classic layers through scaleY, so each helper sees
    // one axis of the fit.
    static float gpuScale(const char* id) { return tnGpuScene::getLayer(id)->gpuContent()->scaleX; }
    static float classicScale(const char* id) { return tnScene::getLayer(id)->content()->scaleY; }
};

TEST_F(SceneFitTest, FitsTheInterfaceByHeightAndTheBackgroundByWidth) {
    // For 2048 x 768 the interface scale s is min(768/768, 2048/1024) = 1 and the background scale
    // b is 2048/1024 = 2. From these follow the scaled width 2048/1 = 2048, the scaled height
    // 768/2 = 384 and the input scale 1/2 = 0.5. This wide row has to stay last, because the check
    // after the loop reads the SCALED_WIDTH it leaves behind: (2048 - 1024) * 0.5 = 512.
    struct Case {
        int w, h;
        double s, b, scaledWidth, scaledHeight, inputScale;
    } cases[] = {{1024, 768, 1, 1, 1024, 768, 1}, {512, 384, 0.5, 0.5, 1024, 768, 2}, {2048, 768, 1, 2, 2048, 384, 0.5}};
    for (const Case& c : cases) {
        // The stage gets its size before Scene is created, because INPUT_SCALE is set then and a
        // later resize does not change it.
        reboot(c.w, c.h);
        zv::create<Scene>();
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        EXPECT_DOUBLE_EQ(Scene::SCALED_WIDTH, c.scaledWidth);
        EXPECT_DOUBLE_EQ(Scene::SCALED_HEIGHT, c.scaledHeight);
        EXPECT_DOUBLE_EQ(zv::Globals::get("INPUT_SCALE").toNumber(), c.inputScale);
        for (const char* id : {"controlsUI", "gpuUI", "gpuUI2", "gpuUI3"}) EXPECT_FLOAT_EQ(gpuScale(id), c.s) << id;
        for (const char* id : {"OverlayUI", "OverlayUIInput", "input"}) EXPECT_FLOAT_EQ(classicScale(id), c.s) << id;
        EXPECT_FLOAT_EQ(gpuScale("background"), c.b);
        EXPECT_FLOAT_EQ(gpuScale("3d"), 1) << "the 3D layer is not fitted";
        EXPECT_FLOAT_EQ(tnGpuScene::getLayer("background")->gpuContent()->y, 0);
    }
    // A widget centred on a wide stage moves by half the extra width.
    EXPECT_DOUBLE_EQ((Scene::SCALED_WIDTH - Scene::SCENE_WIDTH) * 0.5, 512);
}

TEST_F(SceneFitTest, SetsUpTheGameLayersInWeightOrder) {
    zv::create<Scene>();
    std::vector<std::string> gpu, classic;
    for (auto* l : tnGpuScene::layerOrder()) gpu.push_back(l->layerId);
    for (auto* l : tnScene::layerOrder()) classic.push_back(l->layerId);
    // The match is exact and ordered, so an added layer or a changed weight fails here. The 3D
    // layer stands between gpuUI and gpuUI2, so interface parts can lie below it and above it.
    EXPECT_THAT(gpu, ElementsAre("background", "controlsUI", "gpuUI", "3d", "gpuUI2", "gpuUI3"));
    EXPECT_THAT(classic, ElementsAre("OverlayUI", "OverlayUIInput", "input", "DEBUG"));
    EXPECT_FALSE(tnScene::getLayer("OverlayUI")->inputEnabled());
    EXPECT_TRUE(tnScene::getLayer("OverlayUIInput")->inputEnabled());
    EXPECT_TRUE(tnScene::getLayer("input")->inputEnabled());
    // Pointer input belongs to classic layers alone. A GPU layer that took input would break this
    // rule even if it drew correctly.
    for (auto* l : tnGpuScene::layerOrder()) EXPECT_FALSE(l->inputEnabled()) << l->layerId;
}

TEST_F(SceneFitTest, ResizingRefitsButKeepsTheFirstInputScale) {
    zv::create<Scene>();
    // No new Scene is created: the resize by itself has to bring about the new fit.
    tnScene::stage().resize(512, 384);
    EXPECT_FLOAT_EQ(gpuScale("gpuUI"), 0.5);
    EXPECT_FLOAT_EQ(classicScale("input"), 0.5);
    EXPECT_FLOAT_EQ(gpuScale("background"), 0.5);
    EXPECT_DOUBLE_EQ(zv::Globals::get("INPUT_SCALE").toNumber(), 1);
    EXPECT_EQ(tnGpuScene::framework()->viewport().width, 512) << "the GPU viewport followed first";
}

TEST_F(SceneFitTest, DisableInputStopsTheTwoInputLayersUntilEnabled) {
    zv::create<Scene>();
    // A hit rectangle in "input" over one in OverlayUIInput, on a half-size stage.
    tnScene::stage().resize(512, 384);
    std::vector<std::string> clicks;
    auto rect = [&](const char* layer, const char* name) {
        auto s = std::make_shared<zvp::Shape>();
        s->name = name;
        // The fill has alpha 0: the rectangle is invisible but still has to catch clicks.
        s->beginFill(0xFFFFFF, 0);
        s->drawRect(100, 100, 200, 100);  // design units
        // The name is captured by value because the parameter ends with this call, while the
        // listener runs later. The list is captured by reference and outlives the clicks made
        // below.
        s->addListener(zvp::PointerEventType::Click, [&clicks, name](zvp::PointerEvent&) { clicks.push_back(name); });
        static_cast<zvp::Container&>(*tnScene::getLayer(layer)->content()).addChild(s);
    };
    rect("OverlayUIInput", "overlay");
    rect("input", "input");
    auto click = [] {
        // The point lies inside both rectangles, which span 100 to 300 across and 100 to 200 down
        // in design units, so the layer order decides which one is hit.
        tnScene::stage().mouseDown(75, 75);  // design (150, 150) at scale 0.5
        tnScene::stage().mouseUp(75, 75);
    };
    click();
    zv::shout("DisableInput");
    click();
    zv::shout("EnableInput");
    // Only the upper layer is switched off here, directly and not through the message, so the
    // third click falls through to the rectangle in OverlayUIInput. The second click, made while
    // both were disabled, leaves no entry.
    tnScene::getLayer("input")->disableInput();
    click();
    EXPECT_THAT(clicks, ElementsAre("input", "overlay")) << "topmost first; nothing while disabled";
    // Brings "input" back after the direct switch-off, so the DisableInput that follows starts
    // with both layers on.
    zv::shout("EnableInput");
    zv::shout("DisableInput");
    EXPECT_FALSE(tnScene::getLayer("input")->inputEnabled());
    EXPECT_FALSE(tnScene::getLayer("OverlayUIInput")->inputEnabled());
    zv::shout("EnableInput");
    EXPECT_TRUE(tnScene::getLayer("input")->inputEnabled());
    EXPECT_TRUE(tnScene::getLayer("OverlayUIInput")->inputEnabled());
}

TEST_F(SceneFitTest, ANarrowStageFitsTheDesignByItsWidthCentredInTheHeight) {
    // The width ratio 768/1024 = 0.75 is smaller than the height ratio 1024/768, so it sets the
    // scale. The design is then 768 * 0.75 = 576 high, which leaves 448 of the 1024, and half of
    // that is the offset of 224.
    reboot(768, 1024);
    zv::create<Scene>();
    EXPECT_DOUBLE_EQ(Scene::SCALED_WIDTH, 1024) << "nothing of the design is cut at the right";
    EXPECT_DOUBLE_EQ(Scene::SCALED_HEIGHT, 1024 / 0.75);
    // The background is in the same list because on a narrow stage its width ratio is also the
    // interface's scale.
    for (const char* id : {"controlsUI", "gpuUI", "gpuUI2", "gpuUI3", "background"}) {
        EXPECT_FLOAT_EQ(gpuScale(id), 0.75f) << id;
        EXPECT_FLOAT_EQ(tnGpuScene::getLayer(id)->gpuContent()->y, 224) << id;
    }
    for (const char* id : {"OverlayUI", "OverlayUIInput", "input"}) {
        EXPECT_FLOAT_EQ(classicScale(id), 0.75f) << id;
        EXPECT_FLOAT_EQ(tnScene::getLayer(id)->content()->y, 224) << id;
    }
}

#include "platform/Screenshot.h"
#include "tarnelle/externals/gpu/nodes/tnGpuTransformNode.h"
#include "tarnelle/tnHost.h"
#include "zelvane/tools/zvSceneT.h"
#include "zelvane/zvElement.h"

TEST_F(SceneFitTest, NoWindowShapeShowsWhiteAroundTheDesign) {
    // A backdrop picture over the whole design and a marker in the design's bottom-right corner.
    const uint32_t backdrop = 0x204060, marker = 0xC08040;
    struct Shape {
        const char* name;
        int w, h;
    } shapes[] = {{"4:3", 320, 240}, {"16:9", 427, 240}, {"21:9", 560, 240}, {"3:4", 240, 320}};
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        reboot(shape.w, shape.h, true);
        // A skip returns from the whole test, so without GL no further shape is tried.
        if (!runtime->hasGl()) GTEST_SKIP() << "no offscreen GL context: " << runtime->glError();
        zv::create<Scene>();
        // A colour that neither quad uses, so pixels left bare by the layers can be counted apart
        // from the picture and the marker.
        Scene::setBackdropColor(0x102030);
        auto* owner = zv::create<zvElement>();
        const auto quad = [&](const char* id, const char* layer, float x, float y, float w, float h, uint32_t c) {
            auto* n = owner->scene->createGpuTransformNode(id);
            static_cast<zvp::g2d::Container&>(*n->gpuContent()).addChild(std::make_shared<zvp::g2d::Quad>(w, h, c));
            n->setX(x)->setY(y);
            n->attach(layer);
        };
        quad("backdrop", "background", 0, 0, 1024, 768, backdrop);
        // 992 + 32 = 1024 and 736 + 32 = 768, so the marker ends exactly at the design's
        // bottom-right corner. A fit that cuts the design on either axis loses it.
        quad("corner", "gpuUI", 992, 736, 32, 32, marker);
        tnHost host(*runtime);
        // One frame has to be drawn before the renderer's pixels are read back.
        host.frame();
        zvp::Renderer2D& r = *tnGpuScene::framework()->renderer();
        const zvp::Image shot = zvp::captureImage(r);
        zvp::writePng(std::string("fit_") + std::to_string(shape.w) + "x" + std::to_string(shape.h) + ".png", shot);
        int white = 0, uncovered = 0, other = 0;
        for (int y = 0; y < shot.height; ++y)
            for (int x = 0; x < shot.width; ++x) {
                const uint8_t* p = shot.pixel(x, y);
                // Packs red, green and blue into one number and drops alpha, to compare with the
                // colour constants.
                const uint32_t rgb = (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
                white += rgb == 0xFFFFFF;
                uncovered += rgb == 0x102030;
                other += rgb != 0x102030 && rgb != backdrop && rgb != marker;
            }
        EXPECT_EQ(white, 0);
        EXPECT_EQ(other, 0) << "only the backdrop colour, the picture and the marker";
        // The marker's centre, where the fit puts the design's corner: on the stage, not cut off.
        const double s = std::min(shape.h / 768.0, shape.w / 1024.0);
        const double top = (shape.h - 768 * s) / 2;
        // The centre is (992 + 16, 736 + 16) = (1008, 752). On 240 x 320 the scale is 240/1024 =
        // 0.234375 and top is (320 - 180) / 2 = 70, so the pixel read is (236, 246). No left
        // offset is added because on a wide stage the layer stays at x = 0.
        const zvp::Rgba m = r.readPixel(static_cast<int>(1008 * s), static_cast<int>(top + 752 * s));
        EXPECT_EQ((uint32_t{m.r} << 16) | (uint32_t{m.g} << 8) | m.b, marker);
        // Whole-number form of "narrower than 4:3". 240 x 320 gives 1280 > 720, while 320 x 240
        // gives 960 > 960, which is false, so the exact 4:3 shape must be fully covered.
        if (shape.h * 4 > shape.w * 3) {
            EXPECT_GT(uncovered, 0) << "above and below the design: the backdrop colour";
        } else {
            EXPECT_EQ(uncovered, 0) << "the background spans the whole width and more than the height";
        }
    }
}
