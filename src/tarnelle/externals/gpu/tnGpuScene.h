#pragma once
// The GPU 2D scene: starts our GPU 2D framework on the context of the 3D scene, keeps its root,
// launches the app once the root exists, keeps the viewport and the GPU stage size in step with
// the stage (by the stage-size mode), and holds the GPU layers, the texture scale factor and the
// lost-context switch. One instance; everything is process-wide.
#include <string>
#include <vector>

#include "zelvane/zvElement.h"

namespace zvp::g2d {
class Framework;
class AnimationClock;
}
class tnGpuRoot;
class tnGpuLayerNode;

class tnGpuScene : public zvElement {
    ZV_CLASS(tnGpuScene, zvElement)
public:
    void onCreate();
    void onSharedContextInit();
    void onGpuRoot();
    void onRefreshScene();
    void onTextureCreationConfirmed(const std::string& reportID);
    /// Each frame-clock tick moves the framework's animation clock on by the tick's time.
    void onAnimateUpdate();
    void textureCreationCompleted(const std::string& reportID);

    static tnGpuRoot* root();
    static bool enabled();
    static zvp::g2d::Framework* framework();
    /// The running framework's animation clock, or null before it starts.
    static zvp::g2d::AnimationClock* animationClock();
    /// One frame of the framework, then the classic display list over it; nothing before it starts.
    static void nextFrame();
    /// What `nextFrame` would draw, folded with `extra` (what else the frame shows); a new number on
    /// every call while the framework cannot draw.
    static uint64_t fingerprint(uint64_t extra = 0);
    static double contentScaleFactor();
    static double textureScaleFactor();
    static void setTextureScaleFactor(double f);
    static void setAutoResize(bool on);
    static void setStageWidth(double w);
    static void setStageHeight(double h);
    static void fillHorizontal();
    static void fillVeritcal();
    static const std::string& stageSizeMode();
    static double designWidth();
    static double designHeight();

    static tnGpuLayerNode* getLayer(const std::string& lid);
    static tnGpuLayerNode* setupLayer(const std::string& lid, double weight = 0);
    static void sort();
    static const std::vector<tnGpuLayerNode*>& layerOrder();

    static bool handleLostContext;
    static bool shareContext;
    static bool contextShared;

    /// How often the app was launched from here (tests).
    static int launches();
    static void resetForTests();

private:
    void startFramework(bool shared);
};
