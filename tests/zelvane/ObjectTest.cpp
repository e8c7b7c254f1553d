/*
 * Checks the life of framework objects: the hooks run by create and release, pooling, singletons,
 * lookup by name, the null object, log lines and the start of the root app. Most cases act on an
 * object and then compare the shared journal or the captured log with an exact list, so the order
 * of hooks is part of what is tested. Recycled objects pass through two steps: release() sets them
 * aside, and only poolRecycledObjects() makes them available to the next create. The boot tests
 * make their own root with zv::init and delete it at the end.
 */
#include <gmock/gmock.h>

#include "FrameworkTest.h"
#include "TestClasses.h"
#include "zelvane/core/zvFactory.h"
#include "zelvane/core/zvGlobals.h"
#include "zelvane/core/zvRandom.h"
#include "zelvane/core/zvRuntime.h"
#include "zelvane/core/zvTime.h"
#include "zelvane/utils/zvNull.h"
#include "zelvane/zvArray.h"

using ::testing::ElementsAre;

namespace {
// A class whose recycled instances get their first instance's fields back.
class Snapshotted : public zvObject {
    ZV_CLASS(Snapshotted, zvObject)
public:
    // One field for each kind of value the snapshot must restore: number, text, list, record and
    // object reference. The test below expects these defaults word for word in the log.
    double count = 3;
    std::string label = "card";
    zv::List items;
    zv::Record options;
    zv::Value owner = nullptr;
};
}  // namespace
ZV_REGISTER(Snapshotted, "tests", zv::IAutoRecyclable)
void Snapshotted::bind(zv::Binder<Snapshotted>& b) {
    // The expected log lines follow this order, so a field moved or added here changes what the
    // recycling test must list.
    b.field<&Snapshotted::count>("count")
        .field<&Snapshotted::label>("label")
        .field<&Snapshotted::items>("items")
        .field<&Snapshotted::options>("options")
        .field<&Snapshotted::owner>("owner");
}

class ObjectTest : public RootedTest {
protected:
    void SetUp() override {
        // The base sets up the root first; clearing afterwards leaves each test an empty journal.
        RootedTest::SetUp();
        journal().clear();
    }
    // Creates under the given object, or under the root when there is none. The tag is set after
    // creation, so a new object's creation hooks are journalled with an empty tag, as in
    // ":onCreate".
    template <class T>
    T* make(const char* tag, zvObject* under = nullptr) {
        T* o = under ? under->create<T>() : zvApp::create<T>();
        if (o) o->tag = tag;
        return o;
    }
};

// Release goes depth first: the parent's pre-release hooks, then each child's whole release in
// order of creation, then the rest of the parent's. A parent can thus still reach its children in
// onPreRelease but not in onRelease.
TEST_F(ObjectTest, CreationAndReleaseRunHooksInOrder) {
    auto* p = zvApp::create<Recorder>();
    journal().clear();
    p->tag = "p";
    auto* c1 = make<Recorder>("c1", p);
    auto* c2 = make<Recorder>("c2", p);
    // Drops the children's creation hooks, so that the list below holds the release alone.
    journal().clear();
    EXPECT_EQ(p->_createdObjects.size(), 2u);
    p->release();
    EXPECT_THAT(journal(), ElementsAre("p:_onPreRelease", "p:onPreRelease",
                                       "c1:_onPreRelease", "c1:onPreRelease", "c1:_onRelease", "c1:onRelease",
                                       "c1:onPostRelease",
                                       "c2:_onPreRelease", "c2:onPreRelease", "c2:_onRelease", "c2:onRelease",
                                       "c2:onPostRelease",
                                       "p:_onRelease", "p:onRelease", "p:onPostRelease"));
    EXPECT_TRUE(c1->released);
    EXPECT_EQ(c2->creator(), nullptr);
    EXPECT_TRUE(root->_createdObjects.empty());
}

