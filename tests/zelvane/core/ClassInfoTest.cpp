/*
 * Checks how the binder turns C++ methods, properties, data members and free functions into
 * operations called by name, and how zv::ClassInfo answers questions of ancestry. Echo supplies
 * one operation of each kind, and the fixture calls them through callMethod with zv::Value
 * arguments, so that conversion, defaults and replies are tested together. The ancestry test needs
 * no fixture and builds its small class tree by hand.
 */
#include <gtest/gtest.h>

#include "support/FrameworkTest.h"
#include "zelvane/core/ClassInfo.h"
#include "zelvane/core/zvMainLoop.h"
#include "zelvane/core/zvTime.h"
#include "zelvane/tools/zvStatesT.h"
#include "zelvane/zvElement.h"

namespace {

/// A class whose operations echo what the binder handed them.
class Echo : public zvElement {
    ZV_CLASS(Echo, zvElement)
public:
    std::string place(const std::string& what, int32_t times, bool loud) {
        return what + "x" + std::to_string(times) + (loud ? "!" : ".");
    }
    // Here rest holds what follows head, so "h", 1, "two", true gives "h,1,two,true", and an empty
    // rest adds no comma.
    std::string joined(const std::string& head, zv::Args rest) const {
        std::string s = head;
        for (const zv::Value& v : rest) s += "," + v.toString();
        return s;
    }
    double width() const { return width_; }
    void setWidth(double w) { width_ = w; }
    // This and onSpinEnter are hooks of a state called "spin". They are bound under names with a
    // "$", which the framework looks up when the state is entered and on its updates.
    void onSpinUpdate() { ++spins; }
    void onSpinEnter() { entered = true; }
    int32_t spins = 0;
    bool entered = false;
    std::string label = "plain";

private:
    double width_ = 10;
};

// A free function that takes the object first can be bound like a method; callers pass only word
// and n. The closing sign shows that the right object came in: "+" once its spin state was
// entered, else "-".
std::string repeatWord(Echo& e, const std::string& word, int32_t n) {
    std::string s;
    for (int32_t i = 0; i < n; ++i) s += word;
    return s + (e.entered ? "+" : "-");
}

}  // namespace

ZV_REGISTER(Echo, "tests.core", 0)
void Echo::bind(zv::Binder<Echo>& b) {
    // Defaults belong to the last parameters: of place's three, 2 goes to times and false to loud,
    // while what has none.
    b.method<&Echo::place>("place", 2, false)
        .method<&Echo::joined>("joined", "none")
        .property<&Echo::width, &Echo::setWidth>("width")
        .property<&Echo::label, &Echo::label>("label")
        .method<&Echo::spins>("spins")
        .method<&repeatWord>("repeat", 3)
        .method<&Echo::onSpinUpdate>("$spin_onUpdate")
        .method<&Echo::onSpinEnter>("$spin_onEnter");
}

class ClassInfoTest : public RootedTest {
protected:
    // The arguments are passed as a pointer and a size, so v has to hold them until callMethod
    // returns.
    zv::Value call(const char* name, std::initializer_list<zv::Value> args = {}) {
        const std::vector<zv::Value> v(args);
        return echo->callMethod(zv::Symbol::intern(name), zv::Args(v.data(), v.size()));
    }
    void SetUp() override {
        RootedTest::SetUp();
        zvTime::start();
        // Each test gets a new Echo, so width, label, spins and entered start from their initial
        // values.
        echo = zvApp::create<Echo>();
    }
    Echo* echo = nullptr;
};

TEST_F(ClassInfoTest, TrailingDefaultsFillWhatACallLeavesOutOrPassesAbsent) {
    struct Case {
        std::vector<zv::Value> args;
        const char* expected;
    };
    const Case cases[] = {
        {{"a", 5, true}, "ax5!"},
        {{"a", 5}, "ax5."},
        {{"a"}, "ax2."},
        {{}, "x2."},                                        // no default: the empty text
        {{"a", zv::Value(), true}, "ax2!"},                 // absent in the middle takes its default
        {{"a", zv::Value(nullptr)}, "ax0."},                // null is a value, not a missing argument
        {{"a", 7, true, "extra"}, "ax7!"},                  // extra arguments are ignored
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args.size()) + " args, expecting " + c.expected);
        // Called directly because the call helper takes an initializer list and not a vector. For
        // {"a", 5}, times is 5 and loud falls back to false, giving "ax5.".
        EXPECT_EQ(echo->callMethod(zv::Symbol::intern("place"), zv::Args(c.args.data(), c.args.size())),
                  zv::Value(c.expected));
    }
}

