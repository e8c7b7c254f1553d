/*
 * Runs dice throws from request to result. A physical throw resets and rolls the dice, then
 * frameStep polls them on every 3D frame and reports the faces once none is awake. A numeric throw
 * draws its faces first, poses the dice through fakeRoll and reports at once. Both paths share
 * _done, _fake, _count and _chance, and begin() gives each throw the serial that tells late
 * callbacks whether they still belong to it. onCreate must run first, as frameStep and world() use
 * the physics world without a test.
 */
#include "views/DiceScene.h"

#include "platform/gl3d/Scene3D.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "tarnelle/externals/3d/tn3DScene.h"
#include "views/Dice.h"
#include "zelvane/core/zvClock.h"
#include "zelvane/tools/zvActionT.h"
#include "zelvane/tools/zvLinkT.h"

ZV_REGISTER(DiceScene, "views", zv::ISingleton)

namespace {

constexpr float kGravity = -981;
constexpr float kFloorRestitution = 0.7f;
constexpr float kLensDegrees = 75;  // across the viewport's width
constexpr float kNear = 1, kFar = 10000;
constexpr const char* kSoundOne = "dice_roll_single";
constexpr const char* kSoundMany = "dice_roll";
constexpr const char* kNames[3] = {"d1", "d2", "d3"};
constexpr const char* kBadFace = "[Dice] posed face out of 1 to 6, die not used:";
constexpr const char* kUnsettled = "[Dice] a die did not settle; read as the dice lie after ms:";

/// A face from another device: 1 to 6, or 0 (not used) for anything else, which is logged.
int32_t checkedFace(const zv::Value& v, int32_t die, zvObject& logger) {
    if (v.isNothing()) return 0;
    const double d = v.toNumber();
    if (d == 0) return 0;
    // The range is tested before the cast, so the cast cannot overflow. A fraction such as 2.5
    // fails the last test and NaN fails them all; both are logged and count as 0.
    if (d >= 1 && d <= 6 && d == static_cast<int32_t>(d)) return static_cast<int32_t>(d);
    logger.log(kBadFace, "d" + std::to_string(die), v);
    return 0;
}

}  // namespace

void DiceScene::bind(zv::Binder<DiceScene>& b) {
    b.ZV_METHOD(DiceScene, onCreate)
        .ZV_METHOD(DiceScene, onRelease)
        .ZV_METHOD(DiceScene, onRollDie3D)
        .ZV_METHOD(DiceScene, onRollDie3DChance)
        .ZV_METHOD(DiceScene, onMathRollDie)
        .ZV_METHOD(DiceScene, onRollMathChance)
        .ZV_METHOD(DiceScene, onFakeRollDie3D)
        .ZV_METHOD(DiceScene, onCleanupGame)
        .ZV_METHOD(DiceScene, fakeRoll)
        .ZV_METHOD(DiceScene, frameStep)
        .ZV_METHOD(DiceScene, playRollSound);
}

DiceScene::DiceScene() = default;
DiceScene::~DiceScene() = default;

void DiceScene::onCreate() {
    zvp::gl3d::Scene3D* scene = tn3DScene::scene();
    // The scene stays paused while camera, listener and dice are put in place, and resumes at the
    // end of this method.
    if (scene) scene->pause();
    world_ = std::make_unique<zvp::physics::PhysicsWorld>();
    world_->setGravity({0, kGravity, 0});
    // The floor: the plane y = 0, infinite and immovable. Its mesh carries it but is never drawn.
    floor_ = std::make_shared<zvp::gl3d::Mesh>(zvp::gl3d::Geometry::plane(2 * kFloorHalf, 2 * kFloorHalf),
                                               zvp::gl3d::Material::flat(0xFFFFFF));
    floor_->name = "plane3D";
    floorBody_ = zvp::physics::RigidBody::plane({0, 1, 0});
    floorBody_->setRestitution(kFloorRestitution);
    floorBody_->follow(floor_);
    world_->add(*floorBody_);
    if (scene) {
        // Our engine draws one light; it is the point light over the table.
        scene->light.point = true;
        scene->light.position = {-80, 380, -170};
        scene->light.ambient = 0.4f;
        zvp::gl3d::Camera& cam = scene->camera;
        cam.position = {0, HEIGHT, -50};
        cam.target = {0, 0, 0};
        cam.up = {0, 1, 0};
        cam.fovXDegrees = kLensDegrees;
        cam.near = kNear;
        cam.far = kFar;
        // Seen as in a left-handed engine, so d1 (x = -15) stands on the left of the row.
        cam.leftHanded = true;
        // The listener holds a zv::Value rather than a bare this, and steps only if that still
        // yields a DiceScene.
        const zv::Value self(static_cast<zvObject*>(this));
        frameListener_ = scene->addEnterFrame([self] {
            if (auto* d = self.as<DiceScene>()) d->frameStep();
        });
    }
    // Without this start value the first physics step would span all the time since the clock's
    // zero.
    lastStepMs_ = zv::clock().nowMs();
    for (int32_t i = 0; i < 3; ++i) {
        auto* d = create<Dice>();
        // die() finds the dice again by these link names, so both must use kNames.
        link->add(d, kNames[i]);
        d->setup(i);
    }
    if (scene) scene->resume();
}

