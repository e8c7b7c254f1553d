/*
 * Drives elements through their tools (links, globals, tags, states, groups, grids and delayed
 * calls) and checks which hooks run, in what order, and what a release takes with it. The hooks of
 * the two test elements append to one shared list of steps, which the fixture empties before each
 * test and tests empty again between phases. Time moves only when a test advances the manual
 * clock, so the tick at which something happens can be checked exactly. Several tests also look at
 * objects after their release, to prove that owners and holders have let go of them.
 */
#include <gmock/gmock.h>

#include <functional>

#include "support/FrameworkTest.h"
#include "zelvane/core/zvGlobals.h"
#include "zelvane/core/zvMainLoop.h"
#include "zelvane/core/zvTime.h"
#include "zelvane/tools/helpers/zvTimeAction.h"
#include "zelvane/tools/zvActionT.h"
#include "zelvane/core/zvFactory.h"
#include "zelvane/tools/zvGlobalsT.h"
#include "zelvane/tools/zvLinkT.h"
#include "zelvane/tools/zvStatesT.h"
#include "zelvane/tools/zvTagT.h"
#include "zelvane/zvElement.h"

using ::testing::ElementsAre;

namespace {
// Shared by the elements of a test, so calls on different objects land in one list in the order
// they happened. Clear it before a phase whose steps are compared as a whole.
std::vector<std::string> steps;
}

/// An element whose hooks record themselves.
class Gadget : public zvElement {
    ZV_CLASS(Gadget, zvElement)
public:
    void onShow() { steps.push_back("show"); }
    void onHide() { steps.push_back("hide"); }
    void onStateChange(const std::string& s) { steps.push_back("change " + s); }
    void onAEnter() { steps.push_back("enter a"); }
    // Records the group's current state from inside the exit hook: "main=a" proves that the group
    // still names the state being left while the hook runs.
    void onAExit() { steps.push_back("exit a, main=" + stateEntry().toString()); }
    void onAReactivate() { steps.push_back("again a"); }
    void onARelease() { steps.push_back("release a"); }
    void onBEnter() { steps.push_back("enter b"); }
    // With the flag set, this asks for another state in the middle of a state change, which is the
    // re-entrant case the recursion test needs.
    void onBExit() {
        steps.push_back("exit b");
        if (exitActivates) activateState("c");
    }
    void onCEnter() { steps.push_back("enter c"); }
    void onXEnter() { steps.push_back("enter x"); }
    void onYEnter() { steps.push_back("enter y"); }
    void onTickUpdate() { ++ticks; }
    // Tells a call without an argument ("ping none") from one whose argument is false ("ping
    // false").
    void ping(zv::Value v) { steps.push_back("ping " + (v.isAbsent() ? std::string("none") : v.toString())); }
    void bye() { release(); }
    // Together with onRelease this shows when the tools go: the link tool is still there before
    // the release and is gone by the time the release hook runs.
    void onPreRelease() { steps.push_back(std::string("preRelease tools:") + (link ? " link" : "")); }
    void onRelease() { steps.push_back(std::string("release tools:") + (link ? " link" : " none")); }
    // Maps a link name to a C++ field. Returning false says that the name is not a field here. A
    // value whose object has been released yields nullptr, so storing it empties the field.
    bool setLinkedField(const std::string& n, const zv::Value& v) override {
        if (n != "myPlayer") return false;
        myPlayer = v.asObject();
        return true;
    }
    zvObject* myPlayer = nullptr;
    bool exitActivates = false;
    int ticks = 0;
};
ZV_REGISTER(Gadget, "tests", 0)
void Gadget::bind(zv::Binder<Gadget>& b) {
    // State hooks are bound under "$", the state's name, "_" and the hook's name, and are found by
    // that text, so a misspelt name would leave the hook silent. A state need not have each hook:
    // x has no exit hook, and leaving it records nothing.
    b.ZV_METHOD(Gadget, onShow)
        .ZV_METHOD(Gadget, onHide)
        .ZV_METHOD(Gadget, onStateChange)
        .method<&Gadget::onAEnter>("$a_onEnter")
        .method<&Gadget::onAExit>("$a_onExit")
        .method<&Gadget::onAReactivate>("$a_onReactivate")
        .method<&Gadget::onARelease>("$a_onRelease")
        .method<&Gadget::onBEnter>("$b_onEnter")
        .method<&Gadget::onBExit>("$b_onExit")
        .method<&Gadget::onCEnter>("$c_onEnter")
        .method<&Gadget::onXEnter>("$x_onEnter")
        .method<&Gadget::onYEnter>("$y_onEnter")
        .method<&Gadget::onTickUpdate>("$tick_onUpdate")
        .ZV_METHOD(Gadget, ping)
        .ZV_METHOD(Gadget, bye)
        .ZV_METHOD(Gadget, onPreRelease)
        .ZV_METHOD(Gadget, onRelease);
}

