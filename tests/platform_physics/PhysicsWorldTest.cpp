/*
 * Drops, pushes and turns rigid bodies and checks where they end up and when they fall asleep.
 * Table supplies a world with a floor and makes dice for it; tests then call step directly or
 * settle, which steps until the listed bodies sleep. The world turns frame time into fixed
 * sub-steps, and the rest rule, the pause and the cap all show in the number of those. Bodies are
 * owned by the test or the table and handed to the world by reference.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "platform/gl3d/Scene3D.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"

using namespace zvp::physics;
using zvp::gl3d::Object3D;

namespace {

/// A world with the floor and the dice's gravity; boxes of edge 10 as the dice are.
struct Table {
    PhysicsWorld world;
    std::unique_ptr<RigidBody> floor = RigidBody::plane({0, 1, 0});
    Table() {
        world.setGravity({0, -981, 0});
        floor->setRestitution(0.7f);
        world.add(*floor);
    }
    // The world only gets a reference; the caller must keep the returned pointer for as long as
    // the die is to take part.
    std::unique_ptr<RigidBody> die(const Vec3& at) {
        auto b = RigidBody::box({10, 10, 10}, 500);
        b->setRestitution(0.3f);
        b->setPosition(at);
        world.add(*b);
        return b;
    }
    /// Frames of 1/30 s until no body is awake; gives the seconds it took (or the limit).
    double settle(double limit = 20) {
        // Only what stands in bodies is watched, so fill it first: with an empty list this stops
        // after one frame. If something never sleeps, the result is at least the limit, which
        // fails a check on the time taken.
        double t = 0;
        while (t < limit) {
            world.step(1.0 / 30);
            t += 1.0 / 30;
            bool awake = false;
            for (const RigidBody* b : bodies) awake = awake || b->active();
            if (!awake) break;
        }
        return t;
    }
    std::vector<const RigidBody*> bodies;
};

}  // namespace

TEST(PhysicsWorld, ADroppedBoxLandsOnTheFloorAndFallsAsleepByTheRestRule) {
    Table t;
    auto box = t.die({0, 200, -30});
    // A tilted, spinning start makes the box land on an edge or corner and tumble, instead of
    // settling flat at once.
    box->rotateWorld({1, 0, 0}, 33);
    box->rotateWorld({0, 0, 1}, 71);
    box->setAngularVelocity({17, 15, 19});
    box->setLinearVelocity({16, 18, 15});
    auto model = std::make_shared<Object3D>();
    box->follow(model);
    t.bodies = {box.get()};
    EXPECT_TRUE(box->active());
    const double took = t.settle();
    EXPECT_LT(took, 10) << "a die comes to rest well inside ten seconds";
    EXPECT_FALSE(box->active());
    EXPECT_NEAR(box->position().y, 5, 0.2) << "resting on a face, its centre half an edge up";
    EXPECT_LT(box->linearVelocity().length(), 1e-6) << "asleep means still";
    // One of its axes points straight up.
    const float best =
        std::max({std::abs(box->right().y), std::abs(box->up().y), std::abs(box->forward().y)});
    // The absolute values accept whichever face is up; 0.999 allows a tilt of about 2.6 degrees.
    EXPECT_GT(best, 0.999f);
    EXPECT_EQ(model->transform.translation(), box->position()) << "the followed object took the last pose";
    EXPECT_GT(t.world.simulatedSeconds(), PhysicsWorld::kRestSeconds);
}

TEST(PhysicsWorld, RestNeedsSlownessForLongerThanTheRestPeriod) {
    PhysicsWorld world;
    // Without gravity, floor or contact the speeds stay as set, so only the rest rule can put a
    // body to sleep.
    world.setGravity({0, 0, 0});
    auto slow = RigidBody::box({10, 10, 10}, 500), fast = RigidBody::box({10, 10, 10}, 500);
    fast->setPosition({100, 0, 0});
    world.add(*slow);
    world.add(*fast);
    slow->setLinearVelocity({0.05f, 0, 0});
    fast->setLinearVelocity({0.2f, 0, 0});
    const double dt = world.options().fixedStep;
    // The still period begins on the first sub-step; it must last more than 0.35 s.
    while (slow->active() && world.subStepsRun() < 1000) world.step(dt);
    const int still = world.subStepsRun() - 1;  // sub-steps after the one the period began on
    // Together the two bounds pin sleep to one sub-step, the first at which the rest period is
    // full. The 1e-9 absorbs rounding where whole sub-steps add up to just that period.
    EXPECT_GE(still * dt, PhysicsWorld::kRestSeconds - 1e-9);
    EXPECT_LT((still - 1) * dt, PhysicsWorld::kRestSeconds);
    EXPECT_TRUE(fast->active()) << "faster than the rest speed: awake";
    for (int i = 0; i < 200; ++i) world.step(dt);
    EXPECT_TRUE(fast->active());
    EXPECT_NEAR(fast->position().x, 100 + 0.2 * world.simulatedSeconds(), 1e-3);
}

TEST(PhysicsWorld, SubStepsAreFixedAndCappedAndAPausedWorldStands) {
    Table t;
    auto box = t.die({0, 100, 0});
    const PhysicsWorld::Options& o = t.world.options();
    // 3 sub-steps run and 0.5 of one is left; 0.5 + 0.6 = 1.1 then gives 1 more.
    EXPECT_EQ(t.world.step(o.fixedStep * 3.5), 3);
    EXPECT_EQ(t.world.step(o.fixedStep * 0.6), 1) << "the remainder carries over";
    // A frame of a whole second runs only the capped number of sub-steps: the dice slow down.
    EXPECT_EQ(t.world.step(1.0), o.maxSubSteps);
    // Simulated time counts the sub-steps run, 3 + 1 and the capped frame, not the frame time
    // passed in.
    EXPECT_NEAR(t.world.simulatedSeconds(), (4 + o.maxSubSteps) * o.fixedStep, 1e-9);
    const Vec3 before = box->position();
    t.world.paused = true;
    EXPECT_EQ(t.world.step(0.5), 0);
    EXPECT_EQ(box->position(), before);
    t.world.paused = false;
    EXPECT_EQ(t.world.step(-1), 0);
    // A slow frame cannot carry a falling box through the floor.
    for (int i = 0; i < 40; ++i) t.world.step(1.0);
    // Resting height is 5, half an edge; a little sinking is allowed, falling through is not.
    EXPECT_GT(box->position().y, 4);
}

TEST(PhysicsWorld, ImmovableBodiesStayPutAndStopOthersAndMovingOneWakesIt) {
    Table t;
    auto shelf = t.die({0, 50, 0});
    shelf->setMovable(false);
    EXPECT_FALSE(shelf->active());
    auto falling = t.die({0, 80, 0});
    t.bodies = {falling.get()};
    t.settle();
    EXPECT_EQ(shelf->position(), (Vec3{0, 50, 0}));
    // The shelf's top is at 50 + 5 and the die's centre half an edge higher, at 60.
    EXPECT_NEAR(falling->position().y, 60, 0.3) << "it landed on the immovable box";
    shelf->setMovable(true);
    EXPECT_TRUE(shelf->active()) << "made movable, it wakes";
    t.bodies = {shelf.get(), falling.get()};
    t.settle();
    EXPECT_NEAR(shelf->position().y, 5, 0.2);
    // Stacked on the fallen shelf its centre would be at 15, beside it at 5; left asleep in
    // mid-air it would still be near 60.
    EXPECT_LT(falling->position().y, 15.3) << "the sleeping box was woken and fell with it";
    EXPECT_FALSE(falling->active());
}

TEST(PhysicsWorld, RotationsAboutWorldAxesComposeInOrder) {
    auto b = RigidBody::box({10, 10, 10}, 500);
    b->rotateWorld({0, 0, 1}, 90);  // +x turns to +y
    EXPECT_NEAR(b->right().y, 1, 1e-6);
    b->rotateWorld({1, 0, 0}, 90);  // then about world x: +y turns to +z
    // About the body's own x axis, which now points along +y, the second turn would have left
    // right() where it was.
    EXPECT_NEAR(b->right().z, 1, 1e-6);
    EXPECT_NEAR(b->up().x, -1, 1e-6);
    EXPECT_NEAR(b->forward().y, -1, 1e-6);
    // Replaces the orientation instead of adding to it, so the identity undoes both turns.
    b->setOrientation(zvp::gl3d::Mat4{});
    EXPECT_NEAR(b->up().y, 1, 1e-6);
    auto floor = RigidBody::plane({0, 2, 0});
    EXPECT_FALSE(floor->movable());
    floor->setMovable(true);
    EXPECT_FALSE(floor->movable()) << "the plane is always immovable";
    floor->setLinearVelocity({1, 0, 0});
    EXPECT_EQ(floor->linearVelocity(), (Vec3{0, 0, 0}));
}
