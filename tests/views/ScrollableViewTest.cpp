// The scrolling list view on the headless runtime: row heights by stage size, the scroll bar, the
// fill and clear of rows, picks reported to the owner, and drags, throws and the wheel driven by
// pointer events on the stage, on the manual clock.
#include <gmock/gmock.h>

#include <algorithm>

#include "app/Scene.h"
#include "platform/display/Stage.h"
#include "platform/gpu2d/Display.h"
#include "support/SceneFixture.h"
#include "tarnelle/externals/gpu/nodes/tnGpuQuadNode.h"
#include "tarnelle/externals/gpu/nodes/tnGpuTextNode.h"
#include "views/ListItem.h"
#include "views/ScrollableView.h"
#include "zelvane/core/zvMainLoop.h"
#include "tarnelle/tools/zvSceneT.h"
#include "tarnelle/utils/zvScroller.h"

namespace {

/// A row with a label, counting its layouts.
class CountingRow : public ListItem {
    ZV_CLASS(CountingRow, ListItem)
public:
    // One counter for every row of every list, so a test zeroes it or compares it with an earlier
    // reading; start() also zeroes it.
    static int layouts;
    zv::Value item;
    // The default transform is set before the label is created, so that the label goes under the
    // view's scroll transform and moves with the list. A row without a view skips that step.
    ListItem* setup(int32_t i, const zv::Value& it) override {
        item = it;
        if (ScrollableView* v = view()) scene->defaultTransform = zvSceneT::Parent::of(v->scrollTransform());
        scene->createGpuTextNode("label")->usingText(it.toString(), 100, 20)->attach();
        return ListItem::setup(i, it);
    }
    // Counted before the base class does the layout, so a call from the view, from a test or by
    // published name adds exactly one.
    void refreshTransform() override {
        ++layouts;
        ListItem::refreshTransform();
    }
};
int CountingRow::layouts = 0;

/// The owner of a list: records what its callback receives.
class ListOwner : public zvElement {
    ZV_CLASS(ListOwner, zvElement)
public:
    std::vector<int32_t> picked;  // row ids, -1 for none
    // The cast gives null both for a null row and for an object that is not a ListItem, so a pick
    // of no row is recorded as -1.
    void rowPicked(zvObject* row) {
        auto* r = dynamic_cast<ListItem*>(row);
        picked.push_back(r ? r->id() : -1);
    }
};

}  // namespace

// Binds no names of its own. The test of published names still calls refreshTransform and onClick
// on these rows, so those have to come with the base class.
ZV_REGISTER(CountingRow, "tests", 0)
void CountingRow::bind(zv::Binder<CountingRow>&) {}
// The name has to be bound because makeView passes the callback to the view as the string
// "rowPicked", not as a function pointer.
ZV_REGISTER(ListOwner, "tests", 0)
void ListOwner::bind(zv::Binder<ListOwner>& b) { b.ZV_METHOD(ListOwner, rowPicked); }

// Each test gets a fresh scene, owner and layout count. Views are created through the owner, which
// is also where their picks arrive.
class ScrollableViewTest : public SceneFixture {
protected:
    // The frame's top left corner on the stage. With no scrolling, row i of height 32 covers y
    // from kY + 32 * i, so row 2 begins at 264.
    static constexpr int32_t kX = 100, kY = 200;

