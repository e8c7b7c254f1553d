#pragma once
// A classic layer: an empty classic container on the stage, stacked by weight (ascending), placed
// and scaled with the scene's global offset and scale, optionally centred on the stage.
#include <string>

#include "tarnelle/tnSceneNode.h"

class tnLayerNode : public tnSceneNode {
    ZV_CLASS(tnLayerNode, tnSceneNode)
public:
    double weight = 0;
    /// The id it is registered under in the scene (layers have no node id).
    std::string layerId;

    void onCreate();
    void onRefreshLayerTransform() { refresh(); }
    tnLayerNode* enableInput();
    tnLayerNode* disableInput();
    bool inputEnabled() const;

    tnSceneNode* setX(double v) override;
    tnSceneNode* setY(double v) override;
    void refresh() override;
    /// Re-adds the container on top of the stage (the scene's sort does this in weight order).
    void attachToStage();

protected:
    void applyContentScale() override;
    void readContentScale() override;
};
