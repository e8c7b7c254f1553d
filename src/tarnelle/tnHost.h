#pragma once
// Connects a runtime (window or headless) to the scene: the runtime's stage events reach the
// stage (resize, orientation, throttle, pointer input), and each display frame runs the 3D frame,
// which draws the GPU 2D frame and the classic list inside it. A frame is drawn only when what it
// would show changed since the last one drawn (the renderer's fingerprint of the frame), or when
// the window lost its picture (exposed, resized, restored); while minimised nothing is drawn. The
// game's entry point owns one, made after the runtime and before the app boots; it goes after the
// app and before the runtime.
#include <cstdint>
#include <functional>

namespace zvp {
class IRuntime;
}

class tnHost {
public:
    /// Makes the runtime the scene's runtime; construct before the app boots.
    explicit tnHost(zvp::IRuntime& runtime);
    /// Frees the scene's GPU objects while the runtime's context still exists.
    ~tnHost();
    tnHost(const tnHost&) = delete;
    tnHost& operator=(const tnHost&) = delete;

    /// Takes every queued runtime event.
    void pumpEvents();
    /// The runtime's per-frame event: the stage's frame listeners and the 3D scene's update always
    /// run; the frame itself is drawn only when needed (see above).
    void frame();
    /// The next frame is drawn whatever it shows.
    void invalidate() { stale_ = true; }
    /// Frames drawn, and frames found unchanged and not drawn, so far.
    int framesDrawn() const { return drawn_; }
    int framesSkipped() const { return skipped_; }
    /// Minimised or hidden: frames are not drawn until the window returns.
    bool throttled() const { return throttled_; }
    bool quitRequested() const { return quit_; }
    /// The real loop: ticks, events and one frame per tick until quit or until `keepGoing` says no.
    void run(const std::function<bool()>& keepGoing = nullptr);

private:
    zvp::IRuntime& runtime_;
    bool quit_ = false;
    bool stale_ = true;
    bool throttled_ = false;
    uint64_t lastPrint_ = 0;
    int drawn_ = 0, skipped_ = 0;
};
