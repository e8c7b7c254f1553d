/*
 * Builds small trees on a Stage, feeds them mouse and touch positions and checks which object is
 * found and which listeners hear of it. Positions are matched against the topmost object first,
 * through the transforms of its parents. Clicks go to the object found and then on to its parents.
 * The tree shares ownership of its objects, so the raw pointers used in listeners hold only while
 * the tree or the test keeps the object.
 */
#include <gmock/gmock.h>

#include "platform/display/Stage.h"

using namespace zvp;
using ::testing::ElementsAre;

namespace {
// The rectangle is drawn from the shape's own origin, and x and y place the shape itself. alpha
// belongs to the fill, not to the object.
std::shared_ptr<Shape> rect(const char* name, float x, float y, float w, float h, float alpha = 1) {
    auto s = std::make_shared<Shape>();
    s->name = name;
    s->x = x;
    s->y = y;
    s->beginFill(0xff0000, alpha);
    s->drawRect(0, 0, w, h);
    return s;
}
// Notes each event as listener:type:target; the two names differ once an event has bubbled. The
// lambdas refer to the recorder and the object without owning them, so both must outlive the last
// event sent.
struct Recorder {
    std::vector<std::string> seen;
    void watch(DisplayObject& o, std::initializer_list<PointerEventType> types) {
        for (auto t : types)
            o.addListener(t, [this, &o, t](PointerEvent& e) {
                seen.push_back(o.name + ":" + std::to_string(static_cast<int>(t)) + ":" + e.target->name);
            });
    }
};
constexpr int kClick = static_cast<int>(PointerEventType::Click);
}  // namespace

TEST(DisplayList, HitTestingTakesTheTopmostVisibleEnabledObject) {
    Stage stage;
    auto low = rect("low", 0, 0, 100, 100);
    auto high = rect("high", 50, 50, 100, 100, 0);  // invisible fills still catch the pointer
    stage.addChild(low);
    stage.addChild(high);
    struct Case {
        float x, y;
        const char* hit;
    } cases[] = {{10, 10, "low"}, {60, 60, "high"}, {140, 140, "high"}, {200, 10, ""}};
    for (const Case& c : cases) {
        // The stage itself comes back where no child is hit; the cases write that as an empty
        // name.
        DisplayObject* h = stage.hitTest(Point{c.x, c.y});
        EXPECT_EQ(h == &stage ? std::string() : h->name, c.hit) << c.x << "," << c.y;
    }
    high->visible = false;
    EXPECT_EQ(stage.hitTest(Point{60, 60})->name, "low");
    high->visible = true;
    high->mouseEnabled = false;
    EXPECT_EQ(stage.hitTest(Point{60, 60})->name, "low");
}

TEST(DisplayList, TransformsApplyToHitTests) {
    Stage stage;
    auto box = std::make_shared<Sprite>();
    box->x = 100;
    box->scaleX = 2;
    auto r = rect("r", 0, 0, 10, 10);
    box->addChild(r);
    stage.addChild(box);
    // (115 - 100) / 2 = 7.5 lies within the shape's width of 10, (125 - 100) / 2 = 12.5 does not.
    EXPECT_EQ(stage.hitTest(Point{115, 5}), r.get());
    EXPECT_NE(stage.hitTest(Point{125, 5}), r.get());
    box->rotation = 90;
    // Scale comes first, then rotation, then the move: (5, 5) becomes (10, 5), then (-5, 10), then
    // (95, 10).
    const Point g = r->localToGlobal(Point{5, 5});
    EXPECT_NEAR(g.x, 95, 1e-3);
    EXPECT_NEAR(g.y, 10, 1e-3);
}

TEST(DisplayList, AScrollRectangleHidesChildrenOutsideItFromThePointer) {
    // A list frame at (100, 50), 200 x 60, whose content is scrolled up by 40: rows of 30 at
    // content y 0, 30, 60 and 90.
    Stage stage;
    auto frame = std::make_shared<Sprite>();
    frame->x = 100;
    frame->y = 50;
    frame->scrollRect = Rect{0, 0, 200, 60};
    auto content = std::make_shared<Sprite>();
    // A stage y becomes a content y by y - 50 + 40, so 55 gives 45 in row1 and 109 gives 99 in
    // row3.
    content->y = -40;
    frame->addChild(content);
    for (int i = 0; i < 4; ++i) content->addChild(rect(("row" + std::to_string(i)).c_str(), 0, 30.f * i, 200, 30));
    stage.addChild(frame);
    struct Case {
        float x, y;
        const char* hit;
    } cases[] = {{150, 45, ""},      // above the frame: row 1 lies there, scrolled out
                 {150, 55, "row1"},  // content y 45
                 {150, 80, "row2"},  // content y 70
                 {150, 109, "row3"}, // the frame's last pixel row
                 {150, 115, ""},     // below the frame: row 3 goes on there
                 {310, 80, ""}};
    for (const Case& c : cases) {
        DisplayObject* h = stage.hitTest(Point{c.x, c.y});
        EXPECT_EQ(h == &stage || !h ? std::string() : h->name, c.hit) << c.x << "," << c.y;
    }
    frame->scrollRect.reset();
    EXPECT_EQ(stage.hitTest(Point{150, 45})->name, "row1") << "without the rectangle the row takes the pointer";
}

