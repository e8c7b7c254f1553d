/*
 * Derives an empty container's position and scale from the node's own values and the scene's
 * globals. The setters store the plain value before computing the container's, so refresh() can
 * work everything out again, and values set while there is no container are kept for later.
 */
#include "tarnelle/externals/gpu/nodes/tnGpuLayerNode.h"

#include "platform/gpu2d/Display.h"
#include "tarnelle/externals/gpu/tnGpuScene.h"
#include "tarnelle/tnScene.h"

ZV_REGISTER(tnGpuLayerNode, "tarnelle.externals.gpu.nodes", 0)

void tnGpuLayerNode::bind(zv::Binder<tnGpuLayerNode>& b) {
    b.ZV_METHOD(tnGpuLayerNode, onCreate)
        .ZV_METHOD(tnGpuLayerNode, onRefreshLayerTransform)
        .ZV_METHOD(tnGpuLayerNode, enableInput)
        .ZV_METHOD(tnGpuLayerNode, disableInput)
        .method<&tnGpuLayerNode::weight>("weight");
}

void tnGpuLayerNode::onCreate() {
    listen();
    setGpuContent(std::make_shared<zvp::g2d::Container>());
    disableInput();
    refresh();
}

void tnGpuLayerNode::enableInput() {
    if (gpu_) gpu_->touchable = true;
}

void tnGpuLayerNode::disableInput() {
    if (gpu_) gpu_->touchable = false;
}

bool tnGpuLayerNode::inputEnabled() const { return gpu_ && gpu_->touchable; }

namespace {
// A factor of 0 counts as 1, since the centring below divides by it.
double factor() {
    const double f = tnGpuScene::textureScaleFactor();
    return f != 0 ? f : 1;
}
}  // namespace

tnSceneNode* tnGpuLayerNode::setX(double v) {
    x_ = v;
    // With x 10, no offset, a stage 800 wide and a factor of 2, a centred layer lands at 10 + 400
    // / 2 = 210.
    if (gpu_)
        gpu_->x = static_cast<float>(x_ + tnScene::globalOffsetX() + (centered_ ? tnScene::stageWidth() * 0.5 / factor() : 0));
    return this;
}

tnSceneNode* tnGpuLayerNode::setY(double v) {
    y_ = v;
    if (gpu_)
        gpu_->y = static_cast<float>(y_ + tnScene::globalOffsetY() + (centered_ ? tnScene::stageHeight() * 0.5 / factor() : 0));
    return this;
}

void tnGpuLayerNode::refresh() {
    setX(x_);
    setY(y_);
    applyContentScale();
}

void tnGpuLayerNode::applyContentScale() {
    if (!gpu_) return;
    gpu_->scaleX = static_cast<float>(scaleX_ * tnScene::globalScaleX());
    gpu_->scaleY = static_cast<float>(scaleY_ * tnScene::globalScaleY());
}

// The inverse of applyContentScale(): a container scale of 3 under a global scale of 1.5 reads
// back as 2. A global scale of 0 cannot be divided out, so the stored value stays.
void tnGpuLayerNode::readContentScale() {
    if (!gpu_) return;
    const double gx = tnScene::globalScaleX(), gy = tnScene::globalScaleY();
    if (gx != 0) scaleX_ = gpu_->scaleX / gx;
    if (gy != 0) scaleY_ = gpu_->scaleY / gy;
}
