/*
 * Creates the stacked layers once, then gives each a scale and an offset worked out from the stage
 * size. The layers must exist before fit runs, since fit finds them by id; each resize runs fit
 * again. The two scaled sizes and the backdrop colour are static state that other code reads, and
 * a reset hook puts them back to their starting values.
 */
#include "app/Scene.h"

#include "platform/gl3d/Scene3D.h"
#include "tarnelle/externals/3d/tn3DScene.h"
#include "tarnelle/externals/gpu/nodes/tnGpuLayerNode.h"
#include "tarnelle/externals/gpu/tnGpuScene.h"
#include "tarnelle/nodes/tnLayerNode.h"
#include "tarnelle/nodes/tnNativeTextNode.h"
#include "tarnelle/tnScene.h"
#include "zelvane/tools/zvGlobalsT.h"
#include "zelvane/tools/zvSceneT.h"

ZV_REGISTER(Scene, "", zv::ISingleton)

double Scene::SCALED_WIDTH = 1;
double Scene::SCALED_HEIGHT = 1;

namespace {
uint32_t backdrop = Scene::BACKDROP_COLOR;
const bool registered = [] {
    tnScene::addReset([] {
        Scene::SCALED_WIDTH = Scene::SCALED_HEIGHT = 1;
        backdrop = Scene::BACKDROP_COLOR;
    });
    return true;
}();
}  // namespace

void Scene::bind(zv::Binder<Scene>& b) {
    b.ZV_METHOD(Scene, onCreate)
        .ZV_METHOD(Scene, onSceneResize)
        .ZV_METHOD(Scene, onDisableInput)
        .ZV_METHOD(Scene, onEnableInput)
        .ZV_METHOD(Scene, adjustLayer);
}

void Scene::onCreate() {
    tnGpuScene::setTextureScaleFactor(1);
    setBackdropColor(BACKDROP_COLOR);  // never white around the pictures, whatever the window's shape
    // The inverse of the stage's width scale: a stage 2048 pixels wide gives 0.5.
    globals->set("INPUT_SCALE", 1.0 / (tnScene::stageWidth() / 1024.0));
    scene->createGpuLayerNode("background", 100);
    scene->createGpuLayerNode("controlsUI", 110);
    scene->createGpuLayerNode("gpuUI", 120);
    scene->createGpuLayerNode("3d", 130);
    scene->createGpuLayerNode("gpuUI2", 140);
    scene->createGpuLayerNode("gpuUI3", 141);
    scene->createLayerNode("OverlayUI", 120);
    if (tnLayerNode* l = scene->createLayerNode("OverlayUIInput", 121)) l->enableInput();
    if (tnLayerNode* l = scene->createLayerNode("input", 200)) l->enableInput();
    fit();
}

void Scene::setBackdropColor(uint32_t rgb) {
    // The mask drops anything above 24 bits, so backdropColor returns plain RGB.
    backdrop = rgb & 0xFFFFFF;
    // The 3D scene's clear starts every frame.
    if (zvp::gl3d::Scene3D* s3 = tn3DScene::scene())
        s3->clearColor = {((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f, (rgb & 0xFF) / 255.0f};
}

uint32_t Scene::backdropColor() { return backdrop; }

void Scene::adjustLayer(tnSceneNode* layer, double s, double x, double y) {
    // Lets fit pass lookup results straight in, even when a layer is not there.
    if (!layer) return;
    layer->setScale(s);
    layer->setX(x);
    layer->setY(y);
}

void Scene::fit() {
    tnScene::logStats();
    const double w = tnScene::stageWidth(), h = tnScene::stageHeight();
    // Narrower than the design: fitted by the width, centred in the height.
    const bool narrow = w * SCENE_HEIGHT < h * SCENE_WIDTH;
    // A stage of 768 by 1024 is narrow: the scale is 768 / 1024 = 0.75, the design is 576 pixels
    // high, and top becomes (1024 - 576) / 2 = 224.
    const double s = narrow ? w / SCENE_WIDTH : h / SCENE_HEIGHT;
    const double top = narrow ? (h - SCENE_HEIGHT * s) * 0.5 : 0;
    // At 1920 by 1080 the scale is 1080 / 768 = 1.40625, so the interface is about 1365 units
    // wide. When narrow, this is 1024.
    SCALED_WIDTH = w / s;
    for (const char* id : {"OverlayUI", "OverlayUIInput", "input"}) adjustLayer(tnScene::getLayer(id), s, 0, top);
    for (const char* id : {"controlsUI", "gpuUI", "gpuUI2", "gpuUI3"}) adjustLayer(tnGpuScene::getLayer(id), s, 0, top);
    // The background goes by the width in both cases. At 1920 by 1080 that is 1.875, which leaves
    // 576 of its 768 units visible in the height.
    const double b = w / SCENE_WIDTH;
    SCALED_HEIGHT = h / b;
    adjustLayer(tnGpuScene::getLayer("background"), b, 0, top);
    tnNativeTextNode::refreshAll();  // native fields float above the stage: they follow the fit now
}

void Scene::onDisableInput() {
    if (tnLayerNode* l = tnScene::getLayer("input")) l->disableInput();
    if (tnLayerNode* l = tnScene::getLayer("OverlayUIInput")) l->disableInput();
}

void Scene::onEnableInput() {
    if (tnLayerNode* l = tnScene::getLayer("input")) l->enableInput();
    if (tnLayerNode* l = tnScene::getLayer("OverlayUIInput")) l->enableInput();
}
