/*
 * Renders classic nodes onto an offscreen stage and judges them by the pixels read back, as
 * colours at single points or as counts inside a box. Tests place their nodes under a shared
 * holder, call draw() for each state they want to see and only then read, because a change to a
 * node shows up in the next frame. The last test takes another path: it draws single nodes into
 * textures held in memory and checks their size, scale and bytes. Without a GL context the tests
 * are skipped.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "../tarnelle/SceneFixture.h"
#include "platform/Image.h"
#include "platform/Screenshot.h"
#include "platform/display/MovieClip.h"
#include "platform/display/NativeTextField.h"
#include "platform/gpu2d/ClassicDrawer.h"
#include "platform/gpu2d/Framework.h"
#include "tarnelle/externals/gpu/nodes/tnGpuQuadNode.h"
#include "tarnelle/externals/gpu/tnGpuScene.h"
#include "tarnelle/externals/gpu/tnGpuTextureLibrary.h"
#include "tarnelle/externals/gpu/tnTextureUploader.h"
#include "tarnelle/nodes/tnClipNode.h"
#include "tarnelle/nodes/tnNativeTextNode.h"
#include "tarnelle/nodes/tnSpriteNode.h"
#include "tarnelle/nodes/tnTextNode.h"
#include "tarnelle/nodes/tnShapeNode.h"
#include "tarnelle/nodes/tnTransformNode.h"
#include "tarnelle/tnTemplate.h"
#include "zelvane/core/zvMainLoop.h"
#include "zelvane/tools/helpers/zvURLLoader.h"
#include "zelvane/zvElement.h"

#include <chrono>
#include <filesystem>
#include <thread>
#include <unistd.h>

namespace {
// The tests repeat these numbers as stage pixels: 240 x 40 at (40, 40) becomes the box 40..280 by
// 40..80. Moving or resizing a field here means changing them too.
const char* const kTemplate = R"(<template version="1">
  <name x="40" y="40" width="240" height="40" font="_sans" size="24" color="0x1A1A1A" selectable="true">ABC</name>
  <chat x="40" y="120" width="420" height="44" font="_sans" size="22" color="0x202830" selectable="true">Pay the bank 1,000 on Friday</chat>
</template>)";

// A half-open pixel rectangle: x1 and y1 are the first column and row outside it, so x1 - x0 is
// the width to read.
struct Box {
    int x0, y0, x1, y1;
};

// Compares channel by channel and ignores alpha. With the default tolerance of 12, a red of 243
// still matches 255 and 242 doesn't.
bool near(zvp::Rgba c, uint32_t rgb, int tol = 12) {
    return std::abs(c.r - static_cast<int>((rgb >> 16) & 0xFF)) <= tol &&
           std::abs(c.g - static_cast<int>((rgb >> 8) & 0xFF)) <= tol && std::abs(c.b - static_cast<int>(rgb & 0xFF)) <= tol;
}

/// Waits for the loader threads' results to be posted to the loop.
bool pumpUntil(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < end) {
        // Drain before testing, since the condition depends on what the posted results change.
        zv::MainLoop::drainPosted();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // When time is up the condition is asked once more, and that answer is returned instead of a
    // plain false.
    return done();
}
}  // namespace

// What the classic list draws beyond plain shapes, read back from a 512 x 256 offscreen stage.
class ClassicPixelTest : public SceneFixture {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        boot(512, 256, true);
        // GTEST_SKIP leaves SetUp at once and the test body isn't run, so no test meets the null
        // owner and holder. The question makes sense only after boot().
        if (!runtime->hasGl()) GTEST_SKIP() << "no offscreen GL context: " << runtime->glError();
        owner = zv::create<zvElement>();
        owner->scene->createLayerNode("classic", 1);
        holder = owner->scene->createTransformNode("holder");
        // The holder gets no place or scale of its own, so the tests treat its children's
        // coordinates as stage pixels.
        holder->attach("classic");
        owner->scene->defaultTemplate = tnTemplate::parse(kTemplate);
        // Template fields are never attached by hand in these tests; this default parent puts them
        // under the holder.
        owner->scene->defaultTransform = zvSceneT::Parent::of(holder);
    }
    zvp::Renderer2D& renderer() { return *tnGpuScene::framework()->renderer(); }
    zvp::Rgba px(int x, int y) { return renderer().readPixel(x, y); }
    // Uses the content's bounds as stage coordinates. The casts drop fractions, so a right edge at
    // 100.7 becomes 100 and a partly covered last column stays out of the box.
    static Box boxOf(tnSceneNode* n) {
        const zvp::Rect r = n->content()->bounds();
        return Box{static_cast<int>(r.x), static_cast<int>(r.y), static_cast<int>(r.x + r.width),
                   static_cast<int>(r.y + r.height)};
    }
    // Clears to opaque white first, so a pixel nothing has touched reads 255, 255, 255 and no ink
    // from an earlier draw() remains. Read pixels after this returns, when the frame has ended.
    void draw() {
        zvp::Renderer2D& r = renderer();
        r.beginFrame(512, 256, runtime->screenFramebuffer());
        r.clear({255, 255, 255, 255});
        zvp::g2d::drawClassic(r, tnScene::stage(), 512, 256);
        r.endFrame();
    }
    /// Pixels inside a box that pass a test.
    int count(const Box& b, const std::function<bool(zvp::Rgba)>& test) {
        const std::vector<uint8_t> px = renderer().readPixels(b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0);
        int n = 0;
        // Steps one RGBA pixel at a time and stops when fewer than four bytes are left, so an
        // empty read counts 0.
        for (size_t i = 0; i + 3 < px.size(); i += 4)
            if (test(zvp::Rgba{px[i], px[i + 1], px[i + 2], px[i + 3]})) ++n;
        return n;
    }
    // All three channels must be low, so the bright blue of a focus ring or a selection band
    // doesn't count as ink.
    static bool dark(zvp::Rgba c) { return c.r < 90 && c.g < 90 && c.b < 90; }
    /// A rounded input box under a field, as a screen would draw one.
    void inputBox(float x, float y, float w, float h) {
        tnShapeNode* s = owner->scene->createShapeNode();
        s->asRoundedRect(w, h, 10, 0xF7F4EC, 1, 1, 0x9A9186);
        // The selection test calls this before field(), so the box is attached first and lies
        // behind the text.
        s->setX(x)->setY(y)->attach(holder);
    }
    tnNativeTextNode* field(const char* id) {
        // The id has to match an element name in the template, since fromTemplate() takes the
        // field's place, size, font and text from there.
        tnNativeTextNode* n = owner->scene->createNativeTextNode(id);
        n->fromTemplate();
        return n;
    }
    zvElement* owner = nullptr;
    tnTransformNode* holder = nullptr;
};

TEST_F(ClassicPixelTest, AFocusedFieldShowsItsTextCaretAndFocusRingInsideItsBox) {
    tnNativeTextNode* n = field("name");
    draw();
    const Box box{40, 40, 280, 80};
    const int textInk = count(box, dark);
    EXPECT_GT(textInk, 40) << "the text is drawn while the field is unfocused";
    // Blue above 200 with red below 120 singles out the ring: the white page fails on red and the
    // dark text fails on blue.
    EXPECT_EQ(count(box, [](zvp::Rgba c) { return c.b > 200 && c.r < 120; }), 0) << "no focus ring yet";
    EXPECT_EQ(count({0, 0, 512, 30}, dark) + count({300, 0, 512, 256}, dark), 0) << "nothing outside the box";

    // Focusing alone changes no pixel already drawn, so the frame is drawn again before the ring
    // is counted.
    n->field()->focus();
    draw();
    EXPECT_GT(count(box, [](zvp::Rgba c) { return c.b > 200 && c.r < 120; }), 200) << "the focus ring";
    // The caret stands right after "ABC": a dark column taller than the text's x-height.
    const std::vector<zvp::NativeTextField::Line> lines = n->field()->lines();
    ASSERT_EQ(lines.size(), 1u);
    // offsetIn(line, 3) is the width of the first three characters. Adding the line's own x and
    // the field's left edge, 40, gives a stage column, rounded because the check reads a strip
    // just one pixel wide.
    const int caretX = 40 + static_cast<int>(std::lround(lines[0].x + n->field()->offsetIn(lines[0], 3)));
    // The strip is 32 rows high, 44 to 76, which leaves out 4 rows at the field's top and bottom.
    // At least 20 of the 32 must be dark.
    EXPECT_GE(count({caretX, 44, caretX + 1, 76}, dark), 20) << "the caret";
    // The field isn't blurred first, so the zero below covers the caret as well as the text.
    n->field()->visible = false;
    draw();
    EXPECT_EQ(count(box, dark), 0) << "a hidden field draws nothing";
}

TEST_F(ClassicPixelTest, ASelectionIsABandBehindTheSelectedText) {
    inputBox(34, 110, 432, 64);
    tnNativeTextNode* n = field("chat");
    zvp::NativeTextField* f = n->field();
    f->focus();
    // Positions count characters and the end is excluded: 4 is the "t" of "the", 12 the space
    // after "bank".
    f->setSelection(4, 12);  // "the bank"
    draw();
    ASSERT_TRUE(zvp::saveScreenshot(renderer(), "native_field_selection.png"));
    const std::vector<zvp::NativeTextField::Line> lines = f->lines();
    const int x0 = 40 + static_cast<int>(lines[0].x + f->offsetIn(lines[0], 4));
    const int x1 = 40 + static_cast<int>(lines[0].x + f->offsetIn(lines[0], 12));
    // Blue must lead red by more than 40. The box fill 0xF7F4EC has less blue than red and the
    // text 0x202830 only 16 more, so neither passes for the band.
    const auto band = [](zvp::Rgba c) { return c.b > c.r + 40; };
    // The area is 16 rows high, so more than 8 hits per column means over half of it. The rest is
    // left for the letters, which are drawn over the band.
    EXPECT_GT(count({x0 + 1, 134, x1 - 1, 150}, band), (x1 - x0 - 2) * 8) << "the band covers the selection, behind the text";
    EXPECT_EQ(count({45, 124, x0 - 2, 160}, band), 0) << "and nothing before it";
}

// One row per kind of classic drawing beyond plain shapes: each builds its node, and after one
// frame its check reads the pixels inside (and just outside) the node's box.
TEST_F(ClassicPixelTest, FieldsPicturesFiltersAndColouredClipsAreDrawnInsideTheirBoxes) {
    // The process id keeps test runs going on at the same time from sharing this folder or
    // deleting each other's files.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("classicpixels_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // The sprite row asks for plain "pic.png", which is looked up under this root, so it must be
    // set before the rows are built.
    zvURLLoader::setDataRoot(dir.string());
    zvp::Image pic;  // orange on the left, blue on the right
    pic.width = 40;
    pic.height = 30;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            // Columns 0 to 19 become 0xFF8000 and 20 to 39 become 0x1E3CDC, the two colours the
            // sprite row looks for.
            const bool left = x < 20;
            pic.rgba.insert(pic.rgba.end(), {static_cast<uint8_t>(left ? 255 : 30), static_cast<uint8_t>(left ? 128 : 60),
                                             static_cast<uint8_t>(left ? 0 : 220), 255});
        }
    ASSERT_TRUE(zvp::writePng((dir / "pic.png").string(), pic));

    // All rows share one frame, so a new row needs its own place on the stage, with room around it
    // for a shadow, glow or blur.
    struct Row {
        const char* name;
        std::function<tnSceneNode*()> build;
        std::function<void(const Box&)> check;
    };
    // Filled by the first row's build and used by its check, so the builds have to run before the
    // checks.
    tnNativeTextNode* fieldNode = nullptr;
    const Row rows[] = {
        {"a template field with its text and caret",
         [&] {
             fieldNode = field("name");
             fieldNode->field()->focus();
             return fieldNode;
         },
         [&](const Box& b) {
             EXPECT_GT(count(b, dark), 60) << "the text ABC";
             zvp::NativeTextField* f = fieldNode->field();
             const zvp::NativeTextField::Line l = f->lines()[0];
             const int caretX = b.x0 + static_cast<int>(std::lround(l.x + f->offsetIn(l, 3)));
             EXPECT_GE(count({caretX, b.y0 + 4, caretX + 1, b.y1 - 4}, dark), 20) << "the caret after it";
         }},
        {"a sprite with a loaded PNG",
         [&] {
             tnSpriteNode* n = owner->scene->createSpriteNode("pic");
             n->usingImageURL("pic.png");
             n->setX(320)->setY(40)->attach(holder);
             // If the content isn't an ImageLoader the cast gives null, and the wait below runs
             // out and fails the expectation instead of following a null pointer.
             auto loader = std::dynamic_pointer_cast<tnSpriteNode::ImageLoader>(n->content());
             // The picture comes from a loader thread and shows up as a child of the loader.
             // Without this wait the frame could be drawn before it arrives.
             EXPECT_TRUE(pumpUntil([&] { return loader && loader->numChildren() > 0; }));
             return n;
         },
         [&](const Box& b) {
             EXPECT_EQ(b.x1 - b.x0, 40);
             EXPECT_TRUE(near(px(b.x0 + 5, b.y0 + 15), 0xFF8000)) << "its left half";
             EXPECT_TRUE(near(px(b.x1 - 5, b.y0 + 15), 0x1E3CDC)) << "its right half";
             EXPECT_TRUE(near(px(b.x1 + 3, b.y0 + 15), 0xFFFFFF)) << "nothing beyond it";
         }},
        {"a shape with a drop shadow",
         [&] {
             tnShapeNode* n = owner->scene->createShapeNode("card");
             n->asRect(60, 40, 0x2E7D32)->drop(6);
             n->setX(40)->setY(170)->attach(holder);
             return n;
         },
         [&](const Box& b) {
             EXPECT_TRUE(near(px(b.x0 + 30, b.y0 + 20), 0x2E7D32)) << "the shape itself, on top of its shadow";
             const zvp::Rgba below = px(b.x0 + 30, b.y1 + 3);
             EXPECT_LT(below.r, 235) << "the shadow falls below";
             EXPECT_GT(below.r, 90) << "grey and soft, not black";
             // The tighter tolerance of 6 wants every channel at 249 or more, so even a faint
             // shadow above the shape fails.
             EXPECT_TRUE(near(px(b.x0 + 30, b.y0 - 4), 0xFFFFFF, 6)) << "and not above";
         }},
        {"a clip coloured red",
         [&] {
             // The clip holds a drawn circle at 0..50 and a picture at 55..95, so one colour has
             // to reach both kinds of content.
             auto clip = std::make_shared<zvp::MovieClip>();
             auto body = std::make_shared<zvp::Shape>();
             body->beginFill(0x3060C0, 1);
             body->drawEllipse(0, 0, 50, 50);
             clip->addChild(body);
             auto badge = std::make_shared<zvp::Bitmap>();
             badge->image = std::make_shared<zvp::Image>(pic);
             badge->x = 55;
             clip->addChild(badge);
             tnClipNode* n = owner->scene->createClipNode("clip");
             n->usingClip(clip);
             n->setColor(0xFF0000);
             n->setX(180)->setY(170)->attach(holder);
             return n;
         },
         [&](const Box& b) {
             EXPECT_TRUE(near(px(b.x0 + 25, b.y0 + 25), 0xFF0000, 2)) << "the shape painted flat";
             // Columns 60 and 90 of the clip are columns 5 and 35 of the picture, orange and blue
             // before colouring.
             EXPECT_TRUE(near(px(b.x0 + 60, b.y0 + 10), 0xFF0000, 2)) << "the picture too, both halves";
             EXPECT_TRUE(near(px(b.x0 + 90, b.y0 + 10), 0xFF0000, 2));
             // This corner is about 34 pixels from the circle's centre, well past its radius of
             // 25.
             EXPECT_TRUE(near(px(b.x0 + 1, b.y0 + 1), 0xFFFFFF, 2)) << "outside the circle its alpha holds";
         }},
        {"a white text with a black glow",
         [&] {
             tnTextNode* n = owner->scene->createTextNode("pay");
             n->usingText("PAYDAY", zv::Record{{"size", 26}, {"color", 0xFFFFFFu}});
             // White letters on the white page would leave no mark, so dark pixels in this box
             // come from the glow.
             n->content()->filters = {zvp::Filter::glow(0x000000, 0.8f, 5, 5, 3)};
             n->setX(400)->setY(40)->attach(holder);
             return n;
         },
         [&](const Box& b) {
             EXPECT_GT(count(b, [](zvp::Rgba c) { return c.r < 160; }), 150) << "the glow outlines the white letters";
             EXPECT_GT(count(b, [](zvp::Rgba c) { return c.r > 245; }), 100) << "which stay white inside";
         }},
        {"a blurred shape",
         [&] {
             tnShapeNode* n = owner->scene->createShapeNode("soft");
             n->asRect(40, 40, 0x000000);
             n->content()->filters = {zvp::Filter::blur(10, 10)};
             n->setX(330)->setY(170)->attach(holder);
             return n;
         },
         [&](const Box& b) {
             // A sharp edge would read 0 here and 255 two columns further left. The limits on both
             // pixels show that the blur works on each side of the edge.
             const zvp::Rgba edge = px(b.x0, b.y0 + 20);
             EXPECT_GT(edge.r, 40) << "the blurred edge is grey";
             EXPECT_LT(edge.r, 220);
             EXPECT_LT(px(b.x0 - 2, b.y0 + 20).r, 250) << "and spreads beyond the box";
             EXPECT_LT(px(b.x0 + 20, b.y0 + 20).r, 30) << "the middle stays dark";
         }},
    };
    // Filled in row order, so nodes[i] belongs to rows[i] in the loop of checks.
    std::vector<tnSceneNode*> nodes;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        nodes.push_back(row.build());
    }
    draw();
    // Saved before the checks, so there is a picture to look at when one of them fails.
    ASSERT_TRUE(zvp::saveScreenshot(renderer(), "classic_pixel_table.png"));
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].name);
        ASSERT_TRUE(nodes[i]);
        rows[i].check(boxOf(nodes[i]));
    }
    std::filesystem::remove_all(dir);
}

// A node of either tree drawn into a texture in its own space: its picture's size is its own,
// whatever its place and scale on screen, and its pixels are what it draws.
TEST_F(ClassicPixelTest, NodesOfBothTreesAreDrawnIntoTextures) {
    tn::MemoryTextureUploader memory(true);
    tnGpuTextureLibrary::setUploader(&memory);
    tnShapeNode* shape = owner->scene->createShapeNode("badge");
    // The blue rectangle starts at x 10 and covers the right half of the red one, so the whole
    // stays 20 x 10.
    shape->asRect(20, 10, 0xFF0000)->asOffsetRect(10, 0, 10, 10, 0x0000FF);
    // On screen this makes the badge 60 x 30, while the texture must still come out at 20 x 10.
    shape->setX(200)->setY(100)->setScale(3);
    shape->attach(holder);
    tnGpuQuadNode* quad = owner->scene->createGpuQuadNode("quad");
    quad->setColor(0x00C000);
    quad->setScale(0.25);  // on screen; the texture keeps its own 100 x 100
    tnGpuScene::setTextureScaleFactor(2);
    tnGpuTextureLibrary::createTextureFromDrawable(shape, "badge");
    // The explicit 1 overrides the factor of 2 set above, and the false comes back as the
    // texture's smooth flag.
    tnGpuTextureLibrary::createTextureFromDrawable(quad, "quad", false, 1);
    // The factor is shared by the whole GPU scene, so it's put back before it can reach other
    // tests.
    tnGpuScene::setTextureScaleFactor(1);

    const tn::Texture* t = tnGpuTextureLibrary::getTexture("badge");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->width, 20);
    EXPECT_EQ(t->height, 10);
    EXPECT_EQ(t->scale, 2) << "no scale given: the GPU scene's texture scale factor";
    const tn::MemoryTextureUploader::Entry* e = memory.find(t->handle);
    ASSERT_TRUE(e);
    // 20 x 10 pixels of 4 bytes make 800, so the scale of 2 adds no pixels. Checking the size
    // first also keeps the reads below in range.
    ASSERT_EQ(e->rgba.size(), 20u * 10 * 4);
    const auto at = [&](const tn::MemoryTextureUploader::Entry& en, int x, int y) {
        // Pixels lie row by row: x 15, y 5 at width 20 starts at byte (5 * 20 + 15) * 4 = 460.
        const uint8_t* p = &en.rgba[(static_cast<size_t>(y) * en.width + x) * 4];
        return zvp::Rgba{p[0], p[1], p[2], p[3]};
    };
    EXPECT_EQ(at(*e, 3, 5), (zvp::Rgba{255, 0, 0, 255}));
    EXPECT_EQ(at(*e, 15, 5), (zvp::Rgba{0, 0, 255, 255})) << "the later drawing over it";

    const tn::Texture* q = tnGpuTextureLibrary::getTexture("quad");
    ASSERT_TRUE(q);
    EXPECT_EQ(q->width, 100);
    EXPECT_EQ(q->height, 100);
    EXPECT_EQ(q->scale, 1);
    EXPECT_FALSE(q->smooth);
    const tn::MemoryTextureUploader::Entry* qe = memory.find(q->handle);
    ASSERT_TRUE(qe);
    EXPECT_EQ(at(*qe, 50, 50), (zvp::Rgba{0, 192, 0, 255}));
    // The last pixel of the 100 x 100 texture; if the on-screen scale of 0.25 had been applied,
    // the green would cover just 25 x 25.
    EXPECT_EQ(at(*qe, 99, 99), (zvp::Rgba{0, 192, 0, 255}));
    // A null node has to end in a log line. The cast gives the bare null a node type.
    tnGpuTextureLibrary::createTextureFromDrawable(static_cast<tnSceneNode*>(nullptr), "none");
    EXPECT_TRUE(logged("nothing drawn for texture none"));
}
