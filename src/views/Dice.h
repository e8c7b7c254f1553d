#pragma once
// One die of the dice scene: the model that is drawn, and an undrawn box that carries the physics
// body and its pose. Positions written through x, y and z move body, box and model at once; the
// die is its own tween target "dice". Made and driven by DiceScene only.
#include <memory>

#include "platform/gl3d/Math3D.h"
#include "zelvane/zvElement.h"

namespace zvp::gl3d {
class Object3D;
class Mesh;
}  // namespace zvp::gl3d
namespace zvp::physics {
class RigidBody;
}
namespace zvp {
class TweenTarget;
}

class Dice : public zvElement {
    ZV_CLASS(Dice, zvElement)
  public:
    /// Edge of the box and scale of the model.
    static constexpr int32_t SIZE = 10;
    static constexpr double kTweenSeconds = 0.5;

    /// The face that axes (the die's +x, +y and +z in the world) show on top: the axis nearest the
    /// world's up in the order up, down, right, left, forward, backward, the earlier winning a tie.
    static int32_t faceUp(const zvp::gl3d::Vec3& right, const zvp::gl3d::Vec3& up,
                          const zvp::gl3d::Vec3& forward);
    /// x of die `id` at rest and after any throw but a physical one of two dice.
    static double restX(int32_t id) { return -15 + 15 * id; }
    /// x of die `id` lined up after a physical throw of two dice.
    static double pairX(int32_t id) { return -8 + 8 * id; }

    void setup(int32_t id);
    /// Back to rest: upright, immovable and asleep at the camera's height, out of view.
    void reset();
    /// A physical throw: a random turn, spin and push.
    void roll();
    /// Shows `value` on top without physics and drops into view (0: stays at rest).
    void fake(int32_t value);
    /// After a physical throw: slides into the row for a throw of `count` dice.
    void lineup(int32_t count);
    /// The model takes the box's pose at the model's scale.
    void update();
    void onRelease();

    double x() const;
    double y() const;
    double z() const;
    void setX(double v);
    void setY(double v);
    void setZ(double v);
    /// The body is awake.
    bool active() const;
    /// The face on top after a physical throw; 0 when the die was not thrown.
    int32_t result() const;
    /// The face the drawn die shows on top (posed or thrown).
    int32_t shownFace() const;

    int32_t id() const { return _id; }
    bool rolled() const { return _rolled; }
    zvp::physics::RigidBody* body() const { return body_.get(); }
    const std::shared_ptr<zvp::gl3d::Object3D>& model() const { return model_; }
    const std::shared_ptr<zvp::gl3d::Mesh>& box() const { return box_; }

  private:
    void moveTo(int axis, double v);
    void tweenTo(double x, const double* y, double z);

    int32_t _id = 0;
    bool _rolled = false;
    std::shared_ptr<zvp::gl3d::Object3D> model_;
    std::shared_ptr<zvp::gl3d::Mesh> box_;
    std::unique_ptr<zvp::physics::RigidBody> body_;
    std::shared_ptr<zvp::TweenTarget> target_;
};
