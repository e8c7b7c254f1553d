/*
 * Checks the drawing calls of shape nodes through the recorded fills, and the input nodes that lie
 * over a shape and turn pointer events into messages for the element. An input node draws a
 * rectangle over its target and registers a forwarder under the target's id in the mouse or touch
 * tool; the stage's events then reach the widget, which lists what it heard. The tests drive the
 * stage with positions in and out of that rectangle and compare the list. A forwarder lives as
 * long as its input node's binding, so the order of binding and releasing decides who owns a name.
 */
#include <gmock/gmock.h>

#include "../ClassicFixture.h"
#include "tarnelle/nodes/tnInputNode.h"
#include "tarnelle/nodes/tnShapeNode.h"
#include "tarnelle/tnTemplate.h"
#include "zelvane/core/zvGlobals.h"
#include "zelvane/tools/zvGlobalsT.h"
#include "zelvane/tools/helpers/zvClickable.h"
#include "zelvane/tools/helpers/zvTouchable.h"
#include "zelvane/tools/zvMouseT.h"
#include "zelvane/tools/zvTouchT.h"

using ::testing::ElementsAre;
using Fill = zvp::Shape::Fill;

namespace {
// A node finds its element by id, and a state adds "_" and its name: the node "card" in the state
// "moved" reads card_moved. Both have the same size, so only the place changes.
const char* const kTemplate = R"(<template version="1">
  <card x="100" y="50" width="80" height="40"/>
  <card_moved x="300" y="200" width="80" height="40"/>
</template>)";
}

class ShapeNodeTest : public ClassicFixture {};

TEST_F(ShapeNodeTest, DrawingsFollowTheirDefaultsAndAddUpUntilCleared) {
    tnShapeNode* s = widget->scene->createShapeNode("s");
    s->asRect(20);
    // The first two arguments are the offset and the third is the width. The height is left to its
    // default, which is 0 here and -1 in asRect, yet both come out as a square.
    s->asOffsetRect(5, 5, 20);
    const auto& f = s->graphics()->fills();
    ASSERT_EQ(f.size(), 2u);
    EXPECT_EQ(f[0].kind, Fill::Rect);
    EXPECT_EQ(f[0].w, 20);
    EXPECT_EQ(f[0].h, 20) << "a height of -1 is the width";
    EXPECT_EQ(f[1].x, 5);
    EXPECT_EQ(f[1].y, 5);
    EXPECT_EQ(f[1].h, 20) << "a height of 0 is the width";
    EXPECT_EQ(f[0].lineWidth, 0) << "no outline without a thickness";

    tnShapeNode* two = widget->scene->createShapeNode("two");
    // The calls chain and each adds a fill, so the later red one lies after the green one instead
    // of replacing it.
    two->asRect(10, 10, 0x00FF00)->asRect(10, 10, 0xFF0000);
    ASSERT_EQ(two->graphics()->fills().size(), 2u);
    EXPECT_EQ(two->graphics()->fills()[0].color, 0x00FF00u);
    EXPECT_EQ(two->graphics()->fills()[1].color, 0xFF0000u);
    two->clear();
    EXPECT_TRUE(two->graphics()->fills().empty());
    EXPECT_EQ(two->width(), 0);
}

TEST_F(ShapeNodeTest, OffsetDrawingsMeasureFromWhereTheyAre) {
    tnShapeNode* s = widget->scene->createShapeNode("s");
    s->asOffsetRect(5, 5, 20);
    EXPECT_DOUBLE_EQ(s->width(), 20);
    EXPECT_DOUBLE_EQ(s->height(), 20);
    // The drawing spans 5 to 25, so its width is 20 and the content goes to 100 - 20 / 2 = 90.
    // Measured from the origin the width would be 25 and the result 87.5.
    s->center()->setX(100);
    EXPECT_FLOAT_EQ(s->content()->x, 90) << "centring uses the drawing's size";
}

