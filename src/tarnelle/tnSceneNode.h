#pragma once
// Base of every drawable node: an element that wraps one display object (its content) of the
// classic display list or of the GPU 2D framework, registered under a node id on the scene tool
// that made it, placed (with the tool's node offsets), scaled and centred, attached to layers and
// nodes, and bound to the tool's screen template. Set-up calls return the node, so they chain.
#include <memory>
#include <string>

#include "zelvane/core/Value.h"
#include "tarnelle/tools/zvSceneT.h"
#include "zelvane/zvElement.h"

namespace zvp {
class DisplayObject;
class Container;
}  // namespace zvp

class tnSceneNode : public zvElement {
    ZV_CLASS(tnSceneNode, zvElement)
public:
    /// The scene tool that made the node, or null (layers belong to the app root).
    zvSceneT* tool() const;

    const std::string& nid() const { return nid_; }
    virtual void setNid(const std::string& id);

    // ---- content (the classic kinds; GPU kinds replace these)
    const std::shared_ptr<zvp::DisplayObject>& content() const { return content_; }
    void setContent(std::shared_ptr<zvp::DisplayObject> c);
    virtual bool hasContent() const;
    /// The runtime's name of the content ("" without content or name).
    virtual std::string contentName() const;
    /// The classic container holding the content, or null.
    zvp::Container* parent() const;

    double x() const { return x_; }
    double y() const { return y_; }
    virtual tnSceneNode* setX(double v);
    virtual tnSceneNode* setY(double v);
    bool centered() const { return centered_; }
    tnSceneNode* center();
    tnSceneNode* uncenter();
    void onUpdateOffset() { refresh(); }
    virtual void refresh();

    double scaleX() const { return scaleX_; }
    double scaleY() const { return scaleY_; }
    tnSceneNode* setScale(double s);
    tnSceneNode* setScaleX(double v);
    tnSceneNode* setScaleY(double v);
    virtual double width() const;
    virtual double height() const;
    tnSceneNode* setWidth(double w);
    tnSceneNode* setHeight(double h);
    virtual double rotation() const;
    virtual void setRotation(double r);
    virtual bool visible() const;
    virtual void setVisible(bool v);
    virtual double alpha() const;
    virtual void setAlpha(double a);
    /// No effect here; kinds with a colour apply it.
    virtual void setColor(uint32_t) {}

    virtual tnSceneNode* toTop();
    /// Into the tool's default transform.
    virtual tnSceneNode* attach();
    /// Into a default parent of the tool (a node or a container of this node's kind).
    virtual tnSceneNode* attachToParent(const zvSceneT::Parent& parent);
    /// A text names a layer, a node means its content; anything else resolves to nothing.
    virtual tnSceneNode* attach(const zv::Value& parent);
    tnSceneNode* attach(const std::string& layerId) { return attach(zv::Value(layerId)); }
    tnSceneNode* attach(const char* layerId) { return attach(zv::Value(layerId)); }
    tnSceneNode* attach(tnSceneNode* node) { return attach(zv::Value(static_cast<const zvObject*>(node))); }
    /// Into a classic container directly.
    tnSceneNode* attachTo(zvp::Container& container);
    virtual tnSceneNode* detach();

    tnSceneNode* gotoTemplate(const std::string& state = "", bool transform = false);
    virtual tnSceneNode* fromTemplateAs(const std::string& id, const std::string& state = "");
    tnSceneNode* fromTemplate(const std::string& state = "") { return fromTemplateAs(nid_, state); }
    /// An attribute of the node's element, or with an empty name the element itself as text.
    std::string templateValue(const std::string& aid, const std::string& state = "") const;

    /// An input rectangle "i<nid>" over this node on the same tool (needs the input node kind).
    zvObject* autoInput(double alpha = 0);
    zvObject* autoDragDropInput(double alpha = 0);

protected:
    void _release() override;
    void _recycle() override;
    /// Node offsets of the tool (0 without one).
    double offsetX() const;
    double offsetY() const;
    /// Resolves a parent argument for classic content (null when it cannot).
    zvp::Container* classicParent(const zv::Value& parent) const;
    /// Content primitives the GPU kinds replace.
    virtual void applyContentScale();
    virtual void readContentScale();
    virtual void resizeContent(double w, double h, bool horizontal);
    virtual void detachContent();
    virtual void dropContent();
    void logUnresolved(const zv::Value& parent) const;

    std::string nid_;
    bool centered_ = false;
    double x_ = 0, y_ = 0, scaleX_ = 1, scaleY_ = 1;

private:
    void leaveTool();
    zvObject* makeInput(double alpha, bool drag);
    std::shared_ptr<zvp::DisplayObject> content_;
};
