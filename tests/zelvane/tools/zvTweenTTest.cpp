/*
 * Runs property tweens on a map-backed target under a simulated frame clock, and checks both the
 * values written and the records the element receives. tween()->add() makes a named handle, calls
 * on the handle start tweens, and seconds() moves the clock. Each finish reported to onTweenEnd
 * lands in the file-wide ends list, which SetUp() clears so that cases do not see each other's
 * records.
 */
#include <gmock/gmock.h>

#include <map>

#include "support/FrameworkTest.h"
#include "zelvane/core/zvMainLoop.h"
#include "zelvane/core/zvTime.h"
#include "zelvane/tools/helpers/zvTweenable.h"
#include "zelvane/tools/zvTweenT.h"
#include "zelvane/zvElement.h"

namespace {
struct Sprite : zvp::TweenTarget {
    std::map<std::string, double> v;
    // A name never written reads as 0 and still reports success, so a tween can use whatever
    // property it likes.
    bool getTweenProperty(const std::string& n, double& out) const override {
        auto it = v.find(n);
        out = it == v.end() ? 0 : it->second;
        return true;
    }
    bool setTweenProperty(const std::string& n, double value) override {
        v[n] = value;
        return true;
    }
};
std::vector<zv::Record> ends;
class Mover : public zvElement {
    ZV_CLASS(Mover, zvElement)
public:
    void onTweenEnd(zv::Record r) { ends.push_back(r); }
};
}  // namespace
ZV_REGISTER(Mover, "tests", 0)
void Mover::bind(zv::Binder<Mover>& b) { b.ZV_METHOD(Mover, onTweenEnd); }

class TweenTest : public RootedTest {
protected:
    void SetUp() override {
        RootedTest::SetUp();
        ends.clear();
        zvTime::start();
        m = zvApp::create<Mover>();
        target = std::make_shared<Sprite>();
    }
    void seconds(double s) { zv::MainLoop::advance(clock, s * 1000); }
    Mover* m = nullptr;
    std::shared_ptr<Sprite> target;
};

TEST_F(TweenTest, PropertyTweensRunOnTheFrameClock) {
    zvTweenable* h = m->tween()->add(target, "panel");
    h->alpha(0, 1, 1, zvp::ease::linear);
    EXPECT_EQ(target->v["alpha"], 0);
    seconds(0.5);
    // The value is that of the latest frame, which need not fall exactly on the half second, hence
    // the wide tolerance.
    EXPECT_NEAR(target->v["alpha"], 0.5, 0.05);
    seconds(0.6);
    // 1.1 seconds have passed, beyond the tween's end; the last write must be the exact end value,
    // not an interpolated one.
    EXPECT_EQ(target->v["alpha"], 1);
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].get("name").toString(), "panel");
    EXPECT_EQ(ends[0].get("prop").toString(), "alpha");
    EXPECT_EQ(ends[0].get("auto"), zv::Value(false));
    EXPECT_FALSE(h->isTweening());
}

// Starting the second alpha tween finishes the first at once, so the count is 1 before the clock
// moves; only the second adds a record.
TEST_F(TweenTest, AReplacedTweenCountsAsFinishedAndReportsNothing) {
    zvTweenable* h = m->tween()->add(target, "a");
    h->alpha(0, 1, 1);
    h->alpha(1, 0, 1);
    EXPECT_EQ(h->tweenCount(), 2);
    EXPECT_EQ(h->finishCount(), 1);
    seconds(1.2);
    EXPECT_EQ(ends.size(), 1u);
    EXPECT_NEAR(target->v["alpha"], 0, 1e-9);
}

TEST_F(TweenTest, AutoReleaseAfterTheLastFinish) {
    zvTweenable* h = m->tween()->add(target, "s")->autoRelease(0);
    // The first setting wins; this call is only logged.
    h->autoRelease(3);
    EXPECT_TRUE(logged("auto release already set previously on zvTweenable"));
    h->scale(1, 2, 0.5);
    EXPECT_TRUE(h->isTweening());
    EXPECT_EQ(h->tweenCount(), 2) << "scale is two tweens";
    const zv::Value handle(static_cast<zvObject*>(h));
    seconds(0.7);
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_EQ(ends[0].get("auto"), zv::Value(false));
    // Only the last finish carries "auto" as true, telling the element that the handle goes with
    // it.
    EXPECT_EQ(ends[1].get("auto"), zv::Value(true));
    EXPECT_EQ(handle.asObject(), nullptr) << "released after the second finish";
    EXPECT_EQ(m->tween()->get("s"), nullptr);
}

TEST_F(TweenTest, AReleasedHandleRefusesNewTweens) {
    zvTweenable* h = m->tween()->add(target, "x");
    h->release();
    EXPECT_THROW(h->x(0, 1), std::logic_error);
    EXPECT_THROW(h->to(1, zvp::TweenVars{}), std::logic_error);
}

TEST_F(TweenTest, DuplicateNamesKeepTheFirst) {
    zvTweenable* a = m->tween()->add(target, "same");
    zvTweenable* b = m->tween()->add(std::make_shared<Sprite>(), "same");
    EXPECT_TRUE(logged("duplicate zvTweenable name: same"));
    EXPECT_EQ(m->tween()->get("same"), a);
    // Releasing the handle that lost the name must not remove the entry of the one that holds it.
    b->release();
    EXPECT_EQ(m->tween()->get("same"), a);
}

TEST_F(TweenTest, ReleasingTheElementStopsItsTweens) {
    m->tween()->add(target, "p")->x(0, 100, 1, zvp::ease::linear);
    seconds(0.5);
    const double at = target->v["x"];
    m->release();
    seconds(1);
    EXPECT_EQ(target->v["x"], at);
    EXPECT_TRUE(ends.empty());
}
