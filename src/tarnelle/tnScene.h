#pragma once
// The scene facade: the runtime's stage (which never scales), the classic layers by id and weight,
// a global scale and offset for every layer, the screen's DPI and sizes in inches, the orientation,
// and the stage's resize and orientation events re-sent on the bus.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "zelvane/zvElement.h"

namespace zvp {
class IRuntime;
class Stage;
}  // namespace zvp
class tnLayerNode;
class zvApp;

class tnScene : public zvElement {
    ZV_CLASS(tnScene, zvElement)
public:
    void onCreate();

    /// The runtime the scene runs on (null: headless without one; the stage then keeps its own size).
    static void setRuntime(zvp::IRuntime* runtime);
    static zvp::IRuntime* runtime();
    /// The runtime's stage: the classic display list's root, in pixels.
    static zvp::Stage& stage();
    static int32_t stageWidth();
    static int32_t stageHeight();
    /// The app root, parent of every classic layer.
    static zvApp* root();

    static double globalScale() { return globalScaleX(); }
    static void setGlobalScale(double s);
    static double globalScaleX();
    static double globalScaleY();
    static double globalOffsetX();
    static double globalOffsetY();
    static void setGlobalScaleX(double v);
    static void setGlobalScaleY(double v);
    static void setGlobalOffsetX(double v);
    static void setGlobalOffsetY(double v);

    static std::string orientation();
    static int32_t dpi();
    static void setDpi(int32_t dpi);
    static double usableScreenWidth();
    static double usableScreenHeight();
    static double screenWidth();
    static double screenHeight();
    static double screenSize();
    static double usableScreenSize();
    static void logStats() {}

    static tnLayerNode* getLayer(const std::string& lid);
    static tnLayerNode* setupLayer(const std::string& lid, double weight = 0);
    static void sort();
    /// The classic layers from bottom to top.
    static const std::vector<tnLayerNode*>& layerOrder();

    /// The stage's resize (the runtime calls it through the stage): RefreshScene,
    /// RefreshLayerTransform, SceneResize, DeviceReorient.
    static void stageResized();
    static void orientationChanged();

    /// Process-wide scene state to forget at the end of a run (while the GPU context still exists)
    /// and between tests; parts of the scene layer add theirs.
    static void addReset(std::function<void()> reset);
    static void shutdown();
    static void resetForTests() { shutdown(); }
};
