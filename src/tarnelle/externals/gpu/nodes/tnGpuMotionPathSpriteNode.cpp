/*
 * Turns elapsed time into a frame index and that frame's rotation. usingMotion() parses and stores
 * documents by name, play() picks one and activates a state, and onMotionUpdate() then advances
 * the time and calls updateMotion() when the index changes. _playing mirrors whether the state is
 * active, so each path that switches the state checks and updates it.
 */
#include "tarnelle/externals/gpu/nodes/tnGpuMotionPathSpriteNode.h"

#include <cmath>
#include <numbers>
#include <pugixml.hpp>

#include "platform/gpu2d/Display.h"
#include "zelvane/tools/zvStatesT.h"
#include "zelvane/tools/zvTimeT.h"

ZV_REGISTER(tnGpuMotionPathSpriteNode, "tarnelle.externals.gpu.nodes", zv::IRecyclable)

void tnGpuMotionPathSpriteNode::bind(zv::Binder<tnGpuMotionPathSpriteNode>& b) {
    b.ZV_METHOD(tnGpuMotionPathSpriteNode, usingMotion)
        .ZV_METHOD(tnGpuMotionPathSpriteNode, stop)
        .ZV_METHOD(tnGpuMotionPathSpriteNode, updateMotion)
        .ZV_METHOD(tnGpuMotionPathSpriteNode, onPause)
        .ZV_METHOD(tnGpuMotionPathSpriteNode, onResume)
        .method<&tnGpuMotionPathSpriteNode::onMotionUpdate>("$motion_onUpdate")
        .raw("play", [](tnGpuMotionPathSpriteNode& n, zv::Args a) {
            n.play(a.empty() ? std::string() : a[0].toString(), a.size() < 2 || a[1].toBool());
            return zv::Value();
        });
}

namespace {
constexpr const char* kState = "motion";

// The frame element of an index, anywhere in the document.
pugi::xml_node frameOf(const pugi::xml_document& doc, int32_t index) {
    // A frame without an index reads as -1 and so never matches a played frame, which starts at 0.
    return doc.find_node([index](const pugi::xml_node& n) {
        return std::string_view(n.name()) == "frame" && n.attribute("index").as_int(-1) == index;
    });
}
}  // namespace

bool tnGpuMotionPathSpriteNode::usingMotion(const std::string& document, const std::string& name) {
    auto doc = std::make_shared<pugi::xml_document>();
    if (!doc->load_string(document.c_str())) {
        log("[Tarnelle] motion", name, "is not readable");
        return false;
    }
    // A name used again replaces its document. A motion playing under that name reads the new
    // frames from its next frame change on, but keeps the frame count taken by play().
    _paths[name] = std::move(doc);
    return true;
}

void tnGpuMotionPathSpriteNode::play(const std::string& name, bool loop) {
    auto it = _paths.find(name);
    if (it == _paths.end()) {
        log("[Tarnelle] no motion", name);
        return;
    }
    _currentAnimation = name;
    frame_ = 0;
    _elapsedTime = 0;
    // One duration attribute anywhere in the document: the frame count.
    const pugi::xml_attribute duration = it->second->find_node([](const pugi::xml_node& n) {
        return static_cast<bool>(n.attribute("duration"));
    }).attribute("duration");
    // Without a duration the count is 0, and onMotionUpdate() then leaves the rotation alone.
    _totalFrames = duration.as_int(0);
    loop_ = loop;
    updateMotion();
    // When a motion is already playing the state stays active, and only the motion, time and loop
    // flag change.
    if (!_playing) activateState(kState);
    _playing = true;
}

void tnGpuMotionPathSpriteNode::updateMotion() {
    auto it = _paths.find(_currentAnimation);
    if (it == _paths.end() || !gpuContent()) return;
    if (const pugi::xml_node f = frameOf(*it->second, frame_))
        gpuContent()->rotation = static_cast<float>(f.attribute("rotation").as_double() * std::numbers::pi / 180.0);
}

void tnGpuMotionPathSpriteNode::onMotionUpdate() {
    if (_totalFrames <= 0 || _fps <= 0) return;
    _elapsedTime += time()->deltaT();
    // 24 frames at 12 per second last 2000 ms, so 500 ms gives p = 0.25 and frame 6.
    const double p = _elapsedTime / (_totalFrames / _fps * 1000.0);
    if (p >= 1 && loop_) _elapsedTime = 0;  // this tick still uses p
    // The cap keeps a p of 1 or more on the last frame. A looping motion shows it for this tick
    // and counts from 0 on the next, dropping the overshoot; one that does not loop stays on it.
    const int32_t f = std::min(static_cast<int32_t>(std::floor(p * _totalFrames)), _totalFrames - 1);
    if (f != frame_) {
        frame_ = f;
        updateMotion();
    }
}

void tnGpuMotionPathSpriteNode::stop() {
    if (_playing) deactivateState(kState);
    if (gpuContent()) gpuContent()->rotation = 0;
    _playing = false;
}

void tnGpuMotionPathSpriteNode::onPause() {
    // Time and frame are left as they are, so onResume() goes on from the same point. A second
    // pause finds _playing false and keeps the resume flag.
    if (_playing) {
        deactivateState(kState);
        _shouldResume = true;
    }
    _playing = false;
}

void tnGpuMotionPathSpriteNode::onResume() {
    if (_shouldResume) {
        if (!_playing) activateState(kState);
        _playing = true;
    }
    _shouldResume = false;
}

void tnGpuMotionPathSpriteNode::resetFields() {
    _currentAnimation.clear();
    _fps = 12;
    _elapsedTime = 0;
    _totalFrames = 0;
    frame_ = -1;
    _playing = false;
    loop_ = false;
    _shouldResume = false;
    _paths.clear();
}

void tnGpuMotionPathSpriteNode::_recycle() {
    // Back to its pool: it comes out again like a new node.
    if (_playing) deactivateState(kState);
    resetFields();
    tnGpuSpriteNode::_recycle();
}
