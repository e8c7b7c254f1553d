#pragma once
// A particle emitter as a node: a container made at creation, with a particle system of an effect
// from the particle effect library inside, on the framework's animation clock. A timed run that is
// over releases the node after telling the element (`onParticleEffectEnd`); an endless one starts
// again. Once made global, x and y move the emitter, so particles already out stay where they are.
#include <limits>
#include <memory>
#include <string>

#include "tarnelle/externals/gpu/tnGpuSceneNode.h"

namespace zvp::g2d {
class ParticleSystem;
}

class tnGpuParticleNode : public tnGpuSceneNode {
    ZV_CLASS(tnGpuParticleNode, tnGpuSceneNode)
public:
    void onCreate();

    /// The effect's parsed description and the picture of that name in the held atlas "particles".
    tnGpuParticleNode* usingEffectFromLibrary(const std::string& effectID, const std::string& particleName);
    void start(double duration = std::numeric_limits<double>::max());
    void stop();
    /// From now on x and y move the emitter; the container goes to (0, 0).
    void global();
    bool isGlobal() const { return global_; }
    double emitAngle() const;
    /// Turns the emit angle and the particles' start and end rotation by the same amount.
    void setEmitAngle(double radians);
    /// The completion of the system's run.
    void onEffectOver();

    zvp::g2d::ParticleSystem* system() const { return system_.get(); }
    double desiredDuration = 0;

    tnSceneNode* setX(double v) override;
    tnSceneNode* setY(double v) override;

protected:
    void _release() override;

private:
    void dropSystem();
    void place(double v, float* emitter, float* container) const;
    std::shared_ptr<zvp::g2d::ParticleSystem> system_;
    bool global_ = false;
};
