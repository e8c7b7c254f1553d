/*
 * Exercises scene nodes of both kinds, classic and GPU, together with the scene tool that makes,
 * names and places them. A node's position, scale, centring and the tool's offsets are combined
 * into its content, so most tests set values on the node and read them from the content. Further
 * tests cover parents, templates, layers and stage resizing, and the pools through which nodes and
 * tools come back. Failed lookups are logged and change nothing, which is why many checks read the
 * log as well as the state.
 */
#include <gmock/gmock.h>

#include <functional>

#include "support/SceneFixture.h"
#include "platform/gpu2d/Display.h"
#include "tarnelle/externals/gpu/nodes/tnGpuQuadNode.h"
#include "tarnelle/externals/gpu/nodes/tnGpuTransformNode.h"
#include "tarnelle/nodes/tnLayerNode.h"
#include "tarnelle/nodes/tnTransformNode.h"
#include "tarnelle/tnTemplate.h"
#include "zelvane/core/zvFactory.h"
#include "tarnelle/tools/zvSceneT.h"
#include "zelvane/zvElement.h"

using ::testing::ElementsAre;

/// A pooled GPU node kind with a 10 x 10 quad, as the pooled kinds of the game are built.
class PooledQuadNode : public tnGpuSceneNode {
    ZV_CLASS(PooledQuadNode, tnGpuSceneNode)
public:
    // Runs each time a node is created, also when it is taken from the pool, so a node used again
    // starts with a new quad.
    void onCreate() { setGpuContent(std::make_shared<zvp::g2d::Quad>(10, 10)); }
};
// The recyclable interface sends released nodes to a pool; without it APooledNodeComesBackClean
// would get a different object.
ZV_REGISTER(PooledQuadNode, "", zv::IRecyclable)
void PooledQuadNode::bind(zv::Binder<PooledQuadNode>& b) { b.ZV_METHOD(PooledQuadNode, onCreate); }

/// Records the resize messages in the order they arrive.
class ResizeWatcher : public zvElement {
    ZV_CLASS(ResizeWatcher, zvElement)
public:
    // Kept in order of arrival, since the tests compare the sequence and not just the set of
    // messages.
    std::vector<std::string> seen;
    void onRefreshScene() { saw("RefreshScene"); }
    void onRefreshLayerTransform() { saw("RefreshLayerTransform"); }
    void onSceneResize() { saw("SceneResize"); }
    void onDeviceReorient() { saw("DeviceReorient"); }
    // Out of line: inlined through the method table, GCC's whole-program pass misjudges the
    // literal's size (-Wstringop-overread).
    [[gnu::noinline]] void saw(std::string_view message) { seen.emplace_back(message); }
};
// As a listener the element receives messages shouted to all; each handler below is found by its
// bound name.
ZV_REGISTER(ResizeWatcher, "", zv::IListener)
void ResizeWatcher::bind(zv::Binder<ResizeWatcher>& b) {
    b.ZV_METHOD(ResizeWatcher, onRefreshScene)
        .ZV_METHOD(ResizeWatcher, onRefreshLayerTransform)
        .ZV_METHOD(ResizeWatcher, onSceneResize)
        .ZV_METHOD(ResizeWatcher, onDeviceReorient);
}

namespace {
// card has a variant for one state with another place and size. label has text with a line break
// but no size, and broken holds values that are not numbers.
const char* const kTemplate = R"(<template version="1">
  <card x="10" y="20" width="300" height="200"/>
  <card_fasttrack x="110" y="120" width="150" height="100"/>
  <label x="5.5" y="-7" font="Helvetica" size="18" color="0x573664" bold="true">Hello
there</label>
  <broken x="abc" y="12px"/>
</template>)";

// A filled rectangle at the origin, which gives a container a known size; an empty one would have
// nothing to centre or scale.
std::shared_ptr<zvp::Shape> box(float w, float h) {
    auto s = std::make_shared<zvp::Shape>();
    s->beginFill(0xFFFFFF);
    s->drawRect(0, 0, w, h);
    return s;
}
}  // namespace