    void SetUp() override {
        SceneFixture::SetUp();
        start();
    }
    // Kept apart from SetUp because a reboot needs it again. It replaces the owner, so a test that
    // reboots builds its views anew from the new one.
    void start() {
        zv::create<Scene>();
        owner = zv::create<ListOwner>();
        CountingRow::layouts = 0;
    }
    // Keeps the 4:3 shape in whole pixels: 600 gives a width of 800 and 320 gives 426. Multiplying
    // first matters, since 1024 / 768 in integers would be 1.
    void rebootAt(int height) {
        reboot(1024 * height / 768, height);
        start();
    }
    /// A view of the lobby's shape: rows of 32 in a frame 315 high, `rows` rows of "row<i>".
    ScrollableView* makeView(int rows, double itemHeight = 32, const std::string& callback = "rowPicked") {
        auto* v = owner->create<ScrollableView>();
        // Configured with an empty value, so that the loop below decides the rows.
        v->ConfigureScrollView(zv::Value(), &CountingRow::staticClass(), kX, kY, {0, 0, 300, 315}, callback);
        // Replaces the height chosen from the stage (22 at 768) before any row exists, so that all
        // rows are laid out with the same height.
        v->itemHeight = itemHeight;
        for (int i = 0; i < rows; ++i) v->addCustomRow(&CountingRow::staticClass(), "row" + std::to_string(i));
        return v;
    }
    struct Bar {
        double y, height, alpha;
    };
    // The shown height is the quad's own height times the node's vertical scale; either one alone
    // would not tell how long the bar looks. The y is comparable with kY.
    Bar bar(ScrollableView* v) {
        auto* q = v->scene->get<tnGpuQuadNode>("scrollBar");
        return {q->y(), q->quad()->quadHeight * q->scaleY(), q->alpha()};
    }
    zvp::Stage& stage() { return tnScene::stage(); }
    // Runs twelve seconds of the manual clock through the main loop, without real waiting, to let
    // a throw or a spring back come to rest.
    void settle() { zv::MainLoop::advance(clock, 12000); }
    /// A drag in 10-pixel steps, 10 ms apart, at the list's middle.
    void drag(float y0, float y1) {
        // Only presses and moves: the caller sends mouseUp, so a test can look at the list while
        // it is still held.
        stage().mouseDown(250, y0);
        const float dir = y1 > y0 ? 10.f : -10.f;
        // The end point is included when the distance is a multiple of 10: from 300 to 280 the
        // moves go to 290 and 280. Equal ends give a press without a move.
        for (float y = y0 + dir; dir > 0 ? y <= y1 : y >= y1; y += dir) {
            // Time has to pass between the moves for the drag to have a speed, here one pixel per
            // millisecond.
            clock.advance(10);
            stage().mouseMove(250, y);
        }
    }
    void click(float x, float y) {
        stage().mouseDown(x, y);
        stage().mouseUp(x, y);
    }
    ListOwner* owner = nullptr;
};

TEST_F(ScrollableViewTest, RowHeightsFollowTheStageHeightByHalf) {
    struct Case {
        int stageHeight;
        double itemHeight;
    } cases[] = {{320, 37}, {600, 25}, {768, 22}, {1536, 17}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stageHeight);
        rebootAt(c.stageHeight);
        auto* v = owner->create<ScrollableView>();
        EXPECT_DOUBLE_EQ(v->itemHeight, c.itemHeight);
        // Here the rows come from the list given to the configuration, so they use the default
        // height just checked. At 768 two rows of 22 make a list 44 high.
        v->ConfigureScrollView(zv::List{zv::Value("a"), zv::Value("b")}, &CountingRow::staticClass(), 0, 0,
                               {0, 0, 300, 177});
        EXPECT_DOUBLE_EQ(v->listHeight, 2 * c.itemHeight);
        EXPECT_DOUBLE_EQ(v->row(1)->scene->node("hit")->y(), c.itemHeight) << "row 1 starts one row down";
    }
}

