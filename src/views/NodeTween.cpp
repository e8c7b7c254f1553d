/*
 * Lets a tweener read and write six numeric properties of a scene node by name. The node is held
 * in a value and looked up again at every access, so once that lookup yields no node both
 * directions return false instead of touching it.
 */
#include "views/NodeTween.h"

#include "tarnelle/tnSceneNode.h"

namespace {
class Target final : public zvp::TweenTarget {
public:
    explicit Target(tnSceneNode* n) : node_(static_cast<const zvObject*>(n)) {}
    // `v` is written only when the result is true; an unknown name leaves it as it was. Both
    // methods must accept the same names.
    bool getTweenProperty(const std::string& name, double& v) const override {
        auto* n = node_.as<tnSceneNode>();
        if (!n) return false;
        if (name == "x") v = n->x();
        else if (name == "y") v = n->y();
        else if (name == "rotation") v = n->rotation();
        else if (name == "scaleX") v = n->scaleX();
        else if (name == "scaleY") v = n->scaleY();
        else if (name == "alpha") v = n->alpha();
        else return false;
        return true;
    }
    bool setTweenProperty(const std::string& name, double v) override {
        auto* n = node_.as<tnSceneNode>();
        if (!n) return false;
        if (name == "x") n->setX(v);
        else if (name == "y") n->setY(v);
        else if (name == "rotation") n->setRotation(v);
        else if (name == "scaleX") n->setScaleX(v);
        else if (name == "scaleY") n->setScaleY(v);
        else if (name == "alpha") n->setAlpha(v);
        else return false;
        return true;
    }

private:
    zv::Value node_;
};
}  // namespace

std::shared_ptr<zvp::TweenTarget> NodeTween::of(tnSceneNode* node) { return std::make_shared<Target>(node); }