class SceneNodeTest : public SceneFixture {
protected:
    // The tool belongs to the owner, and releasing the owner releases the nodes made through it.
    void SetUp() override {
        SceneFixture::SetUp();
        owner = zv::create<zvElement>();
        tool = owner->scene;
    }
    zvElement* owner = nullptr;
    zvSceneT* tool = nullptr;
};

TEST_F(SceneNodeTest, EmptyIdsComeFromTheContentNameOrTheUniqueNumber) {
    tnTransformNode* classic = tool->createTransformNode("");
    // A classic object already has a name from the runtime and the node takes it over. GPU content
    // has none, so the node's unique number is used.
    EXPECT_EQ(classic->nid(), classic->content()->name);
    EXPECT_EQ(classic->nid().rfind("instance", 0), 0u) << "the runtime names every classic object";
    tnGpuTransformNode* gpu = tool->createGpuTransformNode("");
    EXPECT_EQ(gpu->nid(), "node_" + zv::numberToString(gpu->uid()));
    EXPECT_EQ(tool->node(gpu->nid()), gpu);
}

TEST_F(SceneNodeTest, TheFirstNodeKeepsAnIdUntilItGoes) {
    tnTransformNode* first = tool->createTransformNode("frame");
    tnTransformNode* second = tool->createTransformNode("frame");
    // The second node keeps the id as its own nid, but a lookup still leads to the first.
    EXPECT_EQ(tool->node("frame"), first);
    EXPECT_TRUE(logged("duplicate scene node id: frame"));
    EXPECT_EQ(second->nid(), "frame");
    // The release must compare the entry with the node and not just the name, or it would remove
    // the first node's entry.
    second->release();
    EXPECT_EQ(tool->node("frame"), first) << "releasing the second leaves the first entered";
    first->release();
    EXPECT_EQ(tool->node("frame"), nullptr);
    // The element reaches nodes by name too: scene.<id>.
    tnTransformNode* third = tool->createTransformNode("frame");
    EXPECT_EQ(tool->call(ZV_SYM("get"), "frame").asObject(), third);
}

TEST_F(SceneNodeTest, APooledNodeComesBackClean) {
    auto* n = tool->createNode<PooledQuadNode>("piece");
    n->setX(40)->setY(30);
    n->setScale(3);
    n->center();
    auto* oldContent = n->gpuContent().get();
    n->release();
    // A released node waits until this call moves it to its pool; only then can the next create
    // return it.
    zvFactory::poolRecycledObjects();
    EXPECT_EQ(tool->node("piece"), nullptr);
    // The empty id matters: the old name "piece" would otherwise come from the caller and not show
    // whether the node had kept it.
    auto* again = tool->createNode<PooledQuadNode>("");
    ASSERT_EQ(again, n) << "taken from the pool";
    EXPECT_EQ(again->x(), 0);
    EXPECT_EQ(again->y(), 0);
    EXPECT_EQ(again->scaleX(), 1);
    EXPECT_EQ(again->scaleY(), 1);
    EXPECT_FALSE(again->centered());
    EXPECT_NE(again->nid(), "piece");
    EXPECT_EQ(tool->node(again->nid()), again);
    ASSERT_TRUE(again->gpuContent());
    EXPECT_EQ(again->gpuContent()->scaleX, 1) << "fresh content";
    (void)oldContent;
}

