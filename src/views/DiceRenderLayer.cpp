/*
 * Hooks the 3D scene into the 2D display list: an untouchable node joins the content of layer
 * "3d", and its draw call renders the scene.
 */
#include "views/DiceRenderLayer.h"

#include "tarnelle/externals/3d/tn3DScene.h"
#include "tarnelle/externals/gpu/nodes/tnGpuLayerNode.h"
#include "tarnelle/externals/gpu/tnGpuScene.h"

DiceRenderLayer::DiceRenderLayer() {
    name = "diceRenderLayer";
    touchable = false;
}

bool DiceRenderLayer::attachToLayer() {
    tnGpuLayerNode* layer = tnGpuScene::getLayer("3d");
    // Content that is not a container also gives null here, and so false.
    auto* content = layer ? dynamic_cast<zvp::g2d::Container*>(layer->gpuContent().get()) : nullptr;
    if (!content) return false;
    content->addChild(std::make_shared<DiceRenderLayer>());
    return true;
}

void DiceRenderLayer::drawSelf(zvp::g2d::Painter&, const zvp::Matrix&, float, zvp::BlendMode) {
    tn3DScene::render();
}
