#include "platform/physics/RigidBody.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

#include "platform/gl3d/Scene3D.h"
#include "platform/physics/BulletMath.h"
#include "platform/physics/PhysicsWorld.h"

namespace zvp::physics {

namespace {
// Lengths: the torque each resists is the product of both bodies' values times the push between them.
constexpr float kSpinningFriction = 1.0f;
constexpr float kRollingFriction = 0.1f;
constexpr float kSlab = 5000;  // half the edge of the block under the plane
}  // namespace

std::unique_ptr<RigidBody> RigidBody::box(const Vec3& size, float mass) {
    auto shape = std::make_unique<btBoxShape>(btVector3(size.x / 2, size.y / 2, size.z / 2));
    return std::unique_ptr<RigidBody>(new RigidBody(std::move(shape), mass, false));
}

std::unique_ptr<RigidBody> RigidBody::plane(const Vec3& normal) {
    // Bullet's own plane gives a box one contact at a time, on which a die lying on a face can sink
    // and spin without end; a slab far wider than the dice ever roll gives the box all its corners.
    auto shape = std::make_unique<btBoxShape>(btVector3(kSlab, kSlab, kSlab));
    auto body = std::unique_ptr<RigidBody>(new RigidBody(std::move(shape), 0, true));
    const Vec3 n = normal.normalized();
    // Turn the slab's +y onto the normal and sink it so that its top face is the plane.
    const Vec3 up{0, 1, 0};
    const Vec3 axis = up.cross(n);
    const float angle = std::acos(std::clamp(up.dot(n), -1.0f, 1.0f));
    btTransform t;
    t.setIdentity();
    if (axis.length() > 1e-6f)
        t.setRotation(btQuaternion(toBt(axis.normalized()), angle));
    else if (n.y < 0)
        t.setRotation(btQuaternion(btVector3(1, 0, 0), SIMD_PI));
    t.setOrigin(toBt(n * -kSlab));
    body->body_->setWorldTransform(t);
    return body;
}

RigidBody::RigidBody(std::unique_ptr<btCollisionShape> shape, float mass, bool ground)
    : shape_(std::move(shape)), mass_(mass > 0 ? mass : 0), movable_(mass_ > 0), ground_(ground) {
    btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, shape_.get());
    body_ = std::make_unique<btRigidBody>(info);
    body_->setUserPointer(this);
    // Bullet never puts a body to sleep on its own: the world's rest rule does.
    body_->setSleepingThresholds(0, 0);
    // Without it nothing slows a spin about the contact's normal: a die would turn on its face for ever.
    // Bullet applies it only where there is rolling friction too, which is kept slight.
    body_->setSpinningFriction(kSpinningFriction);
    body_->setRollingFriction(kRollingFriction);
    rebuildMass();
}

RigidBody::~RigidBody() {
    if (world_) world_->remove(*this);
}

void RigidBody::rebuildMass() {
    const bool dynamic = movable_ && !ground_;
    btVector3 inertia(0, 0, 0);
    if (dynamic) shape_->calculateLocalInertia(mass_, inertia);
    body_->setMassProps(dynamic ? mass_ : 0, inertia);
    int flags = body_->getCollisionFlags();
    flags = dynamic ? (flags & ~btCollisionObject::CF_STATIC_OBJECT)
                    : (flags | btCollisionObject::CF_STATIC_OBJECT);
    body_->setCollisionFlags(flags);
    body_->updateInertiaTensor();
    if (!dynamic) {
        body_->setLinearVelocity(btVector3(0, 0, 0));
        body_->setAngularVelocity(btVector3(0, 0, 0));
    }
}

float RigidBody::restitution() const {
    return static_cast<float>(body_->getRestitution());
}

void RigidBody::setRestitution(float r) {
    body_->setRestitution(r);
}

void RigidBody::setMovable(bool on) {
    if (ground_ || mass_ <= 0) on = false;
    if (on != movable_) {
        movable_ = on;
        rebuildMass();
        // Static and moving bodies sit in different broadphase groups: the body goes in afresh.
        if (world_) world_->reinsert(*this);
    }
    if (on)
        setActive(true);
    else
        body_->setActivationState(ISLAND_SLEEPING);
}

bool RigidBody::active() const {
    return movable_ && body_->isActive();
}

void RigidBody::setActive(bool on) {
    if (!movable_) return;
    if (on) {
        body_->activate(true);
        resetRest();
    } else {
        body_->setLinearVelocity(btVector3(0, 0, 0));
        body_->setAngularVelocity(btVector3(0, 0, 0));
        body_->setActivationState(ISLAND_SLEEPING);
        resetRest();  // woken by a blow, it must come to rest anew
    }
}

void RigidBody::resetRest() {
    stillFor_ = -1;
}

Vec3 RigidBody::position() const {
    return fromBt(body_->getWorldTransform().getOrigin());
}

namespace {
void placed(btRigidBody& b, const btTransform& t, PhysicsWorld* world, btDynamicsWorld* bw) {
    b.setWorldTransform(t);
    b.setInterpolationWorldTransform(t);
    if (world && bw) bw->updateSingleAabb(&b);
}
}  // namespace

void RigidBody::setPosition(const Vec3& p) {
    btTransform t = body_->getWorldTransform();
    t.setOrigin(toBt(p));
    placed(*body_, t, world_, world_ ? world_->dynamics() : nullptr);
    resetRest();
}

Mat4 RigidBody::orientation() const {
    return fromBt(body_->getWorldTransform().getBasis());
}

void RigidBody::setOrientation(const Mat4& rotation) {
    btTransform t = body_->getWorldTransform();
    t.setBasis(toBtBasis(rotation));
    placed(*body_, t, world_, world_ ? world_->dynamics() : nullptr);
    resetRest();
}

void RigidBody::rotateWorld(const Vec3& axis, float degrees) {
    btTransform t = body_->getWorldTransform();
    const btQuaternion q(toBt(axis.normalized()), btRadians(degrees));
    t.setBasis(btMatrix3x3(q) * t.getBasis());
    placed(*body_, t, world_, world_ ? world_->dynamics() : nullptr);
    resetRest();
}

Mat4 RigidBody::transform() const {
    Mat4 m = orientation();
    const Vec3 p = position();
    m.m[12] = p.x;
    m.m[13] = p.y;
    m.m[14] = p.z;
    return m;
}

Vec3 RigidBody::linearVelocity() const {
    return fromBt(body_->getLinearVelocity());
}

void RigidBody::setLinearVelocity(const Vec3& v) {
    if (movable_) body_->setLinearVelocity(toBt(v));
}

Vec3 RigidBody::angularVelocity() const {
    return fromBt(body_->getAngularVelocity());
}

void RigidBody::setAngularVelocity(const Vec3& w) {
    if (movable_) body_->setAngularVelocity(toBt(w));
}

Vec3 RigidBody::right() const {
    return fromBt(body_->getWorldTransform().getBasis().getColumn(0));
}
Vec3 RigidBody::up() const {
    return fromBt(body_->getWorldTransform().getBasis().getColumn(1));
}
Vec3 RigidBody::forward() const {
    return fromBt(body_->getWorldTransform().getBasis().getColumn(2));
}

void RigidBody::writePose() const {
    if (auto t = target_.lock()) t->transform = transform();
}

}  // namespace zvp::physics