TEST_F(ScrollableViewTest, TheBarOfTwentyRowsScrolledToTheEndEndsAtTheFrameBottom) {
    ScrollableView* v = makeView(20);
    ASSERT_DOUBLE_EQ(v->listHeight, 640);
    // The bar covers the same share of the frame as the frame does of the list: 315 / 640 of 315
    // is about 155.04.
    const double top = kY, frame = 315, barHeight = 315.0 * 315 / 640;

    Bar b = bar(v);
    EXPECT_DOUBLE_EQ(b.y, top);
    EXPECT_NEAR(b.height, barHeight, 1e-3);
    EXPECT_DOUBLE_EQ(b.alpha, 0.5);
    EXPECT_DOUBLE_EQ(v->scene->node("scrollBar")->x(), kX + 300 - 6) << "at the frame's right edge";

    // The last offset in range is frame minus list, 315 - 640 = -325. The bar has then moved down
    // 325 * 315 / 640, about 159.96, which with its 155.04 fills the frame.
    v->setScrollY(-325);
    b = bar(v);
    EXPECT_NEAR(b.height, 155.04, 0.01);
    EXPECT_NEAR(b.y + b.height, top + frame, 1e-3) << "the bar ends at the frame's bottom";
    EXPECT_DOUBLE_EQ(v->iscrollTransform()->y(), -325) << "the input rows move with the pictures";
    EXPECT_DOUBLE_EQ(v->scrollTransform()->y(), -325);

    // setScrollY does not clamp, so offsets beyond both ends can be tried. The bar stays at its
    // end and shrinks by the excess: 40 * 315 / 640 is about 19.69, leaving 135.35.
    v->setScrollY(40);  // pulled down past the first row
    b = bar(v);
    EXPECT_DOUBLE_EQ(b.y, top);
    EXPECT_NEAR(b.height, barHeight - 40.0 * frame / 640, 1e-3);
    v->setScrollY(-400);  // pulled up past the last row
    b = bar(v);
    EXPECT_NEAR(b.y + b.height, top + frame, 1e-3);
    EXPECT_LT(b.height, barHeight);

    ScrollableView* shortList = makeView(5);
    EXPECT_DOUBLE_EQ(bar(shortList).alpha, 0) << "no taller than the frame: no bar";
    // With a list height of 0 the share of frame to list has no value, so the empty list is
    // checked apart from the short one.
    shortList->clearList();
    EXPECT_DOUBLE_EQ(bar(shortList).alpha, 0) << "an empty list shows no bar";
    EXPECT_DOUBLE_EQ(bar(shortList).height, 0);
}

TEST_F(ScrollableViewTest, AutoFillAddsBlankRowsUpToItsCountAndClearKeepsTheOffset) {
    ScrollableView* v = makeView(5);
    // The count is the total wanted, not the number to add: 5 rows are there, so 15 blank ones
    // follow with ids 5 to 19.
    v->autoFill(&CountingRow::staticClass(), 20);
    ASSERT_EQ(v->listVector.size(), 20u);
    for (size_t i = 5; i < 20; ++i) {
        auto* r = static_cast<CountingRow*>(v->row(i));
        EXPECT_EQ(r->item, zv::Value("")) << i;
        EXPECT_EQ(r->id(), static_cast<int32_t>(i));
    }
    v->autoFill(&CountingRow::staticClass(), 20);
    v->autoFill(&CountingRow::staticClass(), 3);
    EXPECT_EQ(v->listVector.size(), 20u) << "a list that holds enough rows gets none";

    v->setScrollY(-120);
    v->clearList();
    EXPECT_TRUE(v->listVector.empty());
    EXPECT_DOUBLE_EQ(v->listHeight, 0);
    EXPECT_DOUBLE_EQ(v->scrollY(), -120) << "the owner resets the offset when it wants to";
    v->autoFill(&CountingRow::staticClass(), 2);
    EXPECT_EQ(v->row(0)->id(), 0) << "new rows count from 0 again";
}

TEST_F(ScrollableViewTest, AddingARowLaysOutThatRowOnly) {
    ScrollableView* v = makeView(0);
    CountingRow::layouts = 0;
    for (int i = 0; i < 200; ++i) v->addCustomRow(&CountingRow::staticClass(), "r");
    // Laying out every row at each addition would count 1 + 2 + ... + 200 = 20100 instead.
    EXPECT_EQ(CountingRow::layouts, 200) << "one layout per added row, not one of every row each time";
    v->refreshTransform();
    EXPECT_EQ(CountingRow::layouts, 400) << "a full layout still reaches every row";
    EXPECT_DOUBLE_EQ(v->row(199)->scene->node("hit")->y(), 199 * 32);
}