TEST_F(ShapeNodeTest, OutlinesCirclesPolygonsAndStrokes) {
    tnShapeNode* s = widget->scene->createShapeNode("s");
    // The third argument is the full corner size, and the fill keeps half of it: 8 becomes a
    // radius of 4. After the colour come the fill's alpha and then the outline's width, colour and
    // alpha.
    s->asRoundedRect(40, 20, 8, 0x112233, 0.5, 2, 0xFF0000, 0.25);
    s->asCircle(10, 0xFFFFFF, 1, 3);
    s->asShape({{0, 0}, {30, 0}, {0, 30}}, 0x0000FF);
    s->asLine(50, 2, 0x00FF00, 0.5);
    s->asPath({{0, 0}, {10, 10}, {20, 0}});
    const auto& f = s->graphics()->fills();
    ASSERT_EQ(f.size(), 5u);
    EXPECT_EQ(f[0].kind, Fill::RoundRect);
    EXPECT_EQ(f[0].radius, 4);
    EXPECT_EQ(f[0].lineWidth, 2);
    EXPECT_EQ(f[0].lineColor, 0xFF0000u);
    EXPECT_FLOAT_EQ(f[0].lineAlpha, 0.25f);
    EXPECT_EQ(f[1].kind, Fill::Ellipse);
    EXPECT_EQ(f[1].w, 20) << "centred at (r, r): the bounds start at the origin";
    EXPECT_FLOAT_EQ(f[1].lineAlpha, 1) << "outlines without an alpha argument are opaque";
    EXPECT_EQ(f[2].kind, Fill::Polygon);
    EXPECT_EQ(f[2].points.size(), 3u);
    EXPECT_EQ(f[3].kind, Fill::Stroke);
    EXPECT_EQ(f[3].color, 0x00FF00u);
    EXPECT_EQ(f[3].w, 50);
    EXPECT_EQ(f[4].points.size(), 3u);
    // The polygon takes the pointer inside its outline only; strokes take none.
    EXPECT_TRUE(s->graphics()->hitsLocal({45, 15}) == false);
    tnShapeNode* tri = widget->scene->createShapeNode("tri");
    tri->asShape({{0, 0}, {30, 0}, {0, 30}});
    // The slanted edge is x + y = 30, so (5, 5) is inside. (25, 25) adds up to 50 and is outside,
    // though the bounding box of 30 x 30 contains it.
    EXPECT_TRUE(tri->graphics()->hitsLocal({5, 5}));
    EXPECT_FALSE(tri->graphics()->hitsLocal({25, 25}));
    tnShapeNode* line = widget->scene->createShapeNode("line");
    line->asLine(50, 2);
    // The point lies on the line itself, which shows that a stroke is skipped by the hit test and
    // not merely missed.
    EXPECT_FALSE(line->graphics()->hitsLocal({10, 0}));
}

TEST_F(ShapeNodeTest, DropReplacesTheFilters) {
    tnShapeNode* s = widget->scene->createShapeNode("s");
    // The first call uses the defaults and the second changes the distance alone. One filter must
    // remain; if the calls added up, the shadow would be drawn twice.
    s->asRect(10)->drop()->drop(5);
    ASSERT_EQ(s->content()->filters.size(), 1u);
    const zvp::DropShadow& d = s->content()->filters[0];
    EXPECT_EQ(d.distance, 5);
    EXPECT_EQ(d.angle, 49);
    EXPECT_EQ(d.color, 0x777777u);
    EXPECT_FLOAT_EQ(d.alpha, 0.8f);
    EXPECT_FLOAT_EQ(d.strength, 0.7f);
}

TEST_F(ShapeNodeTest, TemplateReadingDrawsTheElementsRectangle) {
    widget->scene->defaultTemplate = tnTemplate::parse(kTemplate);
    // With a default transform set, reading the template also attaches the node, so no attach() is
    // needed before the parent is checked.
    widget->scene->defaultTransform = zvSceneT::Parent::of(inputs);
    tnShapeNode* s = widget->scene->createShapeNode("card");
    s->fromTemplate();
    EXPECT_DOUBLE_EQ(s->width(), 80);
    EXPECT_DOUBLE_EQ(s->height(), 40);
    EXPECT_FLOAT_EQ(s->content()->x, 100);
    EXPECT_EQ(s->content()->parent(), inputs->content().get());
    EXPECT_EQ(s->graphics()->fills()[0].color, 0xFFFFFFu);
}

// Input nodes over a card that covers x 100 to 180 and y 50 to 90. A click at (120, 60) hits it
// and one at (300, 300) misses.
class InputNodeTest : public ClassicFixture {
protected:
    tnShapeNode* card() {
        tnShapeNode* c = widget->scene->createShapeNode("card");
        c->asRect(80, 40)->setX(100)->setY(50);
        return c;
    }
};

TEST_F(InputNodeTest, ClicksReachTheElementUnderTheCoveredNodesId) {
    tnShapeNode* c = card();
    // The input node is named "i" plus the target's id, while the messages carry the target's own
    // id: the element hears "click card", not "click icard".
    auto* in = dynamic_cast<tnInputNode*>(c->autoInput());
    ASSERT_TRUE(in);
    EXPECT_EQ(in->nid(), "icard");
    EXPECT_EQ(widget->scene->node("icard"), in);
    EXPECT_EQ(in->content()->parent(), inputs->content().get()) << "into the default input transform";
    EXPECT_FLOAT_EQ(in->content()->x, 100);
    EXPECT_DOUBLE_EQ(in->width(), 80);
    // An alpha of 0 hides the rectangle but leaves it in the hit test, so it still takes the
    // pointer.
    EXPECT_FLOAT_EQ(in->graphics()->fills()[0].alpha, 0) << "invisible";
    tnScene::stage().mouseMove(120, 60);
    EXPECT_TRUE(tnScene::stage().handCursor());
    click(120, 60);
    click(300, 300);
    // One "over" for the move and the click together, because the pointer stays on the rectangle
    // between them; the click at (300, 300) adds nothing.
    EXPECT_THAT(widget->heard, ElementsAre("over card", "click card"));
}

