#pragma once
// A timeline clip of the classic display list, built in code: numbered frames (from 1), frame
// labels, one action per frame run when the playhead reaches that frame, its own timeline (played
// one frame per display frame by `advance`), and a colour transform. Clip types can be registered
// by name so that nodes can make clips from a name.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/display/DisplayObject.h"

namespace zvp {

struct ColorTransform {
    float redMultiplier = 1, greenMultiplier = 1, blueMultiplier = 1, alphaMultiplier = 1;
    float redOffset = 0, greenOffset = 0, blueOffset = 0, alphaOffset = 0;
};

struct FrameLabel {
    std::string name;
    int frame = 1;
};

class MovieClip : public Sprite {
public:
    explicit MovieClip(int totalFrames = 1);

    int totalFrames() const { return totalFrames_; }
    void setTotalFrames(int n);
    int currentFrame() const { return current_; }
    /// Adds a label (kept in frame order); frames outside the timeline are clamped into it.
    void addLabel(const std::string& name, int frame);
    const std::vector<FrameLabel>& labels() const { return labels_; }
    /// The label of the current frame, or of the nearest labelled frame before it ("" when none).
    std::string currentLabel() const;

    /// Moves to a frame (clamped) and stops; the frame's action runs when the frame changes.
    void gotoAndStop(int frame);
    void gotoAndPlay(int frame);
    /// One frame on (no wrap at the end) and stop; the reached frame's action runs.
    void nextFrame();
    void play() { playing_ = true; }
    void stop() { playing_ = false; }
    bool isPlaying() const { return playing_; }
    /// Stops this clip and every clip nested in it.
    void stopAll();
    /// The own timeline's step: while playing, one frame on, wrapping to frame 1 after the last.
    void advance();

    /// Sets (or with an empty function removes) the action of a frame.
    void setFrameAction(int frame, std::function<void()> action);
    bool hasFrameAction(int frame) const;
    size_t frameActionCount() const { return actions_.size(); }

    ColorTransform colorTransform;

    /// Clip types by name.
    static void registerType(const std::string& name, std::function<std::shared_ptr<MovieClip>()> make);
    static std::shared_ptr<MovieClip> createType(const std::string& name);

private:
    void enter(int frame);
    int totalFrames_;
    int current_ = 1;
    bool playing_ = true;
    std::vector<FrameLabel> labels_;
    std::map<int, std::function<void()>> actions_;
};

}  // namespace zvp
