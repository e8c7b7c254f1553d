// Statement rows in two lists on the headless runtime: their texts, bands and rules, check boxes,
// flashes and ticks, picked by clicks at the rows' places on the stage.
#include <gmock/gmock.h>

#include "app/Scene.h"
#include "platform/display/Stage.h"
#include "platform/gpu2d/Display.h"
#include "tarnelle/SceneFixture.h"
#include "tarnelle/externals/gpu/nodes/tnGpuQuadNode.h"
#include "tarnelle/externals/gpu/nodes/tnGpuTextNode.h"
#include "views/ScrollableView.h"
#include "views/StatementListItem.h"
#include "views/StatementListItem2.h"
#include "views/StatementListItem3.h"
#include "zelvane/core/zvGlobals.h"
#include "zelvane/core/zvMainLoop.h"

using ::testing::ElementsAre;

namespace {

/// Owns two lists ("a" and "b"); records their picks and the messages rows send.
class RowsOwner : public zvElement {
    ZV_CLASS(RowsOwner, zvElement)
public:
    // One log for both lists and for the messages, so that a test can check the order in which
    // sound, untick and pick arrive.
    std::vector<std::string> heard;
    void pickA(zvObject* row) { heard.push_back("a:" + idOf(row)); }
    void pickB(zvObject* row) { heard.push_back("b:" + idOf(row)); }
    void onPlaySound(const std::string& name) { heard.push_back("sound:" + name); }
    void onUncheckListItems() { heard.push_back("uncheck"); }

private:
    // A pick that is taken back arrives without a row and reads "none".
    static std::string idOf(zvObject* row) {
        auto* r = dynamic_cast<ListItem*>(row);
        return r ? std::to_string(r->id()) : "none";
    }
};

zv::Value item(std::initializer_list<std::pair<std::string_view, zv::Value>> fields) {
    return zv::Value(zv::Record(fields));
}

}  // namespace

// Registered as a listener so that the messages shouted by rows reach the two handlers beginning
// with "on".
ZV_REGISTER(RowsOwner, "tests", zv::IListener)
void RowsOwner::bind(zv::Binder<RowsOwner>& b) {
    b.ZV_METHOD(RowsOwner, pickA)
        .ZV_METHOD(RowsOwner, pickB)
        .ZV_METHOD(RowsOwner, onPlaySound)
        .ZV_METHOD(RowsOwner, onUncheckListItems);
}

// Two lists side by side under one owner, each with its own callback, so a test can see which list
// a pick came from and how rows in one affect the other.
class StatementListItemTest : public SceneFixture {
protected:
    static constexpr int32_t kAx = 100, kBx = 500, kY = 100;
    void SetUp() override {
        SceneFixture::SetUp();
        prepare();
    }
    // The vocabulary is set before any row is built, so that it is there when amounts such as
    // "$3,000" are formed. Call this again after a reboot, which also replaces owner, a and b.
    void prepare() {
        zv::Globals::set("vocab", zv::Value(zv::Record{{"dollar", item({{"copy", "$"}})}}), this);
        zv::create<Scene>();
        owner = zv::create<RowsOwner>();
        a = owner->create<ScrollableView>();
        a->ConfigureScrollView(zv::Value(), &StatementListItem::staticClass(), kAx, kY, {0, 0, 306, 177}, "pickA");
        // The frames cover x 100 to 406 and 500 to 806, so a click 150 from one list's left edge
        // cannot hit the other.
        b = owner->create<ScrollableView>();
        b->ConfigureScrollView(zv::Value(), &StatementListItem::staticClass(), kBx, kY, {0, 0, 306, 177}, "pickB");
    }
    // Without a kind the plain row class is used. The cast is unchecked, so a kind has to derive
    // from StatementListItem.
    StatementListItem* add(ScrollableView* v, const zv::Value& it, const zv::ClassInfo* kind = nullptr) {
        return static_cast<StatementListItem*>(v->addCustomRow(kind ? kind : &StatementListItem::staticClass(), it));
    }
    /// A click in the middle of row i of a list.
    void clickRow(int32_t x, int i) {
        // Row 1 gives 100 + 1.5 * 22 = 133. The 22 is the row height on a stage 768 high, so this
        // holds only there and with the list not scrolled.
        const float y = static_cast<float>(kY + (i + 0.5) * 22);
        tnScene::stage().mouseDown(static_cast<float>(x + 150), y);
        tnScene::stage().mouseUp(static_cast<float>(x + 150), y);
    }
    static double bandAlpha(StatementListItem* r) { return r->band()->alpha; }
    // Both the flag and the font name have to agree; a missing node counts as not bold.
    static bool bold(StatementListItem* r, const char* id) {
        auto* t = r->scene->get<tnGpuTextNode>(id);
        return t && t->field()->bold && t->field()->fontName == "Helvetica Bold";
    }
    // A box counts as shown while it is attached to a parent in the drawn tree; its alpha is not
    // looked at.
    static bool boxShown(StatementListItem* r) {
        auto* box = dynamic_cast<tnGpuSceneNode*>(r->scene->node("checkbox"));
        return box && box->gpuParent() != nullptr;
    }
    RowsOwner* owner = nullptr;
    ScrollableView* a = nullptr;
    ScrollableView* b = nullptr;
};

