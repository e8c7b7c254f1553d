#pragma once
// A GPU clip: an image that steps through a list of pictures at its own frame rate while it plays
// on an animation clock. Its colour tints every frame. Clip kinds can be registered by name and
// made from it.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gpu2d/AnimationClock.h"
#include "platform/gpu2d/Display.h"

namespace zvp::g2d {

class Clip : public Image, public IAnimatable {
public:
    explicit Clip(std::vector<Picture> frames = {}, double fps = 12);

    void addFrame(const Picture& frame);
    int numFrames() const { return static_cast<int>(frames_.size()); }
    int currentFrame() const { return current_; }
    /// Shows that frame (clamped to the frames there are) and restarts its time.
    void setCurrentFrame(int frame);
    double fps() const { return fps_; }
    /// Rates of 0 or less, or not finite, are refused.
    void setFps(double fps);
    /// Length of one run through every frame, in seconds.
    double totalTime() const;

    bool loop = true;
    void play() { playing_ = true; }
    void pause() { playing_ = false; }
    /// Pauses and goes back to the first frame.
    void stop();
    bool isPlaying() const { return playing_; }
    /// A clip that does not loop is complete once its last frame has had its time.
    bool isComplete() const;
    /// Called when the last frame's time has run out (each lap when looping).
    std::function<void()> onComplete;

    void advanceTime(double seconds) override;

    using Factory = std::function<std::shared_ptr<Clip>()>;
    /// Registers a clip kind under a name (a later one replaces it).
    static void registerType(const std::string& name, Factory make);
    /// A new clip of a registered kind, or null.
    static std::shared_ptr<Clip> createType(const std::string& name);
    static void clearTypes();

private:
    void showFrame();
    std::vector<Picture> frames_;
    double fps_ = 12;
    int current_ = 0;
    double frameTime_ = 0;  // time spent on the current frame
    bool playing_ = true;
};

}  // namespace zvp::g2d
