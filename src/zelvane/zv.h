#pragma once
// The static facade for code outside the object tree.
#include "zelvane/core/zvFactory.h"
#include "zelvane/zvApp.h"
#include "zelvane/zvObject.h"

namespace zv {

/// Constructs the application root of class T (a zvApp) when none exists and boots it; gives the root.
template <class T = zvApp>
zvApp* init(void* stage = nullptr, const ClassInfo* launcher = nullptr) {
    if (zvApp* r = zvApp::that()) return r;
    auto* root = new T(stage, launcher);
    root->boot();
    return root;
}

inline zvObject* create(const ClassInfo& type) { return zvApp::create(type); }
template <class T>
T* create() { return zvApp::create<T>(); }

template <class... A>
Values shout(std::string_view message, A&&... a) {
    return zvObject::shout(message, std::forward<A>(a)...);
}
template <class... A>
Values shout(Symbol event, A&&... a) {
    return zvObject::shout(event, std::forward<A>(a)...);
}

inline void registerType(std::string_view name, const ClassInfo& c) { zvFactory::registerType(name, c); }
inline bool isRegistered(std::string_view name) { return zvFactory::isRegistered(name); }
inline const ClassInfo* stype(std::string_view name) { return zvFactory::STYPE(name); }
inline void gc() { zvFactory::flushAll(); }

/// Resets every piece of process-wide framework state, for tests that boot more than once.
void resetForTests();
/// Ends a run: every object still alive is deleted and every registry emptied (what
/// `resetForTests` does between tests). The runtime's GL context must still exist.
inline void shutdown() { resetForTests(); }
/// Process-wide state outside the framework (the game's statics) registers its own reset here,
/// from a static initialiser: `static const bool r = zv::addResetHook(&Foo::resetStatics);`.
bool addResetHook(void (*hook)());

}  // namespace zv
