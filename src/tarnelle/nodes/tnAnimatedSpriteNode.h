#pragma once
// A classic timeline clip played by its frame labels at a frame rate of its own on the frame clock:
// animations with an optional lead-in, a body that can loop and an optional outro, trigger frames
// that call the owning element, and still poses. An animation asked for with playOutro waits for
// the outro of the one playing.
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "tarnelle/tnSceneNode.h"

namespace zvp {
class MovieClip;
}

class tnAnimatedSpriteNode : public tnSceneNode {
    ZV_CLASS(tnAnimatedSpriteNode, tnSceneNode)
public:
    struct Animation {
        std::optional<int32_t> lead;
        int32_t begin = 0;
        int32_t end = 0;
        std::optional<int32_t> out;
    };

    std::shared_ptr<zvp::MovieClip> clip() const;
    tnAnimatedSpriteNode* usingClip(std::shared_ptr<zvp::MovieClip> clip, int32_t fps = -1);
    tnAnimatedSpriteNode* usingClip(const std::string& typeName, int32_t fps = -1);
    tnAnimatedSpriteNode* animate(int32_t fps = -1);
    void readTimeline(zvp::MovieClip& clip);
    void play(const std::string& name, bool loop = false, bool playOutro = false);
    void playNext();
    void stop();
    void resumeAnimation();
    void pose(const std::string& name);

    void onPause();
    void onResume();
    void onManualPlayUpdate();
    void animationEnd();
    void animationOut();
    void trigger();

    bool isPlaying() const { return !_currentAnimation.empty(); }
    bool animated() const { return animated_; }
    const std::string& currentAnimation() const { return _currentAnimation; }
    int32_t fps() const { return _fps; }
    const std::map<std::string, Animation>& animations() const { return animations_; }
    const std::map<std::string, int32_t>& poses() const { return poses_; }
    const std::map<std::string, int32_t>& triggers() const { return triggers_; }
    double elapsedTime() const { return _elapsedTime; }

protected:
    void _release() override;

private:
    void resetFrames();
    void callElement(const char* name, const std::string& arg);
    int32_t _fps = 0;
    bool animated_ = false;
    std::map<std::string, Animation> animations_;
    std::map<std::string, int32_t> poses_, triggers_;
    bool loop_ = false;
    std::string _currentAnimation;
    int32_t _startFrame = 0, _endFrame = 0, current_ = 0;
    double _elapsedTime = 0;
    int32_t _totalFrames = 0;
    std::string _next;
    bool _nextLoop = false;
    bool outro_ = false;
};
