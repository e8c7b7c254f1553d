/*
 * Plays named picture sequences from texture atlases on a single image. Adding an animation stores
 * it under a name; the play methods make it current, set the starting frame and time, and switch
 * on the animate state. Each tick then adds the elapsed time, works out the frame from it and
 * swaps the picture, calling the owner at the end of a pass. currentFrame_ counts progress through
 * the pass, and only showTickFrame turns it into a picture index when playing in reverse. The
 * stored time is thus what decides the position, so every start has to set it.
 */
#include "tarnelle/externals/gpu/nodes/tnGpuAnimatedSpriteNode.h"

#include <algorithm>
#include <cmath>

#include "platform/gpu2d/Display.h"
#include "tarnelle/externals/gpu/nodes/tnGpuPictures.h"
#include "tarnelle/externals/gpu/nodes/zvGpuAnimation.h"
#include "tarnelle/externals/gpu/tnGpuTextureLibrary.h"
#include "tarnelle/tools/zvSceneT.h"
#include "zelvane/tools/zvTimeT.h"

ZV_REGISTER(tnGpuAnimatedSpriteNode, "tarnelle.externals.gpu.nodes", zv::IRecyclable)

namespace {
constexpr double kDefaultFps = 24;
// The state's name belongs with "$animate_onUpdate" in bind: the state's update reaches
// onAnimateUpdate under that name.
const char* const kAnimate = "animate";
const char* const kBroke = "animation system broke!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!";

}  // namespace

void tnGpuAnimatedSpriteNode::bind(zv::Binder<tnGpuAnimatedSpriteNode>& b) {
    using N = tnGpuAnimatedSpriteNode;
    b.ZV_METHOD(N, onCreate)
        .ZV_METHOD(N, onRelease)
        .ZV_METHOD(N, onRecycle)
        .ZV_METHOD(N, onPause)
        .ZV_METHOD(N, onResume)
        .method<&N::onAnimateUpdate>("$animate_onUpdate")
        .method<&N::addAnimationUsingTexturesFromLibraryAtlas>("addAnimationUsingTexturesFromLibraryAtlas")
        .method<&N::appendAnimationUsingTexturesFromLibraryAtlas>("appendAnimationUsingTexturesFromLibraryAtlas")
        .method<&N::showFrame>("showFrame", 0)
        .method<&N::play>("play", true)
        .method<&N::playFrom>("playFrom", 0, true)
        .method<&N::playReverse>("playReverse", true)
        .method<&N::playReverseFrom>("playReverseFrom", 0, true)
        .method<&N::playForDuration>("playForDuration", 0.0, 0.0, true)
        .method<&N::stop>("stop")
        .property<&N::fps, &N::setFps>("fps")
        .method<&N::currentFrame>("currentFrame")
        .method<&N::smooth>("smooth", true)
        .method<&N::tempSmooth>("tempSmooth", true);
}

void tnGpuAnimatedSpriteNode::onCreate() {
    auto container = std::make_shared<zvp::g2d::Container>();
    // The image starts with an empty texture inside a container; later frames replace its picture,
    // so the node's content stays the same object.
    image_ = std::make_shared<zvp::g2d::Image>(tn::emptyTexture());
    image_->smoothing = "none";
    container->addChild(image_);
    setGpuContent(std::move(container));
}

std::shared_ptr<zvp::g2d::Container> tnGpuAnimatedSpriteNode::sprite() const {
    return std::dynamic_pointer_cast<zvp::g2d::Container>(gpu_);
}

void tnGpuAnimatedSpriteNode::optimize() {
    if (gpu_) gpu_->blend = zvp::g2d::Blend::None;
}

// ---- animations

zvGpuAnimation* tnGpuAnimatedSpriteNode::animation(const std::string& name) const {
    auto it = animations_.find(name);
    // An unknown name answers null, which the play methods take as a reason to change nothing.
    return it == animations_.end() ? nullptr : it->second.as<zvGpuAnimation>();
}

zvGpuAnimation* tnGpuAnimatedSpriteNode::current() const { return animation(currentAnimation_); }

