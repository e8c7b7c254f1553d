/*
 * Carries a scene node's state over to the GPU display object in `gpu_` and places that object in
 * the GPU display tree. Position and scale are stored in the node and copied to the content, while
 * rotation, alpha, visibility and pivot live in the content alone: without content they read as
 * zero or false and setting them has no effect. The attach methods narrow a default parent, a
 * value or a handle down to a container and end in `attachTo`. Release and recycle dispose the
 * content before the base class takes its turn.
 */
#include "tarnelle/externals/gpu/tnGpuSceneNode.h"

#include "platform/gpu2d/Display.h"
#include "tarnelle/externals/gpu/nodes/tnGpuLayerNode.h"
#include "tarnelle/externals/gpu/tnGpuScene.h"
#include "tarnelle/tools/zvSceneT.h"

ZV_REGISTER(tnGpuSceneNode, "tarnelle.externals.gpu", 0)

void tnGpuSceneNode::bind(zv::Binder<tnGpuSceneNode>& b) {
    b.property<&tnGpuSceneNode::pivotX, &tnGpuSceneNode::setPivotX>("pivotX")
        .property<&tnGpuSceneNode::pivotY, &tnGpuSceneNode::setPivotY>("pivotY")
        .method<&tnGpuSceneNode::optimize>("optimize");
}

// Swaps the pointer and nothing else: the earlier content is not detached here, and the stored
// position and scale reach the new one through `refresh` and `applyContentScale`.
void tnGpuSceneNode::setGpuContent(std::shared_ptr<zvp::g2d::Node> c) { gpu_ = std::move(c); }
bool tnGpuSceneNode::hasContent() const { return gpu_ != nullptr; }
std::string tnGpuSceneNode::contentName() const { return gpu_ ? gpu_->name : std::string(); }
zvp::g2d::Container* tnGpuSceneNode::gpuParent() const { return gpu_ ? gpu_->parent() : nullptr; }

// `x_` keeps the value without the offset, so setting it again does not add the offset twice: x 10
// with offset 5 puts the content at 15 after any number of refreshes.
tnSceneNode* tnGpuSceneNode::setX(double v) {
    x_ = v;
    if (gpu_) gpu_->x = static_cast<float>(x_ + offsetX());
    return this;
}

tnSceneNode* tnGpuSceneNode::setY(double v) {
    y_ = v;
    if (gpu_) gpu_->y = static_cast<float>(y_ + offsetY());
    return this;
}

void tnGpuSceneNode::refresh() {
    setX(x_);
    setY(y_);
    if (gpu_ && centered_) {
        // Half the unscaled size, so that (x, y) is the centre and the node turns about it.
        if (gpu_->scaleX != 0) gpu_->pivotX = static_cast<float>(width() * 0.5 / gpu_->scaleX);
        // A height of 200 shown at scale 2 gives pivot 50. At scale 0 the division is skipped and
        // the old pivot stays.
        if (gpu_->scaleY != 0) gpu_->pivotY = static_cast<float>(height() * 0.5 / gpu_->scaleY);
    }
}

double tnGpuSceneNode::pivotX() const { return gpu_ ? gpu_->pivotX : 0; }
double tnGpuSceneNode::pivotY() const { return gpu_ ? gpu_->pivotY : 0; }
void tnGpuSceneNode::setPivotX(double v) {
    if (gpu_) gpu_->pivotX = static_cast<float>(v);
}
void tnGpuSceneNode::setPivotY(double v) {
    if (gpu_) gpu_->pivotY = static_cast<float>(v);
}

void tnGpuSceneNode::optimize() {
    if (!gpu_) return;
    gpu_->blend = zvp::g2d::Blend::None;
    gpu_->flatten();
}

double tnGpuSceneNode::width() const { return gpu_ ? gpu_->width() : 0; }
double tnGpuSceneNode::height() const { return gpu_ ? gpu_->height() : 0; }
double tnGpuSceneNode::rotation() const { return gpu_ ? gpu_->rotation : 0; }
void tnGpuSceneNode::setRotation(double r) {
    if (gpu_) gpu_->rotation = static_cast<float>(r);
}
bool tnGpuSceneNode::visible() const { return gpu_ && gpu_->visible; }
void tnGpuSceneNode::setVisible(bool v) {
    if (gpu_) gpu_->visible = v;
}
double tnGpuSceneNode::alpha() const { return gpu_ ? gpu_->alpha : 0; }
void tnGpuSceneNode::setAlpha(double a) {
    if (gpu_) gpu_->alpha = static_cast<float>(a);
}