TEST_F(ClassInfoTest, ATrailingArgsParameterTakesTheRest) {
    EXPECT_EQ(call("joined", {"h", 1, "two", true}), zv::Value("h,1,two,true"));
    EXPECT_EQ(call("joined", {"h"}), zv::Value("h"));
    // With no argument even head is missing, so its default "none" is the whole reply.
    EXPECT_EQ(call("joined"), zv::Value("none"));
}

TEST_F(ClassInfoTest, PropertiesAreSetByAnArgumentAndAlwaysReplyTheirValue) {
    EXPECT_EQ(call("width"), zv::Value(10.0));
    // The reply is the value after the write, and the integer 32 comes back as the real 32.0.
    EXPECT_EQ(call("width", {32}), zv::Value(32.0));
    EXPECT_EQ(call("width", {zv::Value()}), zv::Value(32.0));  // absent reads, does not write
    EXPECT_EQ(echo->width(), 32.0);
    EXPECT_EQ(call("label"), zv::Value("plain"));
    EXPECT_EQ(call("label", {"bold"}), zv::Value("bold"));
    EXPECT_EQ(echo->label, "bold");
    echo->spins = 4;
    EXPECT_EQ(call("spins", {99}), zv::Value(4));  // a data member bound as a method only reads
}

TEST_F(ClassInfoTest, AFunctionOfTheObjectBindsWithTypedArguments) {
    // Without n the default 3 applies, and the minus shows that no state was entered yet.
    EXPECT_EQ(call("repeat", {"ho"}), zv::Value("hohoho-"));
    EXPECT_EQ(call("repeat", {"ho", 1}), zv::Value("ho-"));
}

TEST_F(ClassInfoTest, HookNamesCppCannotSpellAreBoundAsStrings) {
    EXPECT_TRUE(echo->publishes(zv::Symbol::intern("$spin_onUpdate")));
    // Only the bound name is published; the name of the C++ method behind it is unknown to
    // callers.
    EXPECT_FALSE(echo->publishes(zv::Symbol::intern("onSpinUpdate")));
    // The state shortcuts are published under their "$" names with their defaults.
    call("$activate", {"spin"});
    // The enter hook has already run when $activate returns, with no tick in between.
    EXPECT_TRUE(echo->entered);
    // Without an argument "$" replies the active state; with a name it tells whether that state is
    // the active one.
    EXPECT_EQ(call("$"), zv::Value("spin"));
    EXPECT_EQ(call("$", {"spin"}), zv::Value(true));
    // Two tick delays leave room for at least one update. The exact number is not fixed, hence the
    // check for one or more.
    zv::MainLoop::advance(clock, 2 * zvTime::tickDelayMs());
    EXPECT_GE(echo->spins, 1);
    call("$deactivate", {"spin"});
    EXPECT_EQ(call("$"), zv::Value(""));
}

TEST(ClassLine, AClassIsItselfAndEachOfItsBasesAndNothingElse) {
    // The third argument is the base class, and nullptr makes a class without one. Bases are given
    // by address, so each is declared before the classes built on it.
    const zv::ClassInfo root("t", "Root", nullptr, 0, nullptr, nullptr);
    const zv::ClassInfo mid("t", "Mid", &root, 0, nullptr, nullptr);
    const zv::ClassInfo leaf("t", "Leaf", &mid, 0, nullptr, nullptr);
    const zv::ClassInfo side("t", "Side", &root, 0, nullptr, nullptr);
    const zv::ClassInfo other("t", "Other", nullptr, 0, nullptr, nullptr);
    struct Case {
        const zv::ClassInfo& c;
        const zv::ClassInfo& of;
        bool is;
    } cases[] = {
        {leaf, leaf, true},   {leaf, mid, true},    {leaf, root, true},  {mid, leaf, false},
        {root, mid, false},   {side, root, true},   {side, mid, false},  {leaf, side, false},
        {other, root, false}, {root, other, false}, {other, other, true},
    };
    // The relation runs one way, from a class up to its bases: leaf is a mid, but mid is no leaf.
    // Sharing a base is not enough either, so side is no mid.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.c.name() + " of " + k.of.name());
        EXPECT_EQ(k.c.isA(k.of), k.is);
    }
    // The framework's own classes, by the same rule.
    EXPECT_TRUE(Echo::staticClass().isA(zvObject::staticClass()));
    EXPECT_TRUE(Echo::staticClass().isA(zvElement::staticClass()));
    EXPECT_FALSE(zvElement::staticClass().isA(Echo::staticClass()));
    // Echo uses states, yet zvStatesT is not among its bases.
    EXPECT_FALSE(Echo::staticClass().isA(zvStatesT::staticClass()));
}