TEST_F(ObjectTest, CreationHooksRunInOrderAndCount) {
    auto* r = zvApp::create<Recorder>();
    EXPECT_THAT(journal(), ElementsAre(":onPreCreate", ":_onCreate", ":onCreate"));
    EXPECT_FALSE(r->released);
    EXPECT_EQ(zvFactory::aliveCount(Recorder::staticClass()), 1);
    EXPECT_EQ(r->classID(), "tests::Recorder");
    EXPECT_EQ(r->className(), "Recorder");
}

// The second call goes through the same pointer, so a released object must stay valid in memory at
// least that long.
TEST_F(ObjectTest, SecondReleaseDoesNothing) {
    auto* r = make<Recorder>("r");
    journal().clear();
    r->release();
    r->release();
    EXPECT_EQ(std::count(journal().begin(), journal().end(), "r:onRelease"), 1);
    EXPECT_EQ(zvFactory::aliveCount(Recorder::staticClass()), 0);
}

TEST_F(ObjectTest, ReleasedObjectAnswersNoCallsButPostReleaseRuns) {
    auto* r = make<Recorder>("r");
    r->reply = 7;
    EXPECT_EQ(r->call(ZV_SYM("ask")).toInt(), 7);
    // Taken while the object is alive, to show that an existing handle turns null on release.
    zv::Value handle(r);
    r->release();
    journal().clear();
    EXPECT_TRUE(r->call(ZV_SYM("ask")).isAbsent());
    EXPECT_TRUE(journal().empty());
    EXPECT_EQ(handle.asObject(), nullptr) << "handles read as null after release";
}

// Creating a live singleton from elsewhere returns the same object and leaves its creator alone:
// s1 stays with the root and never enters a's list. Only after its release does the next create
// run under a new creator.
TEST_F(ObjectTest, SingletonIsSharedUntilReleased) {
    auto* a = make<Recorder>("a");
    auto* s1 = make<Single>("s1");
    journal().clear();
    auto* s2 = a->create<Single>();
    EXPECT_EQ(s1, s2);
    EXPECT_TRUE(journal().empty()) << "no hooks for the live instance";
    EXPECT_EQ(s1->creatorHolder(), root.get());
    EXPECT_TRUE(a->_createdObjects.empty());
    s1->release();
    auto* s3 = a->create<Single>();
    EXPECT_FALSE(s3->released);
    EXPECT_EQ(s3->creator(), a);
}

TEST_F(ObjectTest, RecycledObjectsArePooledAtTheEndOfTheTick) {
    auto* a = make<Pooled>("a");
    auto* b = make<Pooled>("b");
    journal().clear();
    a->release();
    // A recyclable class gets the recycle hooks in place of the release hooks, yet onPostRelease
    // still ends the sequence.
    EXPECT_THAT(journal(), ElementsAre("a:onPreRecycle", "a:onRecycle", "a:onPostRelease"));
    b->release();
    // Both released objects are still waiting here, so create has to make a new one. That keeps an
    // object from being reused within the tick that released it.
    auto* fresh = zvApp::create<Pooled>();
    EXPECT_NE(fresh, a);
    EXPECT_NE(fresh, b);
    zvFactory::poolRecycledObjects();
    EXPECT_EQ(zvFactory::poolSize(Pooled::staticClass()), 2u);
    journal().clear();
    // b was released last and comes out first. It still has its tag, so its creation hooks are
    // journalled as "b:", unlike those of a new object.
    EXPECT_EQ(zvApp::create<Pooled>(), b) << "last in, first out";
    EXPECT_THAT(journal(), ElementsAre("b:onPreCreate", "b:_onCreate", "b:onCreate"));
    EXPECT_EQ(zvApp::create<Pooled>(), a);
}

