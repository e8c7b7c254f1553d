#pragma once
// An empty GPU container: a widget's visible parent, attached to a GPU layer.
#include "tarnelle/externals/gpu/tnGpuSceneNode.h"

class tnGpuTransformNode : public tnGpuSceneNode {
    ZV_CLASS(tnGpuTransformNode, tnGpuSceneNode)
public:
    void onCreate();
};
