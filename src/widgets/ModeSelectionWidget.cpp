/*
 * Builds the mode-selection card with two buttons and reports the chosen mode. onCreate runs
 * buildCard first, then the buttons, then the banner, which is sized from the online button. A
 * press sends its messages in a fixed order, and showBanner covers the online button and switches
 * its input off.
 */
#include "widgets/ModeSelectionWidget.h"

#include "app/Vocab.h"
#include "tarnelle/externals/gpu/nodes/tnGpuAnimatedSpriteNode.h"
#include "tarnelle/externals/gpu/nodes/tnGpuSpriteNode.h"
#include "tarnelle/externals/gpu/nodes/tnGpuTextNode.h"
#include "tarnelle/tools/zvSceneT.h"

ZV_REGISTER(ModeSelectionWidget, "widgets", zv::IGUIWidget)

void ModeSelectionWidget::bind(zv::Binder<ModeSelectionWidget>& b) {
    b.ZV_METHOD(ModeSelectionWidget, onCreate)
        .ZV_METHOD(ModeSelectionWidget, onOfflineForUpdates)
        .ZV_METHOD(ModeSelectionWidget, onCommingSoon)
        .method<&ModeSelectionWidget::bannerShown>("bannerShown");
}

void ModeSelectionWidget::onCreate() {
    buildCard("modeselect");
    addButton("passAndPlay", "gameMode_passAndPlay", "passplay");
    addButton("online", "gameMode_online", "online");

    // The banner, ready but detached until it is asked for.
    tnSceneNode* online = scene->node("onlineBtn");
    tnGpuSpriteNode* flag = scene->createGpuSpriteNode("offlineFlag")->usingTextureFromLibraryAtlas("ui", "popup_btn_bk2");
    // The flag takes the button's width and is centred on its height: a button at y 300 and 120
    // high with a flag 60 high puts the flag at 330. Without a button or a flag width, the flag
    // keeps its own size and place.
    if (online && flag->width() > 0) {
        flag->setWidth(online->width());
        flag->setX(online->x());
        flag->setY(online->y() + (online->height() - flag->height()) / 2);
    }
    // The text box copies the flag's size and position, so it is made after the flag has been
    // fitted.
    tnSceneNode* text = scene->createGpuTextNode("offlineText")
                            ->usingText(Vocab::copy("offlineUpdate"), flag->width(), flag->height(), captionFormat(0xFF0000));
    text->setX(flag->x());
    text->setY(flag->y());
}

void ModeSelectionWidget::addButton(const std::string& id, const std::string& icon, const std::string& captionKey) {
    // Other methods rely on the ids formed here: "online" gives "onlineBtn", "onlineBtnIcon" and
    // "onlineTitle", and pressed and showBanner look for the first of these or its input node.
    tnGpuAnimatedSpriteNode* button = scene->createGpuAnimatedSpriteNode(id + "Btn");
    button->addAnimationUsingTexturesFromLibraryAtlas("ui", "lg_button_nrm", "up");
    button->addAnimationUsingTexturesFromLibraryAtlas("ui", "lg_button_down", "down");
    button->showFrame("up");
    button->fromTemplate();
    button->autoInput();
    tnGpuAnimatedSpriteNode* badge = scene->createGpuAnimatedSpriteNode(id + "BtnIcon");
    badge->addAnimationUsingTexturesFromLibraryAtlas("ui", icon + "_on", "on");
    badge->addAnimationUsingTexturesFromLibraryAtlas("ui", icon + "_off", "off");
    badge->showFrame("on");
    badge->fromTemplate();
    auto* caption = static_cast<tnGpuTextNode*>(scene->createGpuTextNode(id + "Title")->fromTemplate());
    caption->setText(Vocab::copy("modeselect", captionKey));
}

void ModeSelectionWidget::pressed(const std::string& name) {
    const bool local = name == "passAndPlayBtn";
    if (!local && name != "onlineBtn") return;
    shout(ZV_MSG("PlaySound"), "click");
    // The hotseat setting goes out before FlowAlert, so it is announced before the flow moves on.
    // Pass-and-play sends true and "local", online sends false and "online".
    shout(ZV_MSG("SetLocalHotseat"), local);
    shout(ZV_MSG("FlowAlert"), local ? "local" : "online");
}

void ModeSelectionWidget::showBanner(const std::string& key) {
    auto* text = scene->get<tnGpuTextNode>("offlineText");
    tnSceneNode* flag = scene->node("offlineFlag");
    if (!text || !flag) return;
    text->setText(Vocab::copy("offlineUpdate", key));
    // The flag is attached before the text so that the text lies on top. Nothing in this class
    // detaches them or turns the button's input back on.
    flag->attach();
    text->attach();
    if (tnSceneNode* input = scene->node("ionlineBtn")) input->setVisible(false);
}

bool ModeSelectionWidget::bannerShown() const {
    auto* flag = scene->get<tnGpuSpriteNode>("offlineFlag");
    return flag && flag->gpuParent() != nullptr;
}