TEST_F(InputNodeTest, ASecondBindingRegistersNothingAndReleaseFreesTheName) {
    tnShapeNode* c = card();
    auto* first = dynamic_cast<tnInputNode*>(c->autoInput());
    zvClickable* registered = widget->mouse()->get("card");
    ASSERT_TRUE(registered);
    EXPECT_EQ(first->forwarder(), registered);
    tnInputNode* second = widget->scene->createInputNode("other");
    // The name "card" is taken by the first node, so this one gets its rectangle but no forwarder,
    // and no error is logged.
    second->asClickable(c);
    EXPECT_EQ(second->forwarder(), nullptr);
    EXPECT_EQ(widget->mouse()->get("card"), registered) << "the first target of a name stays";
    EXPECT_FALSE(logged("unavailable"));
    // Binding the same node to the same target again keeps the registered forwarder; only the look
    // may change, here to an alpha of 0.3.
    first->asClickable(c, 0.3);
    EXPECT_EQ(widget->mouse()->get("card"), registered);

    // Releasing the node that owns the forwarder frees the name. The second node does not step in
    // by itself; a new binding has to claim the name.
    first->release();
    EXPECT_EQ(widget->mouse()->get("card"), nullptr) << "the forwarder goes with its rectangle";
    EXPECT_TRUE(registered->isReleased());
    widget->heard.clear();
    click(120, 60);  // the second rectangle is still there, but it never registered
    EXPECT_TRUE(widget->heard.empty());
    tnInputNode* again = widget->scene->createInputNode("again");
    again->usingNode(c)->attach();
    click(120, 60);
    EXPECT_THAT(widget->heard, ElementsAre("over card", "click card"));
}

TEST_F(InputNodeTest, TheSavedAlphaSurvivesTheTargetsTemplateMove) {
    widget->scene->defaultTemplate = tnTemplate::parse(kTemplate);
    tnShapeNode* c = widget->scene->createShapeNode("card");
    c->asRect(80, 40)->fromTemplate();
    auto* in = dynamic_cast<tnInputNode*>(c->autoInput(0.5));
    // Moving the target binds its input node again at the new place. That binding gives no alpha,
    // so the saved 0.5 has to be used; the default would make the rectangle invisible.
    c->gotoTemplate("moved");
    EXPECT_FLOAT_EQ(in->content()->x, 300);
    EXPECT_FLOAT_EQ(in->content()->y, 200);
    ASSERT_EQ(in->graphics()->fills().size(), 1u) << "bound again, not drawn twice";
    EXPECT_FLOAT_EQ(in->graphics()->fills()[0].alpha, 0.5f);
    EXPECT_DOUBLE_EQ(in->savedAlpha(), 0.5);
    // The card now covers x 300 to 380 and y 200 to 240, so this point is inside it.
    click(320, 210);
    EXPECT_THAT(widget->heard, ElementsAre("over card", "click card"));
}

TEST_F(InputNodeTest, DragDropTargetsTakeRawButtonsAndMoves) {
    tnShapeNode* c = card();
    c->autoDragDropInput();
    zvClickable* f = widget->mouse()->get("card");
    ASSERT_TRUE(f);
    click(120, 60);
    // The press arrives as it is, so the element can start a drag at once instead of waiting for a
    // finished click.
    EXPECT_THAT(widget->heard, ElementsAre("down card")) << "no click or hover";
}

TEST_F(InputNodeTest, WithoutAnInputKindNothingRegisters) {
    // Must be set before autoInput(), which looks at the input kinds when it binds. The node is
    // still made and returned, but without a forwarder and without a drawing.
    widget->globals->set("MOUSE_INPUT", false);
    tnShapeNode* c = card();
    auto* in = dynamic_cast<tnInputNode*>(c->autoInput());
    EXPECT_EQ(in->forwarder(), nullptr);
    EXPECT_TRUE(in->graphics()->fills().empty());
}

TEST_F(InputNodeTest, OnATouchDeviceBothKindsAreTheSameRawTouchTarget) {
    bootTouch();
    // Both kinds run the same checks, first the click target and then the drag target. The names
    // "card" and "icard" are used again in the second round, so the first must release its nodes
    // at the end.
    for (bool drag : {false, true}) {
        SCOPED_TRACE(drag ? "drag" : "click");
        widget->heard.clear();
        tnShapeNode* c = card();
        tnSceneNode* in = static_cast<tnSceneNode*>(drag ? c->autoDragDropInput() : c->autoInput());
        zvTouchable* t = widget->touch()->get("card");
        ASSERT_TRUE(t);
        EXPECT_EQ(widget->mouse()->get("card"), nullptr);
        // Begin and end carry the same touch id, 1, which makes them one touch.
        tnScene::stage().touchBegin(1, 120, 60, true);
        tnScene::stage().touchEnd(1, 120, 60);
        EXPECT_THAT(widget->heard, ElementsAre("touchBegin card", "touchEnd card"));
        // The input node goes first, and the touch target it registered goes with it.
        in->release();
        c->release();
        EXPECT_EQ(widget->touch()->get("card"), nullptr);
    }
}