TEST_F(SceneNodeTest, CentredClassicNodesShiftByHalfTheirSizeAndFollowTheToolOffset) {
    tnTransformNode* n = tool->createTransformNode("panel");
    static_cast<zvp::Container&>(*n->content()).addChild(box(100, 40));
    // Half of the 100 x 40 box is (50, 20), so after centring the content lands on 0 both ways: 50
    // - 50 and 20 - 20.
    n->setX(50)->setY(20);
    n->center();
    EXPECT_FLOAT_EQ(n->content()->x, 0);
    EXPECT_FLOAT_EQ(n->content()->y, 0);
    tool->setNodeOffsetX(7);
    EXPECT_FLOAT_EQ(n->content()->x, 7) << "offsets refresh every node of the tool";
    // An offset set to its present value refreshes nothing.
    n->content()->x = 99;
    tool->setNodeOffsetX(7);
    // The 99 was written behind the node's back and is still there, so no refresh ran.
    EXPECT_FLOAT_EQ(n->content()->x, 99);
    n->uncenter();
    // Without the shift of 50 only the node's x and the tool's offset are left: 50 + 7.
    EXPECT_FLOAT_EQ(n->content()->x, 57);
    // Sizes go through the content's scale and come back into the node's own.
    n->setWidth(200);
    // The content is 100 wide by nature, so a width of 200 is a scale of 2.
    EXPECT_DOUBLE_EQ(n->scaleX(), 2);
    EXPECT_DOUBLE_EQ(n->width(), 200);
}

TEST_F(SceneNodeTest, CentredGpuNodesTurnAboutTheirCentre) {
    tnGpuTransformNode* n = tool->createGpuTransformNode("dial");
    static_cast<zvp::g2d::Container&>(*n->gpuContent()).addChild(std::make_shared<zvp::g2d::Quad>(40, 20));
    n->setScale(2);
    n->setX(300)->setY(200);
    n->center();
    // The pivot is in the content's own units, half of 40 x 20, and does not grow with the scale
    // of 2. The bounds do: 80 wide, with the middle still at (300, 200).
    EXPECT_FLOAT_EQ(n->pivotX(), 20);
    EXPECT_FLOAT_EQ(n->pivotY(), 10);
    const zvp::RectF b = n->gpuContent()->bounds();
    EXPECT_FLOAT_EQ(b.x + b.width / 2, 300);
    EXPECT_FLOAT_EQ(b.y + b.height / 2, 200);
    EXPECT_FLOAT_EQ(b.width, 80);
    EXPECT_FLOAT_EQ(n->gpuContent()->x, 300) << "GPU centring moves the pivot, not the position";
}

TEST_F(SceneNodeTest, AttachResolvesDefaultsLayersAndNodes) {
    tnLayerNode* layer = tool->createLayerNode("input", 200);
    tnTransformNode* group = tool->createTransformNode("group");
    // A string is looked up as an id, here that of a layer; further down a node is given directly,
    // and without an argument the tool's default transform is used.
    group->attach("input");
    EXPECT_EQ(group->parent(), layer->content().get());
    tool->defaultTransform = zvSceneT::Parent::of(group);
    tnTransformNode* child = tool->createTransformNode("child");
    child->attach();
    EXPECT_EQ(child->parent(), group->content().get());
    tnTransformNode* top = tool->createTransformNode("top");
    top->attach(group);
    // top was attached after child and lies above it, so this call has something to change.
    child->toTop();
    EXPECT_EQ(static_cast<zvp::Container&>(*group->content()).children().back(), child->content());
    child->detach();
    EXPECT_EQ(child->parent(), nullptr);
    // A layer id that no set-up made: logged, nothing moves.
    child->attach("nowhere");
    EXPECT_EQ(child->parent(), nullptr);
    EXPECT_TRUE(logged("attach: no parent for child"));
    // Released nodes leave their parent.
    top->release();
    // child was detached before and top has just been released, so the group is empty again.
    EXPECT_EQ(static_cast<zvp::Container&>(*group->content()).numChildren(), 0u);
}

