#pragma once
// The tween properties of a scene node (x, y, rotation, scaleX, scaleY, alpha) as a tween target.
#include <memory>

#include "platform/tween/Tweener.h"

class tnSceneNode;

class NodeTween {
public:
    static std::shared_ptr<zvp::TweenTarget> of(tnSceneNode* node);
};
