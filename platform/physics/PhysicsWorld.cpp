#include "platform/physics/PhysicsWorld.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>

#include "platform/physics/BulletMath.h"

namespace zvp::physics {

struct PhysicsWorld::Bullet {
    /// Bullet's solver thresholds are set for metres; ours are the dice's units.
    void scaleSolver(const Vec3& gravity, double fixedStep) {
        // Below the speed that one sub-step of gravity gives (times a margin), a contact does not
        // bounce: else a resting die hops on every sub-step and never comes to rest.
        world.getSolverInfo().m_restitutionVelocityThreshold =
            static_cast<btScalar>(std::max(0.2, 3 * gravity.length() * fixedStep));
    }
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
};

PhysicsWorld::PhysicsWorld() : PhysicsWorld(Options{}) {}

PhysicsWorld::PhysicsWorld(const Options& options) : options_(options), bullet_(std::make_unique<Bullet>()) {
    options_.fixedStep = std::max(options_.fixedStep, 1e-4);
    options_.maxSubSteps = std::max(options_.maxSubSteps, 1);
    bullet_->world.setInternalTickCallback(
        [](btDynamicsWorld* w, btScalar) {
            static_cast<PhysicsWorld*>(w->getWorldUserInfo())->afterSubStep();
        },
        this);
}

PhysicsWorld::~PhysicsWorld() {
    while (!bodies_.empty()) remove(*bodies_.back());
}

btDynamicsWorld* PhysicsWorld::dynamics() const {
    return &bullet_->world;
}

Vec3 PhysicsWorld::gravity() const {
    return fromBt(bullet_->world.getGravity());
}

void PhysicsWorld::setGravity(const Vec3& g) {
    bullet_->world.setGravity(toBt(g));
    bullet_->scaleSolver(g, options_.fixedStep);
}

void PhysicsWorld::add(RigidBody& body) {
    if (body.world_ == this) return;
    if (body.world_) body.world_->remove(body);
    body.world_ = this;
    bodies_.push_back(&body);
    bullet_->world.addRigidBody(body.body_.get());
    if (!body.movable_) body.body_->setActivationState(ISLAND_SLEEPING);
}

void PhysicsWorld::remove(RigidBody& body) {
    if (body.world_ != this) return;
    bullet_->world.removeRigidBody(body.body_.get());
    std::erase(bodies_, &body);
    body.world_ = nullptr;
}

void PhysicsWorld::reinsert(RigidBody& body) {
    const int state = body.body_->getActivationState();
    bullet_->world.removeRigidBody(body.body_.get());
    bullet_->world.addRigidBody(body.body_.get());
    body.body_->forceActivationState(state);
}

int PhysicsWorld::step(double seconds) {
    if (paused || !(seconds > 0)) return 0;
    // Bullet answers the sub-steps that were due; it runs at most the cap of them.
    const int n = std::min(bullet_->world.stepSimulation(static_cast<btScalar>(seconds), options_.maxSubSteps,
                                                         static_cast<btScalar>(options_.fixedStep)),
                           options_.maxSubSteps);
    simulated_ += n * options_.fixedStep;
    subSteps_ += n;
    for (RigidBody* b : bodies_) {
        if (!b->movedThisStep_) continue;
        b->movedThisStep_ = false;
        b->writePose();
    }
    return n;
}

void PhysicsWorld::afterSubStep() {
    // Bodies that touch form an island; an island falls asleep only when all its awake bodies are at
    // rest, or a body still at rest beside a resting one would wake it again and again.
    std::vector<int> blocked;
    for (RigidBody* b : bodies_) {
        if (!b->active()) continue;
        b->movedThisStep_ = true;
        if (!atRest(*b)) blocked.push_back(b->body_->getIslandTag());
    }
    for (RigidBody* b : bodies_) {
        if (!b->active() || b->stillFor_ <= kRestSeconds) continue;
        const int island = b->body_->getIslandTag();
        if (std::find(blocked.begin(), blocked.end(), island) == blocked.end()) b->setActive(false);
    }
}

bool PhysicsWorld::atRest(RigidBody& b) const {
    const btRigidBody& body = *b.body_;
    const bool slow =
        body.getLinearVelocity().length() <= kRestSpeed && body.getAngularVelocity().length() <= kRestSpeed;
    if (!slow) {
        b.stillFor_ = -1;
        return false;
    }
    const btTransform& t = body.getWorldTransform();
    const btTransform rest(toBtBasis(b.restOrientation_), toBt(b.restPosition_));
    const bool drifted = b.stillFor_ < 0 || t.getOrigin().distance(rest.getOrigin()) > kRestDrift ||
                         t.getRotation().angleShortestPath(rest.getRotation()) > kRestDrift;
    if (drifted) {  // a still period begins here
        b.stillFor_ = 0;
        b.restPosition_ = fromBt(t.getOrigin());
        b.restOrientation_ = fromBt(t.getBasis());
        return false;
    }
    b.stillFor_ += options_.fixedStep;
    return b.stillFor_ > kRestSeconds;
}

}  // namespace zvp::physics
