#pragma once
// The 3D dice: the camera, the floor (it acts but is not drawn, so the dice lie on the board picture),
// the physics world and three dice, and the roll protocol on the bus. A physical throw reports once
// no die is awake (or, for a die that never settles, ten seconds after it began); a numeric throw
// reports at once and poses the dice to match; a posed throw only shows faces. Results go out as
// RollDie (or ChanceRollResults), RollResult and ShowRemoteRoll, faces as (die 1, die 2, die 3)
// with 0 for a die not used: one die is d2, two are d1 and d3.
//
// Every throw has its own serial number and chance mark: a throw that a newer one (or the end of the
// game) abandons never reports, its sound does not play, and its chance mark dies with it.
#include <memory>

#include "zelvane/zvElement.h"

namespace zvp::gl3d {
class Mesh;
}
namespace zvp::physics {
class PhysicsWorld;
class RigidBody;
}  // namespace zvp::physics

class Dice;

class DiceScene : public zvElement {
    ZV_CLASS(DiceScene, zvElement)
  public:
    /// The camera's height and the height of the dice at rest.
    static constexpr int32_t HEIGHT = 200;
    /// The depth (z) of the row of dice.
    static constexpr int32_t OFFSET = -30;
    /// Half the edge of the floor's area.
    static constexpr float kFloorHalf = 200;
    /// A physical throw is read as the dice lie once it has rolled this long.
    static constexpr double kThrowLimitMs = 10000;
    static constexpr double kSoundOneMs = 600, kSoundManyMs = 900;

    DiceScene();
    ~DiceScene() override;

    void onCreate();
    void onRelease();
    void onRollDie3D(int32_t dice);
    void onRollDie3DChance();
    void onMathRollDie(int32_t dice);
    void onRollMathChance();
    void onFakeRollDie3D(const zv::Value& die1, const zv::Value& die2, const zv::Value& die3);
    void onCleanupGame();
    /// Poses the dice to show these faces (0: not used), without results.
    void fakeRoll(int32_t die1, int32_t die2, int32_t die3);
    /// The 3D scene's per-frame step: the rest test and its results, one physics step, the models.
    void frameStep();
    /// The delayed dice sound of throw `serial`; nothing once another throw has begun.
    void playRollSound(int32_t serial, const std::string& sound);

    /// d1, d2 or d3 by index 0 to 2.
    Dice* die(int32_t index) const;
    zvp::physics::PhysicsWorld& world() { return *world_; }
    const zvp::gl3d::Mesh* floor() const { return floor_.get(); }
    bool done() const { return _done; }
    bool faked() const { return _fake; }
    int32_t count() const { return _count; }
    /// The chance mark of the throw under way.
    bool chance() const { return _chance; }
    uint32_t serial() const { return serial_; }

  private:
    void throwDice(int32_t dice, bool chance);
    void rollNumbers(int32_t dice, bool chance);
    /// A new throw begins: the one before is abandoned.
    void begin(bool chance);
    void report(int32_t die1, int32_t die2, int32_t die3);
    void soundLater(int32_t dice);

    bool _done = true;
    bool _fake = false;
    int32_t _count = 0;
    bool _chance = false;
    uint32_t serial_ = 0;
    double startedMs_ = 0;
    double lastStepMs_ = 0;
    int frameListener_ = 0;
    std::unique_ptr<zvp::physics::PhysicsWorld> world_;
    std::shared_ptr<zvp::gl3d::Mesh> floor_;
    std::unique_ptr<zvp::physics::RigidBody> floorBody_;
};