zvGpuAnimation* tnGpuAnimatedSpriteNode::addAnimationUsingTexturesFromLibraryAtlas(const std::string& atlasID,
                                                                                   const std::string& prefix,
                                                                                   const std::string& name) {
    const std::string key = name.empty() ? prefix : name;
    // An earlier animation under the same key is released before its entry is overwritten.
    if (zvGpuAnimation* old = animation(key)) old->release();
    auto* anim = create<zvGpuAnimation>();
    if (!anim) return nullptr;
    const auto frames = tnGpuTextureLibrary::getAnimationSequence(atlasID, prefix);
    // A sequence the library cannot find gives an animation without frames, not null. The atlas
    // decides its smoothing.
    anim->setup(frames ? *frames : tn::SubTextureList{}, fps_, tnGpuTextureLibrary::shouldSmooth(atlasID));
    animations_[key] = zv::Value(static_cast<const zvObject*>(anim));
    // The current animation's name now means the new frames.
    if (key == currentAnimation_) totalFrames_ = anim->numFrames();
    return anim;
}

zvGpuAnimation* tnGpuAnimatedSpriteNode::appendAnimationUsingTexturesFromLibraryAtlas(const std::string& atlasID,
                                                                                      const std::string& prefix,
                                                                                      const std::string& name) {
    zvGpuAnimation* anim = animation(name.empty() ? prefix : name);
    if (!anim) return nullptr;
    // Extends an existing animation only. An unknown sequence leaves it as it was.
    if (const auto frames = tnGpuTextureLibrary::getAnimationSequence(atlasID, prefix)) anim->append(*frames);
    return anim;
}

// ---- showing and playing

zvGpuAnimation* tnGpuAnimatedSpriteNode::begin(const std::string& name, int32_t shown) {
    // Makes the animation current and puts up the picture at index shown straight away, without
    // waiting for a tick. An index outside the sequence still switches the animation but keeps the
    // old picture.
    zvGpuAnimation* anim = animation(name);
    if (!anim) return nullptr;
    currentAnimation_ = name;
    totalFrames_ = anim->numFrames();
    if (image_ && shown >= 0 && shown < anim->numFrames()) {
        tn::putSubTexture(*image_, anim->sequence[static_cast<size_t>(shown)], true);
        refresh();
    }
    return anim;
}

void tnGpuAnimatedSpriteNode::showFrame(const std::string& name, int32_t frame) {
    zvGpuAnimation* anim = animation(name);
    if (!anim) return;
    if (name != currentAnimation_) {
        currentAnimation_ = name;
        // The time is reset only when the animation changes.
        elapsedTime_ = 0;
        totalFrames_ = anim->numFrames();
    }
    // Limited to the sequence: with 10 frames, 12 becomes 9 and -3 becomes 0.
    currentFrame_ = std::max(frame, 0);
    if (totalFrames_ > 0 && currentFrame_ > totalFrames_ - 1) currentFrame_ = totalFrames_ - 1;
    if (image_ && currentFrame_ < anim->numFrames()) {
        tn::putSubTexture(*image_, anim->sequence[static_cast<size_t>(currentFrame_)], true);
        refresh();
    }
    applySmoothing(anim);  // the current animation now
    stop();
}

void tnGpuAnimatedSpriteNode::startPlaying(bool loop, bool reverse) {
    loop_ = loop;
    reverse_ = reverse;
    // Needs the current animation, so callers run begin first.
    applySmoothing();
    // A node that is already playing keeps its active state; only the frame and time set by the
    // caller start afresh.
    if (!playing_) activateState(kAnimate);
    playing_ = true;
}

namespace {
/// A frame asked for lies within the animation.
int32_t within(int32_t frame, int32_t count) { return std::clamp(frame, 0, std::max(count - 1, 0)); }
/// Milliseconds of `frames` frames at `fps` (0 for a rate that plays nothing).
double msOf(int32_t frames, double fps) { return fps > 0 ? frames / fps * 1000 : 0; }
}  // namespace

void tnGpuAnimatedSpriteNode::play(const std::string& name, bool loop) {
    if (!begin(name, 0)) return;
    currentFrame_ = 0;
    elapsedTime_ = 0;
    startPlaying(loop, false);
}

