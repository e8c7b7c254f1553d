/*
 * Prepares the scene that the menu cards are built on. A derived widget calls buildCard before
 * adding its own nodes, because it sets the default template and the default parents they rely on;
 * title then looks up the text node made there.
 */
#include "widgets/MenuCardWidget.h"

#include "app/DataLoader.h"
#include "app/Scene.h"
#include "app/Vocab.h"
#include "tarnelle/externals/gpu/nodes/tnGpuSpriteNode.h"
#include "tarnelle/externals/gpu/nodes/tnGpuTextNode.h"
#include "tarnelle/externals/gpu/nodes/tnGpuTransformNode.h"
#include "tarnelle/nodes/tnTransformNode.h"
#include "tarnelle/tnTemplate.h"
#include "tarnelle/tools/zvSceneT.h"

ZV_REGISTER(MenuCardWidget, "widgets", 0)

void MenuCardWidget::bind(zv::Binder<MenuCardWidget>&) {}

void MenuCardWidget::buildCard(const std::string& titleGroup) {
    scene->defaultTemplate = tnTemplate::parse(DataLoader::ModeSelectTemplate, "ModeSelectTemplate");
    // The 1024-unit design in the middle of a wider stage.
    const double shift = (Scene::SCALED_WIDTH - Scene::SCENE_WIDTH) * 0.5;
    tnSceneNode* gpu = scene->createGpuTransformNode("mTransform")->attach("gpuUI");
    tnSceneNode* input = scene->createTransformNode("iTransform")->attach("input");
    // Both containers move by the same amount, so input areas stay over their pictures and widgets
    // can place nodes in design units. A stage 1366 wide gives a shift of 171; one as wide as the
    // design gives 0.
    gpu->setX(shift);
    input->setX(shift);
    scene->defaultTransform = zvSceneT::Parent::of(gpu);
    scene->defaultInputTransform = zvSceneT::Parent::of(input);
    scene->createGpuSpriteNode("partySelectCard")->usingTextureFromLibraryAtlas("ui2", "main_sheet")->fromTemplate();
    auto* t = static_cast<tnGpuTextNode*>(scene->createGpuTextNode("titleText")->fromTemplate());
    t->setText(Vocab::copy(titleGroup, "title"));
}

tnGpuTextNode* MenuCardWidget::title() const { return scene->get<tnGpuTextNode>("titleText"); }

zv::Record MenuCardWidget::captionFormat(uint32_t color) {
    // A new record is built on each call, so a caller can change its options without affecting
    // another caption.
    zv::Record options;
    options.set("fontName", "Helvetica");
    options.set("fontSize", 20);
    options.set("bold", true);
    options.set("color", color);
    options.set("hAlign", "center");
    options.set("vAlign", "center");
    return options;
}
