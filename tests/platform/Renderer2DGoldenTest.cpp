// The whole drawing path at once (quads, per-vertex colour, blend modes, clipping, render to texture,
// blur, text) compared with a stored picture. ZVP_UPDATE_GOLDEN=1 rewrites the picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "platform/Font.h"
#include "platform/HeadlessRuntime.h"
#include "platform/Image.h"
#include "platform/Renderer2D.h"
#include "platform/Screenshot.h"
#include "platform/TextLayout.h"

using namespace zvp;

namespace {

const std::string kGolden = std::string(ZVP_TEST_DIR) + "/golden/scene.png";

// Needs an open frame. Shapes overlap, so their order is part of the picture, and blend mode, clip
// and target are all back to normal at the end.
void drawScene(Renderer2D& r, Font& font) {
    r.clear({255, 255, 255, 255});
    r.fillRect({10, 10, 100, 60}, Rgba::fromHex(0x573664));
    r.fillRect({60, 40, 100, 60}, Rgba::fromHex(0xE8A33D, 0.7f));
    r.fillRect({170, 5, 110, 100}, {0, 0, 0, 255});
    // Added over black, the two squares sum where they overlap (x 210..240, y 40..75): 0x3050C0 +
    // 0xC03030 gives 0xF080F0.
    r.setBlendMode(BlendMode::Add);
    r.fillRect({180, 15, 60, 60}, Rgba::fromHex(0x3050C0));
    r.fillRect({210, 40, 60, 60}, Rgba::fromHex(0xC03030));
    r.setBlendMode(BlendMode::Normal);
    // Corners run top left, top right, bottom left, bottom right.
    const Vertex q[4] = {{10, 110, 0, 0, {255, 0, 0, 255}},
                         {150, 110, 0, 0, {0, 255, 0, 255}},
                         {10, 130, 0, 0, {0, 0, 255, 255}},
                         {150, 130, 0, 0, {255, 255, 255, 255}}};
    r.drawQuad(kNoTexture, q);

    const RenderTargetId sharp = r.createRenderTarget(64, 32), soft = r.createRenderTarget(64, 32);
    r.pushTarget(sharp);
    r.clear({0, 0, 0, 0});
    r.fillRect({16, 8, 32, 16}, {20, 120, 20, 255});
    r.popTarget();
    r.blur(sharp, soft, 4);
    r.drawImage(r.targetTexture(soft), {180, 110, 64, 32});
    r.destroyRenderTarget(sharp);
    r.destroyRenderTarget(soft);

    TextStyle style;
    style.wrapWidth = 280;
    style.align = HAlign::Center;
    r.pushClip({0, 150, 300, 60});
    TextLayout::build(font, "Cashflow 1 200 $ / Денежный поток", style)
        .draw(r, font, 10, 150, {20, 20, 90, 255});
    r.popClip();
    // Difference with white turns each channel c into 255 - c, so the white ground under this bar
    // becomes black.
    r.setBlendMode(BlendMode::Difference);
    r.fillRect({10, 175, 140, 20}, {255, 255, 255, 255});
    r.setBlendMode(BlendMode::Normal);
}

}  // namespace

TEST(GoldenPicture, SceneMatchesTheStoredPicture) {
    HeadlessRuntime rt({.width = 300, .height = 210, .gl = true});
    if (!rt.hasGl()) GTEST_SKIP() << "no offscreen GL context can be made here: " << rt.glError();
    auto font = Font::load("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 18);
    ASSERT_TRUE(font);
    Renderer2D r;
    ASSERT_TRUE(r.init());
    r.beginFrame(300, 210, rt.screenFramebuffer());
    drawScene(r, *font);
    r.endFrame();
    const Image shot = captureImage(r);

    // Comes before the load, so the picture can be written even when none is stored yet. The run
    // then reports a skip, as nothing was compared.
    if (std::getenv("ZVP_UPDATE_GOLDEN")) {
        ASSERT_TRUE(writePng(kGolden, shot));
        GTEST_SKIP() << "golden picture rewritten: " << kGolden;
    }
    std::string error;
    const Image golden = loadImage(kGolden, &error);
    ASSERT_FALSE(golden.empty()) << error;
    // The loop below indexes both pictures with one offset, so the sizes must agree first.
    ASSERT_EQ(golden.width, shot.width);
    ASSERT_EQ(golden.height, shot.height);
    // Tolerance for rasteriser and font hinting differences between driver versions.
    int off = 0, worst = 0;
    for (size_t i = 0; i < shot.rgba.size(); i += 4) {
        int d = 0;
        // A pixel counts once, by its worst channel: a difference of 24 still passes, 25 does not.
        for (int c = 0; c < 4; ++c) d = std::max(d, std::abs(shot.rgba[i + c] - golden.rgba[i + c]));
        worst = std::max(worst, d);
        off += d > 24;
    }
    const int pixels = shot.width * shot.height;
    // Of 300 * 210 = 63000 pixels, 315 may be off.
    EXPECT_LE(off, pixels / 200) << "pixels off: " << off << " of " << pixels << ", worst difference "
                                 << worst;
    // EXPECT_LE lets the test run on, so a failed run leaves its picture behind for comparison.
    if (off > pixels / 200) writePng(::testing::TempDir() + "scene_actual.png", shot);
}
