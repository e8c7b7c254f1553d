/*
 * Makes one card that flies into a menu screen. onCreate builds the back and icon under one
 * transform node and draws all the random values: dream, colour, start, turn, duration and landing
 * point. flyInto later attaches that node to a container and tweens it from the stored start to
 * the stored landing point, so it needs onCreate to have run.
 */
#include "views/DreamCard.h"

#include <numbers>

#include "app/Scene.h"
#include "gamedata/Constants.h"
#include "platform/gpu2d/Display.h"
#include "tarnelle/externals/gpu/nodes/tnGpuSpriteNode.h"
#include "tarnelle/externals/gpu/nodes/tnGpuTransformNode.h"
#include "zelvane/core/zvGlobals.h"
#include "zelvane/tools/helpers/zvTweenable.h"
#include "tarnelle/tools/zvSceneT.h"
#include "zelvane/tools/zvTweenT.h"

ZV_REGISTER(DreamCard, "views", 0)

namespace {
double radians(double degrees) { return degrees * std::numbers::pi / 180.0; }
}  // namespace

void DreamCard::bind(zv::Binder<DreamCard>& b) { b.ZV_METHOD(DreamCard, onCreate); }

tnSceneNode* DreamCard::transform() const { return scene->node("transform"); }

void DreamCard::onCreate() {
    tnSceneNode* box = scene->createGpuTransformNode("transform");
    // Set before the sprites are made, so their attach() without an argument puts them under the
    // box and they move with it.
    scene->defaultTransform = zvSceneT::Parent::of(box);
    tnGpuSpriteNode* back = scene->createGpuSpriteNode("back")->usingTextureFromLibraryAtlas("ui", "dream_backs");
    back->smooth();
    back->center()->attach();

    const zv::List dreams = zv::Globals::get("dreams").asList();
    tnGpuSpriteNode* icon = scene->createGpuSpriteNode("icon");
    if (dreams.size() > 0) {
        // Both ends can be drawn, hence size - 1: with 8 dreams the index runs from 0 to 7. An
        // empty list leaves dream_ at -1 and the icon without a texture.
        dream_ = irand(0, static_cast<int32_t>(dreams.size()) - 1);
        icon->usingTextureFromLibraryAtlas("fasttrack", dreams.at(static_cast<size_t>(dream_))["icon"].toString());
    }
    // irand(1, 6) names a seat from 1: the k-th colour.
    tint_ = Constants::COLORARRAY[static_cast<size_t>(irand(1, 6) - 1)];
    if (icon->image()) icon->image()->color = tint_;
    icon->smooth();
    icon->center()->attach();

    const double w = back->width(), h = back->height();
    if (rand(0, 1) < 0.5) {
        startX_ = rand(0, Scene::SCENE_WIDTH);
        // The card starts one full card height outside: with h = 100, at y = -100 or 100 below the
        // bottom edge. The other branch does the same sideways with the width.
        startY_ = rand(0, 1) < 0.5 ? -h : Scene::SCENE_HEIGHT + h;
    } else {
        startX_ = rand(0, 1) < 0.5 ? -w : Scene::SCENE_WIDTH + w;
        startY_ = rand(0, Scene::SCENE_HEIGHT);
    }
    degrees_ = rand(-45, 45);
    box->setX(startX_);
    box->setY(startY_);
    box->setScale(1);
    // GPU nodes turn in radians.
    box->setRotation(radians(degrees_));
    duration_ = rand(1.5, 2);
    landX_ = rand(0, Scene::SCALED_WIDTH);
    landY_ = rand(0, Scene::SCENE_HEIGHT);
}

void DreamCard::flyInto(tnSceneNode* container) {
    tnSceneNode* box = transform();
    if (!box || !container) return;
    box->attach(container);
    zvp::TweenVars move;
    // A card that starts at 30 degrees ends at -30, passing upright on the way.
    move.props = {{"x", landX_}, {"y", landY_}, {"rotation", radians(-degrees_)}};
    move.ease = zvp::ease::quadInOut;
    tween()->add(box, "flight")->to(duration_, std::move(move));
    zvp::TweenVars shrink;
    shrink.props = {{"scaleX", kLandedScale}, {"scaleY", kLandedScale}};
    shrink.ease = zvp::ease::quadIn;
    // A second tween under its own name, because the scale eases differently from the flight; the
    // shared duration makes both end together.
    tween()->add(box, "shrink")->to(duration_, std::move(shrink));
}
