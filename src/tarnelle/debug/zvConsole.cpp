/*
 * Ties the console panel to the running scene. onCreate puts the panel on a centred layer of its
 * own, forwards stage keys and wheel turns to it and adds the debug command; onRelease takes the
 * two stage listeners away again but leaves the panel alive. The forwarding handlers look the
 * panel up on each event, so they hold no pointer that could outlast it. The debug command works
 * apart from the panel, on a table of overlays that it creates or releases.
 */
#include "tarnelle/debug/zvConsole.h"

#include "platform/display/Stage.h"
#include "tarnelle/nodes/tnLayerNode.h"
#include "tarnelle/tnScene.h"
#include "zelvane/core/zvFactory.h"
#include "zelvane/debug/zvCommandManager.h"
#include "tarnelle/debug/zvFPS.h"
#include "tarnelle/debug/tnConsolePanel.h"
#include "zelvane/debug/zvLog.h"
#include "tarnelle/debug/zvMemory.h"
#include "tarnelle/debug/zvObjectList.h"
#include "tarnelle/externals/stats/zvStats.h"
#include "tarnelle/tools/zvSceneT.h"

ZV_REGISTER(zvConsole, "zelvane.debug", zv::IListener | zv::ISingleton)

void zvConsole::bind(zv::Binder<zvConsole>& b) {
    b.ZV_METHOD(zvConsole, onCreate)
        .ZV_METHOD(zvConsole, onRelease)
        .ZV_METHOD(zvConsole, onOpenConsole)
        .ZV_METHOD(zvConsole, onCloseConsole)
        .ZV_METHOD(zvConsole, onToggleConsole)
        .ZV_METHOD(zvConsole, onSceneResize)
        .ZV_METHOD(zvConsole, cmddebug);
}

namespace {
constexpr const char* kInvalid = "\tINVALID PARAMETER: options are: 'objects', 'fps', 'memory', and 'stats'";

// The overlay kinds the option names, each with its live instance.
struct Overlay {
    // Both entries are functions, so the table holds no instance and the live overlay is asked for
    // anew at each use.
    const char* option;
    zv::ClassInfo& (*cls)();
    zvObject* (*live)();
};
// The casts bring four unrelated types to one base so that a single loop can serve them; a null
// instance stays null.
const Overlay kOverlays[] = {
    {"objects", &zvObjectList::staticClass, [] { return static_cast<zvObject*>(zvObjectList::instance()); }},
    {"fps", &zvFPS::staticClass, [] { return static_cast<zvObject*>(zvFPS::instance()); }},
    {"memory", &zvMemory::staticClass, [] { return static_cast<zvObject*>(zvMemory::instance()); }},
    {"stats", &zvStats::staticClass, [] { return static_cast<zvObject*>(zvStats::instance()); }},
};
}  // namespace

void zvConsole::onCreate() {
    tnConsolePanel* panel = tnConsolePanel::GetInstance();
    if (tnLayerNode* layer = scene->createLayerNode("DEBUG", 100000.4)) {
        layer->enableInput();
        // The panel places its fields around an origin at the stage centre, so its layer has to be
        // centred too.
        layer->center();
        // The layer shares ownership of the panel, which is why DeleteInstance also takes it off
        // its parent.
        if (auto* c = dynamic_cast<zvp::Container*>(layer->content().get()))
            c->addChild(std::static_pointer_cast<tnConsolePanel>(panel->shared_from_this()));
    }
    zvp::Stage& stage = scene->stage();
    keyListener_ = stage.addKeyDownListener([](zvp::KeyEvent& e) {
        if (tnConsolePanel* p = tnConsolePanel::instance()) p->KeyListener(e);
    });
    wheelListener_ = stage.addListener(zvp::PointerEventType::MouseWheel, [](zvp::PointerEvent& e) {
        if (tnConsolePanel* p = tnConsolePanel::instance()) p->MouseWheelListener(e.delta);
    });
    // Looked up, not captured: the command outlives nothing it points at.
    zvCommandManager::add("debug", [](const zv::Record& r) {
        auto* console = static_cast<zvConsole*>(zvFactory::singletonOf(zvConsole::staticClass()));
        return console ? console->cmddebug(r) : std::string();
    })
        .addParameter("cmd", zvParamType::Text);
    // Laid out again because the layout made during construction came before the line height was
    // measured.
    panel->Resize();
}

void zvConsole::onRelease() {
    // The scene may be gone by now, in which case the static stage is used. An id of 0 means no
    // listener, and clearing both makes a second call harmless.
    zvp::Stage& stage = scene ? scene->stage() : tnScene::stage();
    if (keyListener_) stage.removeKeyDownListener(keyListener_);
    if (wheelListener_) stage.removeListener(wheelListener_);
    keyListener_ = wheelListener_ = 0;
}

// The open, close and toggle hooks build a missing panel, whereas a resize leaves it missing.
void zvConsole::onOpenConsole() { tnConsolePanel::GetInstance()->Open(); }
void zvConsole::onCloseConsole() { tnConsolePanel::GetInstance()->Close(); }

void zvConsole::onToggleConsole() {
    tnConsolePanel* p = tnConsolePanel::GetInstance();
    if (p->isOpen()) p->Close();
    else p->Open();
}

void zvConsole::onSceneResize() {
    if (tnConsolePanel* p = tnConsolePanel::instance()) p->Resize();
}

std::string zvConsole::cmddebug(const zv::Record& args) {
    // Missing arguments end as an empty option, which matches no entry and gets the list of valid
    // ones.
    const zv::Value v = args ? args.get("cmd") : zv::Value();
    const std::string opt = v.isNothing() ? std::string() : v.toString();
    for (const Overlay& o : kOverlays) {
        if (opt != o.option) continue;
        if (zvObject* live = o.live()) live->release();
        else create(o.cls());
        // The overlay is looked up again after the switch, so the answer reports what is there
        // now: "debug fps" with a live counter releases it and answers "destroyed".
        return std::string("\t[class ") + o.cls().name() + "] " + (o.live() ? "created" : "destroyed");
    }
    return kInvalid;
}
