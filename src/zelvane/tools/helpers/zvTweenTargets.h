#pragma once
// The tween properties of everything the interface animates, in one place: framework objects
// (scene nodes of both trees, dice and any object) through their operations of the property's
// name; classic display objects and GPU display objects directly (x, y, alpha, scaleX, scaleY,
// rotation, width, height, and blurX/blurY of their blur, glow or shadow).
//
// One target stands for one object for as long as anyone holds it, so killing the tweens of an
// object's target stops every tween of that object, whoever started it.
#include <memory>

#include "platform/tween/Tweener.h"
#include "zelvane/core/Value.h"

class zvObject;
namespace zvp {
class DisplayObject;
namespace g2d {
class Node;
}
}  // namespace zvp

class zvTweenTargets {
public:
    /// Null for a null object.
    static std::shared_ptr<zvp::TweenTarget> of(zvObject* object);
    /// A framework object given by value; null for anything else.
    static std::shared_ptr<zvp::TweenTarget> of(const zv::Value& object);
    static std::shared_ptr<zvp::TweenTarget> of(const std::shared_ptr<zvp::DisplayObject>& object);
    static std::shared_ptr<zvp::TweenTarget> of(const std::shared_ptr<zvp::g2d::Node>& object);
    /// The framework object a target moves, or absent for display objects.
    static zv::Value objectOf(const zvp::TweenTarget& target);
};
