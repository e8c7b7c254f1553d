// The dice drawn offscreen at 1024 x 768 inside the GPU layer "3d": over a board, under a card.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/Scene.h"
#include "platform/Screenshot.h"
#include "platform/gl3d/Scene3D.h"
#include "platform/gpu2d/Display.h"
#include "platform/gpu2d/Framework.h"
#include "tarnelle/externals/gpu/nodes/tnGpuLayerNode.h"
#include "tarnelle/externals/gpu/tnGpuScene.h"
#include "views/DiceFixture.h"
#include "views/DiceRenderLayer.h"

namespace {

// Adds a real offscreen renderer to the dice fixture, so the tests can judge the dice by the
// pixels drawn. The helpers build a background, find where a world point lands on the stage and
// count the pixels of a die's colour there.
class DicePixelTest : public DiceFixture {
  protected:
    void SetUp() override {
        start(true);
        // Skipping in SetUp keeps the test body from running, so a machine without GL reports a
        // skip and not a failure.
        if (!runtime->hasGl()) GTEST_SKIP() << "no offscreen GL context: " << runtime->glError();
        zv::create<Scene>();
        ASSERT_TRUE(DiceRenderLayer::attachToLayer());
    }
    zvp::g2d::Container& layer(const char* id) {
        return static_cast<zvp::g2d::Container&>(*tnGpuScene::getLayer(id)->gpuContent());
    }
    std::shared_ptr<zvp::g2d::Quad> quad(const char* id, float x, float y, float w, float h, uint32_t color) {
        auto q = std::make_shared<zvp::g2d::Quad>(w, h, color);
        q->x = x;
        q->y = y;
        layer(id).addChild(q);
        return q;
    }
    /// A board to throw on: the table, the board and a ring of spaces.
    void board() {
        quad("background", 0, 0, 1024, 768, 0x2F5D46);
        quad("gpuUI", 112, 40, 800, 688, 0xE9DFC6);
        const uint32_t spaces[] = {0x8FB3C9, 0xE3B45B, 0xC97B63, 0x9DBE7A};
        // Ten spaces start at x = 132 and step by 76, so the last runs from 816 to 884, inside the
        // board's 112 to 912.
        for (int i = 0; i < 10; ++i) {
            quad("gpuUI", 132 + i * 76.0f, 60, 68, 68, spaces[i % 4]);
            quad("gpuUI", 132 + i * 76.0f, 640, 68, 68, spaces[(i + 2) % 4]);
        }
        // The side columns fill the gap between the two rows: i = 1 gives y = 143 and i = 6 gives
        // 558, which ends at 626, above the bottom row at 640.
        for (int i = 1; i < 7; ++i) {
            quad("gpuUI", 132, 60 + i * 83.0f, 68, 68, spaces[(i + 1) % 4]);
            quad("gpuUI", 824, 60 + i * 83.0f, 68, 68, spaces[(i + 3) % 4]);
        }
    }
    /// Where a point of the 3D world shows on the stage.
    zvp::Point onScreen(const zvp::gl3d::Vec3& p) {
        // The camera is read on each call, so the result follows a camera that a test has moved.
        const zvp::gl3d::Scene3D& s = *tn3DScene::scene();
        const float aspect = 1024.0f / 768;
        const zvp::gl3d::Mat4 vp =
            zvp::gl3d::Mat4::perspective(s.camera.verticalFov(aspect), aspect, s.camera.near, s.camera.far) *
            s.camera.view();
        // Only x, y and w of the projected point are worked out, since depth plays no part in the
        // place on the stage.
        const float x = vp.at(0, 0) * p.x + vp.at(0, 1) * p.y + vp.at(0, 2) * p.z + vp.at(0, 3);
        const float y = vp.at(1, 0) * p.x + vp.at(1, 1) * p.y + vp.at(1, 2) * p.z + vp.at(1, 3);
        const float w = vp.at(3, 0) * p.x + vp.at(3, 1) * p.y + vp.at(3, 2) * p.z + vp.at(3, 3);
        // Dividing by w gives -1 to 1 across the view, which is then stretched to the stage. The
        // centre (0, 0) becomes (512, 384). Y is turned over because it grows downwards on the
        // stage: 1 becomes 0, the top edge. The point must lie in front of the camera, as w is the
        // divisor.
        return {(x / w * 0.5f + 0.5f) * 1024, (0.5f - y / w * 0.5f) * 768};
    }
    /// Pixels of a die's colour in a square of 2 x `half` around a point: red (d1) or blue (d3).
    int diePixels(zvp::Point at, bool red, int half = 12) {
        zvp::Renderer2D& r = *tnGpuScene::framework()->renderer();
        // The square has sides of 2 x half, so the default of 12 reads 576 pixels and a half of 40
        // reads 6400. The thresholds in the tests are to be seen against these totals.
        const std::vector<uint8_t> px =
            r.readPixels(static_cast<int>(at.x) - half, static_cast<int>(at.y) - half, 2 * half, 2 * half);
        int n = 0;
        for (size_t i = 0; i + 3 < px.size(); i += 4) {
            const int R = px[i], G = px[i + 1], B = px[i + 2];
            // A colour must be bright enough and also lead the other channels. White fails both
            // tests, since 255 is not above 255 + 60 or 255 + 50, so a white card counts as
            // neither die.
            n += red ? (R > 120 && R > G + 60 && R > B + 60) : (B > 110 && B > R + 50 && B > G + 20);
        }
        return n;
    }
    void shot(const std::string& name) {
        std::filesystem::create_directories(ZV_SHOTS_DIR);
        std::string error;
        // A picture that cannot be saved fails the test with its error but does not stop it, so
        // the pixel checks still run.
        EXPECT_TRUE(zvp::saveScreenshot(*tnGpuScene::framework()->renderer(),
                                        std::string(ZV_SHOTS_DIR) + "/" + name, &error))
            << error;
    }
};

}  // namespace

