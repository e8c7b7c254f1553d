/*
 * Builds small display trees, draws single frames of them on an offscreen stage and reads pixels
 * back; trees, text measuring, font lookup and casts are also checked without drawing. In the
 * drawing tests nodes go under the framework's root, nextFrame draws them and only then are pixels
 * read. Two tests instead drive the renderer themselves between beginFrame and endFrame. Drawing
 * tests are skipped where no GL context can be made, and the font tests where their font files
 * cannot be read. Fonts::shared() is one object for the whole process, so a name registered in one
 * test is still there for later ones.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/HeadlessRuntime.h"
#include "platform/gpu2d/ClassicDrawer.h"
#include "platform/gpu2d/Display.h"
#include "platform/gpu2d/Fonts.h"
#include "platform/gpu2d/Framework.h"

using namespace zvp;
using zvp::g2d::Blend;
using zvp::g2d::BlurFilter;
using zvp::g2d::CustomDraw;
using zvp::g2d::Fonts;
using zvp::g2d::Framework;
using zvp::g2d::Image;
using zvp::g2d::Painter;
using zvp::g2d::Quad;
using zvp::g2d::Texture;
using zvp::g2d::Viewport;
using zvp::g2d::blendFromName;
using zvp::g2d::drawClassic;
using GContainer = zvp::g2d::Container;
using GText = zvp::g2d::TextField;

namespace {

// A 64 x 48 offscreen stage with a started framework that owns the frame (clears to black).
class Gpu2DTest : public ::testing::Test {
protected:
    // A skip here returns at once and the test body is not run, but TearDown still is, with fw
    // empty. The false given to the framework makes it clear and present its own frames.
    void SetUp() override {
        rt = std::make_unique<HeadlessRuntime>(HeadlessOptions{.width = 64, .height = 48, .gl = true});
        if (!rt->hasGl()) GTEST_SKIP() << "no offscreen GL context can be made here: " << rt->glError();
        fw = std::make_unique<Framework>(nullptr, Viewport{0, 0, 64, 48}, rt.get(), false);
        fw->start();
        ASSERT_NE(fw->renderer(), nullptr);
    }
    // The framework holds a plain pointer to the runtime, so it goes first, while the context it
    // draws with is still there.
    void TearDown() override { fw.reset(); }
    Rgba px(int x, int y) { return fw->renderer()->readPixel(x, y); }
    // Gives back a quad that is not in the tree yet, so a test can set alpha, blend or pivot
    // before adding it. The colour is 0xRRGGBB.
    std::shared_ptr<Quad> quad(float x, float y, float w, float h, uint32_t c) {
        auto q = std::make_shared<Quad>(w, h, c);
        q->x = x;
        q->y = y;
        return q;
    }
    std::unique_ptr<HeadlessRuntime> rt;
    std::unique_ptr<Framework> fw;
};

// Compares the three colour channels and leaves alpha out, so callers can write just red, green
// and blue.
void expectNear(Rgba got, Rgba want, int tol, const char* what) {
    EXPECT_NEAR(got.r, want.r, tol) << what;
    EXPECT_NEAR(got.g, want.g, tol) << what;
    EXPECT_NEAR(got.b, want.b, tol) << what;
}

}  // namespace

TEST_F(Gpu2DTest, LaterChildrenDrawOverEarlierOnes) {
    fw->root()->addChild(quad(0, 0, 32, 48, 0xFF0000));
    fw->root()->addChild(quad(16, 0, 32, 48, 0x00FF00));
    fw->nextFrame();
    EXPECT_EQ(px(8, 10), (Rgba{255, 0, 0, 255}));
    // x = 20 lies in both quads, 0 to 32 and 16 to 48, so its colour shows which was drawn last; x
    // = 60 is past both and shows the cleared background.
    EXPECT_EQ(px(20, 10), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(px(60, 10), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(rt->presentCount(), 1) << "a framework with its own context presents";
    // Two quads of four corners each; the count may be higher but not lower.
    EXPECT_GE(fw->lastStats().vertices, 8);
}

TEST_F(Gpu2DTest, AlphaMultipliesDownTheTreeAndCornersHaveTheirOwn) {
    auto group = std::make_shared<GContainer>();
    group->alpha = 0.5f;
    auto q = quad(0, 0, 32, 48, 0xFFFFFF);
    // The alphas multiply: 0.5 * 0.5 = 0.25, and white at a quarter over black is about 64 in each
    // channel.
    q->alpha = 0.5f;
    group->addChild(q);
    auto corners = quad(32, 0, 32, 48, 0xFFFFFF);
    // Corners run top left, top right, bottom left, bottom right, so 1 and 3 are the right side
    // and 0 and 2 the left. The quad fades from clear white at x = 32 to solid blue at x = 64.
    corners->colors[1] = corners->colors[3] = 0x0000FF;
    corners->alphas[0] = corners->alphas[2] = 0;
    fw->root()->addChild(group);
    fw->root()->addChild(corners);
    fw->nextFrame();
    expectNear(px(10, 10), {64, 64, 64}, 3, "white at a quarter over black");
    const Rgba left = px(33, 20), right = px(62, 20);
    EXPECT_LT(left.r + left.g + left.b, 40) << "transparent left corners";
    EXPECT_GT(right.b, 200);
    EXPECT_LT(right.r, 40);
}

TEST_F(Gpu2DTest, ImagesAreTintedByTheirColour) {
    // Opaque white texels, four bytes each, leave the tint as the only source of colour: white
    // times 0xFF8000 gives 255, 128, 0.
    std::vector<uint8_t> white(4 * 4 * 4, 255);
    auto tex = Texture::fromPixels(fw->renderer(), 4, 4, white.data(), false);
    auto img = std::make_shared<Image>(tex);
    img->color = 0xFF8000;
    img->scaleX = img->scaleY = 8;  // 32 x 32 on screen
    fw->root()->addChild(img);
    EXPECT_FLOAT_EQ(img->width(), 32);
    fw->nextFrame();
    expectNear(px(16, 16), {255, 128, 0}, 2, "tinted");
    expectNear(px(40, 16), {0, 0, 0}, 0, "outside");
}

TEST_F(Gpu2DTest, TextureCoordinatesMirrorAndRepeat) {
    // Two RGBA texels side by side, red then green, so a swapped or repeated coordinate shows as a
    // change of colour.
    const uint8_t redGreen[8] = {255, 0, 0, 255, 0, 255, 0, 255};
    auto tex = Texture::fromPixels(fw->renderer(), 2, 1, redGreen, false);
    auto mirrored = std::make_shared<Image>(tex);
    mirrored->scaleX = 16;
    mirrored->scaleY = 16;  // 32 x 16
    // The left corners read the texture's right edge and the right corners its left edge, which
    // flips the picture without a negative scale.
    mirrored->texCoords[0] = {1, 0};
    mirrored->texCoords[1] = {0, 0};
    mirrored->texCoords[2] = {1, 1};
    mirrored->texCoords[3] = {0, 1};
    auto tiled = std::make_shared<Image>(tex);
    tiled->y = 20;
    tiled->scaleX = 16;
    tiled->scaleY = 16;
    tiled->repeat = true;
    // Without smoothing each pixel takes one texel unblended, which the zero tolerances below
    // depend on.
    tiled->smoothing = mirrored->smoothing = "none";
    // Running to 2 across 32 pixels lays the two-texel texture down twice, so each texel is 8
    // pixels wide: red to 8, green to 16, red to 24. The samples at 4, 12 and 20 hit the middle of
    // each band.
    tiled->texCoords[1] = {2, 0};
    tiled->texCoords[3] = {2, 1};
    fw->root()->addChild(mirrored);
    fw->root()->addChild(tiled);
    fw->nextFrame();
    expectNear(px(4, 8), {0, 255, 0}, 0, "mirrored: green on the left");
    expectNear(px(28, 8), {255, 0, 0}, 0, "and red on the right");
    expectNear(px(4, 28), {255, 0, 0}, 0, "tiled twice: red");
    expectNear(px(12, 28), {0, 255, 0}, 0, "green");
    expectNear(px(20, 28), {255, 0, 0}, 0, "red again");
}

TEST_F(Gpu2DTest, ClipRectanglesCutChildrenAndFollowTheTransform) {
    auto box = std::make_shared<GContainer>();
    box->x = 10;
    box->scaleX = box->scaleY = 2;
    box->clipRect = RectF{0, 0, 10, 10};  // 20 x 20 pixels from (10, 0)
    // Scaled and moved, the quad reaches far past the clip on all four sides, so any black pixel
    // near the box is the clip's doing and not the quad's edge.
    box->addChild(quad(-50, -50, 200, 200, 0xFFFFFF));
    fw->root()->addChild(box);
    fw->nextFrame();
    expectNear(px(12, 5), {255, 255, 255}, 0, "inside");
    // The clip covers x from 10 up to 30 and y from 0 up to 20, with the far edges not included,
    // so 29 and 19 are the last column and row.
    expectNear(px(29, 19), {255, 255, 255}, 0, "last pixel inside");
    expectNear(px(31, 5), {0, 0, 0}, 0, "right of the clip");
    expectNear(px(12, 21), {0, 0, 0}, 0, "below the clip");
    expectNear(px(8, 5), {0, 0, 0}, 0, "left of the clip");
}

TEST_F(Gpu2DTest, BlurSoftensEdgesWithoutMovingThePicture) {
    auto sharp = quad(0, 0, 32, 48, 0xFFFFFF);
    fw->root()->addChild(sharp);
    fw->nextFrame();
    // Taken before the filter is set, from the second column past the quad's edge at 32. The same
    // node is then drawn again, so the blur alone accounts for the difference.
    const Rgba edgeSharp = px(33, 24);
    sharp->filter = BlurFilter{6};
    fw->nextFrame();
    const Rgba edgeBlurred = px(33, 24), inside = px(8, 24), far = px(60, 24);
    EXPECT_EQ(edgeSharp.r, 0);
    EXPECT_GT(edgeBlurred.r, 30) << "light spills over the edge";
    EXPECT_LT(edgeBlurred.r, 200);
    EXPECT_GT(px(30, 24).r, edgeBlurred.r) << "and fades outward";
    EXPECT_GT(inside.r, 240);
    EXPECT_LT(far.r, 5);
    // Only two rows below the top edge, the blur mixes in the emptiness above the quad, so the
    // bound is lower than the 240 asked of the interior.
    EXPECT_GT(px(8, 2).r, 120) << "right way up: the top of the picture stays at the top";
}

TEST_F(Gpu2DTest, BlendModesAndPivotRotation) {
    fw->root()->addChild(quad(0, 0, 64, 48, 0x400000));
    auto add = quad(0, 0, 64, 48, 0x004000);
    // Added, red 64 and green 64 are both kept. A normal blend of this opaque quad would cover the
    // red and leave only green.
    add->blend = Blend::Add;
    fw->root()->addChild(add);
    // A quad turned a quarter about its centre keeps its centre.
    auto turned = quad(48, 24, 20, 4, 0xFFFFFF);
    // The pivot is the middle of the 20 by 4 bar, and x and y place that pivot at (48, 24). After
    // a quarter turn the bar covers x 46 to 50 and y 14 to 34, so (48, 32) is inside and (56, 24),
    // which it covered lying flat, is outside.
    turned->pivotX = 10;
    turned->pivotY = 2;
    turned->rotation = 1.5707964f;
    fw->root()->addChild(turned);
    fw->nextFrame();
    expectNear(px(5, 5), {64, 64, 0}, 2, "added");
    EXPECT_GT(px(48, 32).r, 200) << "the turned bar reaches down";
    // The dark red background already gives 64 here, so the bound lies above that and well under
    // white.
    EXPECT_LT(px(56, 24).r, 100) << "and no longer sideways";
}

TEST_F(Gpu2DTest, TextFieldsDrawAndMeasureTheirText) {
    auto t = std::make_shared<GText>(64, 48, "Hi", "_sans", 24, 0xFFFFFF);
    t->hAlign = "left";
    t->vAlign = "top";
    const RectF b = t->textBounds();
    EXPECT_GT(b.width, 10);
    EXPECT_LT(b.width, 40);
    EXPECT_NEAR(b.x, 0, 1);
    EXPECT_GT(b.height, 20);
    // Changed after a first measurement, so the bounds have to be worked out again and not
    // returned as they were.
    t->hAlign = "right";
    EXPECT_NEAR(t->textBounds().x + t->textBounds().width, 64, 2) << "aligned inside the field";
    fw->root()->addChild(t);
    fw->nextFrame();
    // Counts bright pixels in the right half only, where right-aligned text has to lie. A count is
    // used because the exact letter shapes depend on the font found.
    int lit = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 32; x < 64; ++x) lit += px(x, y).r > 128;
    EXPECT_GT(lit, 20);
    // A name that ends in Bold must choose the bold file by itself, the same one that the sans
    // alias gives when the bold flag is set.
    EXPECT_EQ(Fonts::shared().fileFor("Helvetica Bold", false), Fonts::shared().fileFor("_sans", true));
}

TEST_F(Gpu2DTest, ASharedFrameNeitherClearsNorPresentsAndCustomDrawsRunInOrder) {
    // The true marks the frame as shared: whoever owns the screen clears and presents it, and this
    // framework only adds its own drawing.
    Framework shared(nullptr, Viewport{0, 0, 64, 48}, rt.get(), true);
    shared.start();
    Renderer2D& r = *shared.renderer();
    r.beginFrame(64, 48, rt->screenFramebuffer());
    // The test plays the owner of the screen here. The blue must survive nextFrame wherever the
    // tree draws nothing.
    r.clear({0, 0, 255, 255});
    r.endFrame();
    std::vector<int> order;
    auto custom = std::make_shared<CustomDraw>();
    // Draws straight through the renderer in the middle of the tree's own frame. The quad added
    // before it and this rectangle must both reach the screen.
    custom->onDraw = [&](Painter& p, const Matrix&, float) {
        order.push_back(2);
        p.renderer->fillRect({0, 0, 8, 8}, {255, 0, 0, 255});
    };
    shared.root()->addChild(quad(56, 40, 8, 8, 0x00FF00));
    shared.root()->addChild(custom);
    shared.nextFrame();
    EXPECT_EQ(order.size(), 1u);
    EXPECT_EQ(r.readPixel(30, 30), (Rgba{0, 0, 255, 255})) << "not cleared";
    EXPECT_EQ(r.readPixel(2, 2), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(r.readPixel(60, 44), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(rt->presentCount(), 0);
}

TEST_F(Gpu2DTest, StageSizeScalesTheTreeIntoTheViewport) {
    // A stage of 32 by 24 in a viewport of 64 by 48 gives a factor of 64 / 32 = 2.
    fw->setStageSize(32, 24);  // two pixels per unit
    fw->root()->addChild(quad(8, 6, 4, 4, 0xFFFFFF));
    fw->nextFrame();
    EXPECT_FLOAT_EQ(fw->contentScaleFactor(), 2);
    // The quad at (8, 6) of size 4 becomes pixels 16 to 24 across and 12 to 20 down, so column 24
    // is the first one past it.
    expectNear(px(17, 13), {255, 255, 255}, 0, "inside the scaled quad");
    expectNear(px(24, 13), {0, 0, 0}, 0, "past it");
}

TEST_F(Gpu2DTest, TheClassicListDrawsShapesAndSkipsInvisibleHitAreas) {
    // This is the classic display list's container, a different type from the GPU tree's;
    // drawClassic walks it and draws it with the same renderer.
    zvp::Container stage;
    auto s = std::make_shared<Shape>();
    s->beginFill(0x00FF00);
    s->drawRect(0, 0, 10, 10);
    s->beginFill(0xFF0000, 0);
    s->drawRect(20, 0, 10, 10);  // an input rectangle: hit, not seen
    s->beginFill(0x0000FF);
    s->drawEllipse(40, 0, 20, 20);
    s->beginFill(0xFFFF00);
    s->drawRoundRect(0, 24, 30, 20, 16);
    auto holder = std::make_shared<zvp::Container>();
    // Moves all the shapes two pixels right, so each x read below is the shape's own x plus 2: the
    // ellipse, for one, covers 42 to 62.
    holder->x = 2;
    holder->scaleX = holder->scaleY = 1;
    holder->addChild(s);
    stage.addChild(holder);
    Renderer2D& r = *fw->renderer();
    r.beginFrame(64, 48, rt->screenFramebuffer());
    r.clear({0, 0, 0, 255});
    drawClassic(r, stage, 64, 48);
    r.endFrame();
    EXPECT_EQ(r.readPixel(3, 5), (Rgba{0, 255, 0, 255}));
    // x = 25 is 23 in the shape's own units, in the middle of the rectangle filled with alpha 0.
    EXPECT_EQ(r.readPixel(25, 5), (Rgba{0, 0, 0, 255}));
    EXPECT_GT(r.readPixel(52, 10).b, 200);
    // Inside the box around the ellipse but near its corner, so a shape drawn as a plain rectangle
    // would fail here.
    EXPECT_EQ(r.readPixel(43, 1).b, 0) << "outside the ellipse's curve";
    EXPECT_EQ(r.readPixel(17, 34), (Rgba{255, 255, 0, 255})) << "rounded rectangle";
    EXPECT_EQ(r.readPixel(3, 25), (Rgba{0, 0, 0, 255})) << "its corner is round";
    // The same row as the corner pixel above, but in the middle of the top edge, where the rounded
    // shape is filled.
    EXPECT_EQ(r.readPixel(17, 25), (Rgba{255, 255, 0, 255}));
}

TEST(Gpu2DTree, SizesBoundsAndParentsWithoutAContext) {
    auto root = std::make_shared<GContainer>();
    auto a = std::make_shared<Quad>(40, 20);
    a->x = 10;
    auto b = std::make_shared<Quad>(10, 10);
    b->x = 100;
    b->y = 50;
    root->addChild(a);
    root->addChild(b);
    // One child covers x 10 to 50 and y 0 to 20, the other x 100 to 110 and y 50 to 60. Together
    // they run from 10 to 110 across and 0 to 60 down.
    const RectF bounds = root->localBounds();
    EXPECT_FLOAT_EQ(bounds.x, 10);
    EXPECT_FLOAT_EQ(bounds.width, 100);
    EXPECT_FLOAT_EQ(bounds.height, 60);
    // Setting a width changes the scale and not the quad's own size: 80 over 40 is 2.
    a->setWidth(80);
    EXPECT_FLOAT_EQ(a->scaleX, 2);
    root->addChild(a);  // re-adding moves to the top
    EXPECT_EQ(root->childAt(1), a);
    auto other = std::make_shared<GContainer>();
    // A node has one parent at a time, so adding it here has to take it out of the first container
    // too.
    other->addChild(a);
    EXPECT_EQ(root->numChildren(), 1u);
    EXPECT_EQ(a->parent(), other.get());
    a->removeFromParent();
    EXPECT_EQ(a->parent(), nullptr);
    EXPECT_EQ(blendFromName("add"), Blend::Add);
    EXPECT_EQ(blendFromName("whatever"), Blend::Auto);
    // Without a context the framework keeps the tree and counts frames.
    Framework headless(nullptr, Viewport{0, 0, 100, 100}, nullptr, true);
    // With no runtime there is nothing to draw with, so the renderer stays null, yet nextFrame can
    // still be called and counted.
    headless.start();
    headless.nextFrame();
    EXPECT_EQ(headless.framesDrawn(), 1);
    EXPECT_EQ(headless.renderer(), nullptr);
}

TEST(FontsTest, AFaceAskedForByNameFollowsANameRegisteredAfterIt) {
    const std::string file = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    if (!std::filesystem::exists(file)) GTEST_SKIP() << "no " << file;
    Fonts& fonts = Fonts::shared();
    // Asks before the name is known, which gives the fallback face and leaves the lookup a chance
    // to remember that answer.
    Font* before = fonts.font("zvLateFace", false, 17);
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(before, fonts.font("_sans", false, 17)) << "an unknown name falls back to the sans face";
    // From here on the remembered fallback is out of date, and the next lookup must find the new
    // file.
    fonts.add("zvLateFace", file);
    Font* after = fonts.font("zvLateFace", false, 17);
    EXPECT_NE(after, before) << "the face found before the name was registered is still given";
    // Names match whatever their letter case, while a different size gives a different font
    // object.
    EXPECT_EQ(after, fonts.font("ZVLATEFACE", false, 17));
    EXPECT_NE(after, fonts.font("zvLateFace", false, 18));
}

TEST(Gpu2DTree, SetChildrenPutsBackAnOrderAndMovesWhatItTakes) {
    auto root = std::make_shared<GContainer>();
    auto other = std::make_shared<GContainer>();
    std::vector<std::shared_ptr<Quad>> q;
    for (int i = 0; i < 4; ++i) q.push_back(std::make_shared<Quad>(1, 1));
    // Holds the first three; the fourth stays outside so that a case can add it as a stranger.
    const std::vector<std::shared_ptr<g2d::Node>> recorded = {q[0], q[1], q[2]};
    struct Case {
        const char* what;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"as recorded", [] {}},
        {"one detached", [&] { q[1]->removeFromParent(); }},
        {"one brought to the top", [&] { root->addChild(q[0]); }},
        {"all gone and another added", [&] {
             root->removeChildren();
             root->addChild(q[3]);
         }},
        {"one taken by another container", [&] { other->addChild(q[2]); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the recorded order, so what the case before did to the containers
        // has no effect on this one.
        root->setChildren(recorded);
        c.change();
        root->setChildren(recorded);
        ASSERT_EQ(root->numChildren(), 3u);
        // The order and the parent pointers are kept in separate places, so both have to be right
        // after the list is put back.
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(root->childAt(i), recorded[i]);
            EXPECT_EQ(recorded[i]->parent(), root.get());
        }
        EXPECT_EQ(q[3]->parent(), nullptr) << "what is not in the list leaves";
        EXPECT_EQ(other->numChildren(), 0u) << "a child taken back leaves its other parent";
    }
    // Nothing, itself and a child named twice are skipped.
    root->setChildren({nullptr, root, q[1], q[1], q[0]});
    // A child named twice keeps its first place, so the second q[1] adds nothing and q[0] follows
    // it.
    ASSERT_EQ(root->numChildren(), 2u);
    EXPECT_EQ(root->childAt(0), q[1]);
    EXPECT_EQ(root->childAt(1), q[0]);
    // The container was in its own list; taking it would have made it its own parent.
    EXPECT_EQ(root->parent(), nullptr);
    EXPECT_EQ(q[2]->parent(), nullptr);
    // The argument may be the very list that is being rewritten, so the children must come through
    // it unharmed and in order.
    root->setChildren(root->children());  // its own list
    EXPECT_EQ(root->numChildren(), 2u);
    EXPECT_EQ(root->childAt(1), q[0]);
}

TEST(Gpu2DTree, AddingTheTopChildAgainMovesNothingAndAnyOtherGoesOnTop) {
    auto root = std::make_shared<GContainer>();
    auto a = std::make_shared<Quad>(1, 1), b = std::make_shared<Quad>(1, 1), c = std::make_shared<Quad>(1, 1);
    for (const auto& n : {a, b, c}) root->addChild(n);
    // Three ways to ask for the place the child already has: on top, at an index past the end, and
    // at its own index 2. None of them may change the order.
    root->addChild(c);
    root->addChildAt(c, 7);
    root->addChildAt(c, 2);
    EXPECT_EQ(root->children(), (std::vector<std::shared_ptr<g2d::Node>>{a, b, c}));
    // A move to another index takes the child out first and shifts the rest up: a, b, c becomes c,
    // a, b. Adding a again then gives c, b, a.
    root->addChildAt(c, 0);
    EXPECT_EQ(root->children(), (std::vector<std::shared_ptr<g2d::Node>>{c, a, b}));
    root->addChild(a);
    EXPECT_EQ(root->children(), (std::vector<std::shared_ptr<g2d::Node>>{c, b, a}));
    EXPECT_EQ(a->parent(), root.get());
}

TEST(FontsTest, AMeasuredFieldMeasuresAgainWhatEverShapesItsText) {
    // Each change is measured as a fresh field with it would be, never as the field was before.
    using Change = void (*)(GText&);
    struct Case {
        const char* what;
        Change change;
    };
    const Case cases[] = {
        {"nothing", [](GText&) {}},
        {"text", [](GText& f) { f.text = "Another, much longer line that wraps in the box"; }},
        {"text emptied", [](GText& f) { f.text.clear(); }},
        {"font size", [](GText& f) { f.fontSize = 23; }},
        {"bold", [](GText& f) { f.bold = true; }},
        {"font name", [](GText& f) { f.fontName = "DejaVu Sans"; }},
        {"box width", [](GText& f) { f.fieldWidth = 40; }},
        {"box height", [](GText& f) { f.fieldHeight = 200; }},
        {"horizontal alignment", [](GText& f) { f.hAlign = "right"; }},
        {"vertical alignment", [](GText& f) { f.vAlign = "bottom"; }},
    };
    // Makes an equal, unmeasured field on each call, so the measured one and the fresh one differ
    // only in their history.
    const auto field = [] { return GText(160, 60, "Pay 1,500 now", "_sans", 14); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GText measured = field();
        // This first measurement gives the field a result it could wrongly hand out again after
        // the change.
        const RectF before = measured.textBounds();
        // A width of zero for text that is not empty means no font was read, and then no
        // comparison would say anything.
        if (!before.width) GTEST_SKIP() << "no font can be read here";
        c.change(measured);
        GText fresh = field();
        c.change(fresh);
        const RectF want = fresh.textBounds(), got = measured.textBounds();
        EXPECT_FLOAT_EQ(got.x, want.x);
        EXPECT_FLOAT_EQ(got.y, want.y);
        EXPECT_FLOAT_EQ(got.width, want.width);
        EXPECT_FLOAT_EQ(got.height, want.height);
        // Guards the test itself: if a change left the bounds alone, an out-of-date result would
        // equal the fresh one and the checks above would prove nothing.
        if (std::string(c.what) != "nothing") {
            EXPECT_FALSE(got.x == before.x && got.y == before.y && got.width == before.width &&
                         got.height == before.height)
                << "the change shows in the bounds";
        }
    }
}

TEST(FontsTest, AFieldMeasuredBeforeItsFontNameWasRegisteredMeasuresInTheRegisteredFace) {
    const std::string file = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    if (!std::filesystem::exists(file)) GTEST_SKIP() << "no " << file;
    GText f(400, 40, "Wide enough to tell two faces apart", "zvLateMeasuredFace", 16);
    // Measured while the name is still unknown, so this is the width in the fallback face.
    const float before = f.textBounds().width;
    Fonts::shared().add("zvLateMeasuredFace", file);
    // Names the face directly and is made after the registration, so it shows the width that the
    // older field must now arrive at.
    GText fresh(400, 40, f.text, "DejaVu Sans", 16);
    // Nothing in the field itself has changed since it was measured; only the registry has, and
    // the field must notice that.
    EXPECT_NE(f.textBounds().width, before);
    EXPECT_FLOAT_EQ(f.textBounds().width, fresh.textBounds().width);
}

// The scene casts its display objects through their kind marks: each object must read as what it
// is, a subclass as its base, and nothing else.
TEST(Gpu2DKinds, EachObjectCastsToWhatItIsAndToNothingElse) {
    // Neither subclass sets a kind of its own, so each has to be read through the mark that its
    // base gives it.
    struct OwnRoot : zvp::g2d::Container {};
    struct OwnField : zvp::g2d::TextField {
        OwnField() : TextField(10, 10) {}
    };
    auto container = std::make_shared<zvp::g2d::Container>();
    auto root = std::make_shared<OwnRoot>();
    auto quad = std::make_shared<Quad>();
    auto field = std::make_shared<zvp::g2d::TextField>(10, 10, "x");
    auto ownField = std::make_shared<OwnField>();
    // No texture is needed, since only the object's type is looked at.
    auto image = std::make_shared<Image>(nullptr);
    auto custom = std::make_shared<CustomDraw>();
    const struct {
        const char* name;
        zvp::g2d::Node* node;
    } rows[] = {{"container", container.get()}, {"container subclass", root.get()}, {"quad", quad.get()},
                {"text field", field.get()},    {"field subclass", ownField.get()}, {"image", image.get()},
                {"custom", custom.get()},       {"null", nullptr}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        // dynamic_cast serves as the reference, so the table needs no column of expected results,
        // and a null node must give null from both sides.
        EXPECT_EQ(zvp::g2d::asContainer(r.node), dynamic_cast<zvp::g2d::Container*>(r.node));
        EXPECT_EQ(zvp::g2d::asQuad(r.node), dynamic_cast<Quad*>(r.node));
        EXPECT_EQ(zvp::g2d::asTextField(r.node), dynamic_cast<zvp::g2d::TextField*>(r.node));
    }
    // The loop would also pass where both casts give null; these two lines make sure that a
    // subclass really comes back as a pointer.
    EXPECT_EQ(zvp::g2d::asContainer(root.get()), root.get());
    EXPECT_EQ(zvp::g2d::asTextField(ownField.get()), ownField.get());
}