TEST_F(ScrollableViewTest, PicksReachTheOwnerThroughItsCallback) {
    ScrollableView* v = makeView(3);
    v->itemSelected(2);
    v->itemSelected(-1);
    // The index is past the three rows, so the owner hears nothing and its record holds just the
    // two picks before.
    v->itemSelected(7);  // no such row: logged
    EXPECT_THAT(owner->picked, ::testing::ElementsAre(2, -1));
    EXPECT_TRUE(logged("[ScrollableView] no row 7"));

    ScrollableView* silent = makeView(3, 32, "callbackName");
    silent->itemSelected(1);
    silent->itemSelected(-1);
    ScrollableView* none = makeView(3, 32, "");
    none->itemSelected(1);
    EXPECT_EQ(owner->picked.size(), 2u) << "\"callbackName\" and an empty name call nothing";
}

TEST_F(ScrollableViewTest, ClicksAtARowsPlaceSelectItAndDragsDoNot) {
    ScrollableView* v = makeView(20);
    // The y is 274, inside row 2, which covers 264 to 296.
    click(250, kY + 2 * 32 + 10);
    EXPECT_THAT(owner->picked, ::testing::ElementsAre(2));

    // A press that moves less than the move pad (5 % of 768) and ends on its row selects it.
    owner->picked.clear();
    // The pad is 38.4 pixels and this drag 20. The list follows the pointer, so list position 100
    // stays under it from press to release, and that is in row 3 (96 to 128).
    drag(kY + 100, kY + 80);
    stage().mouseUp(250, kY + 80);
    settle();
    EXPECT_THAT(owner->picked, ::testing::ElementsAre(3));
    EXPECT_LT(v->scrollY(), 0) << "the release threw the list on";

    owner->picked.clear();
    v->setScrollY(0);
    drag(kY + 200, kY + 100);
    stage().mouseUp(250, kY + 100);
    EXPECT_TRUE(owner->picked.empty()) << "a drag past the pad never selects";
    settle();

    // Scrolled by 3 rows: a press above the frame, where row 2 would lie, hits nothing of the list.
    owner->picked.clear();
    // Adding the offset of 96 to the place in the frame, the three clicks fall at 86 (row 2), 101
    // (row 3) and 421 (row 13). The first and last lie outside the frame.
    v->setScrollY(-96);
    click(250, kY - 10);
    click(250, kY + 5);
    click(250, kY + 315 + 10);
    EXPECT_THAT(owner->picked, ::testing::ElementsAre(3)) << "only the row inside the frame";
}

