#pragma once
// A GPU layer: an empty GPU container on the GPU root, stacked by weight (ascending), placed and
// scaled with the scene's global offset and scale; it takes no input unless asked.
#include <string>

#include "tarnelle/externals/gpu/tnGpuSceneNode.h"

class tnGpuLayerNode : public tnGpuSceneNode {
    ZV_CLASS(tnGpuLayerNode, tnGpuSceneNode)
public:
    double weight = 0;
    std::string layerId;

    void onCreate();
    void onRefreshLayerTransform() { refresh(); }
    void enableInput();
    void disableInput();
    bool inputEnabled() const;

    tnSceneNode* setX(double v) override;
    tnSceneNode* setY(double v) override;
    void refresh() override;

protected:
    void applyContentScale() override;
    void readContentScale() override;
};
