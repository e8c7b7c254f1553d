/*
 * Runs one active state by calling methods on the tool's element whose names are built from the
 * state's name. activate looks up the hook names, joins the clock's lists for the frame hooks the
 * element publishes, then announces the change and calls enter. From then on the clock calls back
 * through the thunks into frame. Leaving takes the object off those lists before it is released,
 * so the clock keeps no pointer to it.
 */
#include "zelvane/tools/helpers/zvState.h"

#include <map>
#include <unordered_map>
#include <memory>

#include "zelvane/core/TextHash.h"
#include "zelvane/core/zvTime.h"
#include "zelvane/tools/zvStatesT.h"
#include "zelvane/zvElement.h"

ZV_REGISTER(zvState, "zelvane.tools.helpers", zv::IRecyclable)

void zvState::bind(zv::Binder<zvState>& b) {
    b.ZV_METHOD(zvState, restart)
        .ZV_METHOD(zvState, sendRelease)
        .ZV_METHOD(zvState, deactivate)
        .ZV_METHOD(zvState, onUpdate)
        .ZV_METHOD(zvState, onLateUpdate)
        .ZV_METHOD(zvState, onFixedUpdate)
        .ZV_METHOD(zvState, onRecycle);
}

namespace {
// The clock takes a plain function and a pointer. Adding and removing must pass the same pair, so
// each list has its own thunk.
void updateThunk(void* s) { static_cast<zvState*>(s)->onUpdate(); }
void lateThunk(void* s) { static_cast<zvState*>(s)->onLateUpdate(); }
void fixedThunk(void* s) { static_cast<zvState*>(s)->onFixedUpdate(); }
}  // namespace

const zvState::Hooks& zvState::hooksFor(const std::string& state) {
    // The state "walk" gives names such as "$walk_onEnter" and the prefix "$walk_". Entries are
    // not erased, and each Hooks sits in its own allocation, so the hooks_ pointers held by states
    // stay valid as the map grows.
    static std::unordered_map<std::string, std::unique_ptr<Hooks>, zv::TextHash, std::equal_to<>> cache;
    if (auto it = cache.find(state); it != cache.end()) return *it->second;
    auto& h = cache[state];
    {
        h = std::make_unique<Hooks>();
        const std::string p = "$" + state + "_on";
        h->prefix = "$" + state + "_";
        h->enter = zv::Symbol::intern(p + "Enter");
        h->exit = zv::Symbol::intern(p + "Exit");
        h->reactivate = zv::Symbol::intern(p + "Reactivate");
        h->update = zv::Symbol::intern(p + "Update");
        h->lateUpdate = zv::Symbol::intern(p + "LateUpdate");
        h->fixedUpdate = zv::Symbol::intern(p + "FixedUpdate");
        h->release = zv::Symbol::intern(p + "Release");
    }
    return *h;
}

// The cast is unchecked, so a state object must be created by a zvStatesT.
zvStatesT* zvState::tool() const { return static_cast<zvStatesT*>(creator()); }
zvElement* zvState::element() const {
    zvStatesT* t = tool();
    return t ? t->element() : nullptr;
}

void zvState::call(zv::Symbol hook) {
    if (zvElement* e = element()) e->callMethod(hook);
}

void zvState::activate(const std::string& stateName) {
    name = stateName;
    hooks_ = &hooksFor(stateName);
    zvElement* e = element();
    if (!e) return;
    // Whether a hook is published is asked only here, so one the element gains later is not called
    // until the state is activated again. The flags remember which lists were joined.
    if (e->publishes(hooks_->update)) {
        zvTime::addUpdate({&updateThunk, this});
        onUpdateList_ = true;
    }
    if (e->publishes(hooks_->lateUpdate)) {
        zvTime::addLateUpdate({&lateThunk, this});
        onLateList_ = true;
    }
    if (e->publishes(hooks_->fixedUpdate)) {
        zvTime::addFixedUpdate({&fixedThunk, this});
        onFixedList_ = true;
    }
    static const zv::Symbol onStateChange = zv::Symbol::intern("onStateChange");
    if (e->publishes(onStateChange)) e->call(onStateChange, stateName);
    call(hooks_->enter);
}

void zvState::restart() { if (hooks_) call(hooks_->reactivate); }
void zvState::sendRelease() { if (hooks_) call(hooks_->release); }

void zvState::relay(const std::string& op, zv::Args args) {
    // In the state "walk" the op "jump" calls "$walk_jump". hooks_ is read without a test, so
    // relay needs an activated state.
    if (zvElement* e = element()) e->callMethod(zv::Symbol::intern(hooks_->prefix + op), args);
}

// The flags make a second call harmless, which matters because leaving and recycling both come
// through here.
void zvState::offLists() {
    if (onUpdateList_) zvTime::removeUpdate({&updateThunk, this});
    if (onLateList_) zvTime::removeLateUpdate({&lateThunk, this});
    if (onFixedList_) zvTime::removeFixedUpdate({&fixedThunk, this});
    onUpdateList_ = onLateList_ = onFixedList_ = false;
}

void zvState::deactivate() {
    // No exit hook is called on this path; exitAndDeactivate is the one that calls it.
    offLists();
    release();
}

void zvState::exitAndDeactivate() {
    offLists();
    // exit runs after the frame hooks are off and before release, since recycling clears hooks_.
    if (hooks_) call(hooks_->exit);
    release();
}

// Frame hooks do nothing once the state object has left its tool, or while the tool is paused.
void zvState::frame(zv::Symbol Hooks::*hook) {
    zvStatesT* t = tool();
    // released is tested before hooks_ is read, because a recycled state has no hooks.
    if (t && !released && !t->paused()) call(hooks_->*hook);
}
void zvState::onUpdate() { frame(&Hooks::update); }
void zvState::onLateUpdate() { frame(&Hooks::lateUpdate); }
void zvState::onFixedUpdate() { frame(&Hooks::fixedUpdate); }

void zvState::onRecycle() {
    offLists();
    hooks_ = nullptr;
}
