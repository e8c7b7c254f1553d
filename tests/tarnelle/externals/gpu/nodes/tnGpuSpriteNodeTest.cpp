// Image and quad nodes: pictures from the library, smoothing, texture-coordinate changes, the
// quad's template size, release and the pools.
#include <array>
#include <functional>

#include "GpuNodesFixture.h"
#include "tarnelle/externals/gpu/nodes/tnGpuQuadNode.h"
#include "tarnelle/externals/gpu/nodes/tnGpuSpriteNode.h"
#include "tarnelle/externals/gpu/nodes/tnGpuTransformNode.h"
#include "tarnelle/tnTemplate.h"
#include "zelvane/core/zvFactory.h"

namespace {

using Corners = std::array<zvp::Point, 4>;
// Copies the texture coordinates in the order top left, top right, bottom left, bottom right. The
// image is read without a check, so callers must make sure that it exists.
Corners corners(const zvp::g2d::Image* i) { return {i->texCoords[0], i->texCoords[1], i->texCoords[2], i->texCoords[3]}; }
// Compares exactly, without a tolerance. That works because the values used here, such as 0, 1 and
// 2.5, have exact float forms.
bool same(const Corners& a, const Corners& b) {
    for (size_t i = 0; i < 4; ++i)
        if (a[i].x != b[i].x || a[i].y != b[i].y) return false;
    return true;
}
const Corners kPlain = {{{0, 0}, {1, 0}, {0, 1}, {1, 1}}};
// Each x becomes 1 - x: the top left corner reads the source's top right, (1, 0).
const Corners kMirror = {{{1, 0}, {0, 0}, {1, 1}, {0, 1}}};
// Each y becomes 1 - y: the top left corner reads the source's bottom left, (0, 1).
const Corners kUpsideDown = {{{0, 1}, {1, 1}, {0, 0}, {1, 0}}};
// A quarter turn anticlockwise: the top edge runs down the source's right side, from (1, 0) to (1,
// 1).
const Corners kQuarter = {{{1, 0}, {1, 1}, {0, 0}, {0, 1}}};

// The two atlases differ in their smoothing flag: pictures from "ui" come out as "none", those
// from "soft" as "bilinear". The smoothing tests rest on this difference.
class ImageQuadTest : public GpuNodesTest {
protected:
    void SetUp() override {
        GpuNodesTest::SetUp();
        atlas("ui", {"a", "b", "c"}, false);
        atlas("soft", {"s"}, true);
    }
};

TEST_F(ImageQuadTest, AnImageNodeShowsTheNamedPictureAndChains) {
    tnGpuSpriteNode* n = tool->createGpuSpriteNode("logo");
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(tool->node("logo"), n);
    EXPECT_EQ(n->image(), nullptr) << "no picture before a using operation";
    EXPECT_EQ(n->width(), 0);
    // The container is there from creation on, and only the image inside it waits for a using
    // operation.
    ASSERT_NE(n->sprite(), nullptr);

    // The node is centred while it still has no size. Once the picture arrives the pivot has to be
    // worked out again, as 8 / 2 = 4, or the node would keep turning about its old corner.
    n->center()->setX(100)->setY(50);
    // By name, as widgets chain it.
    const zv::Value r = n->call(ZV_SYM("usingTextureFromLibraryAtlas"), "ui", "b");
    EXPECT_EQ(r.asObject(), n);
    ASSERT_NE(n->image(), nullptr);
    EXPECT_EQ(n->image()->parent(), n->sprite().get()) << "inside the node's container";
    EXPECT_EQ(shown("ui", n->image()), "b");
    EXPECT_FLOAT_EQ(n->width(), 8);
    EXPECT_FLOAT_EQ(n->height(), 8);
    EXPECT_FLOAT_EQ(n->pivotX(), 4) << "refreshed: a centred node pivots at half the new size";
    // The new pivot must not disturb the position that was set before the picture came.
    EXPECT_FLOAT_EQ(n->gpuContent()->x, 100);

    // A tint through the image's colour.
    n->image()->color = 0x775478;
    EXPECT_EQ(n->image()->color, 0x775478u);

    // A picture the atlas lacks, or an atlas that is not held: logged, no picture.
    tnGpuSpriteNode* m = tool->createGpuSpriteNode("missing");
    // Both kinds of miss are tried on one node: an atlas that is held but lacks the picture, and
    // an atlas that is not held at all. Each leaves its own line in the log.
    m->usingTextureFromLibraryAtlas("ui", "nope");
    m->usingTextureFromLibraryAtlas("board", "a");
    EXPECT_EQ(m->image(), nullptr);
    EXPECT_TRUE(logged("[Tarnelle] no picture nope in atlas ui"));
    EXPECT_TRUE(logged("[Tarnelle] no picture a in atlas board"));
}

TEST_F(ImageQuadTest, SmoothingFollowsTheAtlasWhateverTextIsPassed) {
    // Each atlas is paired with a text that contradicts its setting, so a node that followed the
    // text would fail.
    struct Case {
        const char* atlas;
        const char* picture;
        const char* text;
        const char* expected;
    } cases[] = {
        {"ui", "a", "bilinear", "none"},
        {"ui", "a", "none", "none"},
        {"soft", "s", "none", "bilinear"},
        {"soft", "s", "whatever", "bilinear"},
    };
    int i = 0;
    for (const Case& c : cases) {
        // The counter gives each case a node name of its own, so no case meets the node of the one
        // before.
        tnGpuSpriteNode* n = tool->createGpuSpriteNode("n" + std::to_string(i++));
        n->usingTextureFromLibraryAtlas(c.atlas, c.picture, c.text);
        ASSERT_NE(n->image(), nullptr);
        EXPECT_EQ(n->image()->smoothing, c.expected) << c.atlas << " " << c.text;
        EXPECT_EQ(n->isSmooth(), std::string(c.expected) == "bilinear");
    }
}

// A bitmap has no atlas to take a setting from, so here the text does decide, the opposite of the
// library pictures above. A text that is neither "bilinear" nor "none" ends up smooth.
TEST_F(ImageQuadTest, BitmapsSmoothAsTheirTextSays) {
    zvp::Image bitmap;
    bitmap.width = 3;
    bitmap.height = 2;
    // 3 x 2 pixels of four bytes each make 24 bytes; the buffer has to match the width and height
    // set above.
    bitmap.rgba.assign(3 * 2 * 4, 200);
    struct Case {
        const char* text;
        bool smooth;
    } cases[] = {{"bilinear", true}, {"none", false}, {"trilinear", true} /* the framework's default */};
    int i = 0;
    for (const Case& c : cases) {
        tnGpuSpriteNode* n = tool->createGpuSpriteNode("b" + std::to_string(i++));
        EXPECT_EQ(n->usingBitmap(bitmap, c.text), n);
        ASSERT_NE(n->image(), nullptr);
        EXPECT_FLOAT_EQ(n->width(), 3);
        EXPECT_FLOAT_EQ(n->height(), 2);
        EXPECT_EQ(n->isSmooth(), c.smooth) << c.text;
    }
}

// A node keeps a remembered setting beside the image's current one. Taking a picture from an atlas
// and calling smooth() both set it, tempSmooth(true) leaves it alone, and tempSmooth(false) puts
// it back on the image.
TEST_F(ImageQuadTest, TemporarySmoothingReturnsToTheRememberedSetting) {
    tnGpuSpriteNode* empty = tool->createGpuSpriteNode("empty");
    empty->smooth(true);
    empty->tempSmooth(true);
    EXPECT_FALSE(empty->isSmooth()) << "nothing without an image";

    tnGpuSpriteNode* n = tool->createGpuSpriteNode("n");
    n->usingTextureFromLibraryAtlas("ui", "a");
    n->tempSmooth(true);
    EXPECT_TRUE(n->isSmooth());
    n->tempSmooth(false);
    EXPECT_FALSE(n->isSmooth()) << "the atlas's setting was none";
    // This replaces the remembered "none" with "bilinear", so the same tempSmooth(false) that
    // ended unsmoothed above now ends smoothed.
    n->smooth(true);
    n->tempSmooth(false);
    EXPECT_TRUE(n->isSmooth()) << "the remembered setting is now bilinear";
    n->call(ZV_SYM("smooth"), false);
    EXPECT_EQ(n->call(ZV_SYM("isSmooth")), zv::Value(false));
}

TEST_F(ImageQuadTest, FlipsTurnsAndTilesRewriteTheCornersAndTheLastWins) {
    // The steps of a case run in order on a fresh node. A flip or turn writes all four corners
    // anew, whatever came before, so two flips leave only the second. Tiling writes corners 1 to 3
    // and turns repeat on: after a vertical flip, corner 0 stays at (0, 1) while the others take
    // the tile counts.
    struct Case {
        const char* name;
        std::vector<std::function<void(tnGpuSpriteNode&)>> steps;
        Corners expected;
        bool repeat;
    } cases[] = {
        {"plain", {}, kPlain, false},
        {"mirror", {[](auto& n) { n.flipHorizontal(); }}, kMirror, false},
        {"upside down", {[](auto& n) { n.flipVertical(true); }}, kUpsideDown, false},
        {"vertical undone", {[](auto& n) { n.flipVertical(true); }, [](auto& n) { n.flipVertical(false); }}, kPlain, false},
        {"flips do not add up",
         {[](auto& n) { n.flipVertical(true); }, [](auto& n) { n.flipHorizontal(true); }},
         kMirror,
         false},
        {"quarter turn", {[](auto& n) { n.rotate90(); }}, kQuarter, false},
        {"a false flip undoes a turn", {[](auto& n) { n.rotate90(); }, [](auto& n) { n.flipHorizontal(false); }}, kPlain, false},
        {"tile", {[](auto& n) { n.tile(3, 2.5); }}, {{{0, 0}, {3, 0}, {0, 2.5f}, {3, 2.5f}}}, true},
        {"tile keeps corner 0",
         {[](auto& n) { n.flipVertical(); }, [](auto& n) { n.tile(2, 2); }},
         {{{0, 1}, {2, 0}, {0, 2}, {2, 2}}},
         true},
    };
    int i = 0;
    for (const Case& c : cases) {
        tnGpuSpriteNode* n = tool->createGpuSpriteNode("t" + std::to_string(i++));
        n->usingTextureFromLibraryAtlas("ui", "c");
        // The picture's region in its atlas is noted before the steps, to show that they change
        // the corners alone and leave the region as it was.
        const zvp::RectF region = n->image()->region;
        for (const auto& step : c.steps) step(*n);
        EXPECT_TRUE(same(corners(n->image()), c.expected)) << c.name;
        EXPECT_EQ(n->image()->repeat, c.repeat) << c.name;
        EXPECT_EQ(n->image()->region.x, region.x) << c.name << ": the same picture, no other texture";
        EXPECT_FLOAT_EQ(n->width(), 8) << c.name << ": the rectangle does not change";
        EXPECT_EQ(n->sprite()->numChildren(), 1u) << c.name << ": no extra display objects";
    }
    // Without an image they do nothing (and do not fail).
    tnGpuSpriteNode* bare = tool->createGpuSpriteNode("bare");
    bare->flipHorizontal();
    bare->rotate90();
    bare->tile(2, 2);
    bare->call(ZV_SYM("flipVertical"));
    EXPECT_EQ(bare->image(), nullptr);
}

TEST_F(ImageQuadTest, AReleasedImageNodeGoesToItsPoolAndComesBackBare) {
    tnGpuSpriteNode* n = tool->createGpuSpriteNode("pooled");
    // A smoothed atlas is chosen on purpose: it sets the remembered smoothing to "bilinear", and
    // the end of the test checks that this does not survive the pool.
    n->usingTextureFromLibraryAtlas("soft", "s");
    // With a parent in place, the release also has to take the container out of the tree;
    // otherwise the parent would keep it alive and the weak pointer would not expire.
    n->attach(tool->createGpuTransformNode("root"));
    std::weak_ptr<zvp::g2d::Node> oldContainer = n->gpuContent();
    const zvp::g2d::Image* oldImage = n->image();
    ASSERT_NE(oldImage, nullptr);
    n->release();
    EXPECT_EQ(n->image(), nullptr);
    EXPECT_EQ(tool->node("pooled"), nullptr);
    EXPECT_TRUE(oldContainer.expired()) << "container and image were disposed";
    // A released node can be handed out again only after this step has moved it to its pool, so
    // the next create call gets the same object.
    zvFactory::poolRecycledObjects();

    tnGpuSpriteNode* again = tool->createGpuSpriteNode("again");
    EXPECT_EQ(again, n) << "taken from the pool";
    EXPECT_EQ(again->image(), nullptr);
    ASSERT_NE(again->sprite(), nullptr);
    EXPECT_EQ(again->sprite()->numChildren(), 0u) << "a fresh container";
    // The remembered smoothing went back to false: a temporary smoothing ends on "none".
    zvp::Image bitmap;
    bitmap.width = bitmap.height = 1;
    bitmap.rgba = {1, 2, 3, 255};
    again->usingBitmap(bitmap, "default");
    again->tempSmooth(true);
    again->tempSmooth(false);
    EXPECT_FALSE(again->isSmooth());
}

TEST_F(ImageQuadTest, AQuadIsWhiteAndTheTemplateSizesIt) {
    // Created without a name, the node receives a generated id, and the rfind call at position 0
    // checks that it begins with "node_".
    tnGpuQuadNode* q = tool->createGpuQuadNode();
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->nid().rfind("node_", 0), 0u) << q->nid();
    ASSERT_NE(q->quad(), nullptr);
    EXPECT_EQ(q->quad()->color(), 0xFFFFFFu);
    EXPECT_FLOAT_EQ(q->width(), 100);
    EXPECT_FLOAT_EQ(q->height(), 100);

