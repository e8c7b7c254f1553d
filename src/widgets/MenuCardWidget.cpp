#include "widgets/MenuCardWidget.h"

#include "app/DataLoader.h"
#include "app/Scene.h"
#include "app/Vocab.h"
#include "tarnelle/externals/gpu/nodes/tnGpuSpriteNode.h"
#include "tarnelle/externals/gpu/nodes/tnGpuTextNode.h"
#include "tarnelle/externals/gpu/nodes/tnGpuTransformNode.h"
#include "tarnelle/nodes/tnTransformNode.h"
#include "tarnelle/tnTemplate.h"
#include "zelvane/tools/zvSceneT.h"

ZV_REGISTER(MenuCardWidget, "widgets", 0)

void MenuCardWidget::bind(zv::Binder<MenuCardWidget>& b) {
    b.ZV_METHOD(MenuCardWidget, onClick).ZV_METHOD(MenuCardWidget, onTouchBegin);
}

void MenuCardWidget::buildCard(const std::string& titleGroup) {
    scene->defaultTemplate = tnTemplate::parse(DataLoader::ModeSelectTemplate, "ModeSelectTemplate");
    // The 1024-unit design in the middle of a wider stage.
    const double shift = (Scene::SCALED_WIDTH - Scene::SCENE_WIDTH) * 0.5;
    tnSceneNode* gpu = scene->createGpuTransformNode("mTransform")->attach("gpuUI");
    tnSceneNode* input = scene->createTransformNode("iTransform")->attach("input");
    gpu->setX(shift);
    input->setX(shift);
    scene->defaultTransform = zvSceneT::Parent::of(gpu);
    scene->defaultInputTransform = zvSceneT::Parent::of(input);
    scene->createGpuSpriteNode("partySelectCard")->usingTextureFromLibraryAtlas("ui2", "main_sheet")->fromTemplate();
    auto* t = static_cast<tnGpuTextNode*>(scene->createGpuTextNode("titleText")->fromTemplate());
    t->setText(Vocab::copy(titleGroup, "title"));
}

tnGpuTextNode* MenuCardWidget::title() const { return scene->get<tnGpuTextNode>("titleText"); }

void MenuCardWidget::onClick(zvObject* target, const zv::Value&) {
    if (target) pressed(target->name);
}

void MenuCardWidget::onTouchBegin(zvObject* target, const zv::Value& event) {
    if (target && event["isPrimaryTouchPoint"].toBool()) pressed(target->name);
}
