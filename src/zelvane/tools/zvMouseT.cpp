/*
 * Makes a zvClickable for each display object to be listened to and finds it again by name. add
 * creates and names it, addStage does the same for the current stage, and forget takes a name out
 * when its own clickable asks.
 */
#include "zelvane/tools/zvMouseT.h"

#include <stdexcept>

#include "zelvane/core/zvFactory.h"
#include "zelvane/core/zvRuntime.h"
#include "zelvane/tools/helpers/zvClickable.h"

ZV_REGISTER(zvMouseT, "zelvane.tools", 0)

void zvMouseT::bind(zv::Binder<zvMouseT>& b) {
    b.method<&zvMouseT::clearClickables>("clearClickables")
        .raw("get", [](zvMouseT& t, zv::Args a) {
            zvClickable* c = a.empty() ? nullptr : t.get(a[0].toString());
            return c ? zv::Value(static_cast<zvObject*>(c)) : zv::Value();
        });
}

zvClickable* zvMouseT::add(const std::shared_ptr<zvp::DisplayObject>& target, const std::string& forwarderName) {
    // A null target is a caller error and throws, while addStage treats a missing stage as a
    // normal case: it logs and returns null.
    if (!target) throw std::invalid_argument("you are attempting to listen with the mouse to a null object");
    auto* c = static_cast<zvClickable*>(zvFactory::create(&zvClickable::staticClass(), this));
    const std::string n = forwarderName.empty() ? target->name : forwarderName;
    c->setup(target, n);
    // The first holder keeps the name. A second clickable is still set up and returned, but get(n)
    // continues to give the first.
    if (byName_.count(n)) log("zvClickable name unavailable:", n);
    else byName_[n] = c;
    return c;
}

zvClickable* zvMouseT::addStage(const std::string& name) {
    // The stage is held weakly, so it may be gone; lock keeps it alive for the rest of this call.
    const std::shared_ptr<zvp::DisplayObject> stage = zv::runtime().stage.lock();
    if (!stage) {
        log("[ZV] no stage to listen to with the mouse:", name);
        return nullptr;
    }
    return add(stage, name);
}

void zvMouseT::clearClickables() { releaseCreatedObjects(&zvClickable::staticClass()); }

zvClickable* zvMouseT::get(const std::string& n) const {
    auto it = byName_.find(n);
    return it == byName_.end() ? nullptr : it->second;
}

void zvMouseT::forget(const std::string& n, const zvClickable* c) {
    auto it = byName_.find(n);
    // Comparing the pointer stops a clickable that never got the name from removing the entry of
    // the one that holds it.
    if (it != byName_.end() && it->second == c) byName_.erase(it);
}
