/*
 * Feeds pointer, wheel and touch events to a zvScroller and reads the result from the widget's
 * scrollY, the property named in setup(). The position runs from 0 down to frame minus content
 * height, so the default 400 in a frame of 200 gives -200 to 0. Drags may go past these bounds and
 * spring back, and a release can start a throw, so tests let the clock run before they check a
 * resting place. The widget's heard list records the callbacks and row clicks in order.
 */
#include <gmock/gmock.h>

#include <cmath>

#include "../ClassicFixture.h"
#include "platform/tween/Tweener.h"
#include "tarnelle/nodes/tnShapeNode.h"
#include "zelvane/core/zvMainLoop.h"
#include "zelvane/tools/helpers/zvClickable.h"
#include "zelvane/tools/zvMouseT.h"
#include "zelvane/tools/zvTouchT.h"
#include "tarnelle/utils/zvScroller.h"

using ::testing::ElementsAre;

class ScrollerTest : public ClassicFixture {
protected:
    void SetUp() override {
        ClassicFixture::SetUp();
        build();
    }
    /// A 300 x 200 frame (the mask) under a list whose first row is clickable.
    void build(bool force = true, double movePad = 5) {
        mask = widget->scene->createShapeNode("mask");
        mask->asRect(300, 200)->attach("input");
        list = widget->scene->createTransformNode("list");
        list->attach("input");
        row = widget->scene->createShapeNode("row");
        row->asRect(300, 50)->attach(list);
        widget->mouse()->add(row->content(), "row")->click();
        scroller = widget->create<zvScroller>();
        if (force) scroller->forceMouse();
        scroller->setup("scrollY", mask, list, movePad);
        scroller->updateFrame(400, 200);
    }
    // SetUp() has already built one set of nodes. Building again after bootTouch() points the
    // members at the new ones, so take no copies of them before this call.
    void rebuildOnTouch(bool force) {
        bootTouch();
        build(force);
    }
    zvp::Stage& stage() { return tnScene::stage(); }
    // Twelve seconds of clock time, long enough for the throws and spring-backs in these tests to
    // come to rest.
    void settle() { zv::MainLoop::advance(clock, 12000); }
    /// A drag from y0 to y1 in 10-pixel steps, 10 ms apart.
    void dragSteps(float y0, float y1) {
        stage().mouseDown(50, y0);
        const float dir = y1 > y0 ? 10.f : -10.f;
        for (float y = y0 + dir; dir > 0 ? y <= y1 : y >= y1; y += dir) {
            clock.advance(10);
            stage().mouseMove(50, y);
        }
    }
    bool rowsTakeInput() const { return static_cast<zvp::Container*>(list->content().get())->mouseChildren; }
    tnShapeNode* mask = nullptr;
    tnTransformNode* list = nullptr;
    tnShapeNode* row = nullptr;
    zvScroller* scroller = nullptr;
};

TEST_F(ScrollerTest, DragsAtFullSpeedInsideAndHalfSpeedBeyondTheEnds) {
    stage().mouseDown(50, 100);
    EXPECT_TRUE(scroller->scrolling());
    stage().mouseMove(50, 140);
    EXPECT_DOUBLE_EQ(widget->scrollY, 20) << "above 0: half speed";
    stage().mouseMove(50, 140);
    EXPECT_DOUBLE_EQ(widget->scrollY, 20) << "the same position again changes nothing";
    stage().mouseUp(50, 140);
    EXPECT_FALSE(scroller->scrolling());
    settle();
    EXPECT_NEAR(widget->scrollY, 0, 1e-9) << "the band springs back";

    stage().mouseDown(50, 150);
    stage().mouseMove(50, 50);
    EXPECT_DOUBLE_EQ(widget->scrollY, -100);
    // The step of -200 starts at -100 and aims at -300, past the end at -200. It is halved as a
    // whole, not just the part beyond the end, so it lands on -200.
    stage().mouseMove(50, -150);
    EXPECT_DOUBLE_EQ(widget->scrollY, -200) << "aiming below the end: the whole step at half speed";
    stage().mouseMove(50, -250);
    // Already at the end, the next step of -100 counts as -50.
    EXPECT_DOUBLE_EQ(widget->scrollY, -250);
    stage().mouseUp(50, -250);
    settle();
    EXPECT_NEAR(widget->scrollY, -200, 1e-9);
    EXPECT_THAT(widget->heard, ElementsAre("scrollerBegin", "scrollerEnd", "scrollerBegin", "scrollerEnd"));
}

