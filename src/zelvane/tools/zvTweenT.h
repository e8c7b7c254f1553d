#pragma once
// Named tween handles, one per animated object: a framework object (a scene node of either tree,
// a die), a classic or GPU display object, or any tween target.
#include <map>
#include <memory>

#include "platform/tween/Tweener.h"
#include "zelvane/zvTool.h"

class zvTweenable;
namespace zvp {
class DisplayObject;
namespace g2d {
class Node;
}
}  // namespace zvp

class zvTweenT : public zvTool {
    ZV_CLASS(zvTweenT, zvTool)
public:
    void onCreate();
    /// The name defaults to the target's own name.
    zvTweenable* add(const std::shared_ptr<zvp::TweenTarget>& target, const std::string& name = "");
    zvTweenable* add(zvObject* target, const std::string& name = "");
    zvTweenable* add(const std::shared_ptr<zvp::DisplayObject>& target, const std::string& name = "");
    zvTweenable* add(const std::shared_ptr<zvp::g2d::Node>& target, const std::string& name = "");
    void clear();
    zvTweenable* get(const std::string& name) const;

private:
    friend class zvTweenable;
    void forget(const std::string& name, const zvTweenable* t);
    std::map<std::string, zvTweenable*> byName_;
};
