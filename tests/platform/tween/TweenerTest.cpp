/*
 * Steps a Tweener by hand and compares a target's values with results worked out on paper. Time
 * passes only through step, which moves the tweens on by the seconds given, writes the target
 * through its property methods and runs the callbacks that fall due. The helper's default easing
 * is linear, so the expected numbers stay simple.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "platform/tween/Tweener.h"

using namespace zvp;

namespace {
// A property never written reads as 0 and reports false, while a write creates it, so a tween may
// name one the box does not have yet.
struct Box : TweenTarget {
    std::map<std::string, double> v;
    bool getTweenProperty(const std::string& n, double& out) const override {
        auto it = v.find(n);
        out = it == v.end() ? 0 : it->second;
        return it != v.end();
    }
    bool setTweenProperty(const std::string& n, double value) override {
        v[n] = value;
        return true;
    }
};
TweenVars props(std::initializer_list<TweenProp> p, EaseFn e = ease::linear) {
    TweenVars v;
    v.props = p;
    v.ease = e;
    return v;
}
}  // namespace

TEST(Tweener, EasingCurvesAtKnownPoints) {
    struct Case {
        EaseFn f;
        double at, expect;
    } cases[] = {
        {ease::linear, 0.25, 0.25},    {ease::quadIn, 0.5, 0.25},      {ease::quadOut, 0.5, 0.75},
        {ease::quadInOut, 0.25, 0.125}, {ease::quadInOut, 0.75, 0.875}, {ease::cubicIn, 0.5, 0.125},
        {ease::cubicOut, 0.5, 0.875},   {ease::cubicInOut, 0.25, 0.0625}, {ease::quintIn, 0.5, 0.03125},
        {ease::quintOut, 0.5, 0.96875}, {ease::quintInOut, 0.25, 0.015625},
    };
    for (const Case& c : cases) {
        // The in-out curves are two mirrored halves: quadInOut gives 2 * 0.25 * 0.25 = 0.125 at
        // 0.25 and 1 - 0.125 = 0.875 at 0.75. The ends must be 0 and 1, or a tween would miss its
        // start or its target.
        EXPECT_NEAR(c.f(c.at), c.expect, 1e-12);
        EXPECT_NEAR(c.f(0), 0, 1e-12);
        EXPECT_NEAR(c.f(1), 1, 1e-12);
    }
}

TEST(Tweener, ToFromAndRelativeValuesOverTime) {
    Tweener tw;
    auto box = std::make_shared<Box>();
    box->v["x"] = 10;
    box->v["alpha"] = 1;
    tw.to(box, 2, props({{"x", 30, false}}));
    tw.from(box, 1, props({{"alpha", 0, false}}));
    EXPECT_EQ(box->v["alpha"], 0) << "a from-tween shows its start at once";
    tw.step(0.5);
    // A quarter of the 2 s has passed: 10 + (30 - 10) * 0.25 = 15.
    EXPECT_NEAR(box->v["x"], 15, 1e-9);
    EXPECT_NEAR(box->v["alpha"], 0.5, 1e-9);
    tw.step(1.5);
    EXPECT_NEAR(box->v["x"], 30, 1e-9);
    EXPECT_NEAR(box->v["alpha"], 1, 1e-9);
    EXPECT_EQ(tw.activeCount(), 0u);
    // The third field makes the value relative to the current one: 30 + 5 = 35.
    tw.to(box, 1, props({{"x", 5, true}}));
    tw.step(1);
    EXPECT_NEAR(box->v["x"], 35, 1e-9);
}

TEST(Tweener, DelaysCallbacksAndRepeats) {
    Tweener tw;
    auto box = std::make_shared<Box>();
    int started = 0, done = 0;
    TweenVars v = props({{"y", 100, false}});
    v.delay = 1;
    v.onStart = [&] { ++started; };
    v.onComplete = [&] { ++done; };
    tw.to(box, 1, v);
    tw.step(0.9);
    EXPECT_EQ(started, 0);
    EXPECT_EQ(box->v["y"], 0);
    tw.step(0.6);  // the last 0.1 s of the delay, then half of the tween
    EXPECT_EQ(started, 1);
    EXPECT_NEAR(box->v["y"], 50, 1e-9);
    tw.step(1);
    EXPECT_EQ(done, 1);

    TweenVars yoyo = props({{"z", 1, false}});
    yoyo.repeat = -1;
    yoyo.yoyo = true;
    const TweenId id = tw.to(box, 1, yoyo);
    // Each run lasts 1 s and the direction turns at its end, so z is 1 after 1 s, 0.5 after 1.5 s
    // and 0 after 2 s.
    tw.step(1);
    EXPECT_NEAR(box->v["z"], 1, 1e-9);
    tw.step(0.5);
    EXPECT_NEAR(box->v["z"], 0.5, 1e-9) << "on its way back";
    tw.step(0.5);
    EXPECT_NEAR(box->v["z"], 0, 1e-9);
    EXPECT_TRUE(tw.isActive(id)) << "for ever";
}

TEST(Tweener, KillsStopWritingAndCompleteNothing) {
    Tweener tw;
    auto box = std::make_shared<Box>();
    int done = 0;
    TweenVars v = props({{"x", 10, false}, {"y", 10, false}});
    v.onComplete = [&] { ++done; };
    tw.to(box, 1, v);
    tw.step(0.5);
    // x stays at the 5 it had reached; y goes on, and the tween still completes with what is left.
    tw.killProperty(box.get(), "x");
    tw.step(0.5);
    EXPECT_NEAR(box->v["x"], 5, 1e-9);
    EXPECT_NEAR(box->v["y"], 10, 1e-9);
    EXPECT_EQ(done, 1);
    tw.to(box, 1, v);
    tw.killTweensOf(box.get());
    tw.step(1);
    EXPECT_EQ(done, 1);
    EXPECT_NEAR(box->v["x"], 5, 1e-9);
}

TEST(Tweener, AGoneTargetIsNotWritten) {
    Tweener tw;
    auto box = std::make_shared<Box>();
    tw.to(box, 1, props({{"x", 10, false}}));
    // The box's last owner goes here, so the tween must not be one. Only half of its 1 s is
    // stepped, so a count of 0 means dropped, not finished.
    box.reset();
    tw.step(0.5);
    EXPECT_EQ(tw.activeCount(), 0u);
}

TEST(Tweener, ThrowsComeToRestWithinBounds) {
    Tweener tw;
    auto box = std::make_shared<Box>();
    tw.throwProps(box, {{"x", 100, -1e9, 1e9}}, 50);  // stops after 2 s, 100 units on
    tw.step(2);
    EXPECT_NEAR(box->v["x"], 100, 1e-9);
    box->v["y"] = 0;
    // Unbounded, a speed of 400 slowed by 100 a second would run 400 * 400 / (2 * 100) = 800 units
    // down; the lower limit stops it at -50.
    tw.throwProps(box, {{"y", -400, -50, 0}}, 100);
    tw.step(10);
    EXPECT_NEAR(box->v["y"], -50, 1e-9);
    tw.throwProps(box, {{"w", std::nan(""), 0, 10}}, 0);
    tw.step(1);
    EXPECT_TRUE(std::isfinite(box->v["w"]));
}

TEST(Tweener, ThrowsWithLimitsOvershootAndComeBack) {
    Tweener tw;
    auto box = std::make_shared<Box>();
    Tweener::ThrowOptions o;
    o.ease = ease::quintOut;
    o.minDuration = 0.3;
    o.maxDuration = 10;
    o.overshootTolerance = 1;
    box->v["y"] = -10;
    int done = 0;
    tw.throwProps(box, {{"y", 600, -200, 0}}, 300, o, [&] { ++done; });  // would come to rest at +590
    tw.step(2);
    EXPECT_GT(box->v["y"], 0) << "runs on past the bound";
    tw.step(1);
    EXPECT_NEAR(box->v["y"], 0, 1e-9) << "and comes back to it";
    EXPECT_EQ(done, 1);
    box->v["y"] = -50;
    // With no speed the throw would last no time at all; minDuration keeps it going for 0.3 s, so
    // it is active at 0.29 s and gone at 0.31 s.
    tw.throwProps(box, {{"y", 0, -200, 0}}, 300, o);
    tw.step(0.29);
    EXPECT_TRUE(tw.activeCount() > 0) << "at least the shortest duration";
    tw.step(0.02);
    EXPECT_EQ(tw.activeCount(), 0u);
}