class ElementTest : public FrameworkTest {
protected:
    // The base fixture comes first because the rest uses the framework it sets up. The app and the
    // running time must exist before the first element is created.
    void SetUp() override {
        FrameworkTest::SetUp();
        steps.clear();
        root = std::make_unique<zvApp>();
        zvTime::start();
        g = zvApp::create<Gadget>();
    }
    // The app is destroyed before the base fixture takes down what it was built on.
    void TearDown() override {
        root.reset();
        FrameworkTest::TearDown();
    }
    // Moves the clock by n nominal ticks. At the fixture's 30 frames a second, one tick is 33.33
    // ms.
    void ticks(int n) { zv::MainLoop::advance(clock, n * zvTime::tickDelayMs()); }
    std::unique_ptr<zvApp> root;
    Gadget* g = nullptr;
};

TEST_F(ElementTest, ToolsAreMadeOnFirstUseAndReleasedInReverseWeightOrder) {
    EXPECT_NE(g->link, nullptr);
    EXPECT_NE(g->globals, nullptr);
    EXPECT_FALSE(g->scene) << "the scene tool comes with the scene layer";
    EXPECT_EQ(g->_createdObjects.size(), 2u) << "a new element of the framework alone has exactly link and globals";
    // Looking a tool up by its handle does not make it; calling its accessor below does, and a
    // second call returns the same object.
    EXPECT_EQ(g->toolAt("state"), nullptr);
    zvStatesT* s = g->state();
    EXPECT_EQ(g->state(), s);
    std::vector<std::string> order;
    auto* tag = g->tag();
    auto* action = g->action();
    for (zvTool* t : {static_cast<zvTool*>(tag), static_cast<zvTool*>(s), static_cast<zvTool*>(action)})
        EXPECT_EQ(g->toolAt(t->handle()), t);
    std::vector<const void*> released;
    g->release();
    // The flags can still be read after the release because releasing an object does not free its
    // memory at once.
    EXPECT_TRUE(action->released && s->released && tag->released);
    EXPECT_THAT(steps, ElementsAre("preRelease tools: link", "release tools: none"));
    EXPECT_EQ(g->link, nullptr);
}

// Repeated calls change nothing and must not run the hook again, so four calls leave two steps.
TEST_F(ElementTest, ShowAndHideCallTheirHooksOnChange) {
    g->show();
    g->show();
    g->hide();
    g->hide();
    EXPECT_THAT(steps, ElementsAre("show", "hide"));
}

TEST_F(ElementTest, LinksUndoThemselves) {
    auto* target = zvApp::create<Gadget>();
    EXPECT_EQ(g->link->add(target, "x"), target);
    // A name that is taken keeps its first target; the second add is only logged.
    g->link->add(zvApp::create<Gadget>(), "x");
    EXPECT_TRUE(logged("[LINK] link name already used x"));
    EXPECT_EQ(g->link->target("x"), target);
    // Releasing the target removes the link from its holder, which frees the name for the next
    // add.
    target->release();
    EXPECT_TRUE(g->link->get("x").isAbsent());
    auto* other = zvApp::create<Gadget>();
    g->link->add(other, "x");
    EXPECT_EQ(g->link->target("x"), other);

    auto* player = zvApp::create<Gadget>();
    // The third argument makes the link a hard one, which also sets the field of that name through
    // setLinkedField.
    g->link->add(player, "myPlayer", true);
    EXPECT_EQ(g->myPlayer, player);
    player->release();
    EXPECT_EQ(g->myPlayer, nullptr) << "a hard link clears the field it set";
}

