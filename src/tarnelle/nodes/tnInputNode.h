#pragma once
// An invisible hit rectangle laid over another node and registered with the element's mouse or
// touch tool under that node's id, so the element's input callbacks name the node that was hit.
#include "tarnelle/nodes/tnShapeNode.h"

class tnInputNode final : public tnShapeNode {
    ZV_CLASS(tnInputNode, tnShapeNode)
public:
    /// Clickable or drag target by the device's input kind (nothing without one).
    tnInputNode* usingNode(tnSceneNode* node, double alpha = 0, bool dragDroppable = false);
    tnInputNode* asClickable(tnSceneNode* node, double alpha = 0);
    tnInputNode* asDragDroppable(tnSceneNode* node, double alpha = 0);
    tnInputNode* asTouchable(tnSceneNode* node, double alpha = 0);
    /// Into the tool's default input transform.
    tnSceneNode* attach() override;
    using tnSceneNode::attach;
    double savedAlpha() const { return alpha_; }
    /// The forwarder this node registered (a clickable or a touchable), or null.
    zvObject* forwarder() const { return forwarder_.asObject(); }

protected:
    void _release() override;

private:
    enum class Kind { Click, Drag, Touch };
    tnInputNode* bindTo(tnSceneNode* node, double alpha, Kind kind);
    double alpha_ = 0;
    zv::Value forwarder_;
};
