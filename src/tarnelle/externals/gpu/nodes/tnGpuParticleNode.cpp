/*
 * Runs one particle system inside the node's container and ties its life to the node's.
 * usingEffectFromLibrary() builds the system and puts it on the clock and into the container made
 * by onCreate(), and start() records the wanted duration before running it. When the run
 * completes, onEffectOver() uses that duration to choose between starting again and releasing the
 * node. dropSystem() undoes the setup, both for a replacement and on release.
 */
#include "tarnelle/externals/gpu/nodes/tnGpuParticleNode.h"

#include <pugixml.hpp>

#include "platform/gpu2d/Particles.h"
#include "tarnelle/externals/gpu/nodes/tnGpuPictures.h"
#include "tarnelle/externals/gpu/tnGpuParticleEffectLibrary.h"
#include "tarnelle/externals/gpu/tnGpuScene.h"
#include "tarnelle/externals/gpu/tnGpuTextureLibrary.h"
#include "tarnelle/tools/zvSceneT.h"

ZV_REGISTER(tnGpuParticleNode, "tarnelle.externals.gpu.nodes", 0)

void tnGpuParticleNode::bind(zv::Binder<tnGpuParticleNode>& b) {
    b.ZV_METHOD(tnGpuParticleNode, onCreate)
        .ZV_METHOD(tnGpuParticleNode, usingEffectFromLibrary)
        .ZV_METHOD(tnGpuParticleNode, stop)
        .ZV_METHOD(tnGpuParticleNode, global)
        .ZV_METHOD(tnGpuParticleNode, onEffectOver)
        .method<&tnGpuParticleNode::start>("start", std::numeric_limits<double>::max())
        .property<&tnGpuParticleNode::emitAngle, &tnGpuParticleNode::setEmitAngle>("emitAngle");
}

void tnGpuParticleNode::onCreate() { setGpuContent(std::make_shared<zvp::g2d::Container>()); }

tnGpuParticleNode* tnGpuParticleNode::usingEffectFromLibrary(const std::string& effectID,
                                                             const std::string& particleName) {
    const pugi::xml_document* doc = tnGpuParticleEffectLibrary::getEffect(effectID);
    if (!doc) {
        log("[Tarnelle] particle effect", effectID, "is not loaded");
        return this;
    }
    zvp::g2d::Picture picture;
    const auto atlas = tnGpuTextureLibrary::getTextureAtlas("particles");
    // Without the atlas or the name the picture stays empty, and the effect is still built.
    if (const tn::SubTexture* sub = atlas ? atlas->find(particleName) : nullptr) picture = tn::pictureOf(*sub);
    else log("[Tarnelle] no picture", particleName, "in atlas particles; plain particles");
    // The old system goes only after the effect was found, so an unknown effect ID leaves the
    // present one running.
    dropSystem();
    system_ = std::make_shared<zvp::g2d::ParticleSystem>(zvp::g2d::ParticleEffect::read(*doc), std::move(picture),
                                                         static_cast<uint32_t>(irand(0, 0x7FFFFFFF)));
    // The system calls back only while this node holds it: the release takes the callback away.
    system_->onComplete = [this] { onEffectOver(); };
    if (zvp::g2d::AnimationClock* clock = tnGpuScene::animationClock()) clock->add(system_);
    if (auto c = std::dynamic_pointer_cast<zvp::g2d::Container>(gpu_)) c->addChild(system_);
    return this;
}

void tnGpuParticleNode::start(double duration) {
    desiredDuration = duration;
    if (system_) system_->start(duration);
}

void tnGpuParticleNode::stop() {
    if (system_) system_->stop();
}

void tnGpuParticleNode::global() {
    global_ = true;
    // The system is a child of the container, so an old container x of 100 would add to an emitter
    // x of 100 and draw at 200.
    if (gpu_) {
        gpu_->x = 0;
        gpu_->y = 0;
    }
    refresh();
}

double tnGpuParticleNode::emitAngle() const { return system_ ? system_->emitAngle : 0; }

void tnGpuParticleNode::setEmitAngle(double radians) {
    if (!system_) return;
    // The difference is taken before the angle is overwritten: going from 1.0 to 1.5 turns both
    // rotations by 0.5, so their offset from the emit angle is kept.
    const float turn = static_cast<float>(radians) - system_->emitAngle;
    system_->emitAngle = static_cast<float>(radians);
    system_->startRotation += turn;
    system_->endRotation += turn;
}

tnSceneNode* tnGpuParticleNode::setX(double v) {
    x_ = v;
    place(v, system_ ? &system_->emitterX : nullptr, gpu_ ? &gpu_->x : nullptr);
    return this;
}

tnSceneNode* tnGpuParticleNode::setY(double v) {
    y_ = v;
    place(v, system_ ? &system_->emitterY : nullptr, gpu_ ? &gpu_->y : nullptr);
    return this;
}

// Either pointer is null when its object does not exist; the value then stays only in x_ or y_.
void tnGpuParticleNode::place(double v, float* emitter, float* container) const {
    // Global: the emitter moves and what is out stays; else the container takes everything along.
    float* target = global_ ? emitter : container;
    if (target) *target = static_cast<float>(v);
}

void tnGpuParticleNode::onEffectOver() {
    if (isReleased()) return;
    // The largest double, the default of start(), marks an endless run.
    if (desiredDuration == std::numeric_limits<double>::max()) {
        if (system_) system_->start();
        return;
    }
    static const zv::Symbol hook = zv::Symbol::intern("onParticleEffectEnd");
    zvSceneT* t = tool();
    if (zvElement* e = t ? t->element() : nullptr) e->call(hook, zv::Value(static_cast<const zvObject*>(this)));
    // The element's hook may already have released this node, so the check avoids a second
    // release.
    if (!isReleased()) release();
}

void tnGpuParticleNode::dropSystem() {
    if (!system_) return;
    // The callback goes first, so that ending the system here cannot reach onEffectOver() and
    // release the node in the middle of a replacement.
    system_->onComplete = nullptr;
    if (zvp::g2d::AnimationClock* clock = tnGpuScene::animationClock()) clock->remove(system_.get());
    system_->stop(true);
    system_->removeFromParent(true);
    system_.reset();
}

void tnGpuParticleNode::_release() {
    tnGpuSceneNode::_release();
    // The node's own pointer keeps the system alive through the base release, so it can still be
    // taken off the clock here.
    dropSystem();
    global_ = false;
}