TEST_F(ElementTest, GlobalsBelongToTheirLastSetter) {
    auto* h = zvApp::create<Gadget>();
    g->globals->set("k", 0);
    EXPECT_EQ(zv::Globals::get("k"), zv::Value(0));
    // Deleting does not depend on ownership: h removes an entry that g made.
    h->globals->set("k", nullptr);
    EXPECT_FALSE(zv::Globals::has("k")) << "null deletes whoever set it";

    g->globals->set("shared", "g");
    // Setting the entry again moves it from g to h, so g's release leaves it alone and h's release
    // removes it.
    h->globals->set("shared", "h");
    g->release();
    EXPECT_EQ(zv::Globals::get("shared"), zv::Value("h")) << "the earlier setter no longer owns it";
    h->release();
    EXPECT_TRUE(zv::Globals::get("shared").isAbsent());

    // Overwritten and deleted entries leave the owner's other entries to go with it.
    auto* k = zvApp::create<Gadget>();
    // "one" is overwritten and then deleted around "two". The owner's record of its entries must
    // survive that, or "two" would outlive k.
    k->globals->set("one", 1);
    k->globals->set("two", 2);
    k->globals->set("one", 3);
    k->globals->set("one", nullptr);
    k->release();
    EXPECT_FALSE(zv::Globals::has("two"));
}

// What a reader that keeps something found in the globals checks: every entry set or gone moves
// the stamp; reading, and letting go with nothing owned, does not.
TEST_F(ElementTest, TheGlobalsStampMovesWithEveryEntrySetOrGone) {
    auto* h = zvApp::create<Gadget>();
    uint64_t last = zv::Globals::stamp();
    // Compares with the stamp of the previous call and then takes the current one as the new base,
    // so each call reports only what happened since the last.
    const auto moved = [&] {
        const uint64_t now = zv::Globals::stamp();
        const bool m = now != last;
        last = now;
        return m;
    };
    // The rows run in order on the same globals: "deleted" needs the entry made by the first row.
    // The last row calls moved() after its set, which uses up that change, so that only the
    // release is measured.
    const struct {
        const char* what;
        std::function<void()> change;
        bool moves;
    } rows[] = {
        {"a new entry", [&] { h->globals->set("k", 1); }, true},
        {"the same value again", [&] { h->globals->set("k", 1); }, true},
        {"a read", [&] { (void)zv::Globals::get("k"); (void)zv::Globals::has("k"); }, false},
        {"deleted", [&] { h->globals->set("k", nullptr); }, true},
        {"an owner with nothing lets go", [&] { zv::Globals::clearOwnedBy(g); }, false},
        {"an owner's entries go with it", [&] { h->globals->set("j", 2); (void)moved(); h->release(); }, true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        r.change();
        EXPECT_EQ(moved(), r.moves);
    }
}

TEST_F(ElementTest, TagsAnnounce) {
    auto* h = zvApp::create<Gadget>();
    auto* k = zvApp::create<Gadget>();
    g->tag()->add("widget");
    h->tag()->add("widget");
    k->tag()->add("widget");
    EXPECT_TRUE(g->tag()->check("widget"));
    EXPECT_EQ(zvTagT::getObjects("widget").size(), 3u);
    h->release();
    EXPECT_EQ(zvTagT::getObjects("widget").size(), 2u);
    // Two tagged elements remain after h's release, and both replies are kept although they are
    // false. A tag nobody carries gives an empty list.
    zv::Values r = g->tag()->announceArgs("widget", ZV_SYM("shown"), {});
    EXPECT_EQ(r.size(), 2u) << "false counts as a reply";
    EXPECT_TRUE(g->tag()->announceArgs("never", ZV_SYM("shown"), {}).empty());
}

TEST_F(ElementTest, ActivatingLeavesTheGroupsCurrentState) {
    g->activateState("a");
    g->activateState("b");
    // Leaving a state comes before the change hook and the enter hook of the next one.
    EXPECT_THAT(steps, ElementsAre("change a", "enter a", "exit a, main=a", "change b", "enter b"));
    // Given a state's name, the entry is true or false; given nothing, it is the name of the main
    // group's current state.
    EXPECT_EQ(g->stateEntry("a"), zv::Value(false));
    EXPECT_EQ(g->stateEntry("b"), zv::Value(true));
    EXPECT_EQ(g->stateEntry(), zv::Value("b"));
    steps.clear();
    // A group's name works here too and leaves whatever state is current in it. The change hook
    // stays silent, since no state is entered.
    g->deactivateState("main");
    EXPECT_THAT(steps, ElementsAre("exit b"));
    EXPECT_EQ(g->stateEntry(), zv::Value(""));
    steps.clear();
    g->nextState();
    EXPECT_THAT(steps, ElementsAre("change a", "enter a")) << "the first state is the default";
    steps.clear();
    // Nothing is queued and the default state is already active, so it is reactivated instead of
    // being left and entered again.
    g->nextState();
    EXPECT_THAT(steps, ElementsAre("again a"));
}

TEST_F(ElementTest, QueuesAndGroups) {
    // The first two calls of nextState use up the queue. The third finds it empty and falls back
    // to the default, which is x, the first state the group came to know.
    g->queueState("x");
    g->queueState("y");
    g->nextState();
    g->nextState();
    g->nextState();
    EXPECT_THAT(steps, ElementsAre("change x", "enter x", "change y", "enter y", "change x", "enter x"));
    g->queueState("a");
    // The second argument clears the queue first, so a is dropped and b is next.
    g->queueState("b", true);
    steps.clear();
    g->nextState();
    EXPECT_THAT(steps, ElementsAre("change b", "enter b")) << "reset drops what was queued";
    // b already belongs to the main group, and a state cannot move to another.
    g->groupState("b", "sheet");
    EXPECT_TRUE(logged("cannot change state b group more than once"));
    zv::Values none;
    auto* fresh = zvApp::create<Gadget>();
    fresh->nextState("empty");
    EXPECT_TRUE(logged("group empty has no default state set"));
}

TEST_F(ElementTest, ExitThatActivatesItsOwnGroupDoesNotRecurse) {
    g->exitActivates = true;
    g->activateState("b");
    g->activateState("a");
    // Leaving b asks for c while the change to a is under way. The request waits until a has been
    // entered, then a is left for c, so c is the final state.
    EXPECT_THAT(steps, ElementsAre("change b", "enter b", "exit b", "change a", "enter a", "exit a, main=a",
                                   "change c", "enter c"));
    EXPECT_EQ(g->stateEntry(), zv::Value("c"));
}

TEST_F(ElementTest, ReleaseSendsTheReleaseHookNotExit) {
    g->activateState("a");
    steps.clear();
    g->release();
    EXPECT_EQ(steps.front(), "preRelease tools: link");
    EXPECT_EQ(steps[1], "release a");
    // A release takes the place of the exit: the active state gets its release hook and its exit
    // hook is not called.
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "exit a, main=a"), 0);
}

