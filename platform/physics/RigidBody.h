#pragma once
// One rigid body of the physics world: a box (mass, movable or not) or the ground plane, with
// restitution, an awake (active) or asleep state, a pose and velocities. A body may follow a 3D
// object: after each step in which it moved, the world writes its pose into that object.
#include <memory>

#include "platform/gl3d/Math3D.h"

class btRigidBody;
class btCollisionShape;

namespace zvp::gl3d {
class Object3D;
}

namespace zvp::physics {

using gl3d::Mat4;
using gl3d::Vec3;

class PhysicsWorld;

class RigidBody {
  public:
    /// A box with these full edge lengths, centred on its position; movable when mass > 0.
    static std::unique_ptr<RigidBody> box(const Vec3& size, float mass);
    /// The plane through the origin with this normal, immovable; what lies under it is solid, to
    /// thousands of units each way (no die rolls that far).
    static std::unique_ptr<RigidBody> plane(const Vec3& normal);
    ~RigidBody();
    RigidBody(const RigidBody&) = delete;
    RigidBody& operator=(const RigidBody&) = delete;

    float restitution() const;
    void setRestitution(float r);
    float mass() const { return mass_; }

    /// An immovable body stays where it is put and only stops others; making a body movable wakes it.
    bool movable() const { return movable_; }
    void setMovable(bool on);
    /// Awake: simulated. A movable body falls asleep by the world's rest rule and wakes when struck.
    bool active() const;
    void setActive(bool on);

    Vec3 position() const;
    void setPosition(const Vec3& p);
    /// The rotation part of the pose (no translation).
    Mat4 orientation() const;
    void setOrientation(const Mat4& rotation);
    /// Turns the body about a world axis through its centre.
    void rotateWorld(const Vec3& axis, float degrees);
    /// The pose: rotation and translation.
    Mat4 transform() const;

    Vec3 linearVelocity() const;
    void setLinearVelocity(const Vec3& v);
    /// Radians per second about each world axis.
    Vec3 angularVelocity() const;
    void setAngularVelocity(const Vec3& w);

    /// The body's own axes in world space: +x, +y and +z of its present orientation.
    Vec3 right() const;
    Vec3 up() const;
    Vec3 forward() const;

    /// The object whose transform takes the pose after each step in which the body moved.
    void follow(std::weak_ptr<gl3d::Object3D> target) { target_ = std::move(target); }
    /// Writes the pose into the followed object now.
    void writePose() const;

    PhysicsWorld* world() const { return world_; }

  private:
    friend class PhysicsWorld;
    RigidBody(std::unique_ptr<btCollisionShape> shape, float mass, bool ground);
    void rebuildMass();
    void resetRest();

    std::unique_ptr<btCollisionShape> shape_;
    std::unique_ptr<btRigidBody> body_;
    std::weak_ptr<gl3d::Object3D> target_;
    PhysicsWorld* world_ = nullptr;
    float mass_ = 0;
    bool movable_ = false;
    bool ground_ = false;
    // The rest rule: how long the body has been still, and where the still period began.
    double stillFor_ = -1;  // below 0: not still
    Vec3 restPosition_;
    Mat4 restOrientation_;
    bool movedThisStep_ = false;
};

}  // namespace zvp::physics
