#pragma once
// A booted app on the headless runtime (GL only where asked) with the dice scene, the die models
// from the build's data folder, a seeded generator, and a recorder of what the dice send. Frames
// advance the manual clock (ticks, tweens, delayed calls) and then run one 3D frame.
#include <functional>
#include <string>
#include <vector>

#include "app/DataLoader.h"
#include "tarnelle/SceneFixture.h"
#include "tarnelle/externals/3d/tn3DScene.h"
#include "views/Dice.h"
#include "views/DiceScene.h"
#include "zelvane/core/zvMainLoop.h"
#include "zelvane/core/zvRandom.h"
#include "zelvane/zvElement.h"

/// Every result message and sound, as "Message:args", with the frame it came in.
class DiceRecorder : public zvElement {
    ZV_CLASS(DiceRecorder, zvElement)
  public:
    struct Entry {
        std::string what;
        int frame;
        double ms;
    };
    std::vector<Entry> seen;
    int frame = 0;
    /// Runs inside the handler of RollDie, as the turn engine's reaction would.
    std::function<void()> onRoll;
    void onRollDie(int32_t sum) {
        add("RollDie:" + std::to_string(sum));
        if (onRoll) onRoll();
    }
    void onChanceRollResults(int32_t sum) { add("ChanceRollResults:" + std::to_string(sum)); }
    void onRollResult(int32_t sum) { add("RollResult:" + std::to_string(sum)); }
    void onShowRemoteRoll(int32_t a, int32_t b, int32_t c) {
        faces = {a, b, c};
        add("ShowRemoteRoll:" + std::to_string(a) + std::to_string(b) + std::to_string(c));
    }
    void onPlaySound(const std::string& name) { add("PlaySound:" + name); }
    std::vector<std::string> messages() const;
    /// The results (no sounds) seen so far.
    size_t results() const;
    std::vector<int32_t> faces;

  private:
    void add(std::string s);
};

class DiceFixture : public SceneFixture {
  protected:
    void SetUp() override { start(false); }
    void start(bool gl, uint64_t seed = 20240601);
    void frame(double ms = 1000.0 / 30);
    /// Frames until the dice have reported (or `limitMs` passed); gives the milliseconds it took.
    double untilReported(double limitMs = 12000);
    Dice& die(int i) { return *dice->die(i); }
    bool anyAwake() { return die(0).active() || die(1).active() || die(2).active(); }

    DiceScene* dice = nullptr;
    DiceRecorder* rec = nullptr;
};
