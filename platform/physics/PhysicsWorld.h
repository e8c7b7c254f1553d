#pragma once
// The physics world of the dice, over Bullet. `step` advances it by the wall time given, in fixed
// sub-steps of which at most `maxSubSteps` run, so a slow frame slows the dice down instead of letting
// them tunnel through the floor. Our own rest rule decides sleep: a movable body whose linear and
// angular speeds stay at or below `kRestSpeed`, and whose position and orientation stay within
// `kRestDrift` of where that still period began, for more than `kRestSeconds`, falls asleep, together
// with the bodies it touches once they are at rest too.
#include <memory>
#include <vector>

#include "platform/physics/RigidBody.h"

class btDynamicsWorld;

namespace zvp::physics {

class PhysicsWorld {
  public:
    static constexpr float kRestSpeed = 0.1f;
    static constexpr float kRestDrift = 0.4f;
    static constexpr double kRestSeconds = 0.35;

    struct Options {
        double fixedStep = 1.0 / 120.0;  // seconds
        int maxSubSteps = 8;
    };
    PhysicsWorld();
    explicit PhysicsWorld(const Options& options);
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    Vec3 gravity() const;
    void setGravity(const Vec3& g);

    /// Takes the body into the world (a body is in at most one world); it stays owned by the caller.
    void add(RigidBody& body);
    void remove(RigidBody& body);
    size_t bodyCount() const { return bodies_.size(); }

    /// A paused world does not advance.
    bool paused = false;
    /// Advances by `seconds` of wall time; gives the sub-steps run.
    int step(double seconds);
    /// Simulated time so far.
    double simulatedSeconds() const { return simulated_; }
    int subStepsRun() const { return subSteps_; }
    const Options& options() const { return options_; }

  private:
    friend class RigidBody;
    struct Bullet;
    void afterSubStep();
    /// Runs the rest rule's clock for one sub-step; true once the body has been still long enough.
    bool atRest(RigidBody& body) const;
    void reinsert(RigidBody& body);
    btDynamicsWorld* dynamics() const;

    Options options_;
    std::unique_ptr<Bullet> bullet_;
    std::vector<RigidBody*> bodies_;
    double simulated_ = 0;
    int subSteps_ = 0;
};

}  // namespace zvp::physics