TEST_F(ScrollableViewTest, DragThrowAndWheelMoveTheListWithinItsRange) {
    ScrollableView* v = makeView(20);  // range [-325, 0]
    drag(kY + 250, kY + 150);
    // The full 100 pixels count, including those within the move pad.
    EXPECT_DOUBLE_EQ(v->scrollY(), -100) << "the list follows the pointer";
    EXPECT_DOUBLE_EQ(v->iscrollTransform()->y(), -100);
    stage().mouseUp(250, kY + 150);
    settle();
    const double thrown = v->scrollY();
    EXPECT_LT(thrown, -100) << "thrown on upwards";
    EXPECT_GE(thrown, -325);
    // A second long wait shows that the offset had settled and was not just read while passing.
    settle();
    EXPECT_DOUBLE_EQ(v->scrollY(), thrown) << "at rest";

    // The list already lies below -100, so 280 more pixels take it past -325, and it has to come
    // back to the end.
    drag(kY + 300, kY + 20);  // fast and far: the throw stops at the end
    stage().mouseUp(250, kY + 20);
    settle();
    EXPECT_NEAR(v->scrollY(), -325, 1e-9);
    EXPECT_NEAR(bar(v).y + bar(v).height, kY + 315, 1e-3);

    drag(kY + 20, kY + 120);  // pulled down past the top: half speed beyond the end
    EXPECT_GT(v->scrollY(), -325);
    stage().mouseUp(250, kY + 120);
    settle();
    EXPECT_LE(v->scrollY(), 0);

    v->setScrollY(-10);
    // The offset goes from -10 to -10 + 2 * -3 = -16. The next turn would give -16 + 40 = 24,
    // which is cut to 0.
    stage().mouseWheel(250, kY + 50, -3);
    EXPECT_DOUBLE_EQ(v->scrollY(), -16) << "twice the wheel delta";
    stage().mouseWheel(250, kY + 50, 20);
    EXPECT_DOUBLE_EQ(v->scrollY(), 0) << "clamped to the range";

    ScrollableView* shortList = makeView(5);
    // Moved to x 500, clear of the first list (100 to 400), so that the events at x 550 reach this
    // one alone.
    shortList->updateFrame(kX + 400, kY, {0, 0, 300, 315});
    stage().mouseWheel(kX + 450, kY + 50, -3);
    EXPECT_DOUBLE_EQ(shortList->scrollY(), 0) << "a list no taller than its frame ignores the wheel";
    stage().mouseDown(kX + 450, kY + 100);
    stage().mouseMove(kX + 450, kY + 20);
    EXPECT_LT(shortList->scrollY(), 0);
    stage().mouseUp(kX + 450, kY + 20);
    settle();
    EXPECT_NEAR(shortList->scrollY(), 0, 1e-9) << "and springs back after a drag";
}

TEST_F(ScrollableViewTest, TheFrameClipsBothHalvesAndUpdateFrameMovesThem) {
    ScrollableView* v = makeView(3);
    // The fractions are dropped: 50.7 becomes 50, where rounding would give 51.
    v->updateFrame(50.7, 60.2, {0, 0, 200, 100});
    EXPECT_EQ(v->listX, 50);
    EXPECT_EQ(v->listY, 60);
    // The pictures and the input areas hang under separate nodes with different kinds of clip.
    // Both have to follow the frame, or rows would be seen and clicked in different places.
    auto* gpu = dynamic_cast<zvp::g2d::Container*>(
        static_cast<tnGpuSceneNode*>(v->scene->node("transform"))->gpuContent().get());
    ASSERT_TRUE(gpu && gpu->clipRect);
    EXPECT_FLOAT_EQ(gpu->clipRect->height, 100);
    auto* input = dynamic_cast<zvp::Container*>(v->scene->node("itransform")->content().get());
    ASSERT_TRUE(input && input->scrollRect);
    EXPECT_FLOAT_EQ(input->scrollRect->width, 200);
    EXPECT_DOUBLE_EQ(v->scene->node("itransform")->x(), 50);
    auto* hit = v->row(2)->scene->node("hit");
    EXPECT_DOUBLE_EQ(hit->width(), 200) << "row hits span the frame's width";
    EXPECT_DOUBLE_EQ(hit->height(), 32);
}

