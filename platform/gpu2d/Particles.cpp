/*
 * Reads an effect from XML and runs it as a stream of moving, fading squares. Each advanceTime
 * first moves the living and drops the dead, then turns elapsed time into births through emit, and
 * last checks whether a timed run is over; drawSelf then draws what particles_ holds. emit fixes a
 * particle's random values and its rates of change at birth, so later steps draw no random numbers
 * for it. The same seed, settings and steps therefore repeat the same run.
 */
#include "platform/gpu2d/Particles.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <pugixml.hpp>

namespace zvp::g2d {
namespace {
constexpr float kDegrees = static_cast<float>(std::numbers::pi / 180.0);

// Searches the whole tree depth first, so the first element of that name counts and later ones are
// ignored.
pugi::xml_node find(const pugi::xml_node& doc, const char* name) {
    return doc.find_node([name](const pugi::xml_node& n) { return std::string_view(n.name()) == name; });
}

// A missing attribute, a NaN or an infinity gives the fallback, which keeps non-finite numbers out
// of the simulation.
float number(const pugi::xml_node& n, const char* attr, float fallback) {
    const pugi::xml_attribute a = n.attribute(attr);
    if (!a) return fallback;
    const float v = a.as_float(fallback);
    return std::isfinite(v) ? v : fallback;
}

// Each attribute falls back by itself: an element with only a variance keeps the default value.
void readSpread(const pugi::xml_node& doc, const char* name, Spread& s) {
    if (const pugi::xml_node n = find(doc, name)) {
        s.value = number(n, "value", s.value);
        s.variance = number(n, "variance", s.variance);
    }
}

void readColor(const pugi::xml_node& doc, const char* name, ParticleColor& c) {
    if (const pugi::xml_node n = find(doc, name)) {
        c.r = number(n, "r", c.r);
        c.g = number(n, "g", c.g);
        c.b = number(n, "b", c.b);
        c.a = number(n, "a", c.a);
    }
}

ParticleColor clamped(ParticleColor c) {
    c.r = std::clamp(c.r, 0.0f, 1.0f);
    c.g = std::clamp(c.g, 0.0f, 1.0f);
    c.b = std::clamp(c.b, 0.0f, 1.0f);
    c.a = std::clamp(c.a, 0.0f, 1.0f);
    return c;
}
}  // namespace

ParticleEffect ParticleEffect::read(const pugi::xml_node& doc) {
    ParticleEffect e;
    // The clamp comes before the cast, since converting a float outside int's range is undefined.
    if (const pugi::xml_node n = find(doc, "maxParticles"))
        e.maxParticles = static_cast<int>(std::clamp(number(n, "value", 100), 0.0f, 10000.0f));
    readSpread(doc, "lifespan", e.lifespan);
    // advanceTime divides this into the time per birth; at zero its birth loop would never end.
    e.lifespan.value = std::max(e.lifespan.value, 0.001f);
    if (const pugi::xml_node n = find(doc, "emitterVariance")) {
        e.emitterXVariance = number(n, "x", 0);
        e.emitterYVariance = number(n, "y", 0);
    }
    readSpread(doc, "emitAngle", e.emitAngle);
    readSpread(doc, "speed", e.speed);
    if (const pugi::xml_node n = find(doc, "gravity")) {
        e.gravityX = number(n, "x", 0);
        e.gravityY = number(n, "y", 0);
    }
    readSpread(doc, "radialAcceleration", e.radialAcceleration);
    readSpread(doc, "tangentialAcceleration", e.tangentialAcceleration);
    readSpread(doc, "startSize", e.startSize);
    readSpread(doc, "endSize", e.endSize);
    readSpread(doc, "startRotation", e.startRotation);
    readSpread(doc, "endRotation", e.endRotation);
    readColor(doc, "startColor", e.startColor);
    readColor(doc, "startColorVariance", e.startColorVariance);
    readColor(doc, "endColor", e.endColor);
    readColor(doc, "endColorVariance", e.endColorVariance);
    if (const pugi::xml_node n = find(doc, "blend")) {
        const Blend b = blendFromName(n.attribute("value").as_string());
        e.blend = b == Blend::Auto ? Blend::Normal : b;
    }
    return e;
}

ParticleSystem::ParticleSystem(const ParticleEffect& effect, Picture picture, uint32_t seed)
    : effect_(effect), picture_(std::move(picture)), random_(seed) {
    // From here on emit reads these radian copies, not the effect's degrees, so changing them
    // affects later births only. 270 degrees becomes about 4.71.
    emitAngle = effect.emitAngle.value * kDegrees;
    emitAngleVariance = effect.emitAngle.variance * kDegrees;
    startRotation = effect.startRotation.value * kDegrees;
    startRotationVariance = effect.startRotation.variance * kDegrees;
    endRotation = effect.endRotation.value * kDegrees;
    endRotationVariance = effect.endRotation.variance * kDegrees;
    blend = effect.blend;
    particles_.reserve(static_cast<size_t>(effect.maxParticles));
}

void ParticleSystem::start(double duration) {
    // NaN and negative durations become 0. Such a run is still timed: with no particles alive it
    // completes on the next positive step. Live particles from an earlier run are kept.
    emissionTime_ = std::isnan(duration) ? 0 : std::max(duration, 0.0);
    timedRun_ = emissionTime_ != kEndless;
    birthDebt_ = 0;
}

void ParticleSystem::stop(bool clear) {
    emissionTime_ = 0;
    // Without this the next step with no particles left would call onComplete.
    timedRun_ = false;
    birthDebt_ = 0;
    if (clear) particles_.clear();
}

float ParticleSystem::spread(const Spread& s) {
    std::uniform_real_distribution<float> d(-1.0f, 1.0f);
    // A value of 100 with variance 20 gives 80 up to 120.
    return s.value + s.variance * d(random_);
}

void ParticleSystem::emit() {
    const float life = spread(effect_.lifespan);
    // A variance larger than the lifespan can give zero or less. That birth is skipped, which also
    // keeps the divisions by life below valid.
    if (!(life > 0)) return;
    Particle p;
    p.timeLeft = life;
    // The origin is the emitter itself, not the scattered birth place, so radial acceleration
    // points away from the emitter even for particles born off centre.
    p.startX = emitterX;
    p.startY = emitterY;
    p.x = emitterX + spread({0, effect_.emitterXVariance});
    p.y = emitterY + spread({0, effect_.emitterYVariance});
    const float angle = spread({emitAngle, emitAngleVariance});
    const float speed = spread(effect_.speed);
    p.vx = std::cos(angle) * speed;
    p.vy = std::sin(angle) * speed;
    p.radialAcceleration = spread(effect_.radialAcceleration);
    p.tangentialAcceleration = spread(effect_.tangentialAcceleration);
    const float size0 = std::max(0.1f, spread(effect_.startSize));
    const float size1 = std::max(0.1f, spread(effect_.endSize));
    p.size = size0;
    // Rates are per second of this particle's own life: from 16 to 4 over 2 seconds is -6.
    p.sizeDelta = (size1 - size0) / life;
    const float rot0 = spread({startRotation, startRotationVariance});
    const float rot1 = spread({endRotation, endRotationVariance});
    p.rotation = rot0;
    p.rotationDelta = (rot1 - rot0) / life;
    auto colour = [this](const ParticleColor& c, const ParticleColor& v) {
        // Braced initialisers run left to right, so the random draws keep a fixed order. Clamping
        // both end colours keeps the fade between them within 0..1.
        return clamped({spread({c.r, v.r}), spread({c.g, v.g}), spread({c.b, v.b}), spread({c.a, v.a})});
    };
    const ParticleColor c0 = colour(effect_.startColor, effect_.startColorVariance);
    const ParticleColor c1 = colour(effect_.endColor, effect_.endColorVariance);
    p.color = c0;
    p.colorDelta = {(c1.r - c0.r) / life, (c1.g - c0.g) / life, (c1.b - c0.b) / life, (c1.a - c0.a) / life};
    particles_.push_back(p);
}

void ParticleSystem::advanceTime(double seconds) {
    // Written this way round so that NaN is turned away as well.
    if (!(seconds > 0)) return;
    const float dt = static_cast<float>(seconds);
    // The living move on; the dead leave (order kept, so drawing order stays stable).
    size_t out = 0;
    for (size_t i = 0; i < particles_.size(); ++i) {
        Particle p = particles_[i];
        p.timeLeft -= dt;
        if (p.timeLeft <= 0) continue;
        const float dx = p.x - p.startX, dy = p.y - p.startY;
        // The floor avoids 0/0 for a particle exactly on the origin; its direction is then zero
        // and only gravity acts on it.
        const float dist = std::max(std::hypot(dx, dy), 0.01f);
        const float rx = dx / dist, ry = dy / dist;
        // The tangential direction is the radial one turned a quarter: (rx, ry) becomes (-ry, rx).
        const float ax = effect_.gravityX + rx * p.radialAcceleration - ry * p.tangentialAcceleration;
        const float ay = effect_.gravityY + ry * p.radialAcceleration + rx * p.tangentialAcceleration;
        // Velocity changes before position, so the new speed already counts in this step; swapping
        // the two would alter the paths.
        p.vx += ax * dt;
        p.vy += ay * dt;
        p.x += p.vx * dt;
        p.y += p.vy * dt;
        p.size = std::max(0.0f, p.size + p.sizeDelta * dt);
        p.rotation += p.rotationDelta * dt;
        p.color = clamped({p.color.r + p.colorDelta.r * dt, p.color.g + p.colorDelta.g * dt,
                           p.color.b + p.colorDelta.b * dt, p.color.a + p.colorDelta.a * dt});
        // out never passes i, so no unread particle is overwritten.
        particles_[out++] = p;
    }
    particles_.resize(out);

    if (emissionTime_ > 0) {
        // A lifespan of 1 and a maximum of 100 give 0.01 seconds per birth, so a step of 0.05
        // yields about five. The max guards against division by zero when the maximum is 0.
        const double perParticle = effect_.lifespan.value / std::max(effect_.maxParticles, 1);
        // Only the part of the step inside the run emits: with 0.03 seconds left, a step of 0.05
        // adds 0.03.
        const double emitting = std::min(seconds, emissionTime_);
        birthDebt_ += emitting;
        while (birthDebt_ >= perParticle) {
            // The debt is paid even when the system is full, so births missed then do not come in
            // a burst once there is room.
            birthDebt_ -= perParticle;
            if (numParticles() < effect_.maxParticles) emit();
        }
        // Steps that add up to the run's time end it, rounding aside.
        if (emissionTime_ != kEndless) emissionTime_ = emissionTime_ > seconds + 1e-9 ? emissionTime_ - seconds : 0;
    }
    if (timedRun_ && emissionTime_ == 0 && particles_.empty()) {
        // Cleared before the callback, so that it may call start again for a new timed run. No
        // member is touched after the call.
        timedRun_ = false;
        if (onComplete) {
            const auto done = onComplete;  // the callback may drop this system
            done();
        }
    }
}

RectF ParticleSystem::ownBounds() const {
    if (particles_.empty()) return {};
    BoundsOf<RectF> b;
    for (const Particle& p : particles_) {
        const float h = p.size * 0.5f;
        b.add(Point{p.x - h, p.y - h});
        b.add(Point{p.x + h, p.y + h});
    }
    return b.rect();
}

void ParticleSystem::drawSelf(Painter& p, const Matrix& m, float a, BlendMode b) {
    if (!p.renderer || particles_.empty()) return;
    // A texture belonging to another renderer cannot be drawn here, so plain squares take its
    // place.
    const bool textured = picture_.texture && picture_.texture->renderer() == p.renderer;
    const float w = textured && picture_.width > 0 ? picture_.width : 1;
    const float h = textured && picture_.height > 0 ? picture_.height : 1;
    Point uv[4] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    if (textured) {
        picture_.texture->setSmoothing(true);
        picture_.texture->setRepeat(false);
        const RectF& r = picture_.region;
        uv[0] = {r.x, r.y};
        uv[1] = {r.x + r.width, r.y};
        uv[2] = {r.x, r.y + r.height};
        uv[3] = {r.x + r.width, r.y + r.height};
    }
    p.renderer->setBlendMode(b);
    for (const Particle& q : particles_) {
        // A square of the particle's size, centred on it, turned about its centre.
        const float sx = q.size / w, sy = q.size / h;
        const float c = std::cos(q.rotation), s = std::sin(q.rotation);
        Matrix local;
        local.a = c * sx;
        local.b = s * sx;
        local.c = -s * sy;
        local.d = c * sy;
        // Puts the quad's middle on the particle. Unturned, with w = 32 and sx = 0.5, tx is q.x -
        // 8.
        local.tx = q.x - (local.a * w * 0.5f + local.c * h * 0.5f);
        local.ty = q.y - (local.b * w * 0.5f + local.d * h * 0.5f);
        // Channels were clamped to 0..1, so each rounds to 0..255 and cannot spill into its
        // neighbour.
        const uint32_t rgb = (static_cast<uint32_t>(std::lround(q.color.r * 255)) << 16) |
                             (static_cast<uint32_t>(std::lround(q.color.g * 255)) << 8) |
                             static_cast<uint32_t>(std::lround(q.color.b * 255));
        const Rgba col = withAlpha(rgb, q.color.a * a);
        const Rgba cs[4] = {col, col, col, col};
        p.quad(m * local, w, h, cs, textured ? picture_.texture->id() : kNoTexture, uv);
    }
}

}  // namespace zvp::g2d
