/*
 * Turns the frame labels of a timeline clip into named animations, triggers and poses, and steps
 * the clip by elapsed time while the "ManualPlay" state is active. animate reads the labels once
 * from the clip set as content; play then picks a frame range and activates the state, whose
 * updates advance the clip. Actions placed on the end, out and trigger frames call back into the
 * node, which loops, runs the outro, or finishes and tells the owning element. Stopping and
 * pausing only leave the state, so the range and the elapsed time are kept for resuming.
 */
#include "tarnelle/nodes/tnAnimatedSpriteNode.h"

#include <cmath>

#include "platform/display/MovieClip.h"
#include "zelvane/core/zvTime.h"
#include "zelvane/tools/zvStatesT.h"
#include "zelvane/tools/zvTimeT.h"

ZV_REGISTER(tnAnimatedSpriteNode, "tarnelle.nodes", 0)

void tnAnimatedSpriteNode::bind(zv::Binder<tnAnimatedSpriteNode>& b) {
    b.ZV_METHOD(tnAnimatedSpriteNode, onPause)
        .ZV_METHOD(tnAnimatedSpriteNode, onResume)
        .method<&tnAnimatedSpriteNode::onManualPlayUpdate>("$ManualPlay_onUpdate")
        .ZV_METHOD(tnAnimatedSpriteNode, animationEnd)
        .ZV_METHOD(tnAnimatedSpriteNode, animationOut)
        .ZV_METHOD(tnAnimatedSpriteNode, trigger)
        .ZV_METHOD(tnAnimatedSpriteNode, playNext)
        .ZV_METHOD(tnAnimatedSpriteNode, stop)
        .ZV_METHOD(tnAnimatedSpriteNode, resumeAnimation)
        .ZV_METHOD(tnAnimatedSpriteNode, pose)
        .ZV_METHOD(tnAnimatedSpriteNode, isPlaying)
        .raw("play", [](tnAnimatedSpriteNode& n, zv::Args a) {
            // Absent arguments become an empty name and false for both flags.
            n.play(a.empty() ? std::string() : a[0].toString(), a.size() > 1 && a[1].toBool(),
                   a.size() > 2 && a[2].toBool());
            return zv::Value();
        })
        .raw("usingClip", [](tnAnimatedSpriteNode& n, zv::Args a) {
            return zv::Value(static_cast<const zvObject*>(
                n.usingClip(a.empty() ? std::string() : a[0].toString(), a.size() > 1 ? a[1].toInt() : -1)));
        })
        .raw("animate", [](tnAnimatedSpriteNode& n, zv::Args a) {
            return zv::Value(static_cast<const zvObject*>(n.animate(a.empty() ? -1 : a[0].toInt())));
        });
}

namespace {
constexpr const char* kState = "ManualPlay";

// The name before the first occurrence of a suffix, or nothing when the suffix is absent.
std::optional<std::string> before(const std::string& label, const char* suffix) {
    // The suffix need not close the label: "walk_end2" searched for "_end" also gives "walk". A
    // label that is just "_end" gives an empty name, not nothing.
    const size_t at = label.find(suffix);
    if (at == std::string::npos) return std::nullopt;
    return label.substr(0, at);
}
}  // namespace

std::shared_ptr<zvp::MovieClip> tnAnimatedSpriteNode::clip() const {
    // Null when there is no content or it is another kind of display object, so callers test the
    // result before use.
    return std::dynamic_pointer_cast<zvp::MovieClip>(content());
}

tnAnimatedSpriteNode* tnAnimatedSpriteNode::usingClip(std::shared_ptr<zvp::MovieClip> c, int32_t fps) {
    // A null clip leaves the content as it was and does not make the node animated.
    if (!c) return this;
    setContent(std::move(c));
    return animate(fps);
}

tnAnimatedSpriteNode* tnAnimatedSpriteNode::usingClip(const std::string& typeName, int32_t fps) {
    auto c = zvp::MovieClip::createType(typeName);
    if (!c) {
        log("[Tarnelle] no clip type", typeName);
        return this;
    }
    return usingClip(std::move(c), fps);
}

tnAnimatedSpriteNode* tnAnimatedSpriteNode::animate(int32_t fps) {
    // Only the first call does the work; while animated_ is set, later calls keep the rate and the
    // label tables.
    if (animated_) return this;
    // -1 stands for one clip frame per clock tick. The division is truncated: a tick delay of 16
    // ms gives 62.5, stored as 62.
    _fps = fps == -1 ? static_cast<int32_t>(1000.0 / zvTime::tickDelayMs()) : fps;
    animated_ = true;
    animations_.clear();
    poses_.clear();
    triggers_.clear();
    if (auto c = clip()) readTimeline(*c);
    return this;
}

