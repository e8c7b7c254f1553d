/*
 * Walks a fixed table of service names, turning each into a registered class, creating it and
 * running its follow-up where the table gives one. Meanwhile a loading picture can cover the
 * stage. The picture lives in one shared record that the static methods and the free helpers both
 * use: tempScreen fills it, a resize refits or replaces it, and done empties it. The helpers that
 * touch the bitmap test for null first, so they may run with no picture up.
 */
#include "app/Launcher.h"

#include "loading/LoadingPictures.h"
#include "platform/Image.h"
#include "platform/NativeMobileExtension.h"
#include "platform/display/Stage.h"
#include "tarnelle/nodes/tnSpriteNode.h"
#include "tarnelle/tnScene.h"
#include "zelvane/zv.h"
#if __has_include("views/DiceRenderLayer.h")
#include "views/DiceRenderLayer.h"
#define ZV_HAS_DICE_RENDER_LAYER 1
#endif

ZV_REGISTER(Launcher, "", zv::IListener)

const std::string Launcher::version = ZV_VERSION;
std::string Launcher::applicationId;  // empty: the setting "reportApplicationId"

namespace {

const char* const kTag = "[Launcher]";

struct Picture {
    std::shared_ptr<tnSpriteNode::Bitmap> bitmap;
    bool high = false;
};
// Built on first use, so nothing depends on the order in which source files initialise their
// globals.
Picture& picture() {
    static Picture p;
    return p;
}

[[maybe_unused]] const bool resets = zv::addResetHook(&Launcher::resetStatics);

// Never fails outright: unreadable bytes are logged and come back as an empty image, which fit
// then leaves unscaled.
zvp::Image decode(const unsigned char* bytes, size_t size) {
    std::string error;
    zvp::Image img = zvp::loadImageFromMemory(bytes, size, &error);
    if (img.empty()) zv::log(kTag, "loading picture unreadable:", error);
    return img;
}

void fit() {
    Picture& p = picture();
    if (!p.bitmap || !p.bitmap->image || p.bitmap->image->width <= 0) return;
    // As wide as the stage, the height scaled alike.
    const float s = static_cast<float>(tnScene::stageWidth()) / static_cast<float>(p.bitmap->image->width);
    // One factor for both axes keeps the proportions: a picture 1024 pixels wide on a stage of
    // 1536 gets 1.5 in each direction.
    p.bitmap->scaleX = p.bitmap->scaleY = s;
}

void toTop() {
    Picture& p = picture();
    if (!p.bitmap) return;
    zvp::Stage& stage = tnScene::stage();
    // Removing and adding again makes it the last child, and so the topmost. The shared pointer in
    // the record keeps the bitmap alive in between.
    stage.removeChild(p.bitmap.get());
    stage.addChild(p.bitmap);
}

void putDiceRenderLayer() {
#ifdef ZV_HAS_DICE_RENDER_LAYER
    if (!DiceRenderLayer::attachToLayer()) zv::log(kTag, "no GPU layer \"3d\" for the dice");
#else
    zv::log(kTag, "DiceRenderLayer is not part of this build: skipped");
#endif
}

/// What is done right after a service is created, where something is.
using After = void (*)(zvObject* service);

struct Step {
    std::string_view service;  // empty: the dice render layer
    After after = nullptr;
};

const Step kOrder[] = {
    // The layers first: the classic ones go over the picture, so it is put back on top.
    {"Scene", [](zvObject*) { toTop(); }},
    {"DataLoader"},
    {"TextureLoader"},
    {"Vocab"},
    {"SoundLibrary"},
    // Before the first load event can arrive: every load above completes asynchronously.
    {"Flow"},
    {"GameSession"},
    {"PlayerFactory"},
    {"DiceScene"},
    {""},
    {"Skelvin",
     [](zvObject* s) {
         // Interned once and then called by name, so no header of that service is needed here.
         static const zv::Symbol setup = zv::Symbol::intern("setup");
         s->call(setup, Launcher::applicationId);
     }},
    {"GameServerConnector"},
    {"ConsoleCommands"},
};

}  // namespace

void Launcher::bind(zv::Binder<Launcher>& b) {
    b.ZV_METHOD(Launcher, onCreate).ZV_METHOD(Launcher, onSceneResize);
}

void Launcher::resetStatics() { picture() = Picture(); }

const std::vector<std::string_view>& Launcher::creationOrder() {
    // Derived from the table that onCreate walks, so the published order cannot drift from the
    // real one. The views point at string literals and stay valid.
    static const std::vector<std::string_view> order = [] {
        std::vector<std::string_view> o;
        for (const Step& s : kOrder) o.push_back(s.service);
        return o;
    }();
    return order;
}

zvp::Image Launcher::standardPicture() {
    return decode(loading::standardPicture, sizeof loading::standardPicture);
}

zvp::Image Launcher::highResolutionPicture() {
    return decode(loading::highResolutionPicture, sizeof loading::highResolutionPicture);
}

void Launcher::tempScreen() {
    Picture& p = picture();
    // A resize can call this while a picture is up, so the old bitmap leaves the stage before its
    // pointer is overwritten.
    if (p.bitmap) p.bitmap->removeFromParent();
    // onSceneResize repeats this test. If the two differed, resizes could decode the picture again
    // without need.
    p.high = tnScene::stageWidth() == 2048;
    p.bitmap = std::make_shared<tnSpriteNode::Bitmap>();
    p.bitmap->image = std::make_shared<const zvp::Image>(p.high ? highResolutionPicture() : standardPicture());
    p.bitmap->mouseEnabled = false;
    tnScene::stage().addChild(p.bitmap);
    fit();
}

void Launcher::done() {
    Picture& p = picture();
    if (p.bitmap) p.bitmap->removeFromParent();
    p = Picture();
}

bool Launcher::loading() { return picture().bitmap != nullptr; }
zvp::DisplayObject* Launcher::load() { return picture().bitmap.get(); }
bool Launcher::highResolution() { return picture().bitmap && picture().high; }

const zv::ClassInfo* Launcher::classNamed(std::string_view name) {
    if (const zv::ClassInfo* c = zv::ClassRegistry::byName(name)) return c;
    // Reached when the registry's own lookup finds nothing. The first class whose bare name
    // matches wins.
    for (const zv::ClassInfo* c : zv::ClassRegistry::all())
        if (c->name() == name) return c;
    return nullptr;
}

void Launcher::onCreate() {
    if (zvp::NativeMobileExtension::isSupported()) zvp::NativeMobileExtension::instance()->start();
    log("Version " + version);
    for (const Step& step : kOrder) {
        // Tested before the class lookup, because the empty name is a marker and would otherwise
        // be logged as an absent service.
        if (step.service.empty()) {
            putDiceRenderLayer();
            continue;
        }
        const zv::ClassInfo* cls = classNamed(step.service);
        if (!cls) {
            log(kTag, std::string(step.service), "is not part of this build: skipped");
            continue;
        }
        zvObject* service = zv::create(*cls);
        // The follow-up needs a live object, so it is passed over when creation yields null.
        if (service && step.after) step.after(service);
    }
}

void Launcher::onSceneResize() {
    if (!loading()) return;
    // The choice of picture follows the stage too.
    if ((tnScene::stageWidth() == 2048) != picture().high) tempScreen();
    else fit();
}
