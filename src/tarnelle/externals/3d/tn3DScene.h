#pragma once
// Holder of the 3D scene: makes our 3D engine's scene on the stage, owns the GPU context that the
// GPU 2D scene shares, announces it (SharedContextInit), and after every 3D frame has the GPU 2D
// scene draw one frame into it. Singleton; the scene itself is process-wide.
#include "zelvane/zvElement.h"

namespace zvp::gl3d {
class Scene3D;
}

class tn3DScene : public zvElement {
    ZV_CLASS(tn3DScene, zvElement)
public:
    void onCreate();
    void onRefreshScene();

    /// The 3D engine's scene, or null before the holder exists.
    static zvp::gl3d::Scene3D* scene();
    /// Draws the scene once into the frame being drawn (the 2D layer "3d" calls it).
    static void render();
    /// The runtime's per-frame event: the 3D frame (update, draw, one GPU 2D frame, present).
    static void enterFrame();
    /// The two halves of it: the 3D scene's per-frame update (false while paused), and the drawn
    /// frame, which a runtime skips while nothing on screen changed.
    static bool update();
    static void drawFrame();
    /// What the 3D scene would show (0 without one).
    static uint64_t fingerprint();
    /// True once the shared GPU context exists.
    static bool contextReady();
    static void resetForTests();
};
