#pragma once
// Connects a runtime (window or headless) to the scene: the runtime's stage events reach the
// stage (resize, orientation, pointer input), and each display frame runs the 3D frame, which
// draws the GPU 2D frame and the classic list inside it. The game's entry point owns one, made
// after the runtime and before the app boots; it goes after the app and before the runtime.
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
    /// The runtime's per-frame event.
    void frame();
    bool quitRequested() const { return quit_; }
    /// The real loop: ticks, events and one frame per tick until quit or until `keepGoing` says no.
    void run(const std::function<bool()>& keepGoing = nullptr);

private:
    zvp::IRuntime& runtime_;
    bool quit_ = false;
};
