/*
 * Draws shape nodes into an offscreen framebuffer and reads single pixels back, so what is checked
 * is the finished picture and not the list of drawings. The fixture boots a small stage with a GL
 * context and makes one layer; each test attaches its shapes to that layer, renders one frame with
 * draw() and then samples points with px(). The sampled points lie just inside or just outside an
 * edge, where a wrong width, centre or corner would change the colour.
 */
#include <gtest/gtest.h>

#include "support/SceneFixture.h"
#include "platform/gpu2d/ClassicDrawer.h"
#include "platform/gpu2d/Framework.h"
#include "tarnelle/externals/gpu/tnGpuScene.h"
#include "tarnelle/nodes/tnLayerNode.h"
#include "tarnelle/nodes/tnShapeNode.h"
#include "zelvane/zvElement.h"

// Polygons, strokes and outlines as the classic list draws them, on a 64 x 48 offscreen stage.
class ShapePixelTest : public SceneFixture {
protected:
    void SetUp() override {
        // Goes straight to FrameworkTest's set-up, so SceneFixture's own is not run and the stage
        // gets its size from the boot below.
        FrameworkTest::SetUp();
        boot(64, 48, true);
        // GTEST_SKIP returns from SetUp and the test body is not run, so owner may stay null on a
        // machine without GL.
        if (!runtime->hasGl()) GTEST_SKIP() << "no offscreen GL context: " << runtime->glError();
        owner = zv::create<zvElement>();
        owner->scene->createLayerNode("shapes", 1);
    }
    void draw() {
        zvp::Renderer2D& r = *tnGpuScene::framework()->renderer();
        r.beginFrame(64, 48, runtime->screenFramebuffer());
        // Opaque black is what an untouched pixel reads as; the checks for "nothing drawn here"
        // rely on it.
        r.clear({0, 0, 0, 255});
        zvp::g2d::drawClassic(r, tnScene::stage(), 64, 48);
        r.endFrame();
    }
    zvp::Rgba px(int x, int y) { return tnGpuScene::framework()->renderer()->readPixel(x, y); }
    zvElement* owner = nullptr;
};

TEST_F(ShapePixelTest, PolygonsStrokesAndOutlinesAreDrawn) {
    tnShapeNode* tri = owner->scene->createShapeNode("tri");
    tri->asShape({{0, 0}, {20, 0}, {0, 20}}, 0xFF0000)->attach("shapes");
    tnShapeNode* line = owner->scene->createShapeNode("line");
    line->asLine(30, 4, 0x00FF00);
    line->setX(30)->setY(10)->attach("shapes");
    tnShapeNode* box = owner->scene->createShapeNode("box");
    box->asRect(20, 14, 0x000000, 0, 2, 0x0000FF)->setX(30)->setY(24)->attach("shapes");
    draw();
    // The parentheses keep the commas of the braced colour inside one macro argument. The long
    // edge is x + y = 20: (4, 4) adds up to 8 and is inside, (16, 16) to 32 and is outside.
    EXPECT_EQ(px(4, 4), (zvp::Rgba{255, 0, 0, 255})) << "inside the triangle";
    EXPECT_EQ(px(16, 16), (zvp::Rgba{0, 0, 0, 255})) << "beyond its long edge";
    EXPECT_EQ(px(40, 10), (zvp::Rgba{0, 255, 0, 255})) << "the line";
    // Around y = 10 a thickness of 4 covers 8 to 12, so 14 is clear of it.
    EXPECT_EQ(px(40, 14), (zvp::Rgba{0, 0, 0, 255})) << "4 pixels thick, centred on its path";
    EXPECT_EQ(px(40, 24), (zvp::Rgba{0, 0, 255, 255})) << "the outline of an invisible rectangle";
    EXPECT_EQ(px(40, 31), (zvp::Rgba{0, 0, 0, 255})) << "its inside stays unfilled";
}

TEST_F(ShapePixelTest, TheOutlineOfARoundedRectangleFollowsItsCorners) {
    tnShapeNode* card = owner->scene->createShapeNode("card");
    // A corner size of 24 means a radius of 12, so the top edge is straight from x = 22 to 38 and
    // the left one from y = 20 to 26. The pixel (11, 9) is about 15 from the corner's centre (22,
    // 20), beyond the arc and its stroke.
    card->asRoundedRect(40, 30, 24, 0x000000, 0, 2, 0x0000FF)->setX(10)->setY(8)->attach("shapes");
    draw();
    EXPECT_EQ(px(30, 8), (zvp::Rgba{0, 0, 255, 255})) << "the straight top edge";
    EXPECT_EQ(px(10, 23), (zvp::Rgba{0, 0, 255, 255})) << "the straight left edge";
    EXPECT_EQ(px(11, 9), (zvp::Rgba{0, 0, 0, 255})) << "the corner itself is cut off";
    EXPECT_EQ(px(48, 37), (zvp::Rgba{0, 0, 0, 255}));
}