void tnGpuSceneNode::applyContentScale() {
    if (!gpu_) return;
    gpu_->scaleX = static_cast<float>(scaleX_);
    gpu_->scaleY = static_cast<float>(scaleY_);
}

// The opposite direction of `applyContentScale`: the content's scale overwrites the stored one.
void tnGpuSceneNode::readContentScale() {
    if (!gpu_) return;
    scaleX_ = gpu_->scaleX;
    scaleY_ = gpu_->scaleY;
}

void tnGpuSceneNode::resizeContent(double w, double h, bool horizontal) {
    if (!gpu_) return;
    if (horizontal) gpu_->setWidth(static_cast<float>(w));
    else gpu_->setHeight(static_cast<float>(h));
}

// Adding the content again to its present parent is what raises it; content without a parent stays
// as it is.
tnSceneNode* tnGpuSceneNode::toTop() {
    if (gpu_ && gpu_->parent()) gpu_->parent()->addChild(gpu_);
    return this;
}

// Text is looked up as a layer id, an object must be a GPU node whose content is a container. A
// missing layer is not made here; null leaves the logging to the caller.
zvp::g2d::Container* tnGpuSceneNode::gpuParentOf(const zv::Value& p) const {
    if (p.isText()) {
        tnGpuLayerNode* l = tnGpuScene::getLayer(p.text());
        return l ? zvp::g2d::asContainer(l->gpuContent().get()) : nullptr;
    }
    if (auto* n = p.as<tnGpuSceneNode>()) return zvp::g2d::asContainer(n->gpuContent().get());
    return nullptr;
}

tnSceneNode* tnGpuSceneNode::attach() {
    zvSceneT* t = tool();
    if (!t) {
        logUnresolved(zv::Value());
        return this;
    }
    return attachToParent(t->defaultTransform);
}

// A ready container goes before a node handle. GPU content cannot go under a classic container, so
// that case is logged and the node stays where it was.
tnSceneNode* tnGpuSceneNode::attachToParent(const zvSceneT::Parent& p) {
    if (p.gpu) return attachTo(*p.gpu);
    if (zvObject* o = p.node.asObject()) {
        // A GPU node's container, the usual default: taken without asking the handle again.
        if (const auto* n = zv::objectAs<tnGpuSceneNode>(o))
            if (zvp::g2d::Container* c = zvp::g2d::asContainer(n->gpuContent().get())) return attachTo(*c);
        return attach(p.node);
    }
    logUnresolved(p.classic ? zv::Value("a classic container") : zv::Value());
    return this;
}

tnSceneNode* tnGpuSceneNode::attach(const zv::Value& p) {
    // This cannot go round in circles: `attachToParent` hands a node back here just when it holds
    // an object.
    if (p.isNothing()) return attach();
    if (zvp::g2d::Container* c = gpuParentOf(p)) return attachTo(*c);
    logUnresolved(p);
    return this;
}

tnSceneNode* tnGpuSceneNode::attachTo(zvp::g2d::Container& c) {
    // Content that is itself the target container cannot become its own child.
    if (!gpu_ || gpu_.get() == &c) return this;
    // Already the top child there: nothing moves (spared the container's own look).
    if (gpu_->parent() == &c && c.children().back() == gpu_) return this;
    c.addChild(gpu_);
    return this;
}

void tnGpuSceneNode::detachContent() {
    if (gpu_) gpu_->removeFromParent();
}

tnSceneNode* tnGpuSceneNode::detach() {
    detachContent();
    return this;
}

void tnGpuSceneNode::dropContent() { gpu_.reset(); }

// The pointer is cleared last because the calls before it need it; a second call then finds null
// and does nothing.
void tnGpuSceneNode::disposeContent() {
    if (!gpu_) return;
    gpu_->removeFromParent(true);
    gpu_->dispose();
    gpu_.reset();
}

void tnGpuSceneNode::_release() {
    disposeContent();
    tnSceneNode::_release();
}

void tnGpuSceneNode::_recycle() {
    disposeContent();
    tnSceneNode::_recycle();
}
