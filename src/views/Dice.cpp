/*
 * Runs one die, either through the physics or by a posed drop. setup builds model, box and body
 * and leaves the die at rest. roll gives the body a random turn and speeds, the box follows the
 * body, and result reads the face from the body; fake turns the box itself and tweens the die into
 * view, and shownFace reads the box. The model gets a new turn only through update, so that has to
 * run after the box has turned. reset stops running tweens and makes the die ready for the next
 * throw.
 */
#include "views/Dice.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "app/DataLoader.h"
#include "platform/gl3d/ModelLoader.h"
#include "platform/gl3d/Scene3D.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/tween/Tweener.h"
#include "tarnelle/externals/3d/tn3DScene.h"
#include "views/DiceScene.h"
#include "zelvane/tools/helpers/zvTweenable.h"
#include "zelvane/tools/zvTweenT.h"

ZV_REGISTER(Dice, "views", 0)

using zvp::gl3d::Mat4;
using zvp::gl3d::Vec3;

namespace {

constexpr float kRestitution = 0.3f;
constexpr float kMass = 500;
constexpr const char* kTweenName = "dice";
constexpr const char* kNoModel = "[Dice] model not loaded, the die is not drawn:";

float radians(float degrees) {
    return degrees * std::numbers::pi_v<float> / 180.0f;
}

/// The die's x, y and z for the tweening library; it writes nothing once the die is gone.
class DiceTarget : public zvp::TweenTarget {
  public:
    explicit DiceTarget(Dice* d) : die_(static_cast<zvObject*>(d)) {}
    // False means that the die is gone or the name is not x, y or z; value is then left untouched.
    bool getTweenProperty(const std::string& name, double& value) const override {
        const Dice* d = die_.as<Dice>();
        if (!d) return false;
        if (name == "x")
            value = d->x();
        else if (name == "y")
            value = d->y();
        else if (name == "z")
            value = d->z();
        else
            return false;
        return true;
    }
    bool setTweenProperty(const std::string& name, double value) override {
        Dice* d = die_.as<Dice>();
        if (!d) return false;
        if (name == "x")
            d->setX(value);
        else if (name == "y")
            d->setY(value);
        else if (name == "z")
            d->setZ(value);
        else
            return false;
        return true;
    }

  private:
    zv::Value die_;
};

/// The turn of the box about its own axes that brings a face's axis up.
Mat4 poseOf(int32_t value) {
    const Vec3 x{1, 0, 0}, z{0, 0, 1};
    switch (value) {
        case 5:
            return Mat4::rotate(radians(180), x);
        case 1:
            // A turn of -90 degrees about z takes +x down and -x up, which faceUp lists as 1. The
            // turn of +90 for 6 brings +x up instead.
            return Mat4::rotate(radians(-90), z);
        case 6:
            return Mat4::rotate(radians(90), z);
        // The further quarter turn about the box's own z, which now points up, spins it in place.
        case 3:
            return Mat4::rotate(radians(-90), x) * Mat4::rotate(radians(-90), z);
        case 4:
            return Mat4::rotate(radians(90), x) * Mat4::rotate(radians(-90), z);
        // Covers 2, since an unturned box has +y up and faceUp reads that as 2. Values outside 1
        // to 6 also end here.
        default:
            return Mat4{};
    }
}

}  // namespace

void Dice::bind(zv::Binder<Dice>& b) {
    b.ZV_METHOD(Dice, setup)
        .ZV_METHOD(Dice, reset)
        .ZV_METHOD(Dice, roll)
        .ZV_METHOD(Dice, fake)
        .ZV_METHOD(Dice, lineup)
        .ZV_METHOD(Dice, update)
        .ZV_METHOD(Dice, onRelease)
        .ZV_METHOD(Dice, x)
        .ZV_METHOD(Dice, y)
        .ZV_METHOD(Dice, z)
        .ZV_METHOD(Dice, active)
        .ZV_METHOD(Dice, result);
}