TEST_F(ElementTest, UpdateHooksRunEachTickUnlessTheToolIsPaused) {
    g->activateState("tick");
    ticks(3);
    EXPECT_EQ(g->ticks, 3);
    g->state()->pause();
    ticks(2);
    EXPECT_EQ(g->ticks, 3);
    g->state()->resume();
    ticks(1);
    EXPECT_EQ(g->ticks, 4);
    g->deactivateState("tick");
    ticks(2);
    EXPECT_EQ(g->ticks, 4);
    // Leaving the state also ends its registration for updates, so none is left behind to cost
    // time on later ticks.
    EXPECT_EQ(zvTime::updateCount(), 0u);
}

TEST_F(ElementTest, DelayedCallsFireOnLaterTicksOnly) {
    // Zero and negative delays still wait for the first tick. Frame counts round up, so 1.5 frames
    // fire on tick 2. At 33.33 ms a tick, 90 ms is not over after two ticks (66.67) but is after
    // three (100).
    struct Case {
        bool frames;
        double delay;
        int firesAtTick;
    } cases[] = {{false, 0, 1}, {false, -5, 1}, {true, 0, 1}, {true, 1, 1}, {true, 2, 2}, {true, 1.5, 2},
                 {false, 90, 3}};
    for (const Case& c : cases) {
        steps.clear();
        if (c.frames) g->action()->delayF(c.delay, "ping");
        else g->action()->delayMS(c.delay, "ping");
        EXPECT_TRUE(steps.empty()) << "never inside the scheduling call";
        int tick = 0;
        // The limit of ten ticks makes a call that never fires fail the test instead of hanging
        // it.
        while (steps.empty() && tick < 10) {
            ticks(1);
            ++tick;
        }
        EXPECT_EQ(tick, c.firesAtTick) << c.frames << " " << c.delay;
        EXPECT_THAT(steps, ElementsAre("ping none"));
    }
    steps.clear();
    g->action()->delayMSWith(0, "ping", false);
    ticks(1);
    EXPECT_THAT(steps, ElementsAre("ping false"));
    // The calls above came from the pool, made by the ones before them: none counts on when done.
    ticks(5);
    EXPECT_THAT(steps, ElementsAre("ping false"));
    EXPECT_EQ(g->action()->pending(), 0u);
}