TEST_F(ScrollerTest, AReleaseWithoutMovementThrowsWithNoSpeed) {
    // One start inside the range and one beyond either end. No time passes between press and
    // release, so a speed taken as distance over time would be 0 / 0; a NaN would then stay in
    // scrollY. The expected rests are -100, 0 and -200.
    for (double start : {-100.0, 50.0, -260.0}) {
        SCOPED_TRACE(start);
        widget->scrollY = start;
        stage().mouseDown(50, 100);
        stage().mouseUp(50, 100);  // the same millisecond as the samples
        EXPECT_FALSE(std::isnan(widget->scrollY));
        settle();
        EXPECT_NEAR(widget->scrollY, std::clamp(start, -200.0, 0.0), 1e-9);
    }
}

TEST_F(ScrollerTest, AThrowCarriesOnWithTheMeasuredSpeedAndRestingLowersIt) {
    // The range now reaches -4800, so the throws end by slowing down and not at the bound, which
    // keeps the two distances comparable.
    scroller->updateFrame(5000, 200);
    double ends[2];
    for (int rest : {0, 1}) {
        widget->scrollY = 0;
        dragSteps(150, 50);
        const double released = widget->scrollY;
        EXPECT_DOUBLE_EQ(released, -100);
        // Resting 400 ms before the release weakens the throw but does not cancel it: both runs
        // must still pass the released position.
        if (rest) clock.advance(400);
        stage().mouseUp(50, 50);
        settle();
        ends[rest] = widget->scrollY;
        EXPECT_LT(ends[rest], released) << "thrown on upwards";
    }
    // Upwards is negative, so the longer throw has the smaller value.
    EXPECT_LT(ends[0], ends[1]) << "a pointer that rests before the release throws less far";

    scroller->updateFrame(400, 200);
    widget->scrollY = 0;
    dragSteps(150, 50);
    stage().mouseUp(50, 50);
    settle();
    EXPECT_NEAR(widget->scrollY, -200, 1e-9) << "a fast throw stops at the end";
}

