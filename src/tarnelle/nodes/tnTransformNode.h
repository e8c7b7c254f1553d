#pragma once
// An empty classic container: the parent of a widget's input rectangles and native text fields.
#include "tarnelle/tnSceneNode.h"

class tnTransformNode : public tnSceneNode {
    ZV_CLASS(tnTransformNode, tnSceneNode)
public:
    void onCreate();
};
