/*
 * Builds the loading screen in two stages, driven by messages. onCreate lays out the picture and
 * the loading text from the splash template; onNextScreenReady later adds the bar and the prompt,
 * opens the picture to input and raises ready_. Until ready_ is up, pressed() ignores the tap.
 * Both stages put a node at its final spot first and then hand it to slideUp.
 */
#include "widgets/SplashWidget.h"

#include "app/DataLoader.h"
#include "app/Scene.h"
#include "app/Vocab.h"
#include "tarnelle/externals/gpu/nodes/tnGpuSpriteNode.h"
#include "tarnelle/externals/gpu/nodes/tnGpuTextNode.h"
#include "tarnelle/externals/gpu/nodes/tnGpuTransformNode.h"
#include "tarnelle/nodes/tnTransformNode.h"
#include "tarnelle/tnTemplate.h"
#include "zelvane/tools/helpers/zvTweenable.h"
#include "tarnelle/tools/zvSceneT.h"
#include "zelvane/tools/zvTweenT.h"

ZV_REGISTER(SplashWidget, "widgets", zv::IGUIWidget)

void SplashWidget::bind(zv::Binder<SplashWidget>& b) {
    b.ZV_METHOD(SplashWidget, onCreate)
        .ZV_METHOD(SplashWidget, onNextScreenReady)
        .method<&SplashWidget::tappable>("tappable");
}

void SplashWidget::onCreate() {
    scene->defaultTemplate = tnTemplate::parse(DataLoader::SplashTemplate, "SplashTemplate");
    tnSceneNode* gpu = scene->createGpuTransformNode("sTransform")->attach("gpuUI");
    tnSceneNode* input = scene->createTransformNode("iTransform")->attach("input");
    scene->defaultTransform = zvSceneT::Parent::of(gpu);
    scene->defaultInputTransform = zvSceneT::Parent::of(input);

    tnGpuSpriteNode* picture =
        scene->createGpuSpriteNode("splashBackground")->usingTextureFromLibraryAtlas("loadingscreen", "loadingscreen");
    picture->fromTemplate();
    if (picture->width() > 0) {
        // The new width changes the horizontal scale; copying that to the vertical one keeps the
        // picture's proportions. A picture of no width is left alone.
        picture->setWidth(Scene::SCALED_WIDTH);
        picture->setScaleY(picture->scaleX());
    }

    // The loading text takes the prompt's entry: it slides up into the bar's place, which the bar
    // covers once it comes.
    auto* loading = static_cast<tnGpuTextNode*>(scene->createGpuTextNode("clickText2")->fromTemplateAs("clickText"));
    loading->setText(Vocab::copy("splashWidget", "loading"));
    loading->setX(Scene::SCALED_WIDTH - loading->width());
    slideUp(loading, 1.5 * loading->height(), 1);
}

void SplashWidget::onNextScreenReady() {
    // A repeated message must not build the bar and the prompt a second time.
    if (ready_) return;
    tnGpuSpriteNode* bar = scene->createGpuSpriteNode("loadBar")->usingTextureFromLibraryAtlas("loadingscreen", "loadBar");
    bar->fromTemplate();
    bar->setX(Scene::SCALED_WIDTH - bar->width());
    auto* prompt = static_cast<tnGpuTextNode*>(scene->createGpuTextNode("clickText")->fromTemplate());
    prompt->setText(Vocab::copy("clickanywhere", "clickanywheremobile"));
    // Centred on the bar: a bar at 800 that is 200 wide puts a prompt 120 wide at 840.
    prompt->setX(bar->x() + (bar->width() - prompt->width()) / 2);
    const double drop = bar->height();
    slideUp(bar, drop, 0);
    slideUp(prompt, drop, 0);
    shout(ZV_MSG("PlaySound"), "dice_roll");
    if (tnSceneNode* picture = scene->node("splashBackground")) picture->autoInput();
    ready_ = true;
}

// The node's present y is the goal, so it must be placed before the call: at y 700 with dy 60 it
// jumps to 760 at once, waits there for the delay and ends at 700.
void SplashWidget::slideUp(zvObject* object, double dy, double delay) {
    auto* node = static_cast<tnSceneNode*>(object);
    const double y = node->y();
    node->setY(y + dy);
    zvp::TweenVars to;
    to.props = {{"y", y}};
    to.delay = delay;
    to.ease = zvp::ease::quadOut;
    tween()->add(node, node->nid())->to(1, std::move(to));
}

void SplashWidget::pressed(const std::string& name) {
    if (!ready_ || name != "splashBackground") return;
    shout(ZV_MSG("PlaySound"), "press_to_begin");
    shout(ZV_MSG("FlowAlert"), "continue");
}
