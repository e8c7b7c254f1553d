/*
 * Tests that tweens move six kinds of GPU and classic objects, and that each finish is reported
 * back to the element that owns the tween. A table of rows pairs a way to add a target with a way
 * to read its pose, so one body drives scene nodes and bare display objects alike. Time moves only
 * when a test advances the fixture's clock, so tweens are started first and values are read
 * between advances. The later tests cover killing tweens by their shared target and tweening blur
 * on filters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ClassicFixture.h"
#include "platform/gpu2d/Display.h"
#include "tarnelle/externals/gpu/nodes/tnGpuQuadNode.h"
#include "tarnelle/externals/gpu/nodes/tnGpuSpriteNode.h"
#include "tarnelle/nodes/tnShapeNode.h"
#include "tarnelle/nodes/tnTextNode.h"
#include "zelvane/core/zvMainLoop.h"
#include "zelvane/tools/helpers/zvTweenTargets.h"
#include "zelvane/tools/helpers/zvTweenable.h"
#include "zelvane/tools/zvTweenT.h"

namespace {
// Stands in for a game element that owns tweens. It keeps each finish report in arrival order, so
// a test can count them and inspect the last one.
class Animator : public zvElement {
    ZV_CLASS(Animator, zvElement)
public:
    std::vector<zv::Record> ends;
    // No test calls this directly; bind exposes it by name, so renaming it means changing the
    // binding too.
    void onTweenEnd(zv::Record r) { ends.push_back(r); }
};

/// The five tweened values of one object as it reports them.
struct Pose {
    // One scale stands for both axes: the readers fill it from scaleX, and scaleY is covered only
    // by the count of finish reports.
    double x, y, alpha, scale, rotation;
};
}  // namespace
ZV_REGISTER(Animator, "tests", 0)
void Animator::bind(zv::Binder<Animator>& b) { b.ZV_METHOD(Animator, onTweenEnd); }

class TweenTargetTest : public ClassicFixture {
protected:
    void SetUp() override {
        ClassicFixture::SetUp();
        animator = zv::create<Animator>();
    }
    // The main loop counts in milliseconds, so seconds(0.5) advances the clock by 500.
    void seconds(double s) { zv::MainLoop::advance(clock, s * 1000); }
    Animator* animator = nullptr;
};

TEST_F(TweenTargetTest, EveryNodeKindAndDisplayObjectTweensItsPose) {
    zvSceneT& scene = *animator->scene;
    auto quad = std::make_shared<zvp::g2d::Quad>(40, 20);
    quad->name = "bare quad";
    auto shape = std::make_shared<zvp::Shape>();
    shape->name = "bare shape";
    shape->beginFill(0xFF0000);
    shape->drawRect(0, 0, 30, 30);
    // The returned reader holds its own copy of the node pointer, so it stays valid after this
    // call returns and reads live values each time it runs.
    const auto nodePose = [](tnSceneNode* n) {
        return [n] { return Pose{n->x(), n->y(), n->alpha(), n->scaleX(), n->rotation()}; };
    };
    tnGpuQuadNode* gpuQuad = scene.createGpuQuadNode("gpuQuad");
    tnGpuSpriteNode* gpuPicture = scene.createGpuSpriteNode("gpuPicture");
    tnShapeNode* classicShape = scene.createShapeNode("classicShape");
    classicShape->asRect(50, 20, 0x00FF00);
    tnTextNode* classicText = scene.createTextNode("classicText");
    classicText->usingText("Payday");
    // Adding is deferred to a callable so that each target is tweened only when its row runs.
    // throughObject marks the scene nodes, whose finish report must carry an event record; the two
    // bare objects have none.
    struct Row {
        const char* name;
        std::function<zvTweenable*()> add;
        std::function<Pose()> pose;
        double turn;  // GPU content turns in radians, classic content in degrees
        bool throughObject;
    } rows[] = {
        {"gpuQuad", [&] { return animator->tween()->add(gpuQuad); }, nodePose(gpuQuad), 1.5, true},
        {"gpuPicture", [&] { return animator->tween()->add(gpuPicture); }, nodePose(gpuPicture), 1.5, true},
        {"classicShape", [&] { return animator->tween()->add(classicShape); }, nodePose(classicShape), 90, true},
        {"classicText", [&] { return animator->tween()->add(classicText); }, nodePose(classicText), 90, true},
        {"bare quad", [&] { return animator->tween()->add(std::static_pointer_cast<zvp::g2d::Node>(quad)); },
         [&] { return Pose{quad->x, quad->y, quad->alpha, quad->scaleX, quad->rotation}; }, 1.5, false},
        {"bare shape", [&] { return animator->tween()->add(std::static_pointer_cast<zvp::DisplayObject>(shape)); },
         [&] { return Pose{shape->x, shape->y, shape->alpha, shape->scaleX, shape->rotation}; }, 90, false},
    };
    // Rows share one animator and one clock, so each starts with an empty report list and plays
    // its tweens to the end before the next begins.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        animator->ends.clear();
        zvTweenable* h = row.add();
        ASSERT_TRUE(h);
        EXPECT_EQ(h->name, row.name) << "the handle takes its target's name";
        // No name was passed to add, so the lookup works only if the handle was filed under the
        // target's own name.
        EXPECT_EQ(animator->tween()->get(row.name), h);
        // Set before any tween can finish, since the release is checked at the last finish below.
        h->autoRelease();
        // Arguments are start, end, seconds and easing. Linear easing makes the expected value at
        // any moment a plain proportion, which expectPose relies on.
        h->x(0, 100, 1, zvp::ease::linear)
            ->y(10, 30, 1, zvp::ease::linear)
            ->alpha(1, 0, 1, zvp::ease::linear)
            ->scale(1, 2, 1, zvp::ease::linear)
            ->rotation(0, row.turn, 1, zvp::ease::linear);
        // k is the fraction of the run completed, and tol is scaled by each property's span. At k
        // 0.5 and tol 0.05, x must be within 5 of 50, y within 1 of 20, and a 90 degree turn
        // within 4.5 of 45.
        const auto expectPose = [&](double k, double tol) {
            const Pose p = row.pose();
            EXPECT_NEAR(p.x, 100 * k, 100 * tol);
            EXPECT_NEAR(p.y, 10 + 20 * k, 20 * tol);
            EXPECT_NEAR(p.alpha, 1 - k, tol);
            EXPECT_NEAR(p.scale, 1 + k, tol);
            EXPECT_NEAR(p.rotation, row.turn * k, row.turn * tol);
        };
        // The clock has not moved yet, so a y of 10 here means the start values are written as
        // soon as the tweens are made.
        expectPose(0, 1e-6);
        seconds(0.5);
        expectPose(0.5, 0.05);
        EXPECT_TRUE(animator->ends.empty());
        // Together with the first half second this reaches 1.05 s, just past the one second
        // duration, so every tween has ended and must rest exactly on its end value.
        seconds(0.55);
        expectPose(1, 1e-6);
        // Must stop the test on failure, because back() on an empty list is undefined.
        ASSERT_EQ(animator->ends.size(), 6u) << "x, y, alpha, scaleX, scaleY and rotation";
        const zv::Record& last = animator->ends.back();
        EXPECT_EQ(last.get("name").toString(), row.name);
        // All six tweens end at the same time, so the reports are expected in the order the tweens
        // were added, with rotation last.
        EXPECT_EQ(last.get("prop").toString(), "rotation");
        EXPECT_EQ(last.get("auto"), zv::Value(true)) << "the last finish releases the handle";
        // The name no longer resolves after the release, so h must not be used from here on.
        EXPECT_EQ(animator->tween()->get(row.name), nullptr);
        // A node moves what it shows through its setters: the finish carries its event.
        EXPECT_EQ(last.get("event").isRecord(), row.throughObject);
        if (row.throughObject) {
            EXPECT_TRUE(last.get("tweenable").asObject());
            EXPECT_EQ(last.get("event")["type"].toString(), "motionFinish");
            // The position in the event is the end value of the last property, 1.5 for GPU rows
            // and 90 for classic ones.
            EXPECT_DOUBLE_EQ(last.get("event")["position"].toNumber(), row.turn);
        }
    }
}

TEST_F(TweenTargetTest, OneTargetPerObjectSoKillingItsTweensStopsThemAll) {
    tnGpuQuadNode* n = animator->scene->createGpuQuadNode("panel");
    zvElement* other = zv::create<zvElement>();
    // Two elements tween the same node under different names, so only a target shared per object
    // can link the two tweens.
    other->tween()->add(n, "mine")->x(0, 100, 1, zvp::ease::linear);
    animator->tween()->add(n)->alpha(1, 0, 1, zvp::ease::linear);
    // The same target must come back whether the node is given as a pointer or wrapped in a script
    // value.
    EXPECT_EQ(zvTweenTargets::of(n), zvTweenTargets::of(zv::Value(static_cast<zvObject*>(n))));
    seconds(0.3);
    zvp::Tweener::global().killTweensOf(zvTweenTargets::of(n).get());
    // Taken mid-run, at about x 30 and alpha 0.7. Had the tweens survived, another half second
    // would carry them to about 80 and 0.2.
    const double x = n->x(), a = n->alpha();
    seconds(0.5);
    EXPECT_DOUBLE_EQ(n->x(), x);
    EXPECT_DOUBLE_EQ(n->alpha(), a);
    EXPECT_TRUE(animator->ends.empty()) << "killed tweens report no finish";
}

TEST_F(TweenTargetTest, BlursTweenOnGpuAndClassicObjects) {
    auto layer = std::make_shared<zvp::g2d::Container>();
    auto text = std::make_shared<zvp::TextField>();
    text->filters = {zvp::Filter::glow(0x000000, 0.4f, 5, 5, 10)};
    // The variables are built by a lambda that is called on the spot, so the tween receives a
    // finished value and not a callback.
    animator->tween()->add(std::static_pointer_cast<zvp::g2d::Node>(layer), "filter")->to(0.5, [] {
        zvp::TweenVars v;
        v.props = {{"blurX", 2}, {"blurY", 2}};
        return v;
    }());
    animator->tween()->add(std::static_pointer_cast<zvp::DisplayObject>(text), "glow")->prop("blurX", 5, 1, 0.5);
    seconds(0.6);
    ASSERT_TRUE(layer->filter.has_value()) << "a blur tweened on an object without one gives it one";
    // Both blur axes end at 2 and are read back through the filter's single radius.
    EXPECT_FLOAT_EQ(layer->filter->radius, 2);
    EXPECT_FLOAT_EQ(text->filters[0].blurX, 1);
    // The glow must be changed in place; replacing it with a plain blur would also satisfy the
    // check on blurX.
    EXPECT_EQ(text->filters[0].kind, zvp::Filter::Kind::Glow);
}
