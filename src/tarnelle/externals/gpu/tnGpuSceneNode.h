#pragma once
// Base of every GPU node kind: its content is a display object of our GPU 2D framework. Centring
// is done by pivot (so the node turns and scales about its centre), text parents resolve to GPU
// layers, and the content is disposed when the node goes.
#include <memory>

#include "tarnelle/tnSceneNode.h"

namespace zvp::g2d {
class Node;
class Container;
}  // namespace zvp::g2d

class tnGpuSceneNode : public tnSceneNode {
    ZV_CLASS(tnGpuSceneNode, tnSceneNode)
public:
    const std::shared_ptr<zvp::g2d::Node>& gpuContent() const { return gpu_; }
    void setGpuContent(std::shared_ptr<zvp::g2d::Node> c);
    bool hasContent() const override;
    std::string contentName() const override;
    /// The GPU container holding the content, or null.
    zvp::g2d::Container* gpuParent() const;

    tnSceneNode* setX(double v) override;
    tnSceneNode* setY(double v) override;
    void refresh() override;
    double pivotX() const;
    double pivotY() const;
    void setPivotX(double v);
    void setPivotY(double v);
    /// Blend mode "none" and drawn as one batch.
    virtual void optimize();

    double width() const override;
    double height() const override;
    double rotation() const override;
    void setRotation(double r) override;
    bool visible() const override;
    void setVisible(bool v) override;
    double alpha() const override;
    void setAlpha(double a) override;

    tnSceneNode* toTop() override;
    tnSceneNode* attach() override;
    tnSceneNode* attachToParent(const zvSceneT::Parent& parent) override;
    tnSceneNode* attach(const zv::Value& parent) override;
    using tnSceneNode::attach;
    tnSceneNode* attachTo(zvp::g2d::Container& container);
    tnSceneNode* detach() override;

protected:
    void _release() override;
    void _recycle() override;
    void applyContentScale() override;
    void readContentScale() override;
    void resizeContent(double w, double h, bool horizontal) override;
    void detachContent() override;
    void dropContent() override;
    zvp::g2d::Container* gpuParentOf(const zv::Value& parent) const;
    /// Takes the content out of its parent and frees its GPU resources.
    void disposeContent();

    std::shared_ptr<zvp::g2d::Node> gpu_;
};