    // The element is found by the node's id, and a state adds an underscore and its name: "panel"
    // with "big" gives panel_big.
    tool->defaultTemplate = tnTemplate::parse(R"(<template version="1">
        <panel x="30" y="40" width="416" height="408"/>
        <panel_big x="0" y="0" width="1000" height="700"/>
    </template>)");
    auto* root = tool->createGpuTransformNode("root");
    // fromTemplate is given no parent, so the node goes under this default one; it has to be set
    // before the call.
    tool->defaultTransform = zvSceneT::Parent::of(root);
    tnGpuQuadNode* p = tool->createGpuQuadNode("panel");
    EXPECT_EQ(p->call(ZV_SYM("fromTemplate")).asObject(), p);
    EXPECT_FLOAT_EQ(p->width(), 416);
    EXPECT_FLOAT_EQ(p->height(), 408);
    EXPECT_FLOAT_EQ(p->gpuContent()->x, 30);
    EXPECT_FLOAT_EQ(p->gpuContent()->y, 40);
    EXPECT_EQ(p->gpuParent(), root->gpuContent().get());
    // The template's width and height go into the quad's own vertices, so the scale stays at 1.
    EXPECT_EQ(p->scaleX(), 1) << "the quad's own size, not its scale";
    EXPECT_FLOAT_EQ(p->gpuContent()->scaleX, 1);
    p->fromTemplate("big");
    EXPECT_FLOAT_EQ(p->width(), 1000) << "the state's variant";
    p->fromTemplate("small");
    EXPECT_FLOAT_EQ(p->width(), 416) << "no such variant: the plain element";
    // The size from the template is the base that the scale is measured against: 208 / 416 = 0.5.
    p->setWidth(208);
    EXPECT_FLOAT_EQ(p->scaleX(), 0.5) << "the node's size setter does update the scale";