int32_t Dice::faceUp(const Vec3& right, const Vec3& up, const Vec3& forward) {
    const Vec3 axes[6] = {up, up * -1, right, right * -1, forward, forward * -1};
    // Runs in step with axes, so both must keep the same order. Opposite faces add up to 7: 2 and
    // 5, 6 and 1, 3 and 4.
    constexpr int32_t kFaces[6] = {2, 5, 6, 1, 3, 4};
    int32_t face = kFaces[0];
    // Angles from acos lie between 0 and pi, so 10 is above them all. With up.y = 0.1 and right.y
    // = -0.99, the first four angles are about 1.47, 1.67, 3.00 and 0.14, so the fourth axis leads
    // with face 1.
    float best = 10;
    for (int i = 0; i < 6; ++i) {
        // Rounding can push a component just past 1, where acos gives NaN. NaN loses the
        // comparison below, so without the clamp the axis that points straight up could be passed
        // over.
        const float angle = std::acos(std::clamp(axes[i].y, -1.0f, 1.0f));  // to the world's up (0, 1, 0)
        if (angle < best) {
            best = angle;
            face = kFaces[i];
        }
    }
    return face;
}

void Dice::setup(int32_t id) {
    _id = id;
    const std::string file = DataLoader::path + "./3d/dice" + std::to_string(id + 1) + ".obj";
    std::string error;
    model_ = zvp::gl3d::loadModel(file, &error);
    // After a failed load an empty object takes the model's place, because moveTo writes to model_
    // without a check of its own.
    if (!model_) {
        log(kNoModel, error);
        model_ = std::make_shared<zvp::gl3d::Object3D>();  // an empty node: placed and turned, never seen
    }
    model_->name = "dice" + std::to_string(id + 1);
    if (zvp::gl3d::Scene3D* s = tn3DScene::scene()) s->root().addChild(model_);
    box_ = std::make_shared<zvp::gl3d::Mesh>(zvp::gl3d::Geometry::box(SIZE, SIZE, SIZE),
                                             zvp::gl3d::Material::flat(0xFFFFFF));
    box_->name = "box";
    body_ = zvp::physics::RigidBody::box({SIZE, SIZE, SIZE}, kMass);
    body_->setRestitution(kRestitution);
    body_->follow(box_);
    if (auto* scene = dynamic_cast<DiceScene*>(creator())) scene->world().add(*body_);
    // Needs model, box and body, so it comes after them. The tween target does not exist yet on
    // this first call, which is why reset checks target_.
    reset();
    target_ = std::make_shared<DiceTarget>(this);
    tween()->add(target_, kTweenName);
}

void Dice::reset() {
    if (!body_) return;
    // A line-up or drop still under way would drag the die out of its rest.
    if (target_) zvp::Tweener::global().killTweensOf(target_.get());
    box_->transform = Mat4{};
    // Body and box are both turned back: result reads the body, while fake builds on the box.
    body_->setOrientation(Mat4{});
    const Vec3 rest{static_cast<float>(restX(_id)), DiceScene::HEIGHT, DiceScene::OFFSET};
    body_->setPosition(rest);
    box_->setPosition(rest);
    body_->setActive(false);
    body_->setMovable(false);
    update();
    _rolled = false;
}

void Dice::roll() {
    if (!body_) return;
    // reset left the body immovable, so it has to be freed before the speeds can carry it.
    body_->setMovable(true);
    body_->rotateWorld({1, 0, 0}, static_cast<float>(rand(0, 360)));
    body_->rotateWorld({0, 1, 0}, static_cast<float>(rand(0, 360)));
    body_->rotateWorld({0, 0, 1}, static_cast<float>(rand(0, 360)));
    auto push = [this] {
        const float a = static_cast<float>(rand(15, 20)), b = static_cast<float>(rand(15, 20));
        return Vec3{a, b, static_cast<float>(rand(15, 20))};
    };
    body_->setAngularVelocity(push());
    body_->setLinearVelocity(push());
    body_->setActive(true);
    body_->writePose();
    // Opens the way for result and lineup. A posed die never sets this, so result gives 0 for it.
    _rolled = true;
}