// The listener goes first, so no further frame steps a scene being taken down. The floor body
// leaves the world before it is destroyed, because the world was handed a reference to it and not
// its ownership.
void DiceScene::onRelease() {
    if (zvp::gl3d::Scene3D* s = tn3DScene::scene(); s && frameListener_) s->removeListener(frameListener_);
    frameListener_ = 0;
    if (floorBody_ && world_) world_->remove(*floorBody_);
    floorBody_.reset();
    floor_.reset();
}

// Null for an index outside 0 to 2, before the link exists, or when the target is not a Dice;
// callers test for it each time.
Dice* DiceScene::die(int32_t index) const {
    if (index < 0 || index > 2 || !link) return nullptr;
    return dynamic_cast<Dice*>(link->target(kNames[index]));
}

void DiceScene::begin(bool chance) {
    // The new serial makes the delayed sound of the previous throw stale, and tells frameStep that
    // a handler has started another throw.
    ++serial_;
    _chance = chance;
    startedMs_ = zv::clock().nowMs();
}

void DiceScene::onRollDie3D(int32_t dice) {
    throwDice(dice, false);
}

void DiceScene::onRollDie3DChance() {
    throwDice(1, true);
}

void DiceScene::throwDice(int32_t dice, bool chance) {
    // Any number other than 1 or 2, including 0 and negatives, throws all three dice.
    if (dice != 1 && dice != 2) dice = 3;
    begin(chance);
    _count = dice;
    _done = false;
    _fake = false;
    // All three are reset, not just those about to roll, so a die left over from a larger throw
    // does not stay in play.
    for (int32_t i = 0; i < 3; ++i)
        if (Dice* d = die(i)) d->reset();
    for (int32_t i = 0; i < 3; ++i) {
        // For 1 only index 1 (d2) rolls; for 2 indexes 0 and 2 (d1 and d3) roll; for 3 all do.
        const bool used = dice == 3 || (dice == 1 && i == 1) || (dice == 2 && i != 1);
        if (Dice* d = die(i); d && used) d->roll();
    }
    soundLater(dice);
}

void DiceScene::soundLater(int32_t dice) {
    if (dice <= 0) return;
    action()->delayMSWith(dice == 1 ? kSoundOneMs : kSoundManyMs, "playRollSound",
                          static_cast<int32_t>(serial_), std::string(dice == 1 ? kSoundOne : kSoundMany));
}

void DiceScene::playRollSound(int32_t serial, const std::string& sound) {
    // The serial travels as a signed number and is cast back before comparing, so the test holds
    // for its whole unsigned range.
    if (static_cast<uint32_t>(serial) == serial_) shout(ZV_MSG("PlaySound"), sound);
}

void DiceScene::onMathRollDie(int32_t dice) {
    rollNumbers(dice, false);
}

void DiceScene::onRollMathChance() {
    rollNumbers(1, true);
}

void DiceScene::rollNumbers(int32_t dice, bool chance) {
    int32_t f[3] = {0, 0, 0};
    if (dice == 1) {
        f[1] = irand(1, 6);
    } else if (dice == 2) {
        f[0] = irand(1, 6);
        f[2] = irand(1, 6);
    } else {
        for (int32_t& v : f) v = irand(1, 6);
    }
    fakeRoll(f[0], f[1], f[2]);
    // The mark is set only after fakeRoll, whose begin(false) clears it, and before report, which
    // reads it. A chance roll of 4 thus sends ChanceRollResults 4, RollResult 4 and ShowRemoteRoll
    // 0, 4, 0.
    _chance = chance;
    report(f[0], f[1], f[2]);
}