void tnAnimatedSpriteNode::readTimeline(zvp::MovieClip& c) {
    c.gotoAndStop(1);
    const auto labels = c.labels();
    for (const zvp::FrameLabel& l : labels) {
        const int32_t f = l.frame;
        // The tests are not chained, and each label fills one field of an entry that is made on
        // first use, so lead, out and begin may come in any order.
        if (auto n = before(l.name, "_lead")) animations_[*n].lead = f;
        if (auto n = before(l.name, "_out")) {
            animations_[*n].out = f;
            // The action holds a bare pointer to this node, which is why _release has to take it
            // off the clip again.
            c.setFrameAction(f, [this] { animationOut(); });
        }
        if (auto n = before(l.name, "_begin")) animations_[*n].begin = f;
        if (auto n = before(l.name, "_end")) {
            // An end label needs an entry made by an earlier lead, out or begin label of the same
            // name. Without one the reading stops here, and the labels after it are not
            // registered.
            auto it = animations_.find(*n);
            if (it == animations_.end()) {
                log("animation " + *n + " has no begins fix it");
                return;
            }
            it->second.end = f;
            c.setFrameAction(f, [this] { animationEnd(); });
        }
        if (auto n = before(l.name, "_trigger")) {
            triggers_[*n] = f;
            c.setFrameAction(f, [this] { trigger(); });
        }
        if (auto n = before(l.name, "_pose")) poses_[*n] = f;
    }
}

void tnAnimatedSpriteNode::play(const std::string& name, bool loop, bool playOutro) {
    if (!animated_) {
        log("[Tarnelle] play on a clip node that was not made animated:", name);
        return;
    }
    auto it = animations_.find(name);
    if (it == animations_.end()) {
        log("animation", name, "not found");
        return;
    }
    // When the playing animation has an outro, the request is only parked: outro_ sends
    // animationEnd on into the outro, and animationOut then starts the parked name. There is one
    // slot, so a later request replaces an earlier one.
    if (isPlaying() && playOutro) {
        auto playing = animations_.find(_currentAnimation);
        if (playing != animations_.end() && playing->second.out) {
            _next = name;
            _nextLoop = loop;
            outro_ = true;
            return;
        }
    }
    const Animation& a = it->second;
    _currentAnimation = name;
    // A one-shot play arms the outro at once, so animationEnd runs on into it instead of finishing
    // at the end frame.
    if (!loop && a.out) outro_ = true;
    // The lead-in belongs to the first pass only, as a loop restarts at begin. With lead 1, begin
    // 5 and end 12 the first pass has 12 frames and each repeat has 8.
    _startFrame = current_ = a.lead ? *a.lead : a.begin;
    _endFrame = a.end;
    _elapsedTime = 0;
    _totalFrames = _endFrame - _startFrame + 1;
    loop_ = loop;  // before the first frame: its action may read it
    if (auto c = clip()) c->gotoAndStop(_startFrame);
    activateState(kState);
}

void tnAnimatedSpriteNode::onManualPlayUpdate() {
    auto c = clip();
    if (!c || _totalFrames <= 0 || _fps <= 0) return;
    _elapsedTime += time()->deltaT();
    // Progress is elapsed time over the length of the range. For frames 10 to 19 at 25 fps the
    // length is 400 ms; at 130 ms p is 0.325, so frame 3 + 10 = 13 is due. The cap at _endFrame
    // holds back a long tick.
    const double p = _elapsedTime / (_totalFrames / static_cast<double>(_fps) * 1000.0);
    const int32_t due = std::min(static_cast<int32_t>(std::floor(p * _totalFrames)) + _startFrame, _endFrame);
    // One frame at a time, so that every frame's action runs; as many steps as the clip is behind.
    const int32_t steps = due - c->currentFrame();
    // The count is fixed before the loop, although a frame action may move the clip. Since due
    // never passes _endFrame, the end frame is reached on the last step and its jump is not
    // stepped over. A zero or negative count does nothing.
    for (int32_t i = 0; i < steps; ++i) {
        c->nextFrame();
        current_ = c->currentFrame();
    }
}

void tnAnimatedSpriteNode::resetFrames() {
    // A total of zero makes onManualPlayUpdate return early, so an update that still arrives moves
    // nothing.
    _totalFrames = 0;
    _startFrame = _endFrame = current_ = -1;
    _elapsedTime = 0;
}

void tnAnimatedSpriteNode::callElement(const char* name, const std::string& arg) {
    zvSceneT* t = tool();
    zvElement* e = t ? t->element() : nullptr;
    // Without a tool or an element the call is dropped.
    if (e) e->call(zv::Symbol::intern(name), arg);
}

