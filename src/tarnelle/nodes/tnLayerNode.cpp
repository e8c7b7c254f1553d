/*
 * Keeps a sprite container whose position and scale combine the layer's own values with the
 * scene's global offset and scale. The members hold the plain values and only the container gets
 * the combined ones, so refresh can write everything out again after the global values change.
 */
#include "tarnelle/nodes/tnLayerNode.h"

#include "platform/display/Stage.h"
#include "tarnelle/tnScene.h"

ZV_REGISTER(tnLayerNode, "tarnelle.nodes", 0)

void tnLayerNode::bind(zv::Binder<tnLayerNode>& b) {
    b.ZV_METHOD(tnLayerNode, onCreate)
        .ZV_METHOD(tnLayerNode, onRefreshLayerTransform)
        .method<&tnLayerNode::weight>("weight")
        .method<&tnLayerNode::enableInput>("enableInput")
        .method<&tnLayerNode::disableInput>("disableInput");
}

void tnLayerNode::onCreate() {
    listen();
    // The container has to exist before the two calls below, which do nothing without content. A
    // layer starts with its input off.
    setContent(std::make_shared<zvp::Sprite>());
    disableInput();
    refresh();
}

tnLayerNode* tnLayerNode::enableInput() {
    if (auto* c = dynamic_cast<zvp::Container*>(content().get())) c->mouseEnabled = c->mouseChildren = true;
    return this;
}

tnLayerNode* tnLayerNode::disableInput() {
    if (auto* c = dynamic_cast<zvp::Container*>(content().get())) c->mouseEnabled = c->mouseChildren = false;
    return this;
}

bool tnLayerNode::inputEnabled() const {
    auto* c = dynamic_cast<zvp::Container*>(content().get());
    return c && c->mouseChildren;
}

tnSceneNode* tnLayerNode::setX(double v) {
    // The plain value is kept even without content. With x 10, a global offset of 20 and a centred
    // layer on a stage 800 wide, the container lands at 10 + 20 + 400 = 430.
    x_ = v;
    if (content())
        content()->x = static_cast<float>(x_ + tnScene::globalOffsetX() + (centered_ ? tnScene::stageWidth() * 0.5 : 0));
    return this;
}

tnSceneNode* tnLayerNode::setY(double v) {
    y_ = v;
    if (content())
        content()->y = static_cast<float>(y_ + tnScene::globalOffsetY() + (centered_ ? tnScene::stageHeight() * 0.5 : 0));
    return this;
}

void tnLayerNode::refresh() {
    setX(x_);
    setY(y_);
    applyContentScale();
}

void tnLayerNode::applyContentScale() {
    if (!content()) return;
    content()->scaleX = static_cast<float>(scaleX_ * tnScene::globalScaleX());
    content()->scaleY = static_cast<float>(scaleY_ * tnScene::globalScaleY());
}

void tnLayerNode::readContentScale() {
    if (!content()) return;
    const double gx = tnScene::globalScaleX(), gy = tnScene::globalScaleY();
    // The reverse of applyContentScale: a container at 1.5 under a global scale of 0.5 gives 3. A
    // global scale of zero cannot be divided out, so the stored value stays.
    if (gx != 0) scaleX_ = content()->scaleX / gx;
    if (gy != 0) scaleY_ = content()->scaleY / gy;
}

void tnLayerNode::attachToStage() {
    if (content()) tnScene::stage().addChild(content());
}