void DiceScene::onFakeRollDie3D(const zv::Value& die1, const zv::Value& die2, const zv::Value& die3) {
    fakeRoll(checkedFace(die1, 1, *this), checkedFace(die2, 2, *this), checkedFace(die3, 3, *this));
}

void DiceScene::fakeRoll(int32_t a, int32_t b, int32_t c) {
    auto face = [](int32_t v) { return v >= 1 && v <= 6; };
    // Bad faces become 0 before the count is worked out, so (7, 5, 0) is treated as (0, 5, 0), one
    // die.
    for (int32_t* v : {&a, &b, &c})
        if (!face(*v)) *v = 0;
    if (a == 0 && face(b) && c == 0)
        _count = 1;
    else if (face(a) && b == 0 && face(c))
        _count = 2;
    else if (face(a) && face(b) && face(c))
        _count = 3;
    begin(false);
    _done = false;
    _fake = true;
    for (int32_t i = 0; i < 3; ++i)
        if (Dice* d = die(i)) d->reset();
    const int32_t faces[3] = {a, b, c};
    for (int32_t i = 0; i < 3; ++i)
        if (Dice* d = die(i)) d->fake(faces[i]);
    // A pose with no die shown makes no sound.
    if (a || b || c) soundLater(_count);
}

void DiceScene::report(int32_t a, int32_t b, int32_t c) {
    const int32_t sum = a + b + c;
    if (_chance) {
        // Cleared before the shout: a handler may start a chance throw of its own, and clearing
        // afterwards would wipe that throw's mark.
        _chance = false;
        shout(ZV_MSG("ChanceRollResults"), sum);
    } else {
        shout(ZV_MSG("RollDie"), sum);
    }
    shout(ZV_MSG("RollResult"), sum);
    shout(ZV_MSG("ShowRemoteRoll"), a, b, c);
}

void DiceScene::onCleanupGame() {
    // The throw under way, if any, is abandoned: it never reports and its chance mark goes with it.
    begin(false);
    // With _done set, frameStep takes its idle branch when the dice rest and reports nothing.
    _done = true;
    _fake = false;
    for (int32_t i = 0; i < 3; ++i)
        if (Dice* d = die(i)) d->reset();
}

void DiceScene::frameStep() {
    Dice* dice[3] = {die(0), die(1), die(2)};
    const double now = zv::clock().nowMs();
    // Only a physical throw has a time limit. Putting its bodies to sleep here lets the rest test
    // below end the throw in this same frame.
    if (!_done && !_fake && now - startedMs_ >= kThrowLimitMs) {
        bool awake = false;
        for (Dice* d : dice) awake = awake || (d && d->active());
        if (awake) {
            log(kUnsettled, kThrowLimitMs);
            for (Dice* d : dice)
                if (d && d->body()) d->body()->setActive(false);
        }
    }
    bool awake = false;
    for (Dice* d : dice) awake = awake || (d && d->active());
    if (!awake) {
        if (!_fake && !_done) {
            const int32_t a = dice[0] ? dice[0]->result() : 0, b = dice[1] ? dice[1]->result() : 0,
                          c = dice[2] ? dice[2]->result() : 0;
            // Set before report, since a handler that starts the next throw sets _done to false,
            // and that must not be overwritten.
            _done = true;
            const uint32_t reported = serial_;
            report(a, b, c);
            // A handler may have begun the next throw already: its dice are not lined up.
            if (serial_ == reported)
                for (Dice* d : dice)
                    if (d) d->lineup(_count);
        } else {
            // A posed throw, or an idle scene, just ends here: its numbers were reported by
            // rollNumbers or were never meant to be.
            _done = true;
            _fake = false;
        }
    }
    // Whatever paused the world, it advances on every 3D frame.
    world_->paused = false;
    // The clock counts milliseconds and the step takes seconds: frames 16 ms apart advance the
    // world by 0.016.
    world_->step((now - lastStepMs_) / 1000.0);
    lastStepMs_ = now;
    world_->paused = false;
    for (Dice* d : dice)
        if (d) d->update();
}
