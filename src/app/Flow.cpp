/*
 * Starts the app in stages and turns load reports into screens. The initial pictures bring the
 * splash and start the "menu" group, whose report starts "game"; the game data may arrive at any
 * point between. Each of the three reports to loadCheck, which counts them without regard to which
 * came. Texture errors are only noted until their group is reported, and then become failures;
 * after the first failure the load handlers stop counting.
 */
#include "app/Flow.h"

#include "app/Launcher.h"
#include "app/TextureLoader.h"
#include "directors/NextScreen.h"
#include "screens/LoadFailedScreen.h"
#include "screens/ModeScreen.h"
#include "tarnelle/externals/gpu/tnGpuTextureLibrary.h"
#include "zelvane/tools/zvScreenT.h"

ZV_REGISTER(Flow, "", zv::ISingleton | zv::IListener)

namespace {
// The pictures the splash stands on, loaded with the library itself.
const char* const kInitialPictures[] = {"loadingscreen", "background_01"};
}  // namespace

void Flow::bind(zv::Binder<Flow>& b) {
    b.ZV_METHOD(Flow, onDataLoaded)
        .ZV_METHOD(Flow, onTextureCreationConfirmed)
        .ZV_METHOD(Flow, loadCheck)
        .ZV_METHOD(Flow, onFlowAlert)
        .ZV_METHOD(Flow, onConnectionLostBackground)
        .ZV_METHOD(Flow, onDataLoadFailed)
        .ZV_METHOD(Flow, onTextureLoadFailed)
        .raw("change", [](Flow& f, zv::Args a) {
            // A call by name without a class as its first argument changes nothing and returns an
            // empty value.
            const zv::ClassInfo* c = a.empty() ? nullptr : a[0].asClass();
            return c ? zv::Value(static_cast<zvObject*>(f.change(*c))) : zv::Value();
        });
}

void Flow::onDataLoaded() {
    if (!startFailed()) loadCheck();
}

void Flow::onTextureCreationConfirmed(const std::string& group) {
    if (startFailed()) return;
    if (group == "initial_assets") {
        // Without the pipeline no picture group exists; its failure is on screen already.
        if (TextureLoader::pipelineFailed) return;
        // Goes through all the pictures before the test below, so the failure screen names each
        // missing one, not just the first.
        for (const char* id : kInitialPictures)
            if (!tnGpuTextureLibrary::isLoaded(id)) fail("the pictures \"" + std::string(id) + "\"" +
                                                         (textureReasons_.count(id) ? ": " + textureReasons_[id] : ""));
        if (startFailed()) return;
        request(NextScreen::staticClass(), "splash");
        tnGpuTextureLibrary::loadTextureGroup("menu");
        tnGpuTextureLibrary::reportOnComplete("menu");
    } else if (group == "menu") {
        // Returning here also keeps the "game" group from being requested.
        if (!groupLoaded(group)) return;
        loadCheck();
        tnGpuTextureLibrary::loadTextureGroup("game");
        tnGpuTextureLibrary::reportOnComplete("game");
    } else if (group == "game") {
        if (groupLoaded(group)) loadCheck();
    }
}

bool Flow::groupLoaded(const std::string& group) {
    if (!tnGpuTextureLibrary::hasGroup(group)) {
        fail("the picture group \"" + group + "\": the texture library has no such group");
        return false;
    }
    // Reports every missing member instead of stopping at the first.
    for (const std::string& id : tnGpuTextureLibrary::groupMembers(group)) {
        if (tnGpuTextureLibrary::isLoaded(id)) continue;
        auto why = textureReasons_.find(id);
        fail("the pictures \"" + id + "\" of the group \"" + group + "\"" +
             (why == textureReasons_.end() ? std::string(": not loaded") : ": " + why->second));
    }
    // The caller returns early on older failures, so this is false only for what this group has
    // just reported.
    return !startFailed();
}

void Flow::loadCheck() {
    ++count_;
    // If the data arrives first, "menu" makes it 2 and "game" 3; if the data comes last, "game"
    // makes it 2 and the data 3.
    if (count_ == 2) Launcher::done();
    else if (count_ == 3) {
        log("[Flow] everything is loaded: the splash takes a tap");
        shout(ZV_MSG("NextScreenReady"));
    }
}

void Flow::onFlowAlert(const std::string& word) { request(NextScreen::staticClass(), word); }

// Goes straight to the screen, without a flow word for the director.
void Flow::onConnectionLostBackground() { change(ModeScreen::staticClass()); }

zvElement* Flow::change(const zv::ClassInfo& screenClass) { return screen()->change(screenClass); }

void Flow::onDataLoadFailed(const std::string& file, const std::string& reason) {
    fail(file + (reason.empty() ? std::string() : ": " + reason));
}

// Only records the reason, which must arrive before the group's report to be shown; otherwise the
// failure reads "not loaded".
void Flow::onTextureLoadFailed(const std::string& id, const std::string& path, const std::string& reason) {
    textureReasons_[id] = path + (reason.empty() ? std::string() : " - " + reason);
}

void Flow::fail(const std::string& what) {
    // Read before push_back, after which the list is never empty.
    const bool first = failures_.empty();
    failures_.push_back(what);
    log("[Flow] start-up cannot go on:", what);
    // The loading picture would cover the screen that says so.
    if (first) Launcher::done();
    // Shown again with every failure, so it lists them all.
    change(LoadFailedScreen::staticClass());
}