TEST_F(ScrollerTest, LongDragsKeepTheReleaseFromClickingARow) {
    // With a movePad of 5, moves of 3 pixels in either direction still click, while moves of 20
    // and 18 do not. Every release point lies within the row's 50 pixels, so a missing click comes
    // from the drag and not from leaving the row.
    struct Case {
        float to;
        bool clicks;
    } cases[] = {{23, true}, {40, false}, {17, true}, {2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        widget->heard.clear();
        widget->scrollY = 0;
        stage().mouseDown(50, 20);
        stage().mouseMove(50, c.to);
        EXPECT_EQ(rowsTakeInput(), c.clicks);
        stage().mouseUp(50, c.to);
        EXPECT_TRUE(rowsTakeInput()) << "rows take input again once the drag ends";
        const bool clicked = std::find(widget->heard.begin(), widget->heard.end(), "click row") != widget->heard.end();
        EXPECT_EQ(clicked, c.clicks);
        settle();
    }
}

TEST_F(ScrollerTest, TheStageFeedsADragButStartsNone) {
    stage().mouseDown(600, 600);
    EXPECT_FALSE(scroller->scrolling());
    stage().mouseMove(600, 500);
    stage().mouseUp(600, 500);
    EXPECT_DOUBLE_EQ(widget->scrollY, 0);
    EXPECT_TRUE(widget->heard.empty());

    stage().mouseDown(50, 100);
    // Once begun on the mask, the drag follows the pointer outside it, and the release out there
    // ends it too.
    stage().mouseMove(600, 50);
    EXPECT_DOUBLE_EQ(widget->scrollY, -50);
    stage().mouseUp(600, 700);
    EXPECT_FALSE(scroller->scrolling());
    EXPECT_THAT(widget->heard, ElementsAre("scrollerBegin", "scrollerEnd"));
}

TEST_F(ScrollerTest, TheWheelStepsTwicePerUnitWithinTheRange) {
    // Each unit of delta moves two pixels and the result is clamped: -198 - 6 stops at -200, and
    // -10 + 20 stops at 0. When the content is no taller than the frame the wheel does nothing at
    // all, so -5 stays -5 and is not pulled to 0.
    struct Case {
        double content, start;
        int delta;
        double expected;
    } cases[] = {{400, 0, -3, -6}, {400, -198, -3, -200}, {400, -10, 10, 0}, {400, 0, 5, 0}, {150, 0, -3, 0}, {200, -5, -3, -5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        scroller->updateFrame(c.content, 200);
        widget->scrollY = c.start;
        stage().mouseWheel(50, 100, c.delta);
        EXPECT_DOUBLE_EQ(widget->scrollY, c.expected);
    }
    EXPECT_TRUE(widget->heard.empty()) << "no creator callback";
}

TEST_F(ScrollerTest, ContentShorterThanTheFrameOnlyBands) {
    scroller->updateFrame(100, 200);
    stage().mouseDown(50, 100);
    stage().mouseMove(50, 140);
    EXPECT_DOUBLE_EQ(widget->scrollY, 20);
    stage().mouseUp(50, 140);
    settle();
    EXPECT_NEAR(widget->scrollY, 0, 1e-9);
    stage().mouseDown(50, 100);
    stage().mouseMove(50, 60);
    // An upward drag is halved here as well, since with a range of zero length both directions
    // lead out of it.
    EXPECT_DOUBLE_EQ(widget->scrollY, -20);
    stage().mouseUp(50, 60);
    settle();
    EXPECT_NEAR(widget->scrollY, 0, 1e-9) << "both bounds are 0";
}

TEST_F(ScrollerTest, WithoutTheSpringDragsClampAndNothingIsThrown) {
    scroller->disableSpring();
    stage().mouseDown(50, 100);
    stage().mouseMove(50, 160);
    EXPECT_DOUBLE_EQ(widget->scrollY, 0);
    stage().mouseMove(50, 20);
    // Would reach far below -200; without the spring the position is cut at the bound instead of
    // banding.
    stage().mouseMove(50, -400);
    EXPECT_DOUBLE_EQ(widget->scrollY, -200);
    stage().mouseMove(50, 0);
    EXPECT_GT(widget->scrollY, -200);
    const double released = widget->scrollY;
    stage().mouseUp(50, 0);
    // No tween may be started on release; the wait below then confirms that the position holds.
    EXPECT_EQ(zvp::Tweener::global().activeCount(), 0u);
    settle();
    EXPECT_DOUBLE_EQ(widget->scrollY, released);
}

TEST_F(ScrollerTest, StopAndReleaseEndAThrow) {
    scroller->updateFrame(5000, 200);
    dragSteps(190, 50);
    stage().mouseUp(50, 50);
    // Only 100 ms, so the throw is still running when stop() is called.
    zv::MainLoop::advance(clock, 100);
    const double now = widget->scrollY;
    scroller->stop();
    settle();
    EXPECT_DOUBLE_EQ(widget->scrollY, now);
    EXPECT_EQ(widget->heard.back(), "scrollerStop");

    dragSteps(190, 50);
    EXPECT_FALSE(rowsTakeInput());
    // Released in the middle of a drag: it must hand input back to the rows itself, because the
    // mouse up that follows no longer reaches it.
    scroller->release();
    EXPECT_TRUE(rowsTakeInput());
    const double left = widget->scrollY;
    stage().mouseUp(50, 50);
    settle();
    EXPECT_DOUBLE_EQ(widget->scrollY, left);
}

TEST_F(ScrollerTest, ANewDragStopsARunningThrow) {
    scroller->updateFrame(5000, 200);
    dragSteps(190, 50);
    stage().mouseUp(50, 50);
    zv::MainLoop::advance(clock, 100);
    stage().mouseDown(50, 100);
    const double held = widget->scrollY;
    // The button stays down during this wait, so a throw that was still alive would move the list.
    zv::MainLoop::advance(clock, 500);
    EXPECT_DOUBLE_EQ(widget->scrollY, held);
    stage().mouseUp(50, 100);
}

TEST_F(ScrollerTest, OnATouchDeviceForceMouseListensToTheMouseOnly) {
    rebuildOnTouch(true);
    EXPECT_TRUE(scroller->mouse()->get("global"));
    // Listening to both would let one gesture on a touch device move the list twice.
    EXPECT_EQ(scroller->touch()->get("global"), nullptr);
    stage().mouseDown(50, 100);
    stage().mouseMove(50, 50);
    EXPECT_DOUBLE_EQ(widget->scrollY, -50);
    stage().mouseUp(50, 50);
}

TEST_F(ScrollerTest, OnATouchDeviceThePrimaryTouchDrags) {
    rebuildOnTouch(false);
    EXPECT_EQ(scroller->mouse()->get("global"), nullptr);
    ASSERT_TRUE(scroller->touch()->get("mask"));
    stage().touchBegin(1, 600, 600, true);
    EXPECT_FALSE(scroller->scrolling()) << "a begin on the stage alone starts nothing";
    stage().touchEnd(1, 600, 600);
    // The last argument marks the primary touch. This one begins on the mask, so only the flag can
    // keep it from starting a drag.
    stage().touchBegin(2, 50, 100, false);
    EXPECT_FALSE(scroller->scrolling()) << "only the primary touch";
    stage().touchEnd(2, 50, 100);
    stage().touchBegin(3, 50, 100, true);
    EXPECT_TRUE(scroller->scrolling());
    stage().touchMove(3, 50, 40);
    EXPECT_DOUBLE_EQ(widget->scrollY, -60);
    stage().touchEnd(3, 50, 40);
    EXPECT_FALSE(scroller->scrolling());
}