void Dice::fake(int32_t value) {
    if (!body_ || value == 0) return;
    // The pose is multiplied onto the present turn, so the box must come unturned from reset. Two
    // calls with 5 in a row would add up to 360 degrees and show 2 again. The body keeps its own
    // turn, so the face is read with shownFace.
    box_->transform = box_->transform * poseOf(value);
    update();
    const double down = 0;
    tweenTo(restX(_id), &down, DiceScene::OFFSET);
    body_->setActive(false);
}

void Dice::lineup(int32_t count) {
    if (!body_ || !_rolled) return;
    // For two dice, ids 0 and 1 go to x = -8 and 0; otherwise ids 0, 1 and 2 go to -15, 0 and 15.
    // The null pointer leaves y out of the tween, so the die keeps its height.
    tweenTo(count == 2 ? pairX(_id) : restX(_id), nullptr, DiceScene::OFFSET);
    // Puts the body to sleep so that the simulation leaves the position to the tween.
    body_->setActive(false);
}

void Dice::tweenTo(double toX, const double* toY, double toZ) {
    zvTweenable* t = tween()->get(kTweenName);
    if (!t) return;
    zvp::TweenVars vars;
    vars.props.push_back({"x", toX});
    if (toY) vars.props.push_back({"y", *toY});
    vars.props.push_back({"z", toZ});
    vars.ease = zvp::ease::quadInOut;
    t->to(kTweenSeconds, std::move(vars));
}

void Dice::update() {
    if (!model_ || !box_) return;
    model_->copyTransform(*box_);
    // The copy replaces the model's whole transform, its scale included, so the scale has to be
    // applied again after each copy.
    model_->scale({SIZE, SIZE, SIZE});
}

void Dice::onRelease() {
    if (target_) zvp::Tweener::global().killTweensOf(target_.get());
    // The scene root shares ownership of the model, so dropping model_ alone would leave it in the
    // scene.
    if (model_) model_->removeFromParent();
    model_.reset();
    box_.reset();
    body_.reset();
}

double Dice::x() const {
    return body_ ? body_->position().x : 0;
}
double Dice::y() const {
    return body_ ? body_->position().y : 0;
}
double Dice::z() const {
    return body_ ? body_->position().z : 0;
}
void Dice::setX(double v) {
    moveTo(0, v);
}
void Dice::setY(double v) {
    moveTo(1, v);
}
void Dice::setZ(double v) {
    moveTo(2, v);
}

// Changes one coordinate and keeps the other two of each object, so the turn and the model's scale
// stay. The check of body_ covers box and model too, as setup makes the three together and
// onRelease drops them together.
void Dice::moveTo(int axis, double v) {
    if (!body_) return;
    auto set = [axis, v](Vec3 p) {
        (axis == 0 ? p.x : axis == 1 ? p.y : p.z) = static_cast<float>(v);
        return p;
    };
    body_->setPosition(set(body_->position()));
    box_->setPosition(set(box_->position()));
    model_->setPosition(set(model_->position()));
}

bool Dice::active() const {
    return body_ && body_->active();
}

int32_t Dice::result() const {
    if (!_rolled || !body_) return 0;
    return faceUp(body_->right(), body_->up(), body_->forward());
}

// Turns the three unit axes by the box's transform to get the die's axes in the world, then asks
// faceUp as result does for the body.
int32_t Dice::shownFace() const {
    if (!box_) return 0;
    const Mat4& t = box_->transform;
    return faceUp(t.transformDirection({1, 0, 0}), t.transformDirection({0, 1, 0}),
                  t.transformDirection({0, 0, 1}));
}