TEST_F(ScrollableViewTest, OnlyRowsInsideTheFrameAreDrawn) {
    ScrollableView* v = makeView(20);  // 315 / 32: rows 0 to 9 show
    auto shownRows = [v] {
        std::vector<size_t> out;
        for (size_t i = 0; i < v->listVector.size(); ++i)
            if (v->row(i)->scene->node("label")->visible()) out.push_back(i);
        return out;
    };
    // Half open, like firstShown and lastShown: b is one past the last row shown.
    auto range = [](size_t a, size_t b) {
        std::vector<size_t> r;
        for (size_t i = a; i < b; ++i) r.push_back(i);
        return r;
    };
    EXPECT_EQ(shownRows(), range(0, 10));
    // The frame now covers 96 to 411 of the list. Row 12 begins at 384 and is cut at the bottom,
    // but it still counts as shown.
    v->setScrollY(-96);
    EXPECT_EQ(shownRows(), range(3, 13));
    EXPECT_FALSE(v->row(0)->scene->node("hit")->visible()) << "a hidden row takes no input either";
    drag(kY + 200, kY + 100);  // rows come in as the drag moves the list
    EXPECT_EQ(shownRows(), range(v->firstShown(), v->lastShown()));
    // Without this the comparison above would also hold if neither the labels nor the bounds had
    // moved since the offset of -96.
    EXPECT_GT(v->firstShown(), 3u);
    stage().mouseUp(250, kY + 100);
    settle();
    EXPECT_EQ(shownRows(), range(v->firstShown(), v->lastShown()));
    v->setScrollY(0);
    // Ten more rows bring the list to 30; the first of them starts at 640, far below the frame's
    // 315.
    v->autoFill(&CountingRow::staticClass(), 30);
    EXPECT_EQ(shownRows(), range(0, 10)) << "rows added below the frame start hidden";
}

TEST_F(ScrollableViewTest, TheOperationsPublishedByNameReachTheViewAndItsRows) {
    ScrollableView* v = makeView(20);
    // Looks the operation up by its name at run time, so these checks cover the published bindings
    // and not just the C++ methods.
    const auto call = [](zvObject* o, const char* name, auto... a) { return o->call(zv::Symbol::intern(name), a...); };
    EXPECT_DOUBLE_EQ(call(v, "itemHeight").toNumber(), 32) << "read without an argument";
    EXPECT_DOUBLE_EQ(call(v, "scrollY", -100.0).toNumber(), -100) << "set, then read";
    EXPECT_DOUBLE_EQ(v->scrollY(), -100);
    EXPECT_DOUBLE_EQ(call(v, "scrollY").toNumber(), -100);
    EXPECT_EQ(call(v, "scrollTransform").asObject(), v->scrollTransform());
    EXPECT_EQ(call(v, "iscrollTransform").asObject(), v->iscrollTransform());

    ListItem* row = v->row(3);
    ASSERT_NE(row, nullptr);
    // Taken as a baseline, since building the twenty rows has already counted layouts.
    const int before = CountingRow::layouts;
    call(row, "refreshTransform");
    EXPECT_EQ(CountingRow::layouts, before + 1);
    call(row, "onClick");  // no clickable: nothing is picked
    EXPECT_THAT(owner->picked, ::testing::IsEmpty());
    auto* hit = owner->create<zvElement>();  // stands for the row's clickable, which is named "hit"
    hit->name = "hit";
    // The pick carries the id of the row, 3, and not the object passed in.
    call(row, "onClick", static_cast<zvObject*>(hit));  // the event left out
    call(row, "onTouchEnd", static_cast<zvObject*>(hit));
    EXPECT_THAT(owner->picked, ::testing::ElementsAre(3, 3));

    call(v, "itemSelected", 5);
    EXPECT_THAT(owner->picked, ::testing::ElementsAre(3, 3, 5));
    const zv::Value rows = call(v, "listVector");
    ASSERT_EQ(rows.asList().size(), 20u);
    EXPECT_EQ(rows.asList()[7].asObject(), v->row(7));
    zvObject* added = call(v, "addCustomRow", &CountingRow::staticClass(), std::string("row20")).asObject();
    EXPECT_EQ(added, v->row(20));
    EXPECT_EQ(static_cast<CountingRow*>(added)->item.toString(), "row20");

    call(v, "clearList");
    // An index past the end gives null, which the checks after the refill use to show that there
    // are exactly four rows.
    EXPECT_EQ(v->row(0), nullptr);
    call(v, "autoFill", &CountingRow::staticClass(), 4);
    EXPECT_NE(v->row(3), nullptr);
    EXPECT_EQ(v->row(4), nullptr);
}
