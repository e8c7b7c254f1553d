/*
 * Draws small shapes into an offscreen stage and reads single pixels back, to pin down coverage,
 * clipping, blending, render targets, batching, textures, text, blur and screenshots. The fixture
 * opens a cleared frame before each test and ends it afterwards, so a test can draw at once; the
 * batching test opens and ends further frames to get counts of its own. A read shows what was
 * drawn before it, even without a flush, and it reads the target on top of the stack. The renderer
 * depends on a GL context, which is why the runtime is made first and dies last.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "platform/Font.h"
#include "platform/HeadlessRuntime.h"
#include "platform/Renderer2D.h"
#include "platform/Screenshot.h"
#include "platform/TextLayout.h"

using namespace zvp;

namespace {

// An offscreen GL stage of 64 x 48 pixels with a ready renderer, skipped only when the machine
// cannot make a GL context at all.
class RenderTest : public ::testing::Test {
  protected:
    // The runtime has to exist before r.init(), which needs its GL context. A skip or a failed
    // assertion here returns early, and gtest then leaves out the test body.
    void SetUp() override {
        rt = std::make_unique<HeadlessRuntime>(HeadlessOptions{.width = 64, .height = 48, .gl = true});
        if (!rt->hasGl()) GTEST_SKIP() << "no offscreen GL context can be made here: " << rt->glError();
        std::string error;
        ASSERT_TRUE(r.init(&error)) << error;
        begin();
    }
    // gtest calls this even when SetUp skipped or failed, and then no frame was opened; ready()
    // guards against ending one.
    void TearDown() override {
        if (r.ready()) r.endFrame();
    }
    // Starts a new frame at the present stage size. Tests also call it halfway through, to wipe
    // the picture or to pick up a new size.
    void begin(Rgba clear = {0, 0, 0, 255}) {
        r.beginFrame(rt->stageSize().width, rt->stageSize().height, rt->screenFramebuffer());
        r.clear(clear);
    }
    // Compares channel by channel, so a failure shows which channel is off and, through what, in
    // which case.
    static void expectNear(Rgba got, Rgba want, int tolerance, const std::string& what = "") {
        EXPECT_NEAR(got.r, want.r, tolerance) << what;
        EXPECT_NEAR(got.g, want.g, tolerance) << what;
        EXPECT_NEAR(got.b, want.b, tolerance) << what;
        EXPECT_NEAR(got.a, want.a, tolerance) << what;
    }
    // Has to stay above r: members are destroyed in reverse order of declaration.
    std::unique_ptr<HeadlessRuntime> rt;
    Renderer2D r;  // destroyed before the runtime (and its context)
};

const Rgba kBlack{0, 0, 0, 255};
const Rgba kRed{255, 0, 0, 255};
const Rgba kGreen{0, 255, 0, 255};
const Rgba kWhite{255, 255, 255, 255};

}  // namespace

TEST_F(RenderTest, ColouredQuadCoversExactlyItsPixels) {
    // The right and bottom edges are exclusive: x 10..29 and y 5..14 are red, and the reads below
    // probe both sides of each edge.
    r.fillRect({10, 5, 20, 10}, kRed);
    EXPECT_EQ(r.readPixel(10, 5), kRed);   // top-left pixel: the stage's y runs down
    EXPECT_EQ(r.readPixel(29, 14), kRed);  // bottom-right pixel
    EXPECT_EQ(r.readPixel(30, 14), kBlack);
    EXPECT_EQ(r.readPixel(29, 15), kBlack);
    EXPECT_EQ(r.readPixel(9, 5), kBlack);
    EXPECT_EQ(r.readPixel(10, 4), kBlack);

    // Per-vertex colour: a quad red on the left, green on the right.
    const Vertex q[4] = {
        {40, 0, 0, 0, kRed}, {60, 0, 1, 0, kGreen}, {40, 10, 0, 1, kRed}, {60, 10, 1, 1, kGreen}};
    r.drawQuad(kNoTexture, q);
    // Colour is taken at the pixel centre: pixel 40 lies 0.5 / 20 of the way across, so red is
    // about 249 and green about 6. Pixel 59 is the mirror image.
    const Rgba left = r.readPixel(40, 5), right = r.readPixel(59, 5);
    EXPECT_GT(left.r, 220);
    EXPECT_LT(left.g, 35);
    EXPECT_GT(right.g, 220);
    EXPECT_LT(right.r, 35);

    // A block read comes top row first.
    const auto px = r.readPixels(10, 4, 1, 2);
    EXPECT_EQ(px[0], 0);    // row y = 4: outside
    EXPECT_EQ(px[4], 255);  // row y = 5: red
}

TEST_F(RenderTest, ScissorClipsNestAndPop) {
    r.pushClip({0, 0, 32, 48});
    r.pushClip({16, 10, 32, 10});  // intersected: x 16..32, y 10..20
    r.fillRect({0, 0, 64, 48}, kRed);
    // Popping must bring the outer clip back, not end clipping: the green band still stops after x
    // = 31.
    r.popClip();
    r.fillRect({0, 40, 64, 8}, kGreen);  // outer clip only
    r.popClip();
    r.fillRect({60, 0, 4, 4}, kWhite);  // no clip
    EXPECT_EQ(r.clipDepth(), 0u);

    EXPECT_EQ(r.readPixel(16, 10), kRed);
    EXPECT_EQ(r.readPixel(31, 19), kRed);
    EXPECT_EQ(r.readPixel(32, 15), kBlack);
    EXPECT_EQ(r.readPixel(15, 15), kBlack);
    EXPECT_EQ(r.readPixel(20, 20), kBlack);
    EXPECT_EQ(r.readPixel(20, 9), kBlack);
    EXPECT_EQ(r.readPixel(31, 45), kGreen);
    EXPECT_EQ(r.readPixel(32, 45), kBlack);
    EXPECT_EQ(r.readPixel(62, 2), kWhite);

    // An empty clip draws nothing at all.
    const int batches = r.stats().batches;
    r.pushClip({5, 5, 0, 10});
    r.fillRect({0, 0, 64, 48}, kWhite);
    r.popClip();
    r.flush();
    EXPECT_EQ(r.stats().batches, batches);
    EXPECT_EQ(r.readPixel(5, 8), kBlack);
}

TEST_F(RenderTest, BlendModes) {
    // Expected values follow from the blend formulas on 0..255. Normal: 255 * 128 / 255 = 128 red
    // over 255 * 127 / 255 = 127 blue. Multiply: 200 * 128 / 255 is about 100. Screen: 100 + 100 -
    // 100 * 100 / 255 is about 161. Erase ignores the source colour and scales colour and alpha of
    // the destination by 1 - 128 / 255, which leaves 127.
    const struct {
        const char* name;
        BlendMode mode;
        Rgba dst, src, want;
    } cases[] = {
        {"normal", BlendMode::Normal, {0, 0, 255, 255}, {255, 0, 0, 128}, {128, 0, 127, 255}},
        {"add", BlendMode::Add, {100, 50, 0, 255}, {100, 100, 100, 255}, {200, 150, 100, 255}},
        {"add clamps", BlendMode::Add, {200, 0, 0, 255}, {100, 0, 0, 255}, {255, 0, 0, 255}},
        {"multiply", BlendMode::Multiply, {200, 100, 50, 255}, {128, 255, 0, 255}, {100, 100, 0, 255}},
        {"screen", BlendMode::Screen, {100, 0, 200, 255}, {100, 255, 0, 255}, {161, 255, 200, 255}},
        {"erase", BlendMode::Erase, {255, 0, 0, 255}, {9, 9, 9, 128}, {127, 0, 0, 127}},
        {"difference white",
         BlendMode::Difference,
         {255, 0, 100, 255},
         {255, 255, 255, 255},
         {0, 255, 155, 255}},
        {"difference black", BlendMode::Difference, {255, 0, 100, 255}, {0, 0, 0, 255}, {255, 0, 100, 255}},
    };
    for (const auto& c : cases) {
        // Each case gets its own frame, cleared to the destination colour.
        begin(c.dst);
        r.setBlendMode(c.mode);
        r.fillRect({0, 0, 8, 8}, c.src);
        // The mode changes back before the pixel is read, so the quad must keep the mode it was
        // issued with.
        r.setBlendMode(BlendMode::Normal);
        // A tolerance of 2 covers rounding in the blend; the untouched pixel below must match
        // exactly.
        expectNear(r.readPixel(4, 4), c.want, 2, c.name);
        expectNear(r.readPixel(20, 20), c.dst, 0, c.name);  // outside the quad: untouched
    }
}

TEST_F(RenderTest, RenderToTextureKeepsTheImageUpright) {
    const RenderTargetId target = r.createRenderTarget(16, 16, false);
    ASSERT_NE(target, 0u);
    r.pushTarget(target);
    r.clear({0, 0, 0, 0});
    r.fillRect({0, 0, 8, 4}, kGreen);  // top-left band
    // While the target is pushed, reads come from it and not from the screen, with y running down
    // here too.
    EXPECT_EQ(r.readPixel(0, 0), kGreen);
    EXPECT_EQ(r.readPixel(0, 4), (Rgba{0, 0, 0, 0}));
    r.pushClip({0, 0, 2, 16});  // clips belong to the target
    r.popTarget();
    // The clip above was left open for popTarget to drop. If it leaked to the screen, its two
    // columns at x 0..1 would hide the picture drawn at x = 20.
    EXPECT_EQ(r.clipDepth(), 0u);

    // The 8 x 4 band must land at x 20..27, y 10..13. A texture turned upside down would put it at
    // y 22..25.
    r.drawImage(r.targetTexture(target), {20, 10, 16, 16});
    EXPECT_EQ(r.readPixel(20, 10), kGreen);
    EXPECT_EQ(r.readPixel(27, 13), kGreen);
    EXPECT_EQ(r.readPixel(28, 10), kBlack);
    EXPECT_EQ(r.readPixel(20, 14), kBlack);  // transparent part shows the screen below
    r.destroyRenderTarget(target);
    // Asking for the texture of a destroyed target must give an id that no longer counts as a
    // texture.
    EXPECT_FALSE(r.isTexture(r.targetTexture(target)));
}

TEST_F(RenderTest, BatchingCountsDrawCallsVerticesAndBinds) {
    const uint8_t pixels[4] = {255, 255, 255, 255};
    const TextureId a = r.createTexture(1, 1, pixels);
    const TextureId b = r.createTexture(1, 1, pixels);
    // A new frame starts the counts from zero, so nothing left from SetUp is in them.
    r.beginFrame(64, 48, rt->screenFramebuffer());
    r.drawImage(a, {0, 0, 4, 4});
    r.drawImage(a, {8, 0, 4, 4});
    FrameStats s = r.endFrame();
    EXPECT_EQ(s.batches, 1);  // two quads, one texture: one draw call
    EXPECT_EQ(s.vertices, 8);
    EXPECT_EQ(s.textureBinds, 1);

    // A draw joins the open batch as long as blend mode, clip and picture stay the same; plain
    // colour fits in with any picture. The lambdas capture nothing, so they convert to plain
    // function pointers and get the renderer and both textures as arguments.
    const struct {
        const char* name;
        void (*draw)(Renderer2D&, TextureId, TextureId);
        int batches, binds;
    } cases[] = {
        {"a b a",
         [](Renderer2D& r, TextureId a, TextureId b) {
             // The three quads overlap, so b has to be drawn between the two a's, and they cannot
             // share a draw call.
             r.drawImage(a, {0, 0, 4, 4});
             r.drawImage(b, {0, 0, 4, 4});
             r.drawImage(a, {0, 0, 4, 4});
         },
         3, 3},
        {"blend change",
         [](Renderer2D& r, TextureId a, TextureId) {
             // Two draw calls, but the texture stays bound from the first to the second, hence a
             // single bind.
             r.drawImage(a, {0, 0, 4, 4});
             r.setBlendMode(BlendMode::Add);
             r.drawImage(a, {0, 0, 4, 4});
             r.setBlendMode(BlendMode::Normal);
         },
         2, 1},
        {"clip change",
         [](Renderer2D& r, TextureId a, TextureId) {
             r.drawImage(a, {0, 0, 4, 4});
             // Only the step into the clip breaks the batch: the two draws under it share one
             // call, 1 + 1 = 2.
             r.pushClip({0, 0, 2, 2});
             r.drawImage(a, {0, 0, 4, 4});
             r.drawImage(a, {1, 0, 4, 4});
             r.popClip();
         },
         2, 1},
        {"plain colour quads merge",
         [](Renderer2D& r, TextureId, TextureId) {
             // Plain colour alone still counts one texture bind.
             for (int i = 0; i < 10; ++i) r.fillRect({float(i), 0, 1, 1}, kRed);
         },
         1, 1},
        {"plain colour joins the pictures around it",
         [](Renderer2D& r, TextureId a, TextureId) {
             r.drawImage(a, {0, 0, 4, 4});
             r.fillRect({4, 0, 4, 4}, kRed);
             r.drawImage(a, {8, 0, 4, 4});
         },
         1, 1},
        {"a picture takes over a batch of plain colour",
         [](Renderer2D& r, TextureId a, TextureId b) {
             // The first batch opens without a picture, takes a when it comes, and also holds the
             // second red quad. Only b needs a new one: (red, a, red) and (b).
             r.fillRect({0, 0, 4, 4}, kRed);
             r.drawImage(a, {4, 0, 4, 4});
             r.fillRect({8, 0, 4, 4}, kRed);
             r.drawImage(b, {12, 0, 4, 4});
         },
         2, 2},
        {"plain colour after a blend change still breaks",
         [](Renderer2D& r, TextureId a, TextureId) {
             // The second batch holds plain colour alone, so there is no picture to join and it
             // takes a bind of its own. In the blend change case above, a second picture a needed
             // none.
             r.drawImage(a, {0, 0, 4, 4});
             r.setBlendMode(BlendMode::Add);
             r.fillRect({4, 0, 4, 4}, kRed);
             r.setBlendMode(BlendMode::Normal);
         },
         2, 2},
    };
    for (const auto& c : cases) {
        r.beginFrame(64, 48, rt->screenFramebuffer());
        c.draw(r, a, b);
        s = r.endFrame();
        EXPECT_EQ(s.batches, c.batches) << c.name;
        EXPECT_EQ(s.textureBinds, c.binds) << c.name;
    }

    // Plain colour in a picture's draw call shows its own colour, not the picture's.
    const uint8_t blue[4] = {0, 0, 255, 255};
    // Blue makes a mix-up visible: red multiplied by a blue texel would come out black.
    const TextureId c = r.createTexture(1, 1, blue);
    r.beginFrame(64, 48, rt->screenFramebuffer());
    r.drawImage(c, {0, 0, 4, 4});
    r.fillRect({4, 0, 4, 4}, kRed);
    r.drawImage(c, {8, 0, 4, 4});
    r.flush();
    EXPECT_EQ(r.readPixel(2, 2), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(r.readPixel(6, 2), kRed);
    EXPECT_EQ(r.readPixel(10, 2), (Rgba{0, 0, 255, 255}));
    // The flush and the three reads must not add draw calls, so the frame still counts one.
    s = r.endFrame();
    EXPECT_EQ(s.batches, 1);
    // endFrame was just called, so a frame is opened again for TearDown to end.
    r.beginFrame(64, 48, rt->screenFramebuffer());
}

TEST_F(RenderTest, TextureSmoothingRepeatUpdateAndPremultiply) {
    const uint8_t blackWhite[8] = {0, 0, 0, 255, 255, 255, 255, 255};
    // Stretched to 20 pixels, each of the two texels covers 10: without smoothing x 0..9 is black
    // and x 10..19 white.
    const TextureId t = r.createTexture(2, 1, blackWhite, {.smooth = false});
    r.drawImage(t, {0, 0, 20, 1});
    EXPECT_EQ(r.readPixel(4, 0).r, 0);
    EXPECT_EQ(r.readPixel(9, 0).r, 0);
    EXPECT_EQ(r.readPixel(10, 0).r, 255);
    r.setSmoothing(t, true);
    r.drawImage(t, {0, 2, 20, 1});
    // The centre of pixel 10 sits at 10.5 / 20 * 2 = 1.05 texels, between the texel centres 0.5
    // and 1.5. White weighs 0.55, which gives about 140, inside the allowed 112..144.
    EXPECT_NEAR(r.readPixel(10, 2).r, 128, 16);  // bilinear blends the two texels in the middle

    // uv beyond 1 tiles with repeat and stretches the edge without it.
    r.setSmoothing(t, false);
    r.setRepeat(t, true);
    // A uv width of 2 puts four texels on 20 pixels, 5 each: black, white, black, white. Without
    // repeat, everything from x = 10 on takes the white edge, so pixel 12 tells the two apart.
    r.drawImage(t, {0, 4, 20, 1}, {0, 0, 2, 1});
    EXPECT_EQ(r.readPixel(2, 4).r, 0);
    EXPECT_EQ(r.readPixel(7, 4).r, 255);
    EXPECT_EQ(r.readPixel(12, 4).r, 0);
    r.setRepeat(t, false);
    r.drawImage(t, {0, 6, 20, 1}, {0, 0, 2, 1});
    EXPECT_EQ(r.readPixel(12, 6).r, 255);

    const uint8_t red[4] = {255, 0, 0, 255};
    // Replaces the left texel only, which is x 0..9 of the stretched picture.
    EXPECT_TRUE(r.updateTexture(t, 0, 0, 1, 1, red));
    EXPECT_FALSE(r.updateTexture(t, 1, 0, 2, 1, red));  // outside the texture
    r.drawImage(t, {0, 8, 20, 1});
    EXPECT_EQ(r.readPixel(2, 8), kRed);

    // Straight alpha is premultiplied on upload: half-transparent red over black is dark red.
    const uint8_t halfRed[4] = {255, 0, 0, 128};
    const TextureId h = r.createTexture(1, 1, halfRed);
    r.drawImage(h, {30, 0, 4, 4});
    expectNear(r.readPixel(31, 1), {128, 0, 0, 255}, 1);

    r.destroyTexture(h);
    EXPECT_FALSE(r.isTexture(h));
    r.drawImage(h, {40, 0, 4, 4});  // a dead texture draws nothing
    EXPECT_EQ(r.readPixel(41, 1), kBlack);

    const TextureId mip = r.createTexture(2, 1, blackWhite, {.smooth = true, .mipmaps = true});
    EXPECT_TRUE(r.isTexture(mip));
    // The reported size is that of the full picture, not of a smaller mip level.
    EXPECT_EQ(r.textureWidth(mip), 2);
}

TEST_F(RenderTest, BadIndicesDrawNothing) {
    const Vertex v[3] = {{0, 0, 0, 0, kRed}, {10, 0, 0, 0, kRed}, {0, 10, 0, 0, kRed}};
    const uint32_t bad[3] = {0, 1, 7};
    // Index 7 points past the three vertices. The whole call is dropped, not just the bad corner,
    // so no vertex is counted.
    r.drawTriangles(kNoTexture, v, 3, bad, 3);
    r.flush();
    EXPECT_EQ(r.stats().vertices, 0);
    EXPECT_EQ(r.readPixel(1, 1), kBlack);
    const uint32_t good[3] = {0, 1, 2};
    // The same triangle with good indices covers pixel (1, 1), which shows that the check above
    // looked in the right place.
    r.drawTriangles(kNoTexture, v, 3, good, 3);
    EXPECT_EQ(r.readPixel(1, 1), kRed);
}

TEST_F(RenderTest, TextDrawsInsideItsInkBounds) {
    auto font = Font::load("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 20);
    ASSERT_TRUE(font);
    const TextLayout layout = TextLayout::build(*font, "Жg");
    layout.draw(r, *font, 10, 8, kWhite);
    // Ink bounds are relative to the layout's origin, so the draw position (10, 8) is added before
    // comparing with stage pixels.
    const RectF ink = layout.inkBounds();
    const auto px = r.readPixels(0, 0, 64, 48);
    int inside = 0, outside = 0;
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 64; ++x) {
            // White text on black makes the red byte a measure of coverage; values below 40 are
            // passed over as too faint to count.
            if (px[(y * 64 + x) * 4] < 40) continue;
            const bool in =
                x >= 10 + ink.x && x < 10 + ink.x + ink.width && y >= 8 + ink.y && y < 8 + ink.y + ink.height;
            (in ? inside : outside)++;
        }
    }
    EXPECT_GT(inside, 30);
    EXPECT_EQ(outside, 0);

    // Glyphs added later reach the existing page texture on the next draw.
    const TextLayout more = TextLayout::build(*font, "Щ");
    begin();
    more.draw(r, *font, 10, 8, kWhite);
    bool lit = false;
    for (uint8_t v : r.readPixels(10, 8, 20, 24)) lit = lit || v > 200;
    EXPECT_TRUE(lit);
    // The page textures live in the renderer, so the font gives them back while r still exists,
    // and its page then reports none.
    font->releaseTextures(r);
    EXPECT_EQ(font->pageTexture(0), kNoTexture);
}

TEST_F(RenderTest, BlurSpreadsAndKeepsTheTotal) {
    const RenderTargetId src = r.createRenderTarget(32, 32);
    const RenderTargetId dst = r.createRenderTarget(32, 32);
    r.pushTarget(src);
    r.clear({0, 0, 0, 0});
    r.fillRect({14, 14, 4, 4}, kWhite);
    r.popTarget();
    ASSERT_TRUE(r.blur(src, dst, 4));
    // Source and destination must differ, so blurring a target into itself is refused.
    EXPECT_FALSE(r.blur(src, src, 4));
    // Pixels are read from the target on top of the stack, so dst is pushed just for reading.
    r.pushTarget(dst);
    const auto px = r.readPixels(0, 0, 32, 32);
    r.popTarget();
    long total = 0;
    // Starts at 3 to add up alpha bytes only. The square held 16 * 255 = 4080, and the blurred sum
    // may differ by a tenth, 408.
    for (size_t i = 3; i < px.size(); i += 4) total += px[i];
    EXPECT_NEAR(total, 16 * 255, 16 * 255 * 0.1);
    const auto alpha = [&](int x, int y) { return px[(y * 32 + x) * 4 + 3]; };
    EXPECT_LT(alpha(15, 15), 200);  // the square's middle got darker
    EXPECT_GT(alpha(11, 15), 0);    // and light reached outside it
    // The corner is 14 pixels from the square, beyond the reach of this blur.
    EXPECT_EQ(alpha(0, 0), 0);
}

TEST_F(RenderTest, StageResizeResizesTheScreen) {
    rt->setStageSize(100, 120);
    // A new frame is needed to take over the new size and framebuffer. Pixel (99, 119) is the last
    // one of the new stage and lies outside the old 64 x 48.
    begin();
    r.fillRect({90, 110, 10, 10}, kRed);
    EXPECT_EQ(r.readPixel(99, 119), kRed);
    EXPECT_EQ(r.readPixel(89, 119), kBlack);
    rt->present();
    EXPECT_EQ(rt->presentCount(), 1);
}

TEST(RenderContexts, TwoHeadlessRuntimesKeepTheirOwnScreens) {
    HeadlessRuntime a({.width = 8, .height = 8, .gl = true});
    if (!a.hasGl()) GTEST_SKIP() << "no offscreen GL context can be made here: " << a.glError();
    // Held by pointer so that it can be destroyed at a chosen moment, while the context of a is
    // current.
    auto ra = std::make_unique<Renderer2D>();
    ASSERT_TRUE(ra->init());
    ra->beginFrame(8, 8, a.screenFramebuffer());
    ra->clear({255, 0, 0, 255});
    ra->endFrame();
    {
        HeadlessRuntime b({.width = 8, .height = 8, .gl = true});
        // An assertion and no skip here: a already showed that this machine can make a context.
        ASSERT_TRUE(b.hasGl());
        // Declared after b, so it is destroyed while the context of b still exists.
        Renderer2D rb;
        ASSERT_TRUE(rb.init());
        rb.beginFrame(8, 8, b.screenFramebuffer());
        rb.clear({0, 0, 255, 255});
        EXPECT_EQ(rb.readPixel(1, 1), (Rgba{0, 0, 255, 255}));
    }
    // Making b moved the current context away from a, so it has to come back before ra draws or
    // reads again.
    ASSERT_TRUE(a.makeCurrent());
    // No clear follows, so the red read below is what the first frame left, untouched by the blue
    // of b.
    ra->beginFrame(8, 8, a.screenFramebuffer());
    EXPECT_EQ(ra->readPixel(1, 1), (Rgba{255, 0, 0, 255}));
    ra.reset();
}

TEST_F(RenderTest, ScreenshotSavesWhatWasDrawnWithStraightAlpha) {
    r.fillRect({0, 0, 32, 48}, kRed);
    const std::string path = ::testing::TempDir() + "zvp_screenshot.png";
    std::string error;
    ASSERT_TRUE(saveScreenshot(r, path, &error)) << error;
    const Image shot = loadImage(path, &error);
    std::remove(path.c_str());
    ASSERT_EQ(shot.width, 64);
    ASSERT_EQ(shot.height, 48);
    EXPECT_EQ(shot.pixel(0, 0)[0], 255);
    EXPECT_EQ(shot.pixel(31, 47)[0], 255);
    EXPECT_EQ(shot.pixel(32, 0)[0], 0);
    EXPECT_EQ(shot.pixel(32, 0)[3], 255);

    // A half-transparent picture in a render target comes back with its own colour.
    const RenderTargetId target = r.createRenderTarget(4, 4);
    r.pushTarget(target);
    r.clear({0, 0, 0, 0});
    r.fillRect({0, 0, 4, 4}, {200, 100, 0, 128});
    // With the target pushed, the capture takes its 4 x 4 pixels and not the stage's 64 x 48.
    const Image half = captureImage(r);
    r.popTarget();
    ASSERT_EQ(half.width, 4);
    // At alpha 128 red is stored as 200 * 128 / 255, about 100, and divided back on capture. One
    // step in the stored value is about 2 in the result, hence the tolerance.
    EXPECT_NEAR(half.pixel(1, 1)[0], 200, 2);
    EXPECT_NEAR(half.pixel(1, 1)[1], 100, 2);
    EXPECT_NEAR(half.pixel(1, 1)[3], 128, 1);
}
