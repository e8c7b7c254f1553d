// The node kinds drawn offscreen through the game's GPU frame: pictures from a library atlas on
// the GPU (mirrored, turned, tinted), quads with corner colours, image sequences switching frames,
// text, and what that costs in draw calls.
#include "GpuNodesFixture.h"
#include "platform/gpu2d/Framework.h"
#include "tarnelle/externals/3d/tn3DScene.h"
#include "tarnelle/externals/gpu/nodes/tnGpuAnimatedSpriteNode.h"
#include "tarnelle/externals/gpu/nodes/tnGpuLayerNode.h"
#include "tarnelle/externals/gpu/nodes/tnGpuQuadNode.h"
#include "tarnelle/externals/gpu/nodes/tnGpuSpriteNode.h"
#include "tarnelle/externals/gpu/nodes/tnGpuTextNode.h"
#include "tarnelle/externals/gpu/tnGpuScene.h"
#include "tarnelle/externals/gpu/tnTextureUploader.h"

namespace {

// What a pixel reads where nothing was drawn; the tests compare against it to prove where a
// picture or quad ends.
const zvp::Rgba kWhite{255, 255, 255, 255};

// The fixture for tests that really draw: a test attaches nodes to the layer "test", calls
// frame(), then compares pixels read back from the renderer with the colours the atlas pictures
// were made from.
class NodePixelTest : public GpuNodesTest {
protected:
    bool wantGl() const override { return true; }
    void SetUp() override {
        GpuNodesTest::SetUp();
        // A skip raised in the base SetUp only leaves that function, so it has to be asked for
        // here. Going on would set up the layer and atlas for a test that will not run.
        if (IsSkipped()) return;
        // The tests attach their nodes to this layer by name, so it is set up before any of them
        // runs.
        tnGpuScene::setupLayer("test", 100);
        // The false turns smoothing off. With filtering, neighbouring pixels would mix and the
        // exact comparison in wrongPixels could not hold.
        atlas("px", {"a", "b", "c"}, false, true);
    }
    // Node changes reach the pixels only when a frame is drawn, so a test calls this after each
    // change and before px().
    void frame() { tn3DScene::enterFrame(); }
    zvp::Rgba px(int x, int y) { return tnGpuScene::framework()->renderer()->readPixel(x, y); }
    /// Pixels of an 8 x 8 picture drawn at (x0, y0) that differ from picture i seen through `map`
    /// (which gives the source pixel for a drawn one).
    template <class Map>
    int wrongPixels(int x0, int y0, size_t i, Map map) {
        // Mismatches are counted instead of asserted one by one, so a broken picture gives one
        // failure with a number from 1 to 64 rather than up to 64 failures.
        int wrong = 0;
        for (int y = 0; y < kCell; ++y)
            for (int x = 0; x < kCell; ++x) {
                // The map runs from drawn to source: for a left-right mirror, drawn column 0 asks
                // for source column 7.
                const auto [sx, sy] = map(x, y);
                wrong += !(px(x0 + x, y0 + y) == colorOf(i, sx, sy, true));
            }
        return wrong;
    }
};

// The four 8 pixel pictures in the top row start at x = 4, 20, 36 and 52, which leaves 8 blank
// pixels between them, so none can draw over another's pixels.
TEST_F(NodePixelTest, PicturesFromTheLibraryDrawTheirSourcePixels) {
    ASSERT_NE(tnGpuTextureLibrary::uploader().renderer(), nullptr) << "the library uploads to the framework's renderer";
    auto* plain = tool->createGpuSpriteNode("plain");
    plain->usingTextureFromLibraryAtlas("px", "b")->setX(4)->setY(6);
    plain->attach("test");
    auto* mirrored = tool->createGpuSpriteNode("mirrored");
    mirrored->usingTextureFromLibraryAtlas("px", "b")->setX(20)->setY(6);
    mirrored->flipHorizontal();
    mirrored->attach("test");
    auto* upside = tool->createGpuSpriteNode("upside");
    upside->usingTextureFromLibraryAtlas("px", "c")->setX(36)->setY(6);
    upside->flipVertical();
    upside->attach("test");
    auto* turned = tool->createGpuSpriteNode("turned");
    turned->usingTextureFromLibraryAtlas("px", "a")->setX(52)->setY(6);
    turned->rotate90();
    turned->attach("test");
    auto* big = tool->createGpuSpriteNode("big");
    big->usingTextureFromLibraryAtlas("px", "a")->setX(4)->setY(30);
    big->setScale(2);
    big->attach("test");
    frame();

    EXPECT_EQ(wrongPixels(4, 6, 1, [](int x, int y) { return std::pair{x, y}; }), 0) << "plain";
    // The third argument is the picture's place in the atlas list, so "b" is 1. Both mirrored
    // pictures are checked against the unmirrored source.
    EXPECT_EQ(wrongPixels(20, 6, 1, [](int x, int y) { return std::pair{7 - x, y}; }), 0) << "left-right mirror";
    EXPECT_EQ(wrongPixels(36, 6, 2, [](int x, int y) { return std::pair{x, 7 - y}; }), 0) << "top-bottom mirror";
    // A quarter turn anticlockwise: the top row shows the source's right column, top to bottom.
    EXPECT_EQ(wrongPixels(52, 6, 0, [](int x, int y) { return std::pair{7 - y, x}; }), 0) << "quarter turn";
    int wrong = 0;
    // At scale 2 each source pixel covers a 2 x 2 block: drawn columns 0 and 1 both read source
    // column 0, and columns 14 and 15 read column 7.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) wrong += !(px(4 + x, 30 + y) == colorOf(0, x / 2, y / 2, true));
    EXPECT_EQ(wrong, 0) << "smoothing off: clean 2 x 2 blocks, no neighbour bleeding in";
    // The plain picture covers x = 4 to 11, so 13 lies just past its right edge.
    EXPECT_EQ(px(13, 6), kWhite) << "nothing beside the picture";

    // A tint multiplies the picture.
    plain->image()->color = 0xFF0000;
    frame();
    // Multiplying by 0xFF0000 keeps red as it was (255 / 255) and takes green and blue to 0.
    const zvp::Rgba tinted = px(4, 6);
    EXPECT_EQ(tinted.r, colorOf(1, 0, 0, true).r);
    EXPECT_EQ(tinted.g, 0);
    EXPECT_EQ(tinted.b, 0);
}

TEST_F(NodePixelTest, ScreensOfOneAtlasCostOneDrawCall) {
    // Three rows of ten, 10 pixels apart, mix two pictures, and every third one is mirrored. A
    // mirror changes only texture coordinates, so it must not split the batch.
    for (int i = 0; i < 30; ++i) {
        auto* n = tool->createGpuSpriteNode("s" + std::to_string(i));
        n->usingTextureFromLibraryAtlas("px", i % 2 ? "a" : "c")->setX((i % 10) * 10)->setY((i / 10) * 10);
        if (i % 3 == 0) n->flipHorizontal();
        n->attach("test");
    }
    frame();
    // These figures describe the last frame drawn, so they are read right after frame().
    const zvp::FrameStats stats = tnGpuScene::framework()->lastStats();
    EXPECT_EQ(stats.batches, 1) << "one page, one blend mode: one batch";
    EXPECT_EQ(stats.vertices, 30 * 4);
}

TEST_F(NodePixelTest, QuadsAndImageSequencesDrawWhatTheyHold) {
    auto* q = tool->createGpuQuadNode("q");
    q->setColor(0x0000FF);
    q->setX(80)->setY(60);
    q->setWidth(20);
    q->setHeight(10);
    q->attach("test");
    auto* g = tool->createGpuQuadNode("g");
    // The corners go top left, top right, bottom left, bottom right, so these four values make the
    // left edge red and the right edge green.
    g->vertexColor(0xFF0000, 0x00FF00, 0xFF0000, 0x00FF00);
    g->setX(80)->setY(80);
    g->setWidth(40);
    g->setHeight(10);
    g->attach("test");

    auto* s = tool->createGpuAnimatedSpriteNode("seq");
    s->addAnimationUsingTexturesFromLibraryAtlas("px", "a", "first");
    s->addAnimationUsingTexturesFromLibraryAtlas("px", "c", "second");
    s->setX(4)->setY(4);
    // The sequence is attached with two animations but none chosen, so it must stay invisible
    // until showFrame names one.
    s->attach("test");
    frame();
    EXPECT_EQ(px(5, 5), kWhite) << "the blank texture draws nothing";

    s->showFrame("first");
    frame();
    EXPECT_EQ(wrongPixels(4, 4, 0, [](int x, int y) { return std::pair{x, y}; }), 0);
    s->showFrame("second");
    frame();
    EXPECT_EQ(wrongPixels(4, 4, 2, [](int x, int y) { return std::pair{x, y}; }), 0);
    s->image()->color = 0x000000;
    frame();
    EXPECT_EQ(px(5, 5), (zvp::Rgba{0, 0, 0, 255})) << "tinted through its image";

    // The quad covers x = 80 to 99 and y = 60 to 69. Two points inside, the second being its last
    // pixel, and two just past the right and bottom edges pin down its size.
    EXPECT_EQ(px(81, 61), (zvp::Rgba{0, 0, 255, 255}));
    EXPECT_EQ(px(99, 69), (zvp::Rgba{0, 0, 255, 255}));
    EXPECT_EQ(px(101, 61), kWhite) << "20 wide";
    EXPECT_EQ(px(81, 71), kWhite) << "10 high";
    // Colour blends across the 40 pixels. The end pixels have their centres half a pixel in, so
    // the left one is about 252 red and 3 green; the limits of 200 and 60 leave ample room for
    // rounding.
    const zvp::Rgba left = px(80, 85), right = px(119, 85);
    EXPECT_GT(left.r, 200) << "red on the left corners";
    EXPECT_LT(left.g, 60);
    EXPECT_LT(right.r, 60) << "green on the right ones";
    EXPECT_GT(right.g, 200);
}

TEST_F(NodePixelTest, TextDrawsInsideItsBox) {
    auto* t = tool->createGpuTextNode("t");
    // Placed at (10, 10), the box covers x = 10 to 109 and y = 10 to 39, the same range that inBox
    // tests below.
    t->usingText("Cash", 100, 30, zv::Record{{"fontName", "Helvetica Bold"}, {"fontSize", 20}, {"hAlign", "left"},
                                             {"vAlign", "top"}});
    t->setX(10)->setY(10);
    t->attach("test");
    frame();
    int dark = 0, outside = 0;
    for (int y = 0; y < 96; ++y)
        for (int x = 0; x < 128; ++x) {
            // Red alone is enough to tell black from white. Pale pixels on the glyph edges stay
            // above 100 and are not counted.
            const bool isDark = px(x, y).r < 100;
            const bool inBox = x >= 10 && x < 110 && y >= 10 && y < 40;
            (inBox ? dark : outside) += isDark;
        }
    // The exact number depends on how the font is rasterised, so the test asks only for clearly
    // more than a few stray pixels.
    EXPECT_GT(dark, 40) << "black glyphs in the box";
    EXPECT_EQ(outside, 0);
}

}  // namespace