TEST_F(StatementListItemTest, TextsOfEveryKindOfItem) {
    // A string is cut at "$": the second part becomes the right text and a third is dropped. In a
    // record a filled amount is grouped by thousands, while an empty one gives way to title2.
    // Without a title both texts stay empty, yet a record still has a right text.
    struct Case {
        zv::Value item;
        const char* left;
        const char* right;
        bool hasRight;
    } cases[] = {
        {zv::Value(""), "", "", false},
        {zv::Value("Savings$1200"), "Savings", "$1200", true},
        {zv::Value("Split$12$34"), "Split", "$12", true},
        {item({{"title", "Salary"}, {"amount", "3000"}}), "Salary", "$3,000", true},
        {item({{"title", "Nothing"}, {"amount", "0"}}), "Nothing", "$0", true},
        {item({{"title", "Flow"}, {"amount", "-1234567"}}), "Flow", "$-1,234,567", true},
        {item({{"title", "Stocks"}, {"title2", "Cost/share"}}), "Stocks", "Cost/share", true},
        {item({{"title", "Empty amount"}, {"amount", ""}, {"title2", "instead"}}), "Empty amount", "instead", true},
        {item({{"title", "Bare"}}), "Bare", "", true},
        {item({{"title2", "no title"}, {"amount", "5"}}), "", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item.toString());
        StatementListItem* r = add(a, c.item);
        EXPECT_EQ(r->leftText(), c.left);
        EXPECT_EQ(r->rightText(), c.right);
        EXPECT_EQ(r->hasRightText(), c.hasRight);
    }
}

TEST_F(StatementListItemTest, RowsAreLaidOutAcrossTheFrameWithHairlineRules) {
    // The four rows take places 0 to 3 in one list, and the y values below follow from that: row i
    // begins at 22 * i.
    StatementListItem* plain = add(a, item({{"title", "Taxes"}, {"amount", "580"}}));
    StatementListItem* r = add(a, item({{"title", "Home mortgage"}, {"amount", "46000"}, {"target", "home"}}),
                               &StatementListItem2::staticClass());
    StatementListItem* head = add(a, item({{"title", "Real estate"}, {"title2", "Cost"}}), &StatementListItem3::staticClass());
    StatementListItem* top = add(a, item({{"title", ""}, {"title2", "Cash flow"}, {"skipLine2", true}}),
                                 &StatementListItem3::staticClass());
    const double w = 306, h = 22;
    EXPECT_DOUBLE_EQ(plain->scene->node("label")->x(), 0.07 * w);
    EXPECT_DOUBLE_EQ(plain->scene->node("label")->y(), 2);
    EXPECT_DOUBLE_EQ(plain->scene->node("label2")->x(), 0.7 * w);
    EXPECT_DOUBLE_EQ(r->scene->node("label2")->y(), h + 2) << "the amount follows the label's line";
    EXPECT_FLOAT_EQ(plain->line()->y, h);
    EXPECT_FLOAT_EQ(plain->line()->quadHeight, 1) << "one device pixel at 768";
    EXPECT_FLOAT_EQ(plain->line()->alpha, 0.5);

    EXPECT_TRUE(bold(r, "label"));
    EXPECT_FALSE(bold(r, "label2")) << "a liability's amount stays plain";
    EXPECT_TRUE(bold(head, "label"));
    EXPECT_TRUE(bold(head, "label2"));

    EXPECT_FLOAT_EQ(head->line()->alpha, 1);
    EXPECT_FLOAT_EQ(head->line()->quadWidth, static_cast<float>(0.92 * w));
    // The header is row 2, so its top lies at 44.
    EXPECT_FLOAT_EQ(head->line2()->y, 2 * h) << "a full rule across the header's top";
    EXPECT_FLOAT_EQ(head->line2()->x, 0.06 * w);
    // This is row 3, from 66 to 88: the rule sits at its bottom edge, not at its top.
    EXPECT_FLOAT_EQ(top->line2()->y, 4 * h) << "skipLine2: no rule on top, the right rule stays below";
    EXPECT_FLOAT_EQ(top->line2()->x, 0.7 * w);
    EXPECT_FLOAT_EQ(top->line2()->alpha, 0.5);

    // The rows above belong to the stage before the reboot, so a new one is built for the last
    // check.
    reboot(2048, 1536);  // a taller stage: hairlines are half a design unit
    prepare();
    StatementListItem* fine = add(a, item({{"title", "x"}}));
    EXPECT_FLOAT_EQ(fine->line()->quadHeight, 0.5f);
}