TEST_F(SceneNodeTest, TemplateLookupTakesTheStateVariantOrFallsBack) {
    tool->defaultTemplate = tnTemplate::parse(kTemplate);
    ASSERT_TRUE(tool->defaultTemplate);
    tnTransformNode* group = tool->createTransformNode("group");
    tool->defaultTransform = zvSceneT::Parent::of(group);
    tnTransformNode* card = tool->createTransformNode("card");
    static_cast<zvp::Container&>(*card->content()).addChild(box(100, 100));
    // Reads the element named like the node and attaches the node to the default transform in the
    // same step.
    card->fromTemplate();
    EXPECT_EQ(card->x(), 10);
    EXPECT_EQ(card->y(), 20);
    EXPECT_EQ(card->parent(), group->content().get()) << "placed nodes go into the default transform";
    // One call for a state: whether sizes are applied too, and the place and width expected after
    // it. The cases without sizes come first, because a width once set stays on the node; the
    // box's own 100 would not come back.
    struct Case {
        const char* state;
        bool transform;
        double x, y, w;
    } cases[] = {{"fasttrack", false, 110, 120, 100}, {"nosuchstate", false, 10, 20, 100},
                 {"fasttrack", true, 110, 120, 150}, {"", true, 10, 20, 300}};
    for (const Case& c : cases) {
        // The tool passes the state on to its nodes. An unknown state falls back to the plain
        // element, so "nosuchstate" gives (10, 20) again.
        tool->gotoTemplate(c.state, c.transform);
        EXPECT_EQ(card->x(), c.x) << c.state;
        EXPECT_EQ(card->y(), c.y) << c.state;
        EXPECT_NEAR(card->width(), c.w, 1e-4) << c.state << " " << c.transform;
    }
    // An id the template lacks changes nothing.
    group->setX(3);
    group->gotoTemplate("fasttrack");
    EXPECT_EQ(group->x(), 3);
    // Values are returned as the text in the template, unconverted; the empty name stands for the
    // element's own text.
    EXPECT_EQ(card->templateValue("width", "fasttrack"), "150");
    tnTransformNode* label = tool->createTransformNode("label");
    EXPECT_EQ(label->templateValue(""), "Hello\nthere");
    EXPECT_EQ(label->templateValue("color"), "0x573664");
    // Places the node by another element's entry while it keeps its own id, so the next call reads
    // label again.
    label->fromTemplateAs("card", "fasttrack");
    EXPECT_EQ(label->x(), 110);
    // An element without a size leaves the node's size alone when sizes are asked for.
    static_cast<zvp::Container&>(*label->content()).addChild(box(30, 10));
    label->gotoTemplate("", true);
    EXPECT_EQ(label->x(), 5.5);
    EXPECT_DOUBLE_EQ(label->width(), 30);
    EXPECT_DOUBLE_EQ(label->scaleX(), 1);
}

// Surrounding blanks, a sign, and hexadecimal after 0x or 0X are accepted, and an empty text is 0.
// If anything is left over after the number, the result is NaN and not the part that was readable,
// so "12px" does not become 12.
TEST(TemplateNumbers, ReadAsTheRuntimeReadsThem) {
    struct Case {
        const char* text;
        double value;
    } cases[] = {{"12", 12},     {"12.5", 12.5},     {"-3", -3},     {"+4", 4},   {" 7 ", 7},
                 {"", 0},        {"0x573664", 0x573664}, {"0x0", 0}, {"0XFF", 255}, {".5", 0.5}};
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(tnTemplate::toNumber(c.text), c.value) << c.text;
    for (const char* bad : {"abc", "12px", "0x", "0xZZ", "1,5", "--1"})
        EXPECT_TRUE(std::isnan(tnTemplate::toNumber(bad))) << bad;
}

TEST_F(SceneNodeTest, TemplateValuesThatAreNotNumbersReadAsZeroAndAreLogged) {
    // The second argument names the template in the log, so a bad value can be traced to its
    // source.
    auto t = tnTemplate::parse(kTemplate, "widget");
    ASSERT_TRUE(t);
    // toNumber() gives NaN for "abc", but number() turns that into 0, so no NaN reaches a node's
    // position.
    EXPECT_EQ(t->number("broken", "x"), 0);
    EXPECT_TRUE(logged("not a number in widget: broken x \"abc\""));
    EXPECT_EQ(t->number("broken", "y"), 0);
    EXPECT_EQ(t->number("broken", "width"), 0) << "absent reads as 0";
    EXPECT_EQ(t->color("label", "color"), 0x573664u);
    EXPECT_TRUE(t->flag("label", "bold"));
    EXPECT_EQ(t->number("label", "x"), 5.5);
    // The inner tag is never closed, so there is no template to return and the result tests false.
    EXPECT_FALSE(tnTemplate::parse("<template><a></template>", "bad"));
    EXPECT_TRUE(logged("template bad is not well-formed"));
}