TEST(DisplayList, ClicksNeedPressAndReleaseOnTheSameObjectAndBubble) {
    Stage stage;
    auto group = std::make_shared<Sprite>();
    group->name = "group";
    auto a = rect("a", 0, 0, 50, 50);
    auto b = rect("b", 60, 0, 50, 50);
    group->addChild(a);
    group->addChild(b);
    stage.addChild(group);
    Recorder r;
    r.watch(*a, {PointerEventType::Click});
    r.watch(*group, {PointerEventType::Click});
    // Moving within a between press and release does not spoil the click. a hears of it first,
    // then group, with a still the target.
    stage.mouseDown(10, 10);
    stage.mouseUp(12, 12);
    EXPECT_THAT(r.seen, ElementsAre("a:" + std::to_string(kClick) + ":a", "group:" + std::to_string(kClick) + ":a"));
    r.seen.clear();
    stage.mouseDown(10, 10);
    stage.mouseUp(70, 10);  // released on the sibling: the click goes to the common parent
    EXPECT_THAT(r.seen, ElementsAre("group:" + std::to_string(kClick) + ":group"));
    r.seen.clear();
    stage.mouseDown(10, 10);
    // Over the empty stage, the stage is the only common parent, and neither watched object hears
    // of the release.
    stage.mouseUp(500, 500);
    EXPECT_TRUE(r.seen.empty());
}

TEST(DisplayList, RollOverAndOutFollowThePointer) {
    Stage stage;
    auto a = rect("a", 0, 0, 50, 50);
    auto b = rect("b", 60, 0, 50, 50);
    stage.addChild(a);
    stage.addChild(b);
    std::vector<std::string> seen;
    // The lambdas copy the pointer o, because the loop variable is gone by the time the pointer
    // moves.
    for (auto* o : {a.get(), b.get()}) {
        o->addListener(PointerEventType::RollOver, [&seen, o](PointerEvent&) { seen.push_back("over " + o->name); });
        o->addListener(PointerEventType::RollOut, [&seen, o](PointerEvent&) { seen.push_back("out " + o->name); });
    }
    stage.mouseMove(10, 10);
    // Still inside a, so this adds nothing. On the next move, leaving a is reported before
    // entering b.
    stage.mouseMove(20, 20);
    stage.mouseMove(70, 10);
    stage.mouseMove(300, 300);
    EXPECT_THAT(seen, ElementsAre("over a", "out a", "over b", "out b"));
}

TEST(DisplayList, HandCursorOverButtons) {
    Stage stage;
    auto button = std::make_shared<Sprite>();
    button->addChild(rect("face", 0, 0, 40, 40));
    stage.addChild(button);
    stage.mouseMove(10, 10);
    EXPECT_FALSE(stage.handCursor());
    button->buttonMode = true;
    // The mode sits on the parent of the shape under the pointer, and the cursor is read after
    // another move.
    stage.mouseMove(11, 10);
    EXPECT_TRUE(stage.handCursor());
}

TEST(DisplayList, TapsAreShortTouchesThatStayPut) {
    Stage stage;
    auto a = rect("a", 0, 0, 100, 100);
    stage.addChild(a);
    int taps = 0, begins = 0;
    a->addListener(PointerEventType::Tap, [&](PointerEvent& e) {
        ++taps;
        EXPECT_EQ(e.touchPointId, 3);
    });
    a->addListener(PointerEventType::TouchBegin, [&](PointerEvent&) { ++begins; });
    stage.touchBegin(3, 10, 10, true);
    stage.touchMove(3, 14, 12);
    stage.touchEnd(3, 14, 12);
    stage.touchBegin(3, 10, 10, true);
    // The finger ends on the same 100 x 100 shape, so the distance moved, not leaving the object,
    // rules out the tap.
    stage.touchMove(3, 60, 60);
    stage.touchEnd(3, 60, 60);
    EXPECT_EQ(begins, 2);
    EXPECT_EQ(taps, 1);
}

TEST(DisplayList, AListenerThatRemovesItsObjectIsSafe) {
    Stage stage;
    auto a = rect("a", 0, 0, 100, 100);
    stage.addChild(a);
    std::weak_ptr<Shape> weak = a;
    // Captures the stage and not a: a listener holding its own shape's shared pointer would keep
    // that shape alive for good.
    a->addListener(PointerEventType::MouseDown, [&stage](PointerEvent& e) { stage.removeChild(e.currentTarget); });
    // From here the tree holds the shape alone, so the listener removes it in the middle of the
    // dispatch, which has to keep it alive until the listener has returned.
    a.reset();
    stage.mouseDown(10, 10);
    EXPECT_TRUE(weak.expired());
    stage.mouseUp(10, 10);
    EXPECT_EQ(stage.numChildren(), 0u);
}