void tnGpuAnimatedSpriteNode::playFrom(const std::string& name, int32_t frame, bool loop) {
    zvGpuAnimation* anim = animation(name);
    if (!anim) return;
    const int32_t n = within(frame, anim->numFrames());
    begin(name, n);
    currentFrame_ = n;
    // The next tick derives the frame from the time, so the time must match the start: frame 6 at
    // 24 fps is 250 ms.
    elapsedTime_ = msOf(n, anim->fps);
    startPlaying(loop, false);
}

void tnGpuAnimatedSpriteNode::playReverse(const std::string& name, bool loop) {
    zvGpuAnimation* anim = animation(name);
    if (!anim) return;
    const int32_t last = std::max(anim->numFrames() - 1, 0);
    // With 10 frames picture 9 goes up first. The time starts at 0, so the first ticks count from
    // 0 and showTickFrame mirrors 0 back to picture 9.
    begin(name, last);
    currentFrame_ = last;
    elapsedTime_ = 0;
    startPlaying(loop, true);
}

void tnGpuAnimatedSpriteNode::playReverseFrom(const std::string& name, int32_t frame, bool loop) {
    zvGpuAnimation* anim = animation(name);
    if (!anim) return;
    const int32_t n = within(frame, anim->numFrames());
    // The frame is counted from the end: with 10 frames, frame 3 starts at picture 6.
    begin(name, anim->numFrames() - 1 - n);
    currentFrame_ = n;
    elapsedTime_ = msOf(n, anim->fps);
    startPlaying(loop, true);
}

void tnGpuAnimatedSpriteNode::playForDuration(const std::string& name, double ms, double ratio, bool loop) {
    zvGpuAnimation* anim = animation(name);
    if (!anim) return;
    // Written as a negation so that a duration that is not a number is refused as well.
    if (!(ms > 0) || !std::isfinite(ms)) {
        log("[Tarnelle] animation", name, "cannot last", ms, "ms");
        return;
    }
    // A fraction of 1 or more would start past the end.
    const double r = std::isfinite(ratio) ? std::clamp(ratio, 0.0, std::nextafter(1.0, 0.0)) : 0.0;
    const int32_t count = anim->numFrames();
    // The duration is reached by changing the animation's rate: 12 frames in 500 ms give 24 fps.
    // The rate stays with the animation for later plays.
    anim->fps = count / (ms * 0.001);
    // A ratio of 0.5 on 12 frames starts at frame 6, and the time below is set to the matching 250
    // ms.
    const int32_t n = within(zv::realToInt32(r * count), count);
    begin(name, n);
    currentFrame_ = n;
    elapsedTime_ = ms * r;
    startPlaying(loop, false);
}

void tnGpuAnimatedSpriteNode::turnOff() {
    // A released node has given up its tools already; its state went with them.
    if (!isReleased()) deactivateState(kAnimate);
}

void tnGpuAnimatedSpriteNode::stop() {
    if (playing_) turnOff();
    playing_ = false;
}

void tnGpuAnimatedSpriteNode::onPause() {
    if (playing_) {
        turnOff();
        // Set only if the node was playing, so a resume does not start one that stood still. The
        // time is left alone and playing goes on from the same place.
        shouldResume_ = true;
    }
    playing_ = false;
}

void tnGpuAnimatedSpriteNode::onResume() {
    if (!shouldResume_) return;
    if (!playing_) activateState(kAnimate);
    playing_ = true;
    shouldResume_ = false;
}

double tnGpuAnimatedSpriteNode::fps() const {
    zvGpuAnimation* anim = current();
    // Each animation has its own rate; the node's rate answers only while none is current.
    return anim ? anim->fps : fps_;
}

void tnGpuAnimatedSpriteNode::setFps(double f) {
    if (zvGpuAnimation* anim = current()) anim->fps = f;
}

// ---- the frame clock

