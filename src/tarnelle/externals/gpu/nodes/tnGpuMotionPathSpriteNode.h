#pragma once
// A GPU image node turned frame by frame by motion documents (a frame count and a rotation per
// frame), played on the frame clock at its own frame rate. Pooled: it comes back from its pool
// like new.
#include <map>
#include <memory>
#include <string>

#include "tarnelle/externals/gpu/nodes/tnGpuSpriteNode.h"

namespace pugi {
class xml_document;
}

class tnGpuMotionPathSpriteNode : public tnGpuSpriteNode {
    ZV_CLASS(tnGpuMotionPathSpriteNode, tnGpuSpriteNode)
public:
    /// Registers a motion document (XML text) under a name; false when it is not readable (logged).
    bool usingMotion(const std::string& document, const std::string& name);
    void play(const std::string& name, bool loop = true);
    void stop();
    /// Applies the rotation of the current frame, when the motion has one for it.
    void updateMotion();
    void onPause();
    void onResume();
    void onMotionUpdate();

    bool playing() const { return _playing; }
    int32_t currentFrame() const { return frame_; }
    int32_t totalFrames() const { return _totalFrames; }
    const std::string& currentAnimation() const { return _currentAnimation; }
    size_t motionCount() const { return _paths.size(); }
    double fps() const { return _fps; }

protected:
    void _recycle() override;

private:
    void resetFields();
    std::string _currentAnimation;
    double _fps = 12;
    double _elapsedTime = 0;
    int32_t _totalFrames = 0;
    int32_t frame_ = -1;
    bool _playing = false;
    bool loop_ = false;
    bool _shouldResume = false;
    std::map<std::string, std::shared_ptr<pugi::xml_document>> _paths;
};