void tnAnimatedSpriteNode::animationEnd() {
    auto c = clip();
    if (!c) return;
    // The name comes from the label under the playhead, so "walk_end" gives "walk"; a label
    // without the suffix gives an empty name.
    const std::string n = before(c->currentLabel(), "_end").value_or(std::string());
    auto it = animations_.find(n);
    auto playing = animations_.find(_currentAnimation);
    if (outro_) {
        // The flag is spent here even if no outro follows, so it cannot carry over to the next end
        // frame.
        outro_ = false;
        if (it != animations_.end() && it->second.out && playing != animations_.end() && playing->second.out) {
            _elapsedTime = 0;
            // The outro is the stretch after the end frame up to the out frame: with end 12 and
            // out 18 it starts at 13 and has 6 frames. The state stays active, so the updates
            // simply go on.
            _startFrame = current_ = it->second.end + 1;
            _endFrame = *playing->second.out;
            _totalFrames = _endFrame - _startFrame + 1;
            c->gotoAndStop(_startFrame);
            return;
        }
    }
    if (loop_ && it != animations_.end() && playing != animations_.end()) {
        _elapsedTime = 0;
        // The repeat skips the lead-in, and the clock starts again from zero. The element is told
        // last, when the new range is already in place.
        _startFrame = current_ = it->second.begin;
        _endFrame = playing->second.end;
        _totalFrames = _endFrame - _startFrame + 1;
        c->gotoAndStop(_startFrame);
        callElement("onAnimationLoop", n);
        return;
    }
    // The name, range and state are cleared before the element is told, so its callback sees a
    // node that is not playing and can start another animation.
    _currentAnimation.clear();
    resetFrames();
    deactivateState(kState);
    callElement("onAnimationEnd", n);
}

void tnAnimatedSpriteNode::animationOut() {
    auto c = clip();
    if (!c) return;
    const std::string n = before(c->currentLabel(), "_out").value_or(std::string());
    _currentAnimation.clear();
    resetFrames();
    deactivateState(kState);
    // A looping animation reports its outro under a name of its own; for a one-shot the outro is
    // the real end, so it reports the usual end callback.
    callElement(loop_ ? "onAnimationOut" : "onAnimationEnd", n);
    // Comes after the callback, so the element hears that the old animation is over before the
    // parked one starts.
    playNext();
}

void tnAnimatedSpriteNode::trigger() {
    auto c = clip();
    if (!c) return;
    // A frame labelled "shoot_trigger" calls the element's method "shoot" without arguments.
    const std::string n = before(c->currentLabel(), "_trigger").value_or(std::string());
    zvSceneT* t = tool();
    zvElement* e = t ? t->element() : nullptr;
    // Only a name that some class publishes can be a method: unknown names are never interned.
    if (e && !n.empty())
        if (const zv::Symbol s = zv::Symbol::find(n); !s.empty()) e->callMethod(s);
}

void tnAnimatedSpriteNode::playNext() {
    if (!_next.empty()) {
        const std::string next = std::move(_next);
        const bool loop = _nextLoop;
        _next.clear();
        _nextLoop = false;
        // playOutro is left out, so the parked animation starts at once instead of being parked
        // again.
        play(next, loop);
    }
    _next.clear();
    _nextLoop = false;
}

void tnAnimatedSpriteNode::stop() {
    if (animated_) {
        // The name, range and elapsed time stay, so isPlaying remains true and resumeAnimation
        // goes on from the same frame. A clip that was not made animated uses its own stop and
        // play instead.
        if (state()->isActive(kState)) deactivateState(kState);
    } else if (auto c = clip()) {
        c->stop();
    }
}

void tnAnimatedSpriteNode::resumeAnimation() {
    if (animated_) {
        if (!state()->isActive(kState)) activateState(kState);
    } else if (auto c = clip()) {
        c->play();
    }
}

void tnAnimatedSpriteNode::pose(const std::string& name) {
    if (!animated_) {
        log("[Tarnelle] play on a clip node that was not made animated:", name);
        return;
    }
    // The state is left first, or the next update would step the clip off the still frame. An
    // unknown pose leaves the clip on its present frame.
    if (state()->isActive(kState)) deactivateState(kState);
    _currentAnimation = name;
    auto it = poses_.find(name);
    if (auto c = clip(); c && it != poses_.end()) c->gotoAndStop(it->second);
}

void tnAnimatedSpriteNode::onPause() {
    // _currentAnimation stays set, and onResume relies on it to know that there is something to go
    // on with.
    if (animated_ && isPlaying() && state()->isActive(kState)) deactivateState(kState);
}

void tnAnimatedSpriteNode::onResume() {
    if (animated_ && isPlaying() && !state()->isActive(kState)) activateState(kState);
}

void tnAnimatedSpriteNode::_release() {
    if (auto c = clip()) {
        c->stop();
        if (animated_) {
            for (const auto& [name, a] : animations_) {
                // The clip is shared and may outlive the node, so the actions pointing at this
                // node are removed. Frames count from 1; an end of 0 belongs to an entry that
                // never got an end label.
                if (a.end) c->setFrameAction(a.end, nullptr);
                if (a.out) c->setFrameAction(*a.out, nullptr);
            }
            for (const auto& [name, f] : triggers_) c->setFrameAction(f, nullptr);
        }
    }
    animations_.clear();
    poses_.clear();
    triggers_.clear();
    _currentAnimation.clear();
    tnSceneNode::_release();
}