void tnGpuAnimatedSpriteNode::onAnimateUpdate() {
    elapsedTime_ += time()->deltaT();
    zvGpuAnimation* anim = current();
    if (!anim) {
        log(kBroke, isReleased(), currentAnimation_);
        stop();
        return;
    }
    // The length of one pass: 12 frames at 24 fps last 500 ms.
    const double pass = msOf(totalFrames_, anim->fps);
    if (!(pass > 0)) {  // no frames, or a rate of 0: nothing can move
        stop();
        return;
    }
    const double progress = elapsedTime_ / pass;
    // At or past the end: a tick landing exactly on the end wraps now, not once more next tick.
    if (progress >= 1 && loop_) elapsedTime_ = 0;
    const int32_t previous = currentFrame_;
    // Uses the progress from before the reset. With 12 frames in 500 ms, a tick reaching 520 ms
    // gives 1.04 and frame 12, which is cut to 11 below; the last picture is shown and the next
    // tick begins again near 0.
    currentFrame_ = zv::realToInt32(progress * totalFrames_);
    if (currentFrame_ != previous) {
        if (currentFrame_ > totalFrames_ - 1) {
            currentFrame_ = totalFrames_ - 1;
            if (loop_) {
                showTickFrame(*anim);
                callOwner("onAnimationLoop");
            } else {
                // Stopped before the owner is told, so that an animation the owner starts from the
                // hook is not stopped again by this one.
                stop();
                showTickFrame(*anim);
                callOwner("onAnimationEnd");
            }
        } else {
            showTickFrame(*anim);
        }
    }
    // The owner may have released the node or started another animation meanwhile.
    if (isReleased() || current() != anim) return;
    // A single picture has nothing to move on to, so the ticking ends.
    if (totalFrames_ == 1) stop();
}

void tnGpuAnimatedSpriteNode::showTickFrame(zvGpuAnimation& anim) {
    // In reverse the count is mirrored: with 10 frames, count 3 shows picture 6.
    const int32_t index = reverse_ ? totalFrames_ - 1 - currentFrame_ : currentFrame_;
    anim.currentFrame = index;
    // Checked against the sequence too, because totalFrames_ is a stored count and need not match
    // it.
    if (index < 0 || index > totalFrames_ - 1 || index >= anim.numFrames()) {
        log("animation " + currentAnimation_ + " broke with current frame " + std::to_string(index) +
            " totalFrames:" + std::to_string(totalFrames_));
        currentFrame_ = 0;
        return;
    }
    if (image_) tn::putSubTexture(*image_, anim.sequence[static_cast<size_t>(index)], false);
}

void tnGpuAnimatedSpriteNode::callOwner(const char* hook) {
    zvSceneT* t = tool();
    zvElement* owner = t ? t->element() : nullptr;
    if (!owner) return;
    // A copy, because the owner may start another animation from the hook and so change
    // currentAnimation_ during the call.
    const std::string name = currentAnimation_;
    owner->call(zv::Symbol::intern(hook), name);
}

// ---- smoothing

void tnGpuAnimatedSpriteNode::applySmoothing() { applySmoothing(image_ && !smoothOverride_ ? current() : nullptr); }

void tnGpuAnimatedSpriteNode::applySmoothing(const zvGpuAnimation* anim) {
    if (!image_) return;
    // A choice made through smooth wins over the animation's own setting.
    if (smoothOverride_) {
        image_->smoothing = smoothing_;
        return;
    }
    image_->smoothing = anim && anim->smooth ? "bilinear" : "none";
}

void tnGpuAnimatedSpriteNode::smooth(bool on) {
    smoothing_ = on ? "bilinear" : "none";
    // Holds across changes of animation until cleanUp.
    smoothOverride_ = true;
    applySmoothing();
}

void tnGpuAnimatedSpriteNode::tempSmooth(bool on) {
    if (!image_) return;
    if (on) image_->smoothing = "bilinear";
    else applySmoothing();
}

// ---- release and recycle

void tnGpuAnimatedSpriteNode::cleanUp() {
    // The state tool and the animations (created under the node) went before this hook.
    if (image_) image_->removeFromParent(true);
    image_.reset();
    // The node can be recycled, so the rate, position, flags and smoothing choice go back to their
    // starting values and nothing of this use shows in the next.
    currentAnimation_.clear();
    fps_ = kDefaultFps;
    elapsedTime_ = 0;
    totalFrames_ = 0;
    currentFrame_ = 0;
    playing_ = loop_ = reverse_ = shouldResume_ = false;
    smoothing_ = "none";
    smoothOverride_ = false;
    // The entries are only handles to animations that are already gone.
    animations_.clear();
}