    p->call(ZV_SYM("color"), 0x573664u);
    // One colour is written to all four corners, while vertexColor below gives each corner its
    // own.
    for (uint32_t c : p->quad()->colors) EXPECT_EQ(c, 0x573664u);
    p->call(ZV_SYM("vertexColor"), 1u, 2u, 3u, 4u);
    EXPECT_EQ(p->quad()->colors[0], 1u);
    EXPECT_EQ(p->quad()->colors[3], 4u);
    // The alphas follow the same corner order as the colours, so 0.25 belongs to corner 1 and 1 to
    // corner 3.
    p->vertexAlpha(0, 0.25, 0.5, 1);
    EXPECT_FLOAT_EQ(p->quad()->alphas[1], 0.25f);
    EXPECT_FLOAT_EQ(p->quad()->alphas[3], 1);

    // Pooled: a released quad comes back white and 100 x 100.
    p->release();
    zvFactory::poolRecycledObjects();
    // The pooled quad had corner colours, alphas and a scale of 0.5, so a reset that missed the
    // colours or the size would show here.
    tnGpuQuadNode* again = tool->createGpuQuadNode("again");
    EXPECT_EQ(again, p);
    EXPECT_EQ(again->quad()->color(), 0xFFFFFFu);
    EXPECT_FLOAT_EQ(again->width(), 100);
}

// Scripts call the tool by symbol instead of by C++ method, so a factory left out of the name
// lookup would still compile and only fail here.
TEST_F(ImageQuadTest, ScriptsReachTheFactoriesByName) {
    const char* kinds[] = {"createGpuQuadNode", "createGpuSpriteNode", "createGpuTextNode", "createGpuAnimatedSpriteNode"};
    for (const char* k : kinds) {
        const std::string id = std::string("by_") + k;
        const zv::Value v = tool->call(zv::Symbol::intern(k), id);
        ASSERT_NE(v.asObject(), nullptr) << k;
        // The node returned must also be the one filed under its id, so a script can find it again
        // by name.
        EXPECT_EQ(tool->node(id), v.asObject()) << k;
    }
}

}  // namespace
