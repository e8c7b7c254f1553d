#pragma once
// One instance of the GPU 2D framework: the root of its display tree, the viewport (pixels of the
// surface it draws into) and the stage size (its coordinate space), and one frame drawn when asked.
// On a shared context it neither clears nor presents: whoever owns the context does.
#include <functional>
#include <memory>

#include "platform/IRuntime.h"
#include "platform/gpu2d/AnimationClock.h"
#include "platform/Renderer2D.h"
#include "platform/gpu2d/Display.h"

namespace zvp::g2d {

struct Viewport {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Viewport&) const = default;
};

class Framework {
public:
    using RootFactory = std::function<std::shared_ptr<Container>()>;
    /// `runtime` may be null or without GL: the tree lives, nothing is drawn. `sharedContext`:
    /// someone else clears and presents.
    Framework(RootFactory rootFactory, Viewport viewport, IRuntime* runtime, bool sharedContext);
    ~Framework();
    Framework(const Framework&) = delete;
    Framework& operator=(const Framework&) = delete;

    /// Makes the renderer (when there is GL) and builds the root. Once only.
    void start();
    bool started() const { return started_; }
    Container* root() const { return root_.get(); }

    Viewport viewport() const { return viewport_; }
    void setViewport(const Viewport& v) { viewport_ = v; }
    float stageWidth() const { return stageWidth_; }
    float stageHeight() const { return stageHeight_; }
    void setStageSize(float w, float h) {
        stageWidth_ = w;
        stageHeight_ = h;
    }
    /// Back-buffer pixels per stage unit.
    float contentScaleFactor() const { return stageWidth_ > 0 ? viewport_.width / stageWidth_ : 1.0f; }

    /// Draws the whole tree once into the current frame (without a renderer it only counts).
    void nextFrame();
    /// What the next frame would show, as the renderer's fingerprint of a pass that draws nothing
    /// (Renderer2D::beginFingerprint); `extra` folds in what others draw into the same frame.
    /// Without a renderer nothing can be told apart: every call gives a new number.
    uint64_t fingerprint(uint64_t extra = 0);
    int framesDrawn() const { return frames_; }
    const FrameStats& lastStats() const { return stats_; }
    Renderer2D* renderer() const { return renderer_.get(); }
    bool sharedContext() const { return shared_; }
    bool handleLostContext = false;
    /// Clips and particle systems move on this clock; whoever drives the frames advances it.
    AnimationClock& animationClock() { return clock_; }
    /// Draws over the tree at the end of each frame, before a present (the classic display list).
    std::function<void(Renderer2D&)> drawOver;
    /// Runs once the root exists, inside start (the root announces itself from here).
    std::function<void(Container&)> onRootCreated;

private:
    void walk(Renderer2D& r);
    RootFactory factory_;
    Viewport viewport_;
    IRuntime* runtime_;
    bool shared_;
    bool started_ = false;
    float stageWidth_ = 0, stageHeight_ = 0;
    std::unique_ptr<Renderer2D> renderer_;
    std::shared_ptr<Container> root_;
    int frames_ = 0;
    uint64_t blindPrints_ = 0;
    AnimationClock clock_;
    FrameStats stats_;
};

}  // namespace zvp::g2d
