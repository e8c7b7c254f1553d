#include "widgets/LoadFailedWidget.h"

#include "app/Flow.h"
#include "app/Scene.h"
#include "templates/LoadFailed.h"
#include "tarnelle/externals/gpu/nodes/tnGpuQuadNode.h"
#include "tarnelle/externals/gpu/nodes/tnGpuTextNode.h"
#include "tarnelle/externals/gpu/nodes/tnGpuTransformNode.h"
#include "tarnelle/nodes/tnTransformNode.h"
#include "tarnelle/tnTemplate.h"
#include "zelvane/core/zvFactory.h"
#include "zelvane/core/zvRuntime.h"
#include "zelvane/tools/zvSceneT.h"

ZV_REGISTER(LoadFailedWidget, "widgets", zv::IGUIWidget)

namespace {
// Rectangles, bottom first: id, top colour, bottom colour, alpha.
struct Panel {
    const char* id;
    uint32_t top, bottom;
    double alpha;
};
const Panel kPanels[] = {
    {"felt", 0x2F5D4A, 0x1F4034, 1},     {"cardShadow", 0x0B1A14, 0x0B1A14, 0.45},
    {"cardEdge", 0xC9B994, 0xB8A67E, 1}, {"card", 0xFCF8EE, 0xE6DCC2, 1},
    {"band", 0x6C4677, 0x4A2E56, 1},     {"bandRule", 0xE0A92E, 0xA8751A, 1},
    {"quitLip", 0x7A5310, 0x7A5310, 1},  {"quitBtn", 0xF6D77A, 0xE0A92E, 1},
};
const char* const kTexts[] = {"titleText", "introText", "failuresText", "quitText", "hintText"};
}  // namespace

void LoadFailedWidget::bind(zv::Binder<LoadFailedWidget>& b) {
    b.ZV_METHOD(LoadFailedWidget, onCreate)
        .ZV_METHOD(LoadFailedWidget, onClick)
        .ZV_METHOD(LoadFailedWidget, onTouchBegin)
        .raw("failuresText", [](LoadFailedWidget& w, zv::Args) { return zv::Value(w.failuresText()); });
}

void LoadFailedWidget::onCreate() {
    scene->defaultTemplate = tnTemplate::parse(templates::LoadFailed, "LoadFailed");
    // Over everything the GPU draws; the design in the middle of a wide stage.
    const double shift = (Scene::SCALED_WIDTH - Scene::SCENE_WIDTH) * 0.5;
    tnSceneNode* gpu = scene->createGpuTransformNode("fTransform")->attach("gpuUI3");
    tnSceneNode* input = scene->createTransformNode("iTransform")->attach("input");
    gpu->setX(shift);
    input->setX(shift);
    scene->defaultTransform = zvSceneT::Parent::of(gpu);
    scene->defaultInputTransform = zvSceneT::Parent::of(input);
    for (const Panel& p : kPanels) {
        tnGpuQuadNode* q = scene->createGpuQuadNode(p.id);
        q->fromTemplate();
        q->vertexColor(p.top, p.top, p.bottom, p.bottom);
        q->vertexAlpha(p.alpha, p.alpha, p.alpha, p.alpha);
    }
    if (tnSceneNode* felt = scene->node("felt")) {
        felt->setX(-shift);
        felt->setWidth(Scene::SCALED_WIDTH);
    }
    for (const char* id : kTexts) scene->createGpuTextNode(id)->fromTemplate();
    std::string lines;
    if (auto* flow = dynamic_cast<Flow*>(zvFactory::singletonOf(Flow::staticClass())))
        for (const std::string& f : flow->failures()) lines += (lines.empty() ? "" : "\n") + f;
    if (auto* t = scene->get<tnGpuTextNode>("failuresText")) t->setText(lines);
    if (tnSceneNode* quit = scene->node("quitBtn")) quit->autoInput();
}

std::string LoadFailedWidget::textOf(const std::string& id) const {
    auto* t = scene->get<tnGpuTextNode>(id);
    return t ? t->text() : std::string();
}

void LoadFailedWidget::onClick(zvObject* target, const zv::Value&) {
    if (target) pressed(target->name);
}

void LoadFailedWidget::onTouchBegin(zvObject* target, const zv::Value& event) {
    if (target && event["isPrimaryTouchPoint"].toBool()) pressed(target->name);
}

void LoadFailedWidget::pressed(const std::string& name) {
    if (name != "quitBtn") return;
    log("[LoadFailed] the player quits");
    const auto& quit = zv::runtime().requestQuit;
    if (quit && quit()) return;
    if (auto* hint = scene->get<tnGpuTextNode>("hintText")) hint->setText(kCannotQuit);
}
