/*
 * Shows the table picture and blurs it on request, keeping the blur state only in the picture's
 * own filter, which blurred() reads back.
 */
#include "views/GameBackground.h"

#include "platform/gpu2d/Display.h"
#include "tarnelle/externals/gpu/nodes/tnGpuSpriteNode.h"
#include "tarnelle/tools/zvSceneT.h"

ZV_REGISTER(GameBackground, "views", zv::IListener)

void GameBackground::bind(zv::Binder<GameBackground>& b) {
    b.ZV_METHOD(GameBackground, onCreate)
        .ZV_METHOD(GameBackground, onBlur)
        .method<&GameBackground::blurred>("blurred");
}

void GameBackground::onCreate() {
    tnGpuSpriteNode* bg = scene->createGpuSpriteNode("bg")->usingTextureFromLibraryAtlas("background_01", "bkg_01");
    bg->setX(0);
    bg->setY(0);
    bg->attach("background");
}

tnGpuSpriteNode* GameBackground::picture() const { return scene->get<tnGpuSpriteNode>("bg"); }

void GameBackground::onBlur(bool on) {
    tnGpuSpriteNode* bg = picture();
    // Before the picture has GPU content there is nothing to carry a filter, so the request is
    // dropped and not remembered. Repeating a request is harmless: it sets or clears the same
    // filter again.
    if (!bg || !bg->gpuContent()) return;
    if (on) bg->gpuContent()->filter = zvp::g2d::BlurFilter{kBlurRadius};
    else bg->gpuContent()->filter.reset();
}

bool GameBackground::blurred() const {
    tnGpuSpriteNode* bg = picture();
    return bg && bg->gpuContent() && bg->gpuContent()->filter.has_value();
}