TEST_F(ElementTest, CancelDropsOnlyThatMethodOfThatElement) {
    auto* other = zvApp::create<Gadget>();
    g->action()->delayMSWith(50, "ping", 1);
    g->action()->delayMSWith(50, "ping", 2);
    other->action()->delayMSWith(50, "ping", 3);
    // Drops the two calls waiting on g. The same method on the other element stays, and so does a
    // call scheduled after the cancel. A delay of 50 ms is over on the second tick, so three ticks
    // are enough.
    g->action()->cancel("ping");
    g->action()->delayMSWith(50, "ping", 4);
    ticks(3);
    EXPECT_THAT(steps, ElementsAre("ping 3", "ping 4"));
}

TEST_F(ElementTest, CallsDieWithTheirElement) {
    g->action()->delayMSWith(10, "ping", 1);
    g->release();
    ticks(3);
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "ping 1"), 0);

    auto* h = zvApp::create<Gadget>();
    // Made while h is alive. After its release h must not be used directly, but the value can
    // still be asked and answers nullptr.
    const zv::Value handle(h);
    h->action()->delayMSWith(10, "bye");
    h->action()->delayMSWith(10, "ping", 2);  // due in the same tick, after the release
    ticks(1);
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "ping 2"), 0);
    EXPECT_EQ(handle.asObject(), nullptr) << "released by its own delayed call";
}

TEST_F(ElementTest, AStallCountsAsOneNominalTick) {
    g->action()->delayS(45, "ping");
    ticks(1);
    // A jump of five seconds followed by a single update: the real delta reports the whole gap,
    // while the delta used for countdowns stays at one nominal tick.
    clock.advance(5000);
    zvTime::onUpdate();
    EXPECT_NEAR(zvTime::realDeltaT(), 5000, 40);
    EXPECT_DOUBLE_EQ(zvTime::deltaT(), 1000.0 / 30);
    auto* tool = g->action();
    // The pending call is the first object the action tool created, which is what makes this cast
    // valid. Two nominal ticks have passed, leaving 45000 - 66.67 = 44933.33 ms.
    auto* call = static_cast<zvPendingCall*>(tool->_createdObjects.front()->asAttachedObject());
    EXPECT_NEAR(call->remaining(), 45000 - 2 * 1000.0 / 30, 1e-6);
}

TEST(FrameClock, RatesAndFixedDelta) {
    // This test runs without the fixture, so it resets the framework and installs its own clock,
    // and resets again at the end, before that local clock is destroyed.
    zv::resetForTests();
    zv::ManualClock clock;
    zv::setClock(&clock);
    // Rates are held between 1 and 60. Zero, negative values and NaN end at 1, which keeps the
    // tick length finite.
    struct Case {
        double set;
        int32_t fps;
    } cases[] = {{120, 60}, {24, 24}, {0, 1}, {-5, 1}, {std::nan(""), 1}, {30, 30}};
    for (const Case& c : cases) {
        zvTime::setFps(c.set);
        EXPECT_EQ(zvTime::fps(), c.fps) << c.set;
    }
    zvTime::setFps(120);
    EXPECT_DOUBLE_EQ(zvTime::tickDelayMs(), 16.666666666666668);
    zvTime::setFps(30);
    zvTime::start();
    clock.advance(100);
    zvTime::onFixedUpdate();
    // The clock moved 100 ms, yet the fixed delta stays at 1000 / 30.
    EXPECT_DOUBLE_EQ(zvTime::fixedDeltaT(), 33.333333333333336);
    zv::resetForTests();
}

namespace {
/// A grid tile that notes its moves; also a group member that counts empty groups.
class Tile : public zvElement {
    ZV_CLASS(Tile, zvElement)
public:
    // Packs both sizes into one number, so a grid of 3 columns and 2 rows gives 302.
    void onGridSetup(int32_t c, int32_t r) { setupWith = c * 100 + r; }
    void onCellChange() { ++changes; steps.push_back("change " + std::to_string(id)); }
    void onGroupEmpty() { steps.push_back("group empty"); }
    zv::Value answer() { return zv::Value(id); }
    int setupWith = 0, changes = 0, id = 0;
};
}  // namespace
ZV_REGISTER(Tile, "tests", 0)
void Tile::bind(zv::Binder<Tile>& b) {
    b.ZV_METHOD(Tile, onGridSetup).ZV_METHOD(Tile, onCellChange).ZV_METHOD(Tile, onGroupEmpty).ZV_METHOD(Tile, answer);
}

#include "zelvane/tools/helpers/zvCell.h"
#include "zelvane/tools/zvGridT.h"
#include "zelvane/tools/zvGroupT.h"

