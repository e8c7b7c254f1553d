#pragma once
// The GPU 2D framework's particle system: an emitter that sends textured (or plain) squares off at
// an angle and speed, pulled by gravity and by radial and tangential acceleration, growing,
// turning and changing colour over their life. It runs on an animation clock; a timed run reports
// completion once its time is over and its last particle has gone.
//
// An effect description is an XML document; each setting is an element found anywhere in it, an
// unknown element is ignored and a missing one keeps its default:
//   <maxParticles value="100"/>                     at most this many alive at once
//   <lifespan value="1" variance="0"/>              seconds
//   <emitterVariance x="0" y="0"/>                  spread of birth places round the emitter
//   <emitAngle value="270" variance="0"/>           degrees (0 to the right, 90 down)
//   <speed value="100" variance="0"/>               units per second
//   <gravity x="0" y="0"/>                          units per second squared
//   <radialAcceleration value="0" variance="0"/>    away from the birth place
//   <tangentialAcceleration value="0" variance="0"/>
//   <startSize value="16" variance="0"/>  <endSize value="16" variance="0"/>        units
//   <startRotation value="0" variance="0"/>  <endRotation value="0" variance="0"/>  degrees
//   <startColor r="1" g="1" b="1" a="1"/>  <startColorVariance r="0" g="0" b="0" a="0"/>
//   <endColor r="1" g="1" b="1" a="0"/>  <endColorVariance r="0" g="0" b="0" a="0"/>
//   <blend value="add"/>                            a blend mode name, "normal" by default
// Particles are born at max / lifespan a second.
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "platform/gpu2d/AnimationClock.h"
#include "platform/gpu2d/Display.h"

namespace pugi {
class xml_node;
}

namespace zvp::g2d {

struct ParticleColor {
    float r = 1, g = 1, b = 1, a = 1;
};

/// A setting with its random spread: each particle takes value + variance x [-1, 1).
struct Spread {
    float value = 0, variance = 0;
};

struct ParticleEffect {
    int maxParticles = 100;
    Spread lifespan{1, 0};
    float emitterXVariance = 0, emitterYVariance = 0;
    Spread emitAngle{270, 0};  // degrees
    Spread speed{100, 0};
    float gravityX = 0, gravityY = 0;
    Spread radialAcceleration, tangentialAcceleration;
    Spread startSize{16, 0}, endSize{16, 0};
    Spread startRotation, endRotation;  // degrees
    ParticleColor startColor{1, 1, 1, 1}, startColorVariance{0, 0, 0, 0};
    ParticleColor endColor{1, 1, 1, 0}, endColorVariance{0, 0, 0, 0};
    Blend blend = Blend::Normal;

    /// Reads a description; the most particles are held to 0..10000 and a lifespan to at least 1 ms.
    static ParticleEffect read(const pugi::xml_node& document);
};

class ParticleSystem : public Node, public IAnimatable {
public:
    /// A run that never ends by itself.
    static constexpr double kEndless = std::numeric_limits<double>::max();

    /// `picture` with no texture draws plain squares.
    ParticleSystem(const ParticleEffect& effect, Picture picture, uint32_t seed = 1);

    /// Where new particles are born (the system's own units).
    float emitterX = 0, emitterY = 0;
    /// Radians, as the framework turns things; taken from the description at creation.
    float emitAngle = 0, emitAngleVariance = 0;
    float startRotation = 0, startRotationVariance = 0;
    float endRotation = 0, endRotationVariance = 0;

    /// Emits for that many seconds (kEndless: until stopped).
    void start(double duration = kEndless);
    /// No more particles are born; with `clear` the live ones go too. A stopped run never completes.
    void stop(bool clear = false);
    bool isEmitting() const { return emissionTime_ > 0; }
    int numParticles() const { return static_cast<int>(particles_.size()); }
    int capacity() const { return effect_.maxParticles; }
    const ParticleEffect& effect() const { return effect_; }
    /// Called once a timed run is over and its last particle has gone.
    std::function<void()> onComplete;

    void advanceTime(double seconds) override;
    RectF ownBounds() const override;

    struct Particle {
        float x = 0, y = 0, startX = 0, startY = 0;
        float vx = 0, vy = 0;
        float radialAcceleration = 0, tangentialAcceleration = 0;
        float size = 0, sizeDelta = 0;
        float rotation = 0, rotationDelta = 0;
        ParticleColor color, colorDelta;
        float timeLeft = 0;
    };
    const std::vector<Particle>& particles() const { return particles_; }

protected:
    void drawSelf(Painter& p, const Matrix& m, float a, BlendMode b) override;

private:
    float spread(const Spread& s);
    void emit();
    ParticleEffect effect_;
    Picture picture_;
    std::mt19937 random_;
    std::vector<Particle> particles_;
    double emissionTime_ = 0;
    double birthDebt_ = 0;  // seconds of emission not yet turned into particles
    bool timedRun_ = false;
};

}  // namespace zvp::g2d