TEST_F(DicePixelTest, TwoThrownDiceAtRestShowOverTheBoardInTheirOrderAndUnderACard) {
    board();
    zv::shout("RollDie3D", 2);
    untilReported();
    // Three results are RollDie, RollResult and ShowRemoteRoll of one throw. Stopping here
    // otherwise keeps a timed-out throw from being judged by its pixels.
    ASSERT_EQ(rec->results(), 3u);
    // Twenty frames are about 667 ms, longer than the half second the line-up takes.
    for (int i = 0; i < 20; ++i) frame();  // lined up
    const zvp::Point d1 = onScreen({static_cast<float>(die(0).x()), static_cast<float>(die(0).y()), -30});
    const zvp::Point d3 = onScreen({static_cast<float>(die(2).x()), static_cast<float>(die(2).y()), -30});
    shot("dice_two_at_rest.png");
    EXPECT_LT(d1.x, d3.x) << "d1 stands left of d3 on screen, as the faces are told left to right";
    EXPECT_GT(diePixels(d1, true), 250) << "the red die d1 is drawn";
    EXPECT_GT(diePixels(d3, false), 250) << "the blue die d3 is drawn";
    EXPECT_EQ(diePixels(d1, false), 0);
    EXPECT_EQ(diePixels(d3, true), 0);

    // A card in the layer above hides the dice beneath it.
    quad("gpuUI2", d1.x - 60, d1.y - 60, 60 + (d3.x - d1.x) / 2, 120, 0xFFFFFF);
    // The card runs from 60 left of d1 to midway between the dice: with d1 at 400 and d3 at 600 it
    // covers 340 to 500. So it hides the whole square read around d1 and leaves that around d3
    // free. A new frame has to be drawn before the pixels are read.
    frame();
    EXPECT_EQ(diePixels(d1, true), 0);
    EXPECT_GT(diePixels(d3, false), 250);
}

TEST_F(DicePixelTest, ThreePosedDiceShowTheirFacesUpClose) {
    board();
    zv::shout("FakeRollDie3D", 5, 6, 3);
    for (int i = 0; i < 20; ++i) frame();
    shot("dice_three_posed.png");
    // A closer camera for a look at the models themselves.
    zvp::gl3d::Camera& cam = tn3DScene::scene()->camera;
    cam.position = {0, 60, -62};
    cam.target = {0, 0, -30};
    // The moved camera only shows in the picture after another frame.
    frame();
    shot("dice_three_posed_close.png");
    // Both points are projected through the closer camera, and the larger square suits dice that
    // now fill more of the view.
    EXPECT_GT(diePixels(onScreen({-15, 5, -30}), true, 40), 1500);
    EXPECT_GT(diePixels(onScreen({15, 5, -30}), false, 40), 1500);
}