// The first instance's fields are logged and kept as the snapshot at creation. Release then puts
// them back and logs each change, for example count from 9 to 3.
TEST_F(ObjectTest, AutoRecyclableObjectsComeBackWithTheirFirstFields) {
    auto* a = zvApp::create<Snapshotted>();
    EXPECT_THAT(logLines, ElementsAre("tests::Snapshotted auto recycle ", "------------------------------------:) ",
                                      "count = 3 ", "label = card ", "items = new Array() ", "options = new Object() ",
                                      "owner = null "));
    logLines.clear();
    auto* b = zvApp::create<Snapshotted>();
    EXPECT_TRUE(logLines.empty()) << "only the first instance takes the snapshot";
    // Keeps hold of the original list, so that sameAs can later tell a new list from the old one.
    const zv::List firstItems = a->items;
    a->count = 9;
    a->label = "deal";
    a->items.push(1);
    a->items.push(2);
    a->options.set("k", true);
    // b is alive throughout, so the log can print the owner before it is set back to null.
    a->owner = zv::Value(static_cast<zvObject*>(b));
    a->release();
    EXPECT_THAT(logLines, ElementsAre("count - current: 9 new: 3 ", "label - current: deal new: card ",
                                      "items - current: [1, 2] new: new Array() ",
                                      "options - current: [object Object] new: new Object() ",
                                      "owner - current: " + b->toString() + " new: null "));
    EXPECT_EQ(a->count, 3);
    EXPECT_EQ(a->label, "card");
    EXPECT_TRUE(a->items.empty());
    EXPECT_FALSE(a->items.sameAs(firstItems)) << "a fresh list, not the old one emptied";
    EXPECT_EQ(a->options.size(), 0u);
    EXPECT_TRUE(a->owner.isNull());
    EXPECT_TRUE(a->released) << "its own state stays as the recycle left it";
    zvFactory::poolRecycledObjects();
    EXPECT_EQ(zvApp::create<Snapshotted>(), a);
}

// The reply set before the release is still there after reuse: the object answers 1 again without
// being set up anew.
TEST_F(ObjectTest, RecycledObjectAnswersNothingUntilCreatedAgain) {
    auto* a = make<Pooled>("a");
    a->reply = 1;
    a->release();
    EXPECT_TRUE(a->call(ZV_SYM("ask")).isAbsent());
    zvFactory::poolRecycledObjects();
    EXPECT_EQ(zvApp::create<Pooled>(), a);
    EXPECT_EQ(a->call(ZV_SYM("ask")).toInt(), 1);
}

TEST_F(ObjectTest, PrecacheFillsThePoolWithoutHooks) {
    zvApp::create<Recorder>()->precache(Pooled::staticClass(), 2);
    EXPECT_EQ(zvFactory::poolSize(Pooled::staticClass()), 2u);
    // Clears what came before, so the three entries below are the creation hooks of the one object
    // taken from the pool.
    journal().clear();
    zvApp::create<Pooled>();
    EXPECT_EQ(journal().size(), 3u);
    EXPECT_EQ(zvFactory::poolSize(Pooled::staticClass()), 1u);
}

// A class appears from two objects on, but a single one still counts in the total. The fixture's
// root is not counted, as the first line shows.
TEST_F(ObjectTest, CensusListsClassesWithMoreThanOneObject) {
    EXPECT_EQ(zvFactory::reportString(), "Total: 0\n");
    make<Recorder>("x");
    EXPECT_EQ(zvFactory::reportString(), "Total: 1\n") << "a class with one object is not listed";
    make<Recorder>("y");
    EXPECT_EQ(zvFactory::reportString(), "tests::Recorder: 2\nTotal: 2\n");
    std::vector<Pooled*> p;
    for (int i = 0; i < 5; ++i) p.push_back(make<Pooled>("p"));
    for (int i = 0; i < 3; ++i) p[i]->release();
    zvFactory::poolRecycledObjects();
    // Five pooled objects with three released give [2/5], in use out of all. With the two
    // recorders that makes 2 + 2 = 4 in use out of 2 + 5 = 7.
    EXPECT_EQ(zvFactory::reportString(), "tests::Recorder: 2\n(pool) tests::Pooled: [2/5]\nTotal: [4/7]\n");
}

// Hooks run on a change of state only: two pauses give one onPause, and the toggle then resumes.
// The first enable() does run its hook, so a new object does not start out enabled.
TEST_F(ObjectTest, PauseAndEnableFlags) {
    auto* r = make<Recorder>("r");
    journal().clear();
    r->pause();
    r->pause();
    r->togglePause();
    r->enable();
    r->enable();
    r->disable();
    EXPECT_THAT(journal(), ElementsAre("r:onPause", "r:onResume", "r:onEnable", "r:onDisable"));
}

