#pragma once
// A GPU image-sequence node: one image whose texture comes from named animations (frames: the
// sub-textures of a held atlas with a name prefix, in name order). It shows one chosen frame and
// stays there (`showFrame`, all the game uses), or plays frame by frame on the frame clock through
// the state "animate", forwards or backwards, once or looping, calling the owning element's
// `onAnimationLoop` and `onAnimationEnd` with the animation name. Pooled, as are its animations.
#include <map>
#include <unordered_map>
#include <memory>
#include <string>

#include "tarnelle/externals/gpu/tnGpuSceneNode.h"

namespace zvp::g2d {
class Image;
}
class zvGpuAnimation;

class tnGpuAnimatedSpriteNode : public tnGpuSceneNode {
    ZV_CLASS(tnGpuAnimatedSpriteNode, tnGpuSceneNode)
public:
    void onCreate();
    void onRelease() { cleanUp(); }
    void onRecycle() { cleanUp(); }
    void onPause();
    void onResume();
    void onAnimateUpdate();

    /// The frames of the atlas's prefix at the node's frame rate and the atlas's smoothing; an
    /// animation of the same name is released and replaced. The name defaults to the prefix.
    zvGpuAnimation* addAnimationUsingTexturesFromLibraryAtlas(const std::string& atlasID, const std::string& prefix,
                                                              const std::string& name = "");
    /// Adds the prefix's frames to the animation of that name; null when there is none.
    zvGpuAnimation* appendAnimationUsingTexturesFromLibraryAtlas(const std::string& atlasID, const std::string& prefix,
                                                                 const std::string& name = "");
    zvGpuAnimation* animation(const std::string& name) const;

    /// Shows that frame (the last one when beyond) and stops; an unknown name changes nothing.
    void showFrame(const std::string& name, int32_t frame = 0);
    void play(const std::string& name, bool loop = true);
    void playFrom(const std::string& name, int32_t frame, bool loop = true);
    void playReverse(const std::string& name, bool loop = true);
    void playReverseFrom(const std::string& name, int32_t frame, bool loop = true);
    /// One pass lasts `ms`, starting at that fraction of it; the animation keeps the new rate.
    void playForDuration(const std::string& name, double ms, double ratio = 0, bool loop = true);
    void stop();

    /// The current animation's frame rate (the node's rate for new animations when there is none).
    double fps() const;
    void setFps(double fps);
    int32_t currentFrame() const { return currentFrame_; }
    bool playing() const { return playing_; }
    const std::string& currentAnimation() const { return currentAnimation_; }

    /// From now on every animation is smoothed (or not) as given.
    void smooth(bool on = true);
    /// True: smoothed for now; false: back to the regular rule.
    void tempSmooth(bool on = true);

    std::shared_ptr<zvp::g2d::Container> sprite() const;
    zvp::g2d::Image* image() const { return image_.get(); }
    /// Blend mode "none" only: the sequence's image changes, so it is not flattened.
    void optimize() override;

private:
    zvGpuAnimation* current() const;
    /// Makes `name` current (when it is not yet) and puts frame `shown` on the image at full size.
    zvGpuAnimation* begin(const std::string& name, int32_t shown);
    void startPlaying(bool loop, bool reverse);
    void showTickFrame(zvGpuAnimation& anim);
    void applySmoothing();
    void applySmoothing(const zvGpuAnimation* current);
    void turnOff();
    void cleanUp();
    void callOwner(const char* hook);

    std::string currentAnimation_;
    double fps_ = 24;
    double elapsedTime_ = 0;
    int32_t totalFrames_ = 0;
    int32_t currentFrame_ = 0;
    bool playing_ = false;
    bool loop_ = false;
    bool reverse_ = false;
    bool shouldResume_ = false;
    std::shared_ptr<zvp::g2d::Image> image_;
    std::string smoothing_ = "none";
    bool smoothOverride_ = false;
    std::unordered_map<std::string, zv::Value> animations_;  // checked handles: an animation released elsewhere reads null
};