TEST_F(SceneNodeTest, ReleasingTheElementReleasesItsNodes) {
    tnTransformNode* a = tool->createTransformNode("a");
    tnGpuTransformNode* b = tool->createGpuTransformNode("b");
    // An own reference, so the content can still be examined once the node is released.
    const auto gpuContent = b->gpuContent();
    owner->release();
    EXPECT_TRUE(a->isReleased());
    EXPECT_TRUE(b->isReleased());
    EXPECT_EQ(a->content(), nullptr);
    EXPECT_EQ(gpuContent->parent(), nullptr);
}

TEST_F(SceneNodeTest, LayersStackByWeightAndKeepTheirFirstWeight) {
    tnLayerNode* top = tnScene::setupLayer("top", 200);
    tnLayerNode* low = tnScene::setupLayer("low", 120);
    tnLayerNode* mid = tnScene::setupLayer("mid", 121);
    // The name exists, so the same layer comes back and the new weight of 5 is ignored; with it
    // the layer would drop below low.
    EXPECT_EQ(tnScene::setupLayer("top", 5), top);
    EXPECT_EQ(top->weight, 200);
    // The console's layer "DEBUG" lies above them all.
    tnLayerNode* debug = tnScene::getLayer("DEBUG");
    // Ordered by weight and not by creation: 120, 121, 200. The stage's children must follow the
    // same order, since that decides what covers what.
    EXPECT_THAT(tnScene::layerOrder(), ElementsAre(low, mid, top, debug));
    const auto& kids = tnScene::stage().children();
    ASSERT_EQ(kids.size(), 4u);
    EXPECT_EQ(kids[0], low->content());
    EXPECT_EQ(kids[2], top->content());
    EXPECT_EQ(tool->layer("mid"), mid);
    EXPECT_FALSE(mid->inputEnabled()) << "a new layer takes no input";
    mid->enableInput();
    EXPECT_TRUE(mid->inputEnabled());
}

TEST_F(SceneNodeTest, LayersFollowTheGlobalTransformAndCentreOnTheStage) {
    tnLayerNode* l = tnScene::setupLayer("fx", 1);
    l->center();
    // Half of the stage, 1024 x 768.
    EXPECT_FLOAT_EQ(l->content()->x, 512);
    EXPECT_FLOAT_EQ(l->content()->y, 384);
    tool->setNodeOffsetX(100);  // tool offsets play no part in layers
    tnScene::setGlobalOffsetX(10);
    tnScene::setGlobalScale(2);
    // The global offset is added to the centre, 512 + 10. The global scale enlarges the content
    // but does not multiply its position.
    EXPECT_FLOAT_EQ(l->content()->x, 522);
    EXPECT_FLOAT_EQ(l->content()->scaleY, 2);
    l->setScale(0.5);
    // The layer's own scale and the global one multiply: 0.5 x 2.
    EXPECT_FLOAT_EQ(l->content()->scaleX, 1);
    // Made after the earlier changes, so it hears just the one that follows.
    auto* w = zv::create<ResizeWatcher>();
    tnScene::setGlobalOffsetX(10);
    EXPECT_THAT(w->seen, ElementsAre("RefreshLayerTransform")) << "a set shouts even when nothing changes";
}

TEST_F(SceneNodeTest, AStageResizeSendsFourMessagesInOrder) {
    auto* w = zv::create<ResizeWatcher>();
    tnScene::stage().resize(800, 900);
    // The order is part of the contract: nodes and layers are refreshed before SceneResize and
    // DeviceReorient arrive, so handlers of those find them up to date.
    EXPECT_THAT(w->seen, ElementsAre("RefreshScene", "RefreshLayerTransform", "SceneResize", "DeviceReorient"));
    // Higher than wide, 900 against 800, is portrait; equal sides count as landscape.
    EXPECT_EQ(tnScene::orientation(), "portrait");
    w->seen.clear();
    tnScene::stage().changeOrientation();
    EXPECT_THAT(w->seen, ElementsAre("DeviceReorient"));
    tnScene::stage().resize(700, 700);
    EXPECT_EQ(tnScene::orientation(), "landscape") << "a square stage";
}