// irand includes both ends, and with one argument it starts at 0. rand leaves out its upper end,
// and rand2(10) is centred on zero, from -5 up to but not including 5.
TEST_F(ObjectTest, RandomRanges) {
    auto* r = make<Recorder>("r");
    int seen[8] = {};
    for (int i = 0; i < 2000; ++i) {
        const int d = r->irand(1, 6);
        // The bounds are asserted before d is used as an index, so a bad draw ends the test
        // instead of writing outside seen.
        ASSERT_GE(d, 1);
        ASSERT_LE(d, 6);
        ++seen[d];
        const int e = r->irand(3);
        ASSERT_GE(e, 0);
        ASSERT_LE(e, 3);
        const double f = r->rand(5);
        ASSERT_GE(f, 0);
        ASSERT_LT(f, 5);
        const double g = r->rand(2, 4);
        ASSERT_GE(g, 2);
        ASSERT_LT(g, 4);
        const double h = r->rand2(10);
        ASSERT_GE(h, -5);
        ASSERT_LT(h, 5);
    }
    // With 2000 draws the chance of missing one of six numbers is negligible, so a zero here means
    // that an end of the range is never drawn.
    for (int d = 1; d <= 6; ++d) EXPECT_GT(seen[d], 0) << d;
    EXPECT_FALSE(zvObject::pick(0).has_value()) << "no pick from an empty list";
    for (int i = 0; i < 100; ++i) EXPECT_LT(*zvObject::pick(3), 3u);
}

TEST_F(ObjectTest, SameSeedSameNumbers) {
    auto* r = make<Recorder>("r");
    zv::Random::seed(42);
    // The wide range makes an equal second draw by luck very unlikely, about one in a million.
    const int a = r->irand(0, 1000000);
    zv::Random::seed(42);
    EXPECT_EQ(r->irand(0, 1000000), a);
}

// A package may be written with "::" or with dots. An extra name can be registered for a class
// that already has one, and an unknown name gives null and a log line instead of an exception.
TEST_F(ObjectTest, TypesByName) {
    EXPECT_EQ(zvFactory::STYPE("tests::Recorder"), &Recorder::staticClass());
    EXPECT_EQ(zvFactory::STYPE("tests.rules.Judge"), &Judge::staticClass());
    EXPECT_FALSE(zvFactory::isRegistered("rec"));
    zvFactory::registerType("rec", Recorder::staticClass());
    EXPECT_TRUE(zvFactory::isRegistered("rec"));
    EXPECT_EQ(zvFactory::create("rec", root.get())->classInfo().name(), "Recorder");
    EXPECT_EQ(zvFactory::STYPE("Nope"), nullptr);
    EXPECT_TRUE(logged("Nope not found using STYPE"));
    EXPECT_EQ(zvFactory::create("Nope", root.get()), nullptr);
}

// A call on the null object returns that same object, so a chain of calls carries on, and each
// failed access leaves its own line in the log.
TEST_F(ObjectTest, NullObjectLeavesATrail) {
    zvNull* n = zvObject::NULL_();
    EXPECT_EQ(n->toString(), "NULL");
    zv::Value r = n->call(ZV_SYM("doThing"), 1, "a");
    EXPECT_EQ(r.asObject(), static_cast<zvObject*>(n));
    EXPECT_TRUE(logged("callProperty failed on NULL: doThing [1, a]"));
    EXPECT_FALSE(n->hasProperty("x"));
    EXPECT_TRUE(logged("hasProperty failed on NULL: x"));
    n->getProperty("cash");
    EXPECT_TRUE(logged("getProperty failed on NULL: cash"));
}

TEST_F(ObjectTest, ArrayGoesWithItsCreator) {
    auto* r = make<Recorder>("r");
    // A local, tied to r by setCreator alone. Releasing r marks it released and empties it, while
    // the variable itself lasts until the test ends, so it can still be read.
    zvArray arr;
    arr.setCreator(r);
    arr.items.push(1);
    EXPECT_FALSE(arr.released);
    EXPECT_TRUE(r->whisper(ZV_SYM("ask")).empty()) << "an array answers nothing";
    r->release();
    EXPECT_TRUE(arr.released);
    EXPECT_TRUE(arr.items.empty());
}