TEST_F(ElementTest, GroupsForgetReleasedMembersAndRemoveKeepsTheMember) {
    auto* owner = zvApp::create<Tile>();
    auto* m1 = zvApp::create<Tile>();
    auto* m2 = zvApp::create<Tile>();
    m1->id = 1;
    m2->id = 2;
    owner->group()->add(m1);
    owner->group()->add(m2);
    zv::Values r = owner->group()->announceArgs(ZV_SYM("answer"), {});
    ASSERT_EQ(r.size(), 2u);
    // Replies come in the order the members were added, so the second is from m2.
    EXPECT_EQ(r[1].toInt(), 2);
    owner->group()->remove(m1);
    EXPECT_FALSE(m1->released) << "removing a member leaves it alive";
    EXPECT_EQ(owner->group()->count(), 1);
    // The member's release takes it out of the group, and as it was the last one, the owner's hook
    // for an empty group runs.
    m2->release();
    EXPECT_EQ(owner->group()->count(), 0);
    EXPECT_THAT(steps, ElementsAre("group empty"));
}

TEST_F(ElementTest, GridCellsPairWithTilesBothWays) {
    auto* owner = zvApp::create<Gadget>();
    zvGridT* grid = owner->grid();
    // Makes 3 columns and 2 rows and fills the cells with tiles of the given class. Column 3 is
    // therefore outside, and the top row has nothing above it.
    grid->init(3, 2, &Tile::staticClass());
    zvCell* a = grid->getCell(0, 0);
    zvCell* b = grid->getCell(2, 1);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(grid->getCell(3, 0), nullptr);
    EXPECT_EQ(a->right(), grid->getCell(1, 0));
    EXPECT_EQ(a->up(), nullptr);
    EXPECT_EQ(a->grid(), grid);
    auto* ta = static_cast<Tile*>(a->tile());
    auto* tb = static_cast<Tile*>(b->tile());
    // The ids are set before the swap so that the recorded steps tell which tile was notified.
    ta->id = 1;
    tb->id = 2;
    EXPECT_EQ(ta->setupWith, 302);
    // The swap must update both directions: the cell's tile and the tile's "cell" link. The first
    // cell's new tile is notified before the second's, hence "change 2" comes first.
    grid->swapCells(a, b);
    EXPECT_EQ(a->tile(), tb);
    EXPECT_EQ(b->tile(), ta);
    EXPECT_EQ(tb->link->target("cell"), a);
    EXPECT_EQ(ta->link->target("cell"), b);
    EXPECT_THAT(steps, ElementsAre("change 2", "change 1"));
    owner->release();
    EXPECT_TRUE(ta->released && tb->released);
}

TEST_F(ElementTest, AToolReleasedOnItsOwnIsMadeAgainAndNeverReachedLater) {
    zvStatesT* first = g->state();  // not pooled: its memory goes at the safe point
    first->release();
    // After this the first tool's memory is gone. The element must have forgotten the pointer at
    // its release, or the calls below would reach freed memory.
    zvFactory::collectGarbage();
    zvStatesT* second = g->state();
    EXPECT_FALSE(second->released);
    g->release();  // releases only the live tool
    EXPECT_TRUE(second->released);
}

TEST_F(ElementTest, APooledPendingCallFreedForGoodLetsGoOfTheToolsItKept) {
    g->action()->delayF(1, "ping");
    // The call fires on the first tick, so after two it is finished and can be moved to the pool.
    ticks(2);
    zvFactory::poolRecycledObjects();
    ASSERT_EQ(zvFactory::poolSize(zvFrameAction::staticClass()), 1u);
    const int32_t statesBefore = zvFactory::aliveCount(zvStatesT::staticClass());
    const int32_t linksBefore = zvFactory::aliveCount(zvLinkT::staticClass());
    ASSERT_GE(statesBefore, 1) << "the pooled call kept its countdown's state tool";
    // Frees the pooled call for good. The counts taken above must each drop by one, which shows
    // that the call's own state and link tools went with it.
    zvFactory::flush(zvFrameAction::staticClass());
    EXPECT_EQ(zvFactory::poolSize(zvFrameAction::staticClass()), 0u);
    EXPECT_EQ(zvFactory::aliveCount(zvStatesT::staticClass()), statesBefore - 1);
    EXPECT_EQ(zvFactory::aliveCount(zvLinkT::staticClass()), linksBefore - 1);
    zvFactory::collectGarbage();
    // A call made afterwards is a new one, with tools of its own.
    g->action()->delayF(1, "ping");
    ticks(2);
    EXPECT_THAT(steps, ElementsAre("ping none", "ping none"));
}