TEST_F(SceneNodeTest, ScreenFiguresComeFromTheRuntime) {
    EXPECT_EQ(tnScene::dpi(), 96);
    // Sizes are in inches, pixels divided by the dots per inch: 1024 / 96 is about 10.67.
    EXPECT_DOUBLE_EQ(tnScene::usableScreenWidth(), 1024.0 / 96);
    EXPECT_DOUBLE_EQ(tnScene::screenHeight(), 1080.0 / 96);
    tnScene::setDpi(128);
    // The diagonal of 1024 x 768 is 1280, and 1280 / 128 = 10.
    EXPECT_DOUBLE_EQ(tnScene::usableScreenSize(), 10.0);  // 1280 px diagonal at 128 dpi
}

TEST_F(SceneNodeTest, APooledSceneToolComesBackWithoutDefaultsOrOffsets) {
    tool->setNodeOffsetX(12);
    tool->setNodeOffsetY(-4);
    tool->defaultTemplate = tnTemplate::parse(kTemplate);
    // A container held by shared pointer can be a default parent too, not just a node.
    tool->defaultTransform = zvSceneT::Parent::of(std::make_shared<zvp::Container>());
    tool->createTransformNode("kept");
    zvSceneT* old = tool;
    owner->release();
    zvFactory::poolRecycledObjects();
    // Nodes are elements with tools of their own, so the pool holds more than one tool.
    zvElement* next = nullptr;
    // Creates elements until one is given the old tool, ten at most, so a tool that was never
    // pooled ends in a failed check and not in an endless loop.
    for (int i = 0; i < 10 && (!next || next->scene != old); ++i) next = zv::create<zvElement>();
    ASSERT_EQ(next->scene, old) << "the tool came from its pool";
    // What is left in the tool would reach the next element: its nodes would be shifted, or placed
    // by a template it never set.
    EXPECT_EQ(next->scene->nodeOffsetX(), 0);
    EXPECT_EQ(next->scene->nodeOffsetY(), 0);
    EXPECT_FALSE(next->scene->defaultTemplate);
    EXPECT_TRUE(next->scene->defaultTransform.empty());
    EXPECT_EQ(next->scene->node("kept"), nullptr);
}

TEST_F(SceneNodeTest, GpuNodesPassTheirDisplayPropertiesThrough) {
    tnGpuTransformNode* n = tool->createGpuTransformNode("g");
    n->setAlpha(0.25);
    n->setVisible(false);
    n->setRotation(1.5);
    EXPECT_FLOAT_EQ(n->gpuContent()->alpha, 0.25f);
    EXPECT_FALSE(n->gpuContent()->visible);
    EXPECT_FLOAT_EQ(n->gpuContent()->rotation, 1.5f) << "radians, unchanged";
    // Flattening and switching off blending suit content that is opaque and seldom changes.
    n->optimize();
    EXPECT_EQ(n->gpuContent()->blend, zvp::g2d::Blend::None);
    EXPECT_TRUE(n->gpuContent()->flattened());
    tool->setNodeOffsetY(5);
    n->setY(10);
    // The tool's offset is added on the way to the content, 10 + 5, while the node's own y stays
    // 10.
    EXPECT_FLOAT_EQ(n->gpuContent()->y, 15);
    // By name, as other elements reach nodes.
    EXPECT_EQ(n->call(ZV_SYM("alpha")).toNumber(), 0.25);
    n->call(ZV_SYM("x"), 30);
    EXPECT_EQ(n->x(), 30);
    EXPECT_EQ(n->call(ZV_SYM("center")).asObject(), n) << "set-up calls return the node";
    // A GPU node attached under a classic layer cannot be: logged, left where it was.
    tool->createLayerNode("input", 200);
    n->attach("input");
    // A GPU object cannot be the child of a classic container, so the layer is found by its id but
    // refused as a parent.
    EXPECT_EQ(n->gpuParent(), nullptr);
    EXPECT_TRUE(logged("attach: no parent for g"));
}