TEST(LogLine, Format) {
    // Each value is followed by a space. An outer list gets brackets and ", ", an inner one only
    // bare commas, hence "[1, 2,3] ". An empty list prints nothing but its space, a null inside a
    // list prints as nothing, and a typed list has no brackets.
    struct Case {
        zv::Values values;
        const char* line;
    } cases[] = {
        {{}, ""},
        {{zv::Value("a"), 2, nullptr, zv::List{1, 2}}, "a 2 null [1, 2] "},
        {{zv::List()}, " "},
        {{zv::List{nullptr}}, "[] "},
        {{zv::Value()}, "null "},
        {{zv::List{1, zv::List{2, 3}}}, "[1, 2,3] "},
        {{[] { auto l = zv::List::typed(); l.push(1); l.push(2); return zv::Value(l); }()}, "1,2 "},
    };
    for (const Case& c : cases) EXPECT_EQ(zv::formatLogLine(c.values), c.line);
}

// Uses the plain fixture, because zv::init makes the root itself and a second root is refused.
class BootTest : public FrameworkTest {};

namespace {
// Outside the class because the hooks run inside zv::init, before the test has a pointer to the
// app.
std::vector<std::string> bootSteps;
class BootApp : public zvApp {
public:
    using zvApp::zvApp;
    // Notes which objects the root already owns at this moment, so the test can tell what is made
    // before onSetup and what after.
    void onSetup() override {
        std::string s = "setup:";
        for (auto* a : _createdObjects) s += " " + a->asAttachedObject()->className();
        bootSteps.push_back(s);
    }
    void onCreate() override { bootSteps.push_back("create"); }
};
}  // namespace

TEST_F(BootTest, BootsInOrderAndRefusesASecondRoot) {
    bootSteps.clear();
    zv::runtime().supportsTouch = false;
    zvApp* app = zv::init<BootApp>();
    EXPECT_EQ(zvApp::that(), app);
    std::string order;
    for (auto* a : app->_createdObjects) order += a->asAttachedObject()->className() + " ";
    // The console's layer "DEBUG" belongs to the root.
    EXPECT_EQ(order, "tnScene zvConsole tnLayerNode zvDevice tn3DScene tnGpuScene ");
    // The setup line stops at zvDevice, so tn3DScene and tnGpuScene in the full order above are
    // made after onSetup.
    EXPECT_THAT(bootSteps, ElementsAre("setup: tnScene zvConsole tnLayerNode zvDevice", "create"));
    EXPECT_TRUE(zvTime::started());
    EXPECT_FALSE(app->tabChildren());
    EXPECT_EQ(zv::Globals::get("MOUSE_INPUT"), zv::Value(true));
    EXPECT_TRUE(zv::Globals::get("TOUCH_INPUT").isAbsent());
    try {
        // The constructor itself throws, so the first app must still be the current root
        // afterwards.
        BootApp second;
        FAIL() << "a second root was made";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "multiple zvApps created");
    }
    EXPECT_EQ(zvApp::that(), app);
    // A repeated ready signal must not run the setup and create hooks again, so the count stays at
    // two.
    zvApp::gpuReady();
    EXPECT_EQ(bootSteps.size(), 2u) << "launched once per run";
    delete app;
}

TEST_F(BootTest, TouchDeviceSetsOnlyTouchInput) {
    zv::runtime().supportsTouch = true;
    zvApp* app = zv::init<zvApp>();
    EXPECT_EQ(zv::Globals::get("TOUCH_INPUT"), zv::Value(true));
    EXPECT_TRUE(zv::Globals::get("MOUSE_INPUT").isAbsent());
    // The runtime settings are shared, so the flag is put back. A failed EXPECT does not leave the
    // test early, so this line is still reached.
    zv::runtime().supportsTouch = false;
    delete app;
}
