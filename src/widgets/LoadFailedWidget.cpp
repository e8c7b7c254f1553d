#include "widgets/LoadFailedWidget.h"

#include "app/Flow.h"
#include "app/Scene.h"
#include "platform/display/DisplayObject.h"
#include "templates/LoadFailed.h"
#include "tarnelle/externals/gpu/nodes/tnGpuQuadNode.h"
#include "tarnelle/externals/gpu/nodes/tnGpuTransformNode.h"
#include "tarnelle/nodes/tnShapeNode.h"
#include "tarnelle/nodes/tnTextNode.h"
#include "tarnelle/nodes/tnTransformNode.h"
#include "tarnelle/tnTemplate.h"
#include "zelvane/core/zvFactory.h"
#include "zelvane/core/zvRuntime.h"
#include "tarnelle/tools/zvSceneT.h"

ZV_REGISTER(LoadFailedWidget, "widgets", zv::IGUIWidget)

namespace {
const uint32_t kInk = 0x2E2440;
const char* const kTexts[] = {"titleText", "introText", "failuresText", "quitText", "hintText"};

/// A shadow of ink under a card or a button, as the art direction draws them.
void shadow(tnShapeNode* n, float distance) {
    zvp::Filter f;
    f.distance = distance;
    f.angle = 90;
    f.color = kInk;
    f.alpha = 0.35f;
    f.blurX = f.blurY = 6;
    n->content()->filters.push_back(f);
}
}  // namespace

void LoadFailedWidget::bind(zv::Binder<LoadFailedWidget>& b) {
    b.ZV_METHOD(LoadFailedWidget, onCreate)
        .method<&LoadFailedWidget::failuresText>("failuresText");
}

void LoadFailedWidget::onCreate() {
    scene->defaultTemplate = tnTemplate::parse(templates::LoadFailed, "LoadFailed");
    const tnTemplate& t = *scene->defaultTemplate;
    // The felt over everything the GPU draws, as wide as the stage; the card in the middle of it.
    const double shift = (Scene::SCALED_WIDTH - Scene::SCENE_WIDTH) * 0.5;
    tnSceneNode* gpu = scene->createGpuTransformNode("fTransform")->attach("gpuUI3");
    tnSceneNode* front = scene->createTransformNode("cTransform")->attach("OverlayUI");
    tnSceneNode* input = scene->createTransformNode("iTransform")->attach("input");
    for (tnSceneNode* n : {gpu, front, input}) n->setX(shift);
    scene->defaultInputTransform = zvSceneT::Parent::of(input);

    tnGpuQuadNode* felt = scene->createGpuQuadNode("felt");
    felt->attach(gpu);
    felt->setX(-shift);
    felt->setY(0);
    felt->setWidth(Scene::SCALED_WIDTH);
    felt->setHeight(Scene::SCENE_HEIGHT);
    felt->vertexColor(0x3D7A5F, 0x3D7A5F, 0x1F4034, 0x1F4034);

    scene->defaultTransform = zvSceneT::Parent::of(front);
    // A shape at the place of a template entry, moved in by (dx, dy); gives it with its size.
    auto shape = [&](const std::string& id, const std::string& entry, double dx = 0, double dy = 0) {
        tnShapeNode* s = scene->createShapeNode(id);
        s->setX(t.number(entry, "x") + dx);
        s->setY(t.number(entry, "y") + dy);
        s->attach();
        return s;
    };
    const double w = t.number("card", "width"), h = t.number("card", "height"), bandH = t.number("band", "height");
    // The card: paper with its edge, a brass rule inside it, and the plum band of its title.
    tnShapeNode* card = shape("card", "card")->asRoundedRect(w, h, 32, 0xF4EEDC, 1, 3, 0xC9B994);
    shadow(card, 4);
    shape("band", "band")
        ->asRoundedRect(w, bandH, 32, 0x573664)
        ->asOffsetRect(0, bandH / 2, w, bandH / 2, 0x573664)
        ->asOffsetRect(0, bandH, w, 3, 0xE0A92E);
    shape("rule", "card", 8, bandH + 11)->asRoundedRect(w - 16, h - bandH - 19, 16, 0xFFFFFF, 0, 1, 0xE0A92E, 0.7);
    // The quit button: brass face on its lip, lit from the top, outlined in ink.
    const double bw = t.number("quitBtn", "width"), bh = t.number("quitBtn", "height");
    tnShapeNode* quit = shape("quitBtn", "quitBtn")
                            ->asRoundedRect(bw, bh, 20, 0xA8751A, 1, 2, kInk)
                            ->asRoundedRect(bw, bh - 4, 20, 0xE0A92E, 1, 2, kInk);
    shadow(quit, 3);
    shape("quitShine", "quitBtn", 8, 4)->asRoundedRect(bw - 16, (bh - 4) / 2 - 2, 14, 0xF6D77A, 0.7);
    for (const char* id : kTexts) scene->createTextNode(id)->fromTemplate();

    std::string lines;
    if (auto* flow = dynamic_cast<Flow*>(zvFactory::singletonOf(Flow::staticClass())))
        for (const std::string& f : flow->failures()) lines += (lines.empty() ? "" : "\n") + f;
    if (auto* f = scene->get<tnTextNode>("failuresText")) f->setText(lines);
    quit->autoInput();
}

std::string LoadFailedWidget::textOf(const std::string& id) const {
    auto* t = scene->get<tnTextNode>(id);
    return t ? t->text() : std::string();
}

void LoadFailedWidget::pressed(const std::string& name) {
    if (name != "quitBtn") return;
    log("[LoadFailed] the player quits");
    const auto& quit = zv::runtime().requestQuit;
    if (quit && quit()) return;
    if (auto* hint = scene->get<tnTextNode>("hintText")) hint->setText(kCannotQuit);
}