TEST_F(SceneNodeTest, GpuNodesAttachedToTheDefaultTransformGoOnTopOnceAndOnlyUnderALiveContainer) {
    tnGpuTransformNode* group = tool->createGpuTransformNode("group");
    tool->defaultTransform = zvSceneT::Parent::of(group);
    tnGpuTransformNode* a = tool->createGpuTransformNode("a");
    tnGpuTransformNode* b = tool->createGpuTransformNode("b");
    tnGpuTransformNode* c = tool->createGpuTransformNode("c");
    // Spells the group's children from bottom to top by their ids, so "abc" means that c lies on
    // top.
    const auto order = [&] {
        std::string s;
        for (const auto& child : zvp::g2d::asContainer(group->gpuContent().get())->children())
            for (tnGpuTransformNode* n : {a, b, c})
                if (child == n->gpuContent()) s += n->nid();
        return s;
    };
    struct Step {
        const char* name;
        std::function<void()> run;
        const char* order;
    };
    // Each step starts from the order the one before left. Attaching again moves a node to the top
    // without entering it twice: from "abc", raising a gives "bca", and then raising c gives
    // "bac".
    const Step steps[] = {
        {"in turn", [&] { a->attach(), b->attach(), c->attach(); }, "abc"},
        {"the top one again", [&] { c->attach(); }, "abc"},
        {"the bottom one raised", [&] { a->attach(); }, "bca"},
        {"one in the middle raised", [&] { c->attach(); }, "bac"},
        {"taken off and put back", [&] { b->detach(), b->attach(); }, "acb"},
    };
    for (const Step& st : steps) {
        SCOPED_TRACE(st.name);
        st.run();
        EXPECT_EQ(order(), st.order);
        EXPECT_EQ(a->gpuParent(), group->gpuContent().get());
    }
    // A picture is no container, and a parent released since is none: logged, nothing moves.
    tnGpuQuadNode* quad = tool->createGpuQuadNode("quad");
    // The quad is a live GPU node, but its content cannot hold children, so a stays where it was
    // in the group.
    tool->defaultTransform = zvSceneT::Parent::of(quad);
    a->attach();
    EXPECT_EQ(order(), "acb");
    EXPECT_TRUE(logged("attach: no parent for a"));
    tool->defaultTransform = zvSceneT::Parent::of(group);
    group->release();
    // Taken off first, so that a null parent afterwards shows the attach was refused.
    b->detach();
    b->attach();
    EXPECT_EQ(b->gpuParent(), nullptr);
}

TEST_F(SceneNodeTest, ANodeMadeUnderALayerWithoutAToolStillWorks) {
    tnLayerNode* layer = tnScene::setupLayer("input", 200);
    // Created through the layer and not through a scene tool, so the node has no tool to ask for
    // offsets, defaults or a registry; each of these must be skipped and not assumed.
    auto* n = layer->create<tnTransformNode>();
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->tool(), nullptr);
    n->setNid("loose");
    EXPECT_EQ(n->nid(), "loose") << "named, though no tool registers it";
    n->setX(4);
    EXPECT_FLOAT_EQ(n->content()->x, 4) << "no node offsets";
    n->attach();
    EXPECT_EQ(n->parent(), nullptr) << "no default parent";
    EXPECT_TRUE(logged("attach: no parent for loose"));
    // Layers belong to the whole scene and are found by id even without a tool.
    n->attach("input");
    EXPECT_EQ(n->parent(), layer->content().get());
    n->fromTemplate();
    EXPECT_TRUE(logged("no template to place loose"));
    // With no tool there is no registry entry to remove, but the node must still leave its parent.
    n->release();
    EXPECT_EQ(n->parent(), nullptr);
}
