/*
 * Wraps display targets in touchables owned by this tool and keeps an index of them by name. add
 * creates and sets up the touchable and then enters it in the index; addStage does the same for
 * the runtime's stage. The index holds plain pointers, so a touchable that goes away has to be
 * taken out through forget.
 */
#include "zelvane/tools/zvTouchT.h"

#include <stdexcept>

#include "zelvane/core/zvFactory.h"
#include "zelvane/core/zvRuntime.h"
#include "zelvane/tools/helpers/zvTouchable.h"

ZV_REGISTER(zvTouchT, "zelvane.tools", 0)

void zvTouchT::bind(zv::Binder<zvTouchT>& b) {
    b.method<&zvTouchT::clear>("clear").raw("get", [](zvTouchT& t, zv::Args a) {
        zvTouchable* c = a.empty() ? nullptr : t.get(a[0].toString());
        return c ? zv::Value(static_cast<zvObject*>(c)) : zv::Value();
    });
}

zvTouchable* zvTouchT::add(const std::shared_ptr<zvp::DisplayObject>& target, const std::string& forwarderName) {
    // Checked before anything is created, so a null target leaves no touchable behind.
    if (!target) throw std::invalid_argument("you are attempting to listen for touch to a null object");
    auto* t = static_cast<zvTouchable*>(zvFactory::create(&zvTouchable::staticClass(), this));
    const std::string n = forwarderName.empty() ? target->name : forwarderName;
    t->setup(target, n);
    // A taken name does not stop the new touchable from being set up and returned; get goes on
    // giving the earlier one.
    if (byName_.count(n)) log("zvTouchable name unavailable:", n);
    else byName_[n] = t;
    return t;
}

zvTouchable* zvTouchT::addStage(const std::string& name) {
    const std::shared_ptr<zvp::DisplayObject> stage = zv::runtime().stage.lock();
    if (!stage) {
        log("[ZV] no stage to listen to for touch:", name);
        return nullptr;
    }
    return add(stage, name);
}

void zvTouchT::clear() { releaseCreatedObjects(&zvTouchable::staticClass()); }

zvTouchable* zvTouchT::get(const std::string& n) const {
    auto it = byName_.find(n);
    return it == byName_.end() ? nullptr : it->second;
}

void zvTouchT::forget(const std::string& n, const zvTouchable* t) {
    auto it = byName_.find(n);
    // The pointer is compared because a touchable refused its name shares it with the one indexed,
    // and must not remove that entry.
    if (it != byName_.end() && it->second == t) byName_.erase(it);
}