TEST_F(StatementListItemTest, PicksTickOneRowInAllListsAndTakeBacksUntick) {
    add(a, item({{"title", "Liabilities"}, {"title2", ""}}), &StatementListItem3::staticClass());
    StatementListItem* home = add(a, item({{"title", "Home"}, {"amount", "46000"}, {"target", "home"}}));
    StatementListItem* car = add(a, item({{"title", "Car"}, {"amount", "5000"}, {"target", "car"}}));
    add(a, "");
    StatementListItem* other = add(b, item({{"title", "Home"}, {"amount", "1"}, {"target", "home"}}));
    // The key is offered to every row of both lists, headers and blank rows included; only those
    // with the target "home" show a box and begin to flash.
    for (ScrollableView* v : {a, b})
        for (ListItem* r : v->listVector) static_cast<StatementListItem*>(r)->showCheckBoxWithKey("home");
    EXPECT_TRUE(home->checkBoxShown());
    EXPECT_TRUE(other->checkBoxShown());
    EXPECT_FALSE(car->checkBoxShown());
    EXPECT_TRUE(boxShown(home));
    EXPECT_TRUE(home->flashing());

    clickRow(kAx, 1);
    // The untick message goes out before the pick is reported, so the other rows are cleared by
    // the time the owner hears of the new one.
    EXPECT_THAT(owner->heard, ElementsAre("sound:click", "uncheck", "a:1"));
    EXPECT_TRUE(home->selected());
    clickRow(kBx, 0);
    EXPECT_FALSE(home->selected()) << "ticking a row unticks every other statement row";
    EXPECT_TRUE(other->selected());
    owner->heard.clear();
    clickRow(kBx, 0);
    // Taking back sends no untick message, and the owner is told of no row.
    EXPECT_THAT(owner->heard, ElementsAre("sound:click", "b:none")) << "a second click takes the pick back";
    EXPECT_FALSE(other->selected());

    owner->heard.clear();
    clickRow(kAx, 2);  // no check box: no sound, no pick
    clickRow(kAx, 3);  // a blank row
    EXPECT_TRUE(owner->heard.empty());
    EXPECT_TRUE(car->selected()) << "only the tick flips";
    // The message also clears a tick on a row without a check box.
    owner->shout(ZV_MSG("UncheckListItems"));
    EXPECT_FALSE(car->selected());
}

TEST_F(StatementListItemTest, FlashesStartDownTheListAndStopAsTheSheetSays) {
    // The highlight field alone starts this flash; the row has no target and shows no box.
    StatementListItem* bought = add(a, item({{"title", "Credit card"}, {"amount", "2000"}, {"highlight", true}}));
    StatementListItem* lot = add(a, item({{"title", "100 shares of SLV"}, {"amount", "15"}}));
    StatementListItem* first = add(b, item({{"title", "House"}, {"amount", "1"}, {"target", "ДОМ 3/2"}}));
    add(b, "");
    add(b, item({{"title", "Header"}, {"title2", ""}}), &StatementListItem3::staticClass());
    StatementListItem* fourth = add(b, item({{"title", "Plex"}, {"amount", "2"}, {"target", "PLEX"}}));
    EXPECT_TRUE(bought->flashing()) << "built flashing from its highlight";
    EXPECT_FALSE(lot->flashing());

    // The calls return the row itself when its box is shown and null otherwise, so the blank row
    // and the header drop out of the collection.
    std::vector<StatementListItem*> picked;
    for (ListItem* r : b->listVector)
        if (auto* s = static_cast<StatementListItem*>(r)->showCheckBoxWithKey("*")) picked.push_back(s);
    EXPECT_EQ(picked, (std::vector<StatementListItem*>{first, fourth})) << "\"*\": rows with a target only";
    EXPECT_EQ(lot->showCheckBoxWithKey("*"), nullptr);

    zv::MainLoop::advance(clock, 150);
    EXPECT_GT(bandAlpha(bought), 0) << "built flashing: no delay";
    EXPECT_GT(bandAlpha(first), 0);
    EXPECT_DOUBLE_EQ(bandAlpha(fourth), 0) << "the fourth row starts 0.3 s after the first";
    // Now 450 ms have passed, so the fourth row's flash has been running for about 150 ms after
    // its delay of 300.
    zv::MainLoop::advance(clock, 300);
    EXPECT_GT(bandAlpha(fourth), 0);

    bought->hideCheckBox();
    EXPECT_TRUE(bought->flashing()) << "a row without a shown check box keeps its flash";
    fourth->hideCheckBox();
    EXPECT_FALSE(fourth->flashing());
    EXPECT_FALSE(boxShown(fourth));
    EXPECT_DOUBLE_EQ(bandAlpha(fourth), 0);

    owner->shout(ZV_MSG("UnhighlightListItems"));
    // Half a second more would raise the band of a flash that was still running, so an alpha of 0
    // here shows that it has stopped.
    zv::MainLoop::advance(clock, 500);
    for (StatementListItem* r : {bought, first}) {
        EXPECT_FALSE(r->flashing());
        EXPECT_DOUBLE_EQ(bandAlpha(r), 0);
    }
    EXPECT_TRUE(first->checkBoxShown()) << "check boxes stay shown";
    bought->hideCheckBox(true);
    EXPECT_FALSE(boxShown(bought));
}
